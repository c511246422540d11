#include "midi_CircuitDocument.h"
#include "midi_MidiMappingPreset.h"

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

// Shared by the normal and polar triggers; the fixed "sub-normal" and
// "use-polar" entries choose the branch.
const juce::String& stepDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip,
          { "Untitled-3", "MidiEventDispatch", { { "centerCCandPWvalueRange", "64 64" }, { "useCenteredCCandPW", "off" } } },
          toTrigger ("Untitled-0"),
          { "use-polar", "SwitchInvTrigger", { { "input", "" }, { "on", "off" } } },
          { "sub-normal", "SwitchInvTrigger", { { "input", "" }, { "on", "off" } } },
          { "action-0", "CommandSource", {} },
          { "add-normal-action", "NormalActionTrigger", { { "action", "AddNormal" }, { "input", "" }, { "normal", "0" } } },
          { "sub-normal-action", "NormalActionTrigger", { { "action", "SubNormal" }, { "input", "" }, { "normal", "0" } } },
          { "polar-action", "PolarActionTrigger", { { "action", "AddPolar" }, { "input", "" }, { "polar", "0" } } },
          commandChip },
        { { "event-0", "output", "Untitled-3", "incoming" }, { "Untitled-3", "logic", "Untitled-0", "input" },
          { "Untitled-0", "output", "use-polar", "input" }, { "use-polar", "outputOn", "polar-action", "input" },
          { "use-polar", "outputOff", "sub-normal", "input" }, { "sub-normal", "outputOn", "sub-normal-action", "input" },
          { "sub-normal", "outputOff", "add-normal-action", "input" }, { "action-0", "output", "add-normal-action", "prototype" },
          { "action-0", "output", "sub-normal-action", "prototype" }, { "action-0", "output", "polar-action", "prototype" },
          { "add-normal-action", "output", "command", "input" }, { "sub-normal-action", "output", "command", "input" },
          { "polar-action", "output", "command", "input" } });
    return d;
}

using E = ButtonPreset::Editor;
const E integerValue { "action-0", { { "integer", "1" } } };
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
    : ButtonPreset ("Normal Inc. Trigger", idToUse, stepDocument(), NoteEvent, NormalValue, { E { "add-normal-action" } }, false, false)
{
    setFixedEntries ({ { "sub-normal", { { "on", "off" } } }, { "use-polar", { { "on", "off" } } } });
}
DecNormalTriggerPreset::DecNormalTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Normal Dec. Trigger", idToUse, stepDocument(), NoteEvent, NormalValue, { E { "sub-normal-action" } }, false, false)
{
    setFixedEntries ({ { "sub-normal", { { "on", "on" } } }, { "use-polar", { { "on", "off" } } } });
}
PolarIncDecTriggerPreset::PolarIncDecTriggerPreset (juce::int64 idToUse)
    : ButtonPreset ("Polar Inc.-Dec. Trigger", idToUse, stepDocument(), NoteEvent, PolarValue, { E { "polar-action" } }, false, false)
{
    setFixedEntries ({ { "use-polar", { { "on", "on" } } } });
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
