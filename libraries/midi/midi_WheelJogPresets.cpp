#include "midi_CircuitDocument.h"
#include "midi_MidiMappingPreset.h"
#include "midi_PresetEditors.h"

#include <cstdlib>

namespace midi
{
namespace
{
using namespace circuits;

const CircuitChip wheelDispatch { "dispatch", "MidiEventDispatch", { { "centerCCandPWvalueRange", "64 64" }, { "useCenteredCCandPW", "off" } } };
const CircuitChip polarMap { "map", "NormalMapToPolar", { { "input", "0" }, { "negativeNormalRange", "0 0.5" }, { "positiveNormalRange", "0.5 1" } } };

CircuitChip polarAction (const char* name, const char* action, const char* polar)
{
    return { name, "PolarActionTrigger", { { "action", action }, { "input", "" }, { "polar", polar } } };
}

// Each event sets the value; the time-out, restarted by every event, fires
// once when the wheel is left alone, stops itself and sets the centre.
const juce::String& pitchWheelDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, wheelDispatch, polarMap,
          { "factor", "PolarFactor", { { "factor", "1" }, { "input", "0" } } },
          polarAction ("Untitled-2", "SetPolar", "-1"),
          { "Untitled-0", "NormalToTrigger", { { "input", "0" } } },
          { "timeout", "Metronom",
            { { "Repeat Acceleration", "1" }, { "Repeat Time", "100" }, { "Start", "" }, { "Start Time", "0" }, { "Stop", "" } } },
          polarAction ("Untitled-3", "SetPolar", "0"),
          { "action-0", "CommandSource", {} }, commandChip },
        { eventToDispatch, { "dispatch", "normal", "map", "input" }, { "dispatch", "normal", "Untitled-0", "input" },
          { "map", "output", "factor", "input" }, { "factor", "output", "Untitled-2", "polar" },
          { "Untitled-0", "output", "timeout", "Start" }, { "timeout", "Trigger", "timeout", "Stop" },
          { "timeout", "Trigger", "Untitled-3", "input" }, { "action-0", "output", "Untitled-2", "prototype" },
          { "action-0", "output", "Untitled-3", "prototype" }, { "Untitled-2", "output", "command", "input" },
          { "Untitled-3", "output", "command", "input" } });
    return d;
}

const juce::String& polarWheelDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, wheelDispatch, polarMap, polarAction ("Untitled-2", "AddPolar", "0"), { "action-0", "CommandSource", {} }, commandChip },
        { eventToDispatch, { "dispatch", "normal", "map", "input" }, { "map", "output", "Untitled-2", "polar" },
          { "action-0", "output", "Untitled-2", "prototype" }, { "Untitled-2", "output", "command", "input" } });
    return d;
}

//==============================================================================
// The jog circuits: the movement events feed the jog handler and restart the
// stop timer; each commit of the handler sends its state as "SetScratch".
enum class Jog { basic, bidirectional, position, touch, bidirectionalTouch, touchPosition };

bool hasTouch (Jog j) { return j == Jog::touch || j == Jog::bidirectionalTouch || j == Jog::touchPosition; }
bool isPositionJog (Jog j) { return j == Jog::position || j == Jog::touchPosition; }

CircuitChip jogChip (Jog j)
{
    std::vector<std::pair<const char*, const char*>> ports;
    if (! isPositionJog (j))
        ports = { { "Backward Tick Increment Range", "-64 -1" }, { "Backward Value Range", "0 63" } };
    ports.insert (ports.end(), { { "Built-in Period", "10" } });
    if (! isPositionJog (j))
        ports.insert (ports.end(), { { "Forward Tick Increment Range", "1 63" }, { "Forward Value Range", "65 127" } });
    ports.insert (ports.end(), { { "Has Null Value", "off" }, { "Move till Stop", "off" } });
    ports.push_back (isPositionJog (j) ? std::pair<const char*, const char*> { "Ms Per Tick", "1" }
                                       : std::pair<const char*, const char*> { "Ms Per Turn", "1800" });
    ports.insert (ports.end(), { { "Null Value", "64" }, { "Pitch Bend when No Touch", "off" }, { "Sensitivity", "1" },
                                 { "Should Use Position", "on" }, { "Stop", "" } });
    if (! isPositionJog (j))
        ports.push_back ({ "Ticks Per Turn", "128" });
    ports.insert (ports.end(), { { "Touch Off", "" }, { "Touch On TimeStamp", "0" } });
    return { "jog", isPositionJog (j) ? "JogHandlerPosition" : "JogHandlerTick", ports };
}

juce::String jogDocument (Jog j)
{
    const CircuitChip source1 { "event-1", "MidiEventSource", {} }, source2 { "event-2", "MidiEventSource", {} };
    std::vector<CircuitChip> chips {
        { "stop timer", "Metronom",
          { { "Repeat Acceleration", "0" }, { "Repeat Time", "100" }, { "Start", "" }, { "Start Time", "0" }, { "Stop", "" } } },
        { "Untitled-1", "MidiEventToTrigger", {} },
        { "action-0", "ScratchActionTrigger",
          { { "action", "SetScratch" }, { "input", "" }, { "move", "off" }, { "position", "0" }, { "should Pitch Bend", "off" },
            { "speed", "0" }, { "timeStamp", "0" }, { "touch", "off" }, { "usePosition", "off" } } },
        commandChip, jogChip (j),
    };
    std::vector<CircuitWire> wires {
        { "stop timer", "Trigger", "stop timer", "Stop" }, { "stop timer", "Trigger", "jog", "Stop" },
        { "Untitled-1", "output", "stop timer", "Start" }, { "jog", "Commit", "action-0", "input" },
        { "jog", "Move", "action-0", "move" }, { "jog", "Position", "action-0", "position" },
        { "jog", "Velocity", "action-0", "speed" }, { "jog", "TimeStamp", "action-0", "timeStamp" },
        { "jog", "Touch", "action-0", "touch" }, { "jog", "Use Position", "action-0", "usePosition" },
        { "jog", "Should PitchBend", "action-0", "should Pitch Bend" }, actionToCommand,
    };
    const bool twoMoves = j == Jog::bidirectional || j == Jog::bidirectionalTouch;
    if (hasTouch (j))
    {
        chips.insert (chips.end(), { { "Touch On", "LogicOn", { { "input", "off" } } },
                                     { "Touch Off", "LogicOff", { { "input", "off" } } },
                                     { "Touch On Timestamp Gate", "GateDoubleValue",
                                       { { "clone", "" }, { "forward", "off" }, { "forwardNoTraverse", "off" }, { "incoming", "0" } } },
                                     { "Dispatch", "MidiEventDispatch",
                                       { { "centerCCandPWvalueRange", "64 64" }, { "interpretCCasNote", "off" }, { "useCenteredCCandPW", "off" } } },
                                     eventChip, source1 });
        if (twoMoves)
            chips.push_back (source2);
        wires.insert (wires.end(), { { "event-0", "output", "Dispatch", "incoming" }, { "Dispatch", "logic", "Touch On", "input" },
                                     { "Dispatch", "logic", "Touch Off", "input" },
                                     { "Dispatch", "timeStamp", "Touch On Timestamp Gate", "incoming" },
                                     { "Touch On", "output", "Touch On Timestamp Gate", "clone" },
                                     { "Touch On Timestamp Gate", "outgoing", "jog", "Touch On TimeStamp" },
                                     { "Touch Off", "output", "jog", "Touch Off" } });
        if (twoMoves)
            wires.insert (wires.end(), { { "event-1", "output", "jog", "Midi Forward" }, { "event-1", "output", "Untitled-1", "input" },
                                         { "event-2", "output", "jog", "Midi Backward" }, { "event-2", "output", "Untitled-1", "input" } });
        else
            wires.insert (wires.end(), { { "event-1", "output", "jog", "Midi" }, { "event-1", "output", "Untitled-1", "input" } });
    }
    else
    {
        chips.insert (chips.end(), { { "Untitled-7", "MidiEventDispatch",
                                       { { "centerCCandPWvalueRange", "64 64" }, { "interpretCCasNote", "off" }, { "useCenteredCCandPW", "off" } } },
                                     eventChip });
        if (twoMoves)
            chips.push_back (source1);
        wires.insert (wires.end(), { { "stop timer", "Trigger", "jog", "Touch Off" }, { "Untitled-7", "timeStamp", "jog", "Touch On TimeStamp" } });
        for (const auto& [source, pin] : twoMoves ? std::vector<std::pair<const char*, const char*>> { { "event-0", "Midi Forward" }, { "event-1", "Midi Backward" } }
                                                  : std::vector<std::pair<const char*, const char*>> { { "event-0", "Midi" } })
            wires.insert (wires.end(), { { source, "output", "jog", pin }, { source, "output", "Untitled-1", "input" },
                                         { source, "output", "Untitled-7", "incoming" } });
    }
    return circuitDocument (chips, wires);
}

const juce::String& documentOf (Jog j)
{
    static const juce::String documents[] = { jogDocument (Jog::basic), jogDocument (Jog::bidirectional), jogDocument (Jog::position),
                                              jogDocument (Jog::touch), jogDocument (Jog::bidirectionalTouch), jogDocument (Jog::touchPosition) };
    return documents[(int) j];
}

//==============================================================================
using E = ButtonPreset::Editor;
E jogValue (const char* key, const char* value, ButtonPreset::EditorMaker make) { return { "jog", { { key, value } }, std::move (make) }; }
const E backward = jogValue ("Backward Value Range", "0 63", editors::hexa2 ("BACKWARD", "Backward Value Range", 0, 16383));
const E forward = jogValue ("Forward Value Range", "65 127", editors::hexa2 ("FORWARD", "Forward Value Range", 0, 16383));
const E ticksPerTurn = jogValue ("Ticks Per Turn", "300", editors::value ("TICKS / TURN", "Ticks Per Turn", 1, 5000, 1));
const E msPerTick = jogValue ("Ms Per Tick", "1", editors::value ("MS / TICK", "Ms Per Tick", 0.001, 100, 0.001));
const E sensitivity = jogValue ("Sensitivity", "1", editors::value ("SENSITIVITY", "Sensitivity", 0.1, 10, 0.1));
const E freeSpin = jogValue ("Move till Stop", "off", editors::logic ("FREE SPIN?", "Move till Stop"));
const E noTouchBend = jogValue ("Pitch Bend when No Touch", "off", editors::logic ("NO TOUCH = BEND", "Pitch Bend when No Touch"));
const E stopTimer { "stop timer", { { "Repeat Time", "100" } }, editors::value ("STOP TIMER", "Repeat Time", 1, 500, 1) };

/** What every jog preset stores whatever its editors say. */
mapping::PresetParameters::Objects jogFixed (Jog j)
{
    mapping::PortMap jog { { "Has Null Value", "off" }, { "Built-in Period", "0" } };
    if (! isPositionJog (j))
        jog["Ms Per Turn"] = "1800";
    if (! hasTouch (j))
        jog["Move till Stop"] = "on"; // no touch: the platter always spins on
    return { { "jog", jog } };
}

E wheelInput (const char* title, const char* key, const char* range)
{
    return { "map", { { key, range } }, editors::value2 (title, key, 0, 1, 0.01) };
}

juce::String rangeOfTicks (const juce::String& valueRange, int sign)
{
    const auto a = valueRange.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    const auto b = valueRange.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    const int n = juce::jmin (127, std::abs (a - b) + 1);
    return juce::String (sign) + " " + juce::String (sign * n);
}
}

PitchWheelPreset::PitchWheelPreset (juce::int64 idToUse)
    : ButtonPreset ("Pitch Wheel", idToUse, pitchWheelDocument(), ControllerOrPitchWheelEvent, PolarValue,
                    { wheelInput ("- INPUT", "negativeNormalRange", "0 0.5"), wheelInput ("+ INPUT", "positiveNormalRange", "0.5 1"),
                      E { "factor", { { "factor", "1" } }, editors::value ("SENSITIVITY", "factor", 0.1, 10, 0.1) },
                      E { "timeout", { { "Repeat Time", "100" } }, editors::value ("TIMEOUT (ms)", "Repeat Time", 1, 500, 1) } },
                    false, false) {}
PolarWheelPreset::PolarWheelPreset (juce::int64 idToUse)
    : ButtonPreset ("Polar Wheel", idToUse, polarWheelDocument(), ControllerOrPitchWheelEvent, PolarValue,
                    { wheelInput ("- INPUT", "negativeNormalRange", "0 0.5"), wheelInput ("+ INPUT", "positiveNormalRange", "0.5 1") },
                    false, false) {}

JogPreset::JogPreset (const juce::String& nameToUse, juce::int64 idToUse, const juce::String& documentToUse, std::vector<Editor> e,
                      juce::StringArray eventRoles, bool tickHandler)
    : ButtonPreset (nameToUse, idToUse, documentToUse, 0, 0, std::move (e), false, false), roles (std::move (eventRoles)), tick (tickHandler)
{
    // FREE SPIN? enables STOP TIMER.
    int freeSpinAt = -1, stopTimerAt = -1;
    const auto& rows = getEditorRows();
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        if (rows[(size_t) i].defaults.count ("Move till Stop") != 0)
            freeSpinAt = i;
        if (juce::String (rows[(size_t) i].object) == "stop timer")
            stopTimerAt = i;
    }
    if (freeSpinAt >= 0)
        setEnabledBy (freeSpinAt, stopTimerAt, "Move till Stop");
}

bool JogPreset::acceptsControlCategory (const juce::String& category) const
{
    return category == "ScratchJog" || category == "CdJog" || category == "ComboJog";
}

void JogPreset::addDerived (mapping::PresetParameters& parameters) const
{
    if (! tick)
        return;
    const auto jog = parameters.getObject ("jog");
    const auto valueRange = [&jog] (const char* key, const char* fallback) {
        const auto found = jog.find (key);
        return found != jog.end() ? found->second : juce::String (fallback);
    };
    parameters.setValue ("jog", "Backward Tick Increment Range", rangeOfTicks (valueRange ("Backward Value Range", "0 63"), -1));
    parameters.setValue ("jog", "Forward Tick Increment Range", rangeOfTicks (valueRange ("Forward Value Range", "65 127"), 1));
}

#define TANDRO_JOG(Class, Name, Kind, Tick, Editors, Roles)                                          \
    Class::Class (juce::int64 idToUse) : JogPreset (Name, idToUse, documentOf (Kind), Editors, Roles, Tick) \
    {                                                                                                \
        setFixedEntries (jogFixed (Kind));                                                           \
    }
#define TANDRO_LIST(...) { __VA_ARGS__ }
TANDRO_JOG (TickJogPreset, "Basic", Jog::basic, true, TANDRO_LIST (backward, forward, ticksPerTurn, sensitivity, stopTimer),
            TANDRO_LIST ("Move"))
TANDRO_JOG (Tick2EventsJogPreset, "Bidirectional", Jog::bidirectional, true,
            TANDRO_LIST (backward, forward, ticksPerTurn, sensitivity, stopTimer), TANDRO_LIST ("Move Forward", "Move Backward"))
TANDRO_JOG (PositionJogPreset, "Position", Jog::position, false, TANDRO_LIST (msPerTick, sensitivity, stopTimer), TANDRO_LIST ("Position"))
TANDRO_JOG (TouchTickJogPreset, "Touch", Jog::touch, true,
            TANDRO_LIST (backward, forward, ticksPerTurn, sensitivity, stopTimer, noTouchBend, freeSpin), TANDRO_LIST ("Touch", "Move"))
TANDRO_JOG (TouchTick2EventsJogPreset, "Bidirectional Touch", Jog::bidirectionalTouch, true,
            TANDRO_LIST (backward, forward, ticksPerTurn, sensitivity, freeSpin, stopTimer, noTouchBend),
            TANDRO_LIST ("Touch", "Move Forward", "Move Backward"))
TANDRO_JOG (TouchPositionJogPreset, "Touch Position", Jog::touchPosition, false,
            TANDRO_LIST (msPerTick, sensitivity, freeSpin, stopTimer, noTouchBend), TANDRO_LIST ("Touch", "Position"))
#undef TANDRO_LIST
#undef TANDRO_JOG

void registerWheelAndJogPresets()
{
    const auto add = registerPresetOnce;
    add (new TickJogPreset (13));
    add (new Tick2EventsJogPreset (14));
    add (new PositionJogPreset (15));
    add (new TouchTickJogPreset (16));
    add (new TouchTick2EventsJogPreset (17));
    add (new TouchPositionJogPreset (18));
    add (new PitchWheelPreset (23));
    add (new PolarWheelPreset (33));
}
}
