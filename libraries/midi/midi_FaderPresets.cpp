#include "midi_CircuitDocument.h"
#include "midi_MidiMappingPreset.h"
#include "midi_PresetEditors.h"

#include <cmath>
#include <tuple>

#include <utility>
#include <vector>

namespace midi
{
namespace
{
using circuits::CircuitChip;
using circuits::CircuitWire;
using circuits::circuitDocument;

using circuits::actionToCommand;
using circuits::commandChip;
using circuits::dispatchChip;
using circuits::eventChip;
using circuits::eventToDispatch;

const juce::String& directDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip,
          { "map", "NormalMap", { { "input", "0" } } },
          { "invert", "NormalInvert", { { "input", "0" } } },
          { "action-0", "NormalActionTrigger", { { "action", "SetNormalTakeOver" }, { "input", "" }, { "normal", "0" } } },
          commandChip },
        { eventToDispatch, { "dispatch", "normal", "map", "input" }, { "map", "output", "invert", "input" },
          { "invert", "output", "action-0", "normal" }, actionToCommand });
    return d;
}

const juce::String& logicDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip,
          { "range", "NormalInRange", { { "input", "0.9921875" }, { "range begin", "0" }, { "range end", "0.5" } } },
          { "invert", "LogicInvert", { { "input", "off" }, { "on", "on" } } },
          { "action-0", "LogicActionTrigger", { { "action", "SetLogic" }, { "input", "" }, { "logic", "on" } } },
          commandChip },
        { eventToDispatch, { "dispatch", "normal", "range", "input" }, { "range", "output", "invert", "input" },
          { "invert", "output", "action-0", "logic" }, actionToCommand });
    return d;
}

const juce::String& holderDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip,
          { "range", "NormalInRange", { { "input", "0" }, { "range begin", "0" }, { "range end", "0.5" } } },
          { "inverter", "LogicInvert", { { "input", "on" }, { "on", "on" } } },
          { "invert", "SwitchLogic", { { "inputOff", "on" }, { "inputOn", "off" }, { "on", "on" } } },
          { "action-0", "LogicActionTrigger", { { "action", "SetLogic" }, { "input", "" }, { "logic", "on" } } },
          commandChip },
        { eventToDispatch, { "dispatch", "normal", "range", "input" }, { "range", "output", "inverter", "input" },
          { "range", "output", "invert", "inputOff" }, { "inverter", "output", "invert", "inputOn" },
          { "invert", "output", "action-0", "logic" }, actionToCommand });
    return d;
}

const juce::String& togglerDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip,
          { "range", "NormalInRange", { { "input", "0" }, { "range begin", "0" }, { "range end", "0.5" } } },
          { "Untitled-2", "LogicOn", { { "input", "on" } } },
          { "Untitled-3", "LogicOff", { { "input", "on" } } },
          { "invert", "SwitchTrigger", { { "inputOff", "" }, { "inputOn", "" }, { "on", "off" } } },
          { "action-0", "ActionTrigger", { { "action", "ToggleLogic" }, { "input", "" } } },
          commandChip },
        { eventToDispatch, { "dispatch", "normal", "range", "input" }, { "range", "output", "Untitled-2", "input" },
          { "range", "output", "Untitled-3", "input" }, { "Untitled-2", "output", "invert", "inputOff" },
          { "Untitled-3", "output", "invert", "inputOn" }, { "invert", "output", "action-0", "input" }, actionToCommand });
    return d;
}

const juce::String& triggerDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, dispatchChip,
          { "range", "NormalInRange", { { "input", "0.9921875" }, { "range begin", "0" }, { "range end", "0.5" } } },
          { "invert", "LogicInvert", { { "input", "off" }, { "on", "off" } } },
          { "Untitled-0", "LogicFilter", { { "input", "off" }, { "on", "on" } } },
          { "Untitled-1", "LogicToTrigger", { { "input", "off" } } },
          { "Untitled-2", "LogicOn", { { "input", "off" } } },
          { "on-the-edge", "SwitchTrigger", { { "inputOff", "" }, { "inputOn", "" }, { "on", "off" } } },
          { "action-0", "ActionTrigger", { { "action", "Trigger" }, { "input", "" } } },
          commandChip },
        { eventToDispatch, { "dispatch", "normal", "range", "input" }, { "range", "output", "invert", "input" },
          { "invert", "output", "Untitled-0", "input" }, { "invert", "output", "Untitled-2", "input" },
          { "Untitled-0", "output", "Untitled-1", "input" }, { "Untitled-1", "output", "on-the-edge", "inputOff" },
          { "Untitled-2", "output", "on-the-edge", "inputOn" }, { "on-the-edge", "output", "action-0", "input" }, actionToCommand });
    return d;
}

const juce::String& integerMapDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip,
          { "dispatch", "MidiEventDispatch",
            { { "centerCCandPWvalueRange", "64 64" }, { "incoming", "" }, { "interpretCCasNote", "off" }, { "useCenteredCCandPW", "off" } } },
          { "map", "NormalMapToInteger",
            { { "backwardIntegerRange", "0 0" }, { "backwardNormalRange", "0 0" }, { "forwardIntegerRange", "0 127" },
              { "forwardNormalRange", "0 1" }, { "input", "0.503937006" } } },
          { "action-0", "IntegerActionTrigger", { { "action", "SetInteger" }, { "input", "" }, { "integer", "0" } } },
          commandChip },
        { eventToDispatch, { "dispatch", "normal", "map", "input" }, { "map", "output", "action-0", "integer" }, actionToCommand });
    return d;
}

const juce::String& relativeIntegerDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip,
          { "Untitled-0", "MidiEventValueRetriever", {} },
          { "Untitled-1", "MidiValueWrappingDifferenciation", { { "input", "0" } } },
          { "Untitled-2", "HiResMidiValueWrappingDifferenciation", { { "input", "0" } } },
          { "sensitivity-gate", "IntegerAccumulatorGate", { { "flushValue", "1" }, { "gateValue", "1" }, { "incoming", "0" } } },
          { "inverter", "IntegerFactor", { { "factor", "-1" }, { "input", "0" } } },
          { "invert", "SwitchInteger", { { "inputOff", "0" }, { "inputOn", "0" }, { "on", "on" } } },
          { "action-0", "IntegerActionTrigger", { { "action", "AddInteger" }, { "input", "" }, { "integer", "0" } } },
          commandChip },
        { { "event-0", "output", "Untitled-0", "incoming" }, { "Untitled-0", "midiValue", "Untitled-1", "input" },
          { "Untitled-0", "hiResMidiValue", "Untitled-2", "input" }, { "Untitled-1", "output", "sensitivity-gate", "incoming" },
          { "Untitled-2", "output", "sensitivity-gate", "incoming" }, { "sensitivity-gate", "outgoing", "inverter", "input" },
          { "sensitivity-gate", "outgoing", "invert", "inputOff" }, { "inverter", "output", "invert", "inputOn" },
          { "invert", "output", "action-0", "integer" }, actionToCommand });
    return d;
}

const CircuitChip incDecDispatch { "Untitled-3", "MidiEventDispatch", { { "centerCCandPWvalueRange", "64 64" }, { "useCenteredCCandPW", "off" } } };

CircuitChip incDecMap (const char* input)
{
    return { "map", "NormalMapToInteger",
             { { "backwardIntegerRange", "-64 -1" }, { "backwardNormalRange", "0.5 1" }, { "forwardIntegerRange", "0 63" },
               { "forwardNormalRange", "0 0.5" }, { "input", input } } };
}

const juce::String& incDecIntegerDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, incDecDispatch, incDecMap ("0"),
          { "step", "IntegerFactor", { { "factor", "1" }, { "input", "0" } } },
          { "action-0", "IntegerActionTrigger", { { "action", "AddInteger" }, { "input", "" }, { "integer", "0" } } },
          commandChip },
        { { "event-0", "output", "Untitled-3", "incoming" }, { "Untitled-3", "normal", "map", "input" }, { "map", "output", "step", "input" },
          { "step", "output", "action-0", "integer" }, actionToCommand });
    return d;
}

const juce::String& incDecNormalDocument()
{
    static const juce::String d = circuitDocument (
        { eventChip, incDecDispatch, incDecMap ("1"),
          { "Untitled-0", "IntegerAbs", { { "input", "-1" } } },
          { "Untitled-1", "IntegerSign", { { "input", "-1" } } },
          { "step", "IntegerNormalFactor", { { "factor", "0.1" }, { "input", "1" } } },
          { "add-action", "NormalActionTrigger", { { "action", "AddNormal" }, { "input", "" }, { "normal", "0.100000001" } } },
          { "sub-action", "NormalActionTrigger", { { "action", "SubNormal" }, { "input", "" }, { "normal", "0.100000001" } } },
          { "action-0", "CommandSource", {} },
          { "invert", "LogicInvert", { { "input", "off" }, { "on", "on" } } },
          { "Untitled-4", "SyncedInputsSwitchCommand", { { "on", "on" } } },
          commandChip },
        { { "event-0", "output", "Untitled-3", "incoming" }, { "Untitled-3", "normal", "map", "input" },
          { "map", "output", "Untitled-0", "input" }, { "map", "output", "Untitled-1", "input" },
          { "Untitled-0", "output", "step", "input" }, { "step", "output", "add-action", "normal" },
          { "step", "output", "sub-action", "normal" }, { "action-0", "output", "add-action", "prototype" },
          { "action-0", "output", "sub-action", "prototype" }, { "Untitled-1", "output", "invert", "input" },
          { "invert", "output", "Untitled-4", "on" }, { "add-action", "output", "Untitled-4", "inputOn" },
          { "sub-action", "output", "Untitled-4", "inputOff" }, { "Untitled-4", "output", "command", "input" } });
    return d;
}

using E = ButtonPreset::Editor;
// INVERT, CENTER and ON-THE-EDGE start off, TAKE-OVER on.
const E invertOff { "invert", { { "on", "off" } }, editors::invert() };

double halvesToEven (double x) { return std::nearbyint (x); }

// An encoder side: the user's MIDI values "a b", stored as normal values a/127, b/127.
E encoderSide (const char* title, const char* key, const char* initial)
{
    const juce::String k (key);
    return { "map", {}, editors::hexa2 (title, key, 0, 127), { { k, initial } },
             [k] (mapping::PortMap& ports) {
                 const auto t = ports[k];
                 ports[k] = mapping::MappingOptionEditor::numberText (t.upToFirstOccurrenceOf (" ", false, false).getDoubleValue() / 127.0)
                            + " " + mapping::MappingOptionEditor::numberText (t.fromFirstOccurrenceOf (" ", false, false).getDoubleValue() / 127.0);
             },
             [k] (mapping::PortMap& ports) {
                 const auto t = ports[k];
                 ports[k] = juce::String ((int) halvesToEven (t.upToFirstOccurrenceOf (" ", false, false).getDoubleValue() * 127.0)) + " "
                            + juce::String ((int) halvesToEven (t.fromFirstOccurrenceOf (" ", false, false).getDoubleValue() * 127.0));
             } };
}

// SENSITIVITY s is stored as the gate's "gateValue" (1 - s) x 100.
const E sensitivityGate { "sensitivity-gate", {}, editors::value ("SENSITIVITY", "value", 0.01, 1, 0.01), {},
                          [] (mapping::PortMap& ports) {
                              const auto s = ports["value"].getDoubleValue();
                              ports.erase ("value");
                              ports["gateValue"] = juce::String ((int) halvesToEven ((1.0 - s) * 100.0));
                          },
                          [] (mapping::PortMap& ports) {
                              const auto found = ports.find ("gateValue");
                              const double g = found != ports.end() ? found->second.getDoubleValue() : 0.0;
                              ports["value"] = mapping::MappingOptionEditor::numberText (1.0 - g / 100.0);
                          } };

/** The integer range of an encoder side stored by its editor: 1 to n (or -1
    to -n), n the number of MIDI values of the side, at most 100. */
void addIntegerRanges (mapping::PresetParameters& parameters)
{
    const auto map = parameters.getObject ("map");
    for (const auto& [normal, integer, sign] : { std::tuple<const char*, const char*, int> { "forwardNormalRange", "forwardIntegerRange", 1 },
                                                 std::tuple<const char*, const char*, int> { "backwardNormalRange", "backwardIntegerRange", -1 } })
    {
        const auto found = map.find (normal);
        if (found == map.end())
            continue;
        const auto a = halvesToEven (found->second.upToFirstOccurrenceOf (" ", false, false).getDoubleValue() * 127.0);
        const auto b = halvesToEven (found->second.fromFirstOccurrenceOf (" ", false, false).getDoubleValue() * 127.0);
        const int n = juce::jmin (100, (int) std::abs (a - b) + 1);
        parameters.setValue ("map", integer, juce::String (sign) + " " + juce::String (sign * n));
    }
}
}

void IncDecEncoderPresetBase::addDerived (mapping::PresetParameters& parameters) const { addIntegerRanges (parameters); }

DirectFaderKnobPreset::DirectFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Direct Fader/Knob", idToUse, directDocument(), ControllerOrPitchWheelEvent, NormalValue,
                    { invertOff, E { "dispatch", { { "useCenteredCCandPW", "off" } }, editors::logic ("CENTER", "useCenteredCCandPW") },
                      E { "dispatch", { { "centerCCandPWvalueRange", "64 64" } }, editors::hexa2 ("CENTER-VALUES", "centerCCandPWvalueRange", 0, 16383) },
                      E { "action-0", { { "action", "SetNormalTakeOver" } }, editors::takeOver() } }, false, false)
{
    setEnabledBy (1, 2, "useCenteredCCandPW");
}
LogicFaderKnobPreset::LogicFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Logic Fader/Knob", idToUse, logicDocument(), ControllerOrPitchWheelEvent, LogicValue,
                    { invertOff, E { "range", {}, editors::range ("ON-RANGE") } }, false, false) {}
HolderFaderKnobPreset::HolderFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Holder Fader/Knob", idToUse, holderDocument(), ControllerOrPitchWheelEvent, LogicValue,
                    { invertOff, E { "range", {}, editors::range ("ON-RANGE") } }, false, false) {}
TogglerFaderKnobPreset::TogglerFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Toggler Fader/Knob", idToUse, togglerDocument(), ControllerOrPitchWheelEvent, LogicValue,
                    { invertOff, E { "range", {}, editors::range ("ON-RANGE") } }, false, false) {}
TriggerFaderKnobPreset::TriggerFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Trigger Fader/Knob", idToUse, triggerDocument(), ControllerOrPitchWheelEvent, TriggerValue,
                    { invertOff, E { "range", {}, editors::range ("RANGE") }, E { "on-the-edge", { { "on", "off" } }, editors::onTheEdge() } },
                    false, false) {}
IntegerMapFaderKnobPreset::IntegerMapFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Integer Map Fader/Knob", idToUse, integerMapDocument(), ControllerOrPitchWheelEvent, IntegerValue,
                    { E { "map", {}, editors::value2 ("Output", "forwardIntegerRange", 0, 127, 1), { { "forwardIntegerRange", "0 127" } } } },
                    false, false)
{
    setFixedEntries ({ { "map", { { "backwardNormalRange", "0 0" }, { "backwardIntegerRange", "0 0" }, { "forwardNormalRange", "0 1" } } } });
}
RelativeIntegerFaderKnobPreset::RelativeIntegerFaderKnobPreset (juce::int64 idToUse)
    : ButtonPreset ("Relative Integer Fader/Knob", idToUse, relativeIntegerDocument(), ControllerOrPitchWheelEvent, IntegerValue,
                    { E { "sensitivity-gate", { { "flushValue", "1" } }, editors::integer ("STEP", "flushValue", 1, 100) }, sensitivityGate,
                      invertOff }, false, false) {}
IncDecIntegerFaderKnobPreset::IncDecIntegerFaderKnobPreset (juce::int64 idToUse)
    : IncDecEncoderPresetBase ("Inc.-Dec. Integer Fader/Knob", idToUse, incDecIntegerDocument(), ControllerOrPitchWheelEvent, IntegerValue,
                     { encoderSide ("BACKWARD", "backwardNormalRange", "64 127"), encoderSide ("FORWARD", "forwardNormalRange", "0 63"),
                       E { "step", { { "factor", "1" } }, editors::integer ("STEP", "factor", 1, 100) } }, false, false) {}
IncDecFaderKnobPreset::IncDecFaderKnobPreset (juce::int64 idToUse)
    : IncDecEncoderPresetBase ("Inc.-Dec. Normal Fader/Knob", idToUse, incDecNormalDocument(), ControllerOrPitchWheelEvent, NormalValue,
                     { encoderSide ("BACKWARD", "backwardNormalRange", "64 127"), encoderSide ("FORWARD", "forwardNormalRange", "0 63"),
                       E { "step", {}, editors::value ("STEP", "factor", 0.01, 100, 0.01, 0.01), { { "factor", "0.01" } } }, invertOff },
                     false, false) {}

void registerFaderPresets()
{
    const auto add = registerPresetOnce;
    add (new DirectFaderKnobPreset (10));
    add (new TriggerFaderKnobPreset (11));
    add (new LogicFaderKnobPreset (12));
    add (new IncDecFaderKnobPreset (19));
    add (new HolderFaderKnobPreset (20));
    add (new TogglerFaderKnobPreset (21));
    add (new IncDecIntegerFaderKnobPreset (36));
    add (new RelativeIntegerFaderKnobPreset (40));
    add (new IntegerMapFaderKnobPreset (43));
}
}
