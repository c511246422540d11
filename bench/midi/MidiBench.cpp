#include <midi/midi_MidiChips.h>
#include <midi/midi_MidiEventMappingSet.h>
#include <midi/midi_MidiEventQueue.h>
#include <midi/midi_MidiMappingPreset.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiSetup.h>

#include <control/control_Controlled.h>
#include <mapped/mapped_Plugin.h>

#include <benchmark/benchmark.h>

#include "RealtimeCheck.h"

namespace
{
/** A queue whose events are counted and never delivered (no message loop). */
struct CountingQueue : control::EventQueue<midi::MidiEvent>, midi::MidiInCallback
{
    void handleEvent (midi::MidiInputDevice*, const midi::MidiEvent& e) override { push (e); }
    void deliver (const midi::MidiEvent&) override { ++delivered; }
    long delivered = 0;
};

// One message built by the input (with 14-bit pairing) and queued, as the
// input thread does for every message.
void BM_BuildAndQueue (benchmark::State& state)
{
    CountingQueue queue;
    core::Ref<midi::MidiIn> in (new midi::MidiIn ("bench", &queue, true));
    const juce::MidiMessage messages[] = { juce::MidiMessage::controllerEvent (1, 7, 100),
                                           juce::MidiMessage::controllerEvent (1, 39, 5),
                                           juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) };
    int n = 0;
    for (auto _ : state)
    {
        in->handleIncomingMessage (nullptr, messages[n++ % 3]);
        if ((n & 4095) == 0)
        {
            state.PauseTiming();
            queue.handleAsyncUpdate();
            state.ResumeTiming();
        }
    }
    queue.handleAsyncUpdate();
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_BuildAndQueue);

struct Play : control::LogicValueControl
{
    void setLogic (bool b) override { value = b; }
    bool getLogic() override { return value; }
    bool value = false;
};

struct Volume : control::NormalValueControl
{
    void setNormal (double d) override { value = d; }
    double getNormal() override { return value; }
    double value = 0;
};

struct Deck : control::Controlled
{
    Deck()
    {
        setIdentity (control::PlayerFamily, 1, "Player");
        addControl (1, new Play, "PlayPause", "Play", control::ControlInfo::InputOutput, false);
        addControl (3, new Volume, "Volume", "Volume", control::ControlInfo::InputOutput, false);
    }
};

const char* const faderDocument = R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch"/>
    <object id="3" name="action-0" classname="NormalActionTrigger"><port name="action" value="SetNormal"/></object>
    <object id="4" name="command" classname="CommandSink"/>
  </objects>
  <flow-connections>
    <connection id="5" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
    <connection id="6" source-object-id="2" source-name="normal" destination-object-id="3" destination-name="normal"/>
    <connection id="7" source-object-id="3" source-name="output" destination-object-id="4" destination-name="input"/>
  </flow-connections>
</graph>)";

// One event from the queue to the control centre, through a button (toggler)
// and a fader circuit in turn.
void BM_QueueToControlCentre (benchmark::State& state)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    midi::registerChips (*plugin);
    mapped::setPlugin (plugin.get());
    midi::registerButtonPresets();
    auto* registry = midi::MidiPresetRegistry::getInstance();
    if (registry->findByName ("Bench Fader") == nullptr)
        registry->addPreset (new midi::ButtonPreset ("Bench Fader", 1000, faderDocument, midi::ControllerOrPitchWheelEvent,
                                                     midi::NormalValue, {}, false, false));

    Deck deck;
    control::ControlCenter centre;
    centre.setRootTarget (&deck);
    centre.registerGlobalControls (deck);
    core::Ref<midi::MidiEventMappingSet> set (new midi::MidiEventMappingSet (centre));
    core::Ref<midi::MidiEventQueue> queue (new midi::MidiEventQueue);
    queue->output->connect (set->input);

    auto add = [&] (const juce::MidiMessage& m, int control, const char* preset) {
        control::EventMapping mapping;
        mapping.addEvent (midi::MidiEvent::fromId (midi::MidiEvent (m).getId()));
        mapping.addCommand (control::ControlAddress (control::PlayerFamily, 1, (juce::uint8) control), control::ControlAction());
        mapping::MappingPresetRef ref;
        ref.preset = registry->findByName (preset);
        set->addMapping (mapping, ref, -1);
    };
    add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 1, "Toggler Button");
    add (juce::MidiMessage::controllerEvent (1, 7, 0), 3, "Bench Fader");

    const midi::MidiEvent events[] = { midi::MidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)),
                                       midi::MidiEvent (juce::MidiMessage::noteOff (1, 60)),
                                       midi::MidiEvent (juce::MidiMessage::controllerEvent (1, 7, 10)),
                                       midi::MidiEvent (juce::MidiMessage::controllerEvent (1, 7, 90)) };
    int n = 0;
    for (auto _ : state)
    {
        queue->handleEvent (nullptr, events[n++ & 3]);
        queue->handleAsyncUpdate();
    }
    queue->output->disconnect (set->input);
    queue = nullptr;
    set = nullptr;
    mapped::setPlugin (nullptr);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_QueueToControlCentre);
}

namespace
{
struct Scratch : control::InputControl
{
    Scratch() noexcept : control::Control (control::ControlValue::scratchType), control::InputControl (control::ControlValue::scratchType) {}
    void set (const control::ControlValue& v) override { position = v.getScratch().position; }
    double position = 0;
};

struct JogDeck : control::Controlled
{
    JogDeck()
    {
        setIdentity (control::PlayerFamily, 1, "Player");
        addControl (3, new Volume, "Volume", "Volume", control::ControlInfo::InputOutput, false);
        addControl (6, new Scratch, "ScratchJog", "Scratch Jog", control::ControlInfo::Input, false);
    }
};

// One controller event through a built preset circuit to the control centre:
// a fader through "Direct Fader/Knob" (argument 0), a touched jog's turn
// through "Touch" (argument 1). Goal: under 20 us an event, and no heap
// allocation once the mapping is built ("allocations" is per event).
void BM_PresetCircuitToCommand (benchmark::State& state)
{
    core::Ref<mapped::Plugin> plugin (new mapped::Plugin);
    midi::registerChips (*plugin);
    mapped::setPlugin (plugin.get());
    midi::registerFaderPresets();
    midi::registerWheelAndJogPresets();
    auto* registry = midi::MidiPresetRegistry::getInstance();

    JogDeck deck;
    control::ControlCenter centre;
    centre.setRootTarget (&deck);
    centre.registerGlobalControls (deck);
    core::Ref<midi::MidiEventMappingSet> set (new midi::MidiEventMappingSet (centre));
    const bool jog = state.range (0) == 1;
    control::EventMapping mapping;
    if (jog)
        mapping.addEvent (midi::MidiEvent::fromId (midi::MidiEvent (juce::MidiMessage::noteOn (1, 0x20, (juce::uint8) 1)).getId()));
    mapping.addEvent (midi::MidiEvent::fromId (midi::MidiEvent (juce::MidiMessage::controllerEvent (1, 0x21, 0)).getId()));
    mapping.addCommand (control::ControlAddress (control::PlayerFamily, 1, (juce::uint8) (jog ? 6 : 3)), control::ControlAction());
    mapping::MappingPresetRef ref;
    ref.preset = registry->findByName (jog ? "Touch" : "Direct Fader/Knob");
    set->addMapping (mapping, ref, -1);

    auto stamped = [] (juce::MidiMessage m, double seconds) {
        m.setTimeStamp (seconds);
        return midi::MidiEvent (m);
    };
    double t = 1.0;
    if (jog)
        set->handleEvent (stamped (juce::MidiMessage::noteOn (1, 0x20, (juce::uint8) 127), t));
    midi::MidiEvent events[2] = { stamped (juce::MidiMessage::controllerEvent (1, 0x21, 70), t),
                                  stamped (juce::MidiMessage::controllerEvent (1, 0x21, jog ? 66 : 20), t) };
    // Built: the first events warm the chips' values up.
    set->handleEvent (events[0]);
    set->handleEvent (events[1]);

    long allocations = 0, n = 0;
    for (auto _ : state)
    {
        tandro::test::ScopedRealtimeCheck check;
        set->handleEvent (events[n++ & 1]);
        allocations += check.allocations();
    }
    state.counters["allocations"] = benchmark::Counter ((double) allocations / (double) std::max (1L, n));
    set = nullptr;
    mapped::setPlugin (nullptr);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_PresetCircuitToCommand)->Arg (0)->Arg (1);
}

namespace
{
/** Aliases "c<n>" for the controls n of deck 1. */
struct NumberedAliases : control::AliasTranslator
{
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        out = control::ControlAddress (control::PlayerFamily, 1, (juce::uint8) alias.substring (1).getIntValue());
        return true;
    }
    juce::String translate (const control::ControlAddress&) override { return {}; }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String&, const control::ControlAddress&) override {}
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}
};

// One control state broadcast to nine controllers of 200 output mappings
// each (every one answers it: one light on, one off), as the MIDI set-up
// hands every state of the control centre to every mapping.
void BM_StateBroadcastToNineControllers (benchmark::State& state)
{
    control::ControlCenter centre;
    NumberedAliases aliases;
    juce::String text = "<output-mappings>";
    for (int i = 1; i <= 200; ++i)
        text << "<mapping><control alias=\"c" << (i % 250 + 1) << "\" value=\"" << (i <= 100 ? "true" : "false")
             << "\"/><midi type=\"Note\" parameter=\"" << (i % 128) << "\" channel=\"" << (1 + i / 128) << "\" value=\"127\"/></mapping>";
    text << "</output-mappings>";
    const auto document = juce::parseXML (text);

    auto& setup = midi::MidiSetup::getInstance();
    setup.setControlCenter (&centre);
    std::vector<core::Ref<midi::MidiControllerMapping>> mappings;
    for (int i = 0; i < 9; ++i)
    {
        core::Ref<midi::MidiControllerMapping> mapping (new midi::MidiControllerMapping (centre, &aliases));
        mapping->getQueue().midiInput->setValue ("bench " + juce::String (i));
        auto& out = mapping->getMidiOutputSet();
        out.load (*document, aliases);
        out.enablingInput->setValue (true);
        setup.controllerMappingChanged (mapping.get());
        mappings.push_back (mapping);
    }
    control::ControlValue on, off;
    on.setLogic (true);
    off.setLogic (false);
    const control::ControlAddress address (control::PlayerFamily, 1, 2);
    int n = 0;
    for (auto _ : state)
    {
        setup.stateChanged (control::ControlState (address, (n++ & 1) != 0 ? on : off));
        // The bursts go out at the next message-loop turn; here, every so often.
        if ((n & 15) == 0)
        {
            state.PauseTiming();
            for (auto& m : mappings)
                m->getMidiOutputSet().output->flush();
            state.ResumeTiming();
        }
    }
    for (auto& m : mappings)
        setup.removeControllerMapping (m.get());
    mappings.clear();
    midi::MidiSetup::deleteInstance();
    midi::MidiInputs::deleteInstance();
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_StateBroadcastToNineControllers);
}
