#include "midi_CircuitDocument.h"
#include "midi_MidiMappingPreset.h"
#include "midi_PresetEditors.h"

namespace midi
{
namespace
{
using namespace circuits;

const CircuitChip toTrigger (const char* name) { return { name, "LogicToTrigger", { { "input", "off" } } }; }
const CircuitChip centredDispatch { "dispatch", "MidiEventDispatch", { { "centerCCandPWvalueRange", "64 64" }, { "useCenteredCCandPW", "off" } } };

const juce::String& programChangeDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip, { "action-0", "ActionTrigger", { { "action", "Trigger" }, { "input", "" } } }, commandChip },
        { eventToDispatch, { "dispatch", "trigger", "action-0", "input" }, actionToCommand });
    return d;
}

const juce::String& noteDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip, toTrigger ("Untitled-0"),
          { "action-0", "ActionTrigger", { { "action", "Trigger" }, { "input", "" } } },
          { "Untitled-2", "GateCommand", { { "clone", "" }, { "forward", "on" } } }, commandChip },
        { eventToDispatch, { "dispatch", "logic", "Untitled-0", "input" }, { "Untitled-0", "output", "action-0", "input" },
          { "action-0", "output", "Untitled-2", "incoming" }, { "Untitled-2", "outgoing", "command", "input" } });
    return d;
}

const juce::String& directIntegerDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, centredDispatch, toTrigger ("Untitled-2"),
          { "action-0", "IntegerActionTrigger", { { "action", "SetInteger" }, { "input", "" }, { "integer", "1" } } }, commandChip },
        { eventToDispatch, { "dispatch", "logic", "Untitled-2", "input" }, { "Untitled-2", "output", "action-0", "input" }, actionToCommand });
    return d;
}

const juce::String& incDecIntegerDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip,
          { "dispatch", "MidiEventDispatch",
            { { "centerCCandPWvalueRange", "64 64" }, { "interpretCCasNote", "off" }, { "useCenteredCCandPW", "off" } } },
          toTrigger ("Untitled-1"),
          { "action-0", "IntegerActionTrigger", { { "action", "AddInteger" }, { "input", "" }, { "integer", "0" } } },
          { "Untitled-9", "GateCommand", { { "clone", "" }, { "forward", "on" }, { "forwardNoTraverse", "off" } } }, commandChip },
        { eventToDispatch, { "dispatch", "logic", "Untitled-1", "input" }, { "Untitled-1", "output", "action-0", "input" },
          { "action-0", "output", "Untitled-9", "incoming" }, { "Untitled-9", "outgoing", "command", "input" } });
    return d;
}

// The step branches shared by the normal and polar triggers and buttons:
// the fixed "sub-normal" and "use-polar" entries choose the branch.
const std::vector<CircuitChip> stepChips {
    { "use-polar", "SwitchInvTrigger", { { "input", "" }, { "on", "off" } } },
    { "sub-normal", "SwitchInvTrigger", { { "input", "" }, { "on", "off" } } },
    { "action-0", "CommandSource", {} },
    { "add-normal-action", "NormalActionTrigger", { { "action", "AddNormal" }, { "input", "" }, { "normal", "0" } } },
    { "sub-normal-action", "NormalActionTrigger", { { "action", "SubNormal" }, { "input", "" }, { "normal", "0" } } },
    { "polar-action", "PolarActionTrigger", { { "action", "AddPolar" }, { "input", "" }, { "polar", "0" } } },
};
const std::vector<CircuitWire> stepWires {
    { "use-polar", "outputOn", "polar-action", "input" }, { "use-polar", "outputOff", "sub-normal", "input" },
    { "sub-normal", "outputOn", "sub-normal-action", "input" }, { "sub-normal", "outputOff", "add-normal-action", "input" },
    { "action-0", "output", "add-normal-action", "prototype" }, { "action-0", "output", "sub-normal-action", "prototype" },
    { "action-0", "output", "polar-action", "prototype" },
};
const CircuitChip stepDispatch { "Untitled-3", "MidiEventDispatch", { { "centerCCandPWvalueRange", "64 64" }, { "useCenteredCCandPW", "off" } } };

/** The step chips between the given chips and wires: what reaches
    "use-polar" and what the three actions feed. */
juce::String stepCircuit (std::vector<CircuitChip> head, std::vector<CircuitChip> tail, std::vector<CircuitWire> wires,
                          const char* actionsInto, const char* actionsPin, std::vector<CircuitWire> lastWires)
{
    head.insert (head.end(), stepChips.begin(), stepChips.end());
    head.insert (head.end(), tail.begin(), tail.end());
    wires.insert (wires.end(), stepWires.begin(), stepWires.end());
    for (const auto* action : { "add-normal-action", "sub-normal-action", "polar-action" })
        wires.push_back ({ action, "output", actionsInto, actionsPin });
    wires.insert (wires.end(), lastWires.begin(), lastWires.end());
    head.push_back (commandChip);
    return circuitDocument (head, wires);
}

const juce::String& stepDocument()
{
    static const juce::String d = stepCircuit (
        { eventChip, stepDispatch, toTrigger ("Untitled-0") }, {},
        { { "event-0", "output", "Untitled-3", "incoming" }, { "Untitled-3", "logic", "Untitled-0", "input" },
          { "Untitled-0", "output", "use-polar", "input" } },
        "command", "input", {});
    return d;
}

CircuitChip metronomChip (const char* acceleration, const char* repeat, const char* startTime)
{
    return { "metronom", "Metronom",
             { { "Repeat Acceleration", acceleration }, { "Repeat Time", repeat }, { "Start", "" }, { "Start Time", startTime }, { "Stop", "" } } };
}

// Pressed: the step at once and the metronome started; each tick re-emits it.
const juce::String& stepButtonDocument()
{
    static const juce::String d = stepCircuit (
        { eventChip, stepDispatch, { "Untitled-10", "LogicOn", { { "input", "off" } } }, { "Untitled-11", "LogicOff", { { "input", "off" } } } },
        { metronomChip ("1", "50", "0"), { "Untitled-6", "GateCommand", { { "clone", "" }, { "forward", "on" } } } },
        { { "event-0", "output", "Untitled-3", "incoming" }, { "Untitled-3", "logic", "Untitled-10", "input" },
          { "Untitled-3", "logic", "Untitled-11", "input" }, { "Untitled-10", "output", "use-polar", "input" },
          { "Untitled-10", "output", "metronom", "Start" }, { "Untitled-11", "output", "metronom", "Stop" },
          { "metronom", "Trigger", "Untitled-6", "clone" } },
        "Untitled-6", "incoming", { { "Untitled-6", "outgoing", "command", "input" } });
    return d;
}

juce::String incDecButtonDocument (bool modifier)
{
    CircuitChip dispatch { "dispatch", "MidiEventDispatch", { { "centerCCandPWvalueRange", "64 64" }, { "useCenteredCCandPW", "off" } } };
    CircuitChip gate { "Untitled-9", "GateCommand", { { "clone", "" }, { "forward", "on" } } };
    CircuitChip action { "action-0", "IntegerActionTrigger", { { "action", "AddInteger" }, { "input", "" }, { "integer", "0" } } };
    if (modifier)
    {
        dispatch.ports.insert (dispatch.ports.begin() + 1, { "interpretCCasNote", "off" });
        gate.ports.push_back ({ "forwardNoTraverse", "off" });
        action = { "action-0", "ModifierActionTrigger", { { "action", "SetModifier" }, { "input", "" }, { "modifier", "0" } } };
    }
    return circuitDocument (
        { eventChip, dispatch, { "Untitled-4", "LogicOn", { { "input", "off" } } }, { "Untitled-3", "LogicOff", { { "input", "off" } } },
          metronomChip ("0", "12", "1000"), action, gate, commandChip },
        { eventToDispatch, { "dispatch", "logic", "Untitled-4", "input" }, { "dispatch", "logic", "Untitled-3", "input" },
          { "Untitled-4", "output", "action-0", "input" }, { "Untitled-4", "output", "metronom", "Start" },
          { "Untitled-3", "output", "metronom", "Stop" }, { "metronom", "Trigger", "Untitled-9", "clone" },
          { "action-0", "output", "Untitled-9", "incoming" }, { "Untitled-9", "outgoing", "command", "input" } });
}

const juce::String& incDecIntegerButtonDocument()
{
    static const juce::String d = incDecButtonDocument (false);
    return d;
}

const juce::String& incDecModifierButtonDocument()
{
    static const juce::String d = incDecButtonDocument (true);
    return d;
}

using E = ButtonPreset::Editor;
const E integerValue { "action-0", { { "integer", "1" } }, editors::integer ("VALUE", "integer", -100, 100) };
const E modifierValue { "action-0", { { "modifier", "1" } }, editors::integer ("VALUE", "modifier", -7, 7) };
/** VALUE of a normal (0 to 1) or polar (-1 to 1) step, 1 at first. */
E valueOf (const char* object, const char* key)
{
    return { object, { { key, "1" } }, editors::value ("VALUE", key, juce::String (key) == "polar" ? -1.0 : 0.0, 1.0, 0.01) };
}
mapping::PresetParameters::Objects normalBranch (bool decrement)
{
    return { { "sub-normal", { { "on", decrement ? "on" : "off" } } }, { "use-polar", { { "on", "off" } } } };
}
const mapping::PresetParameters::Objects polarBranch { { "use-polar", { { "on", "on" } } } };
}

TriggerPreset::TriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Trigger", idToUse, programChangeDocument(), ProgramChangeEvent, TriggerValue, {}, false, false) {}
TriggerNotePreset::TriggerNotePreset (juce::int64 idToUse)
    : ButtonPreset ("Trigger Note", idToUse, noteDocument(), NoteEvent, TriggerValue, {}, false, false) {}
DirectIntegerTriggerPreset::DirectIntegerTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Direct Integer Trigger", idToUse, directIntegerDocument(), NoteEvent, IntegerValue, { integerValue }, false, false) {}
IncDecIntegerTriggerPreset::IncDecIntegerTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Inc.-Dec. Integer Trigger", idToUse, incDecIntegerDocument(), NoteEvent, IntegerValue, { integerValue }, false, false) {}
IncNormalTriggerPreset::IncNormalTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Normal Inc. Trigger", idToUse, stepDocument(), NoteEvent, NormalValue, { valueOf ("add-normal-action", "normal") }, false, false)
{
    setFixedEntries (normalBranch (false));
}
DecNormalTriggerPreset::DecNormalTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Normal Dec. Trigger", idToUse, stepDocument(), NoteEvent, NormalValue, { valueOf ("sub-normal-action", "normal") }, false, false)
{
    setFixedEntries (normalBranch (true));
}
PolarIncDecTriggerPreset::PolarIncDecTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Polar Inc.-Dec. Trigger", idToUse, stepDocument(), NoteEvent, PolarValue, { valueOf ("polar-action", "polar") }, false, false)
{
    setFixedEntries (polarBranch);
}

IncDecPreset::IncDecPreset (juce::int64 idToUse)
    : IncDecPresetBase ("Inc.-Dec. Button", idToUse, incDecIntegerButtonDocument(), NoteEvent, IntegerValue,
                        { autoRepeatOff(), integerValue }, true, false) {}
NormalAsLogicIncDecPreset::NormalAsLogicIncDecPreset (juce::int64 idToUse)
    : IncDecPresetBase ("Inc.-Dec. Button (as Note)", idToUse, incDecIntegerButtonDocument(), ControllerOrPitchWheelEvent, IntegerValue,
                        { autoRepeatOff(), integerValue }, true, true) {}
IncDecModifierPreset::IncDecModifierPreset (juce::int64 idToUse)
    : IncDecModifierPresetBase ("Inc.-Dec. Modifier Button", idToUse, incDecModifierButtonDocument(), NoteEvent, ModifierValue,
                                { autoRepeatOff(), modifierValue }, true, false) {}
NormalAsLogicIncDecModifierPreset::NormalAsLogicIncDecModifierPreset (juce::int64 idToUse)
    : IncDecModifierPresetBase ("Inc.-Dec. Modifier Button (as Note)", idToUse, incDecModifierButtonDocument(), ControllerOrPitchWheelEvent,
                                ModifierValue, { autoRepeatOff(), modifierValue }, true, true) {}
NormalIncDecButtonPreset::NormalIncDecButtonPreset (const juce::String& nameToUse, juce::int64 idToUse, bool isDecrement)
    : ButtonPreset (nameToUse, idToUse, stepButtonDocument(), NoteEvent, NormalValue,
                    { valueOf (isDecrement ? "sub-normal-action" : "add-normal-action", "normal"), autoRepeatOff() }, false, false),
      decrement (isDecrement)
{
    setFixedEntries (normalBranch (decrement));
}
IncButtonPreset::IncButtonPreset (juce::int64 idToUse) : NormalIncDecButtonPreset ("Normal Inc. Button", idToUse, false) {}
DecButtonPreset::DecButtonPreset (juce::int64 idToUse) : NormalIncDecButtonPreset ("Normal Dec. Button", idToUse, true) {}
PolarIncDecButtonPreset::PolarIncDecButtonPreset (juce::int64 idToUse)
    : ButtonPreset ("Polar Inc.-Dec. Button", idToUse, stepButtonDocument(), NoteEvent, PolarValue,
                    { valueOf ("polar-action", "polar"), autoRepeatOff() }, false, false)
{
    setFixedEntries (polarBranch);
}

void registerStepButtonPresets()
{
    const auto add = registerPresetOnce;
    add (new IncDecPreset (5));
    add (new IncButtonPreset (7));
    add (new DecButtonPreset (8));
    add (new PolarIncDecButtonPreset (24));
    add (new NormalAsLogicIncDecPreset (41));
    add (new IncDecModifierPreset (44));
    add (new NormalAsLogicIncDecModifierPreset (48));
}

void registerTriggerPresets()
{
    const auto add = registerPresetOnce;
    add (new TriggerPreset (1));
    add (new TriggerNotePreset (22));
    add (new IncDecIntegerTriggerPreset (34));
    add (new DirectIntegerTriggerPreset (35));
    add (new IncNormalTriggerPreset (37));
    add (new DecNormalTriggerPreset (38));
    add (new PolarIncDecTriggerPreset (39));
}
}
