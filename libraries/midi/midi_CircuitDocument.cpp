#include "midi_CircuitDocument.h"

namespace midi::circuits
{
juce::String circuitDocument (const std::vector<CircuitChip>& chips, const std::vector<CircuitWire>& wires)
{
    auto idOf = [&chips] (const char* name)
    {
        for (size_t i = 0; i < chips.size(); ++i)
            if (juce::String (chips[i].name) == name)
                return (int) i + 1;
        jassertfalse;
        return 0;
    };

    juce::String text ("<graph plugin=\"mapped\" name=\"Untitled\">\n  <objects>\n");
    int x = 20;
    for (size_t i = 0; i < chips.size(); ++i, x += 220)
    {
        const auto& chip = chips[i];
        text << "    <object id=\"" << (int) i + 1 << "\" name=\"" << chip.name << "\" classname=\"" << chip.className
             << "\" bounds=\"" << x << " 20 180 100\" minimized=\"0\"";
        if (chip.ports.empty())
        {
            text << "/>\n";
            continue;
        }
        text << ">\n";
        for (const auto& [port, value] : chip.ports)
            text << "      <port name=\"" << port << "\" value=\"" << value << "\"/>\n";
        text << "    </object>\n";
    }
    text << "  </objects>\n  <flow-connections>\n";
    int id = (int) chips.size();
    for (const auto& w : wires)
        text << "    <connection id=\"" << ++id << "\" source-object-id=\"" << idOf (w.source) << "\" source-name=\"" << w.sourcePin
             << "\" destination-object-id=\"" << idOf (w.destination) << "\" destination-name=\"" << w.destinationPin << "\"/>\n";
    text << "  </flow-connections>\n</graph>";
    return text;
}

const CircuitChip eventChip { "event-0", "MidiEventSource", {} };
const CircuitChip dispatchChip { "dispatch", "MidiEventDispatch", {} };
const CircuitChip commandChip { "command", "CommandSink", {} };
const CircuitWire eventToDispatch { "event-0", "output", "dispatch", "incoming" };
const CircuitWire actionToCommand { "action-0", "output", "command", "input" };
}
