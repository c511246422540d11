#include "midi_MidiMappingPreset.h"
#include "midi_PresetEditors.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace midi
{
namespace
{
// Circuit documents of the button presets. Bounds are editor positions only.
// A, B and C share their chips and wires; they differ in the dispatch
// presets and the action trigger.
juce::String directCircuit (const char* dispatchPorts, const char* action)
{
    return juce::String (R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource" bounds="20 20 180 80" minimized="0"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch" bounds="240 20 220 140" minimized="0">)")
           + dispatchPorts + R"(</object>
    <object id="3" name="Untitled-8" classname="LogicOn" bounds="500 20 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    )" + action + R"(
    <object id="5" name="command" classname="CommandSink" bounds="930 20 150 60" minimized="0"/>
  </objects>
  <flow-connections>
    <connection id="6" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
    <connection id="7" source-object-id="2" source-name="logic" destination-object-id="3" destination-name="input"/>
    <connection id="8" source-object-id="3" source-name="output" destination-object-id="4" destination-name="input"/>
    <connection id="9" source-object-id="4" source-name="output" destination-object-id="5" destination-name="input"/>
  </flow-connections>
</graph>)";
}

const char* const centredOff = R"(
      <port name="centerCCandPWvalueRange" value="64 64"/>
      <port name="useCenteredCCandPW" value="off"/>
    )";

const char* const centredOffNotAsNote = R"(
      <port name="centerCCandPWvalueRange" value="64 64"/>
      <port name="interpretCCasNote" value="off"/>
      <port name="useCenteredCCandPW" value="off"/>
    )";

// D and E share their chips and wires; they differ in the dispatch presets
// and the action trigger.
juce::String togglerCircuit (const char* dispatchPorts, const char* action)
{
    return juce::String (R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource" bounds="20 20 180 80" minimized="0"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch" bounds="240 20 220 140" minimized="0">)")
           + dispatchPorts + R"(</object>
    <object id="3" name="Untitled-0" classname="LogicOn" bounds="500 20 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    <object id="4" name="Untitled-1" classname="LogicOff" bounds="500 120 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    <object id="5" name="invert" classname="SwitchTrigger" bounds="690 20 180 100" minimized="0">
      <port name="inputOff" value=""/>
      <port name="inputOn" value=""/>
      <port name="on" value="off"/>
    </object>
    )" + action + R"(
    <object id="7" name="command" classname="CommandSink" bounds="1150 20 150 60" minimized="0"/>
  </objects>
  <flow-connections>
    <connection id="8" source-object-id="2" source-name="logic" destination-object-id="3" destination-name="input"/>
    <connection id="9" source-object-id="2" source-name="logic" destination-object-id="4" destination-name="input"/>
    <connection id="10" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
    <connection id="11" source-object-id="3" source-name="output" destination-object-id="5" destination-name="inputOff"/>
    <connection id="12" source-object-id="4" source-name="output" destination-object-id="5" destination-name="inputOn"/>
    <connection id="13" source-object-id="5" source-name="output" destination-object-id="6" destination-name="input"/>
    <connection id="14" source-object-id="6" source-name="output" destination-object-id="7" destination-name="input"/>
  </flow-connections>
</graph>)";
}

const char* const circuitF = R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource" bounds="20 20 180 80" minimized="0"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch" bounds="240 20 220 140" minimized="0"/>
    <object id="3" name="inverter" classname="LogicInvert" bounds="500 20 150 80" minimized="0">
      <port name="input" value="off"/>
      <port name="on" value="on"/>
    </object>
    <object id="4" name="invert" classname="SwitchLogic" bounds="690 20 180 100" minimized="0">
      <port name="inputOff" value="off"/>
      <port name="inputOn" value="off"/>
      <port name="on" value="off"/>
    </object>
    <object id="5" name="action-0" classname="LogicActionTrigger" bounds="910 20 200 100" minimized="0">
      <port name="action" value="SetLogic"/>
      <port name="input" value=""/>
      <port name="logic" value="off"/>
    </object>
    <object id="6" name="command" classname="CommandSink" bounds="1150 20 150 60" minimized="0"/>
  </objects>
  <flow-connections>
    <connection id="7" source-object-id="2" source-name="logic" destination-object-id="3" destination-name="input"/>
    <connection id="8" source-object-id="2" source-name="logic" destination-object-id="4" destination-name="inputOff"/>
    <connection id="9" source-object-id="3" source-name="output" destination-object-id="4" destination-name="inputOn"/>
    <connection id="10" source-object-id="4" source-name="output" destination-object-id="5" destination-name="logic"/>
    <connection id="11" source-object-id="5" source-name="output" destination-object-id="6" destination-name="input"/>
    <connection id="12" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
  </flow-connections>
</graph>)";

const char* const circuitG = R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource" bounds="20 20 180 80" minimized="0"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch" bounds="240 20 220 140" minimized="0">
      <port name="centerCCandPWvalueRange" value="64 64"/>
      <port name="incoming" value=""/>
      <port name="interpretCCasNote" value="off"/>
      <port name="useCenteredCCandPW" value="off"/>
    </object>
    <object id="3" name="inverter" classname="LogicInvert" bounds="500 20 150 80" minimized="0">
      <port name="input" value="off"/>
      <port name="on" value="on"/>
    </object>
    <object id="4" name="invert" classname="SwitchLogic" bounds="690 20 180 100" minimized="0">
      <port name="inputOff" value="off"/>
      <port name="inputOn" value="on"/>
      <port name="on" value="off"/>
    </object>
    <object id="5" name="Untitled-4" classname="LogicOn" bounds="910 20 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    <object id="6" name="Untitled-5" classname="LogicOff" bounds="910 120 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    <object id="7" name="modifier-value" classname="GateIntegerValue" bounds="1100 20 200 100" minimized="0">
      <port name="clone" value=""/>
      <port name="forward" value="off"/>
      <port name="forwardNoTraverse" value="off"/>
      <port name="incoming" value="2"/>
    </object>
    <object id="8" name="Untitled-2" classname="GateIntegerValue" bounds="1100 140 200 100" minimized="0">
      <port name="clone" value=""/>
      <port name="forward" value="off"/>
      <port name="forwardNoTraverse" value="off"/>
      <port name="incoming" value="0"/>
    </object>
    <object id="9" name="action-0" classname="ModifierActionTrigger" bounds="1340 20 200 100" minimized="0">
      <port name="action" value="SetModifier"/>
      <port name="input" value=""/>
      <port name="modifier" value="0"/>
    </object>
    <object id="10" name="command" classname="CommandSink" bounds="1580 20 150 60" minimized="0"/>
  </objects>
  <flow-connections>
    <connection id="11" source-object-id="2" source-name="logic" destination-object-id="3" destination-name="input"/>
    <connection id="12" source-object-id="2" source-name="logic" destination-object-id="4" destination-name="inputOff"/>
    <connection id="13" source-object-id="3" source-name="output" destination-object-id="4" destination-name="inputOn"/>
    <connection id="14" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
    <connection id="15" source-object-id="4" source-name="output" destination-object-id="5" destination-name="input"/>
    <connection id="16" source-object-id="4" source-name="output" destination-object-id="6" destination-name="input"/>
    <connection id="17" source-object-id="5" source-name="output" destination-object-id="7" destination-name="clone"/>
    <connection id="18" source-object-id="6" source-name="output" destination-object-id="8" destination-name="clone"/>
    <connection id="19" source-object-id="7" source-name="outgoing" destination-object-id="9" destination-name="modifier"/>
    <connection id="20" source-object-id="8" source-name="outgoing" destination-object-id="9" destination-name="modifier"/>
    <connection id="21" source-object-id="9" source-name="output" destination-object-id="10" destination-name="input"/>
  </flow-connections>
</graph>)";

const char* const circuitH = R"(<graph plugin="mapped" name="Untitled">
  <objects>
    <object id="1" name="event-0" classname="MidiEventSource" bounds="20 20 180 80" minimized="0"/>
    <object id="2" name="dispatch" classname="MidiEventDispatch" bounds="240 20 220 140" minimized="0"/>
    <object id="3" name="Untitled-0" classname="LogicOn" bounds="500 20 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    <object id="4" name="Untitled-1" classname="LogicOff" bounds="500 120 150 60" minimized="0">
      <port name="input" value="off"/>
    </object>
    <object id="5" name="action-0" classname="ActionTrigger" bounds="690 20 200 100" minimized="0">
      <port name="action" value="Trigger"/>
      <port name="input" value=""/>
    </object>
    <object id="6" name="metronom" classname="Metronom" bounds="690 160 220 140" minimized="0">
      <port name="Repeat Acceleration" value="1"/>
      <port name="Repeat Time" value="10"/>
      <port name="Start" value=""/>
      <port name="Start Time" value="1000"/>
      <port name="Stop" value=""/>
    </object>
    <object id="7" name="Untitled-2" classname="GateCommand" bounds="950 20 200 100" minimized="0">
      <port name="clone" value=""/>
      <port name="forward" value="on"/>
    </object>
    <object id="8" name="command" classname="CommandSink" bounds="1190 20 150 60" minimized="0"/>
  </objects>
  <flow-connections>
    <connection id="9" source-object-id="1" source-name="output" destination-object-id="2" destination-name="incoming"/>
    <connection id="10" source-object-id="2" source-name="logic" destination-object-id="3" destination-name="input"/>
    <connection id="11" source-object-id="2" source-name="logic" destination-object-id="4" destination-name="input"/>
    <connection id="12" source-object-id="3" source-name="output" destination-object-id="5" destination-name="input"/>
    <connection id="13" source-object-id="3" source-name="output" destination-object-id="6" destination-name="Start"/>
    <connection id="14" source-object-id="4" source-name="output" destination-object-id="6" destination-name="Stop"/>
    <connection id="15" source-object-id="6" source-name="Trigger" destination-object-id="7" destination-name="clone"/>
    <connection id="16" source-object-id="5" source-name="output" destination-object-id="7" destination-name="incoming"/>
    <connection id="17" source-object-id="7" source-name="outgoing" destination-object-id="8" destination-name="input"/>
  </flow-connections>
</graph>)";
}

const juce::String& getButtonCircuitDocument (char circuit)
{
    static const juce::String a (directCircuit (centredOff, R"(<object id="4" name="action-0" classname="IntegerActionTrigger" bounds="690 20 200 100" minimized="0">
      <port name="action" value="SetInteger"/>
      <port name="input" value=""/>
      <port name="integer" value="1"/>
    </object>)")),
        b (directCircuit (centredOffNotAsNote, R"(<object id="4" name="action-0" classname="ModifierActionTrigger" bounds="690 20 200 100" minimized="0">
      <port name="action" value="SetModifier"/>
      <port name="input" value=""/>
      <port name="modifier" value="1"/>
    </object>)")),
        c (directCircuit ("", R"(<object id="4" name="action-0" classname="NormalActionTrigger" bounds="690 20 200 100" minimized="0">
      <port name="action" value="SetNormal"/>
      <port name="input" value=""/>
      <port name="normal" value="1"/>
    </object>)")),
        d (togglerCircuit ("", R"(<object id="6" name="action-0" classname="ActionTrigger" bounds="910 20 200 100" minimized="0">
      <port name="action" value="ToggleLogic"/>
      <port name="input" value=""/>
    </object>)")),
        e (togglerCircuit (centredOffNotAsNote, R"(<object id="6" name="action-0" classname="ModifierActionTrigger" bounds="910 20 200 100" minimized="0">
      <port name="action" value="ToggleModifier"/>
      <port name="input" value=""/>
      <port name="modifier" value="0"/>
    </object>)")),
        f (circuitF), g (circuitG), h (circuitH), none;
    switch (circuit)
    {
        case 'A': return a;
        case 'B': return b;
        case 'C': return c;
        case 'D': return d;
        case 'E': return e;
        case 'F': return f;
        case 'G': return g;
        case 'H': return h;
        default: return none;
    }
}

//==============================================================================
ButtonPreset::ButtonPreset (const juce::String& nameToUse, juce::int64 idToUse, const juce::String& documentToUse, int eventKindToUse,
                            int valueKindToUse, std::vector<Editor> e, bool twin, bool asNote)
    : MidiMappingPreset (nameToUse, idToUse, documentToUse, eventKindToUse, valueKindToUse), hasTwin (twin), interpretAsNote (asNote),
      editors (std::move (e))
{
}

ButtonPreset::~ButtonPreset()
{
    for (int i = 0; i < getNumOptionEditors(); ++i)
        if (auto* editor = getOptionEditor (i))
            editor->removeListener (this);
}

bool ButtonPreset::isRange (const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens (text, " ", "");
    auto isNumber = [] (const juce::String& t) {
        return t.isNotEmpty() && t.trimCharactersAtStart ("-").containsOnly ("0123456789.") && t.trimCharactersAtStart ("-").isNotEmpty();
    };
    return tokens.size() == 2 && isNumber (tokens[0]) && isNumber (tokens[1]);
}

ButtonPreset::Editor ButtonPreset::autoRepeatOff (const char* object)
{
    return { object, { { "Repeat Time", "0" }, { "Start Time", "500" }, { "Repeat Acceleration", "0.1" } }, editors::autoRepeat() };
}

std::unique_ptr<mapping::MappingOptionEditor> ButtonPreset::createOptionEditor (int index)
{
    if (index < 0 || index >= getNumOptionEditors() || ! editors[(size_t) index].make)
        return nullptr;
    const auto& row = editors[(size_t) index];
    auto editor = row.make();
    auto first = row.initial.empty() ? row.defaults : row.initial;
    if (row.initial.empty() && row.fromStored)
        row.fromStored (first);
    if (! first.empty())
        editor->loadFrom (first);
    editor->addListener (this);
    // Whichever of the switch and the editor it enables comes second applies the rule.
    if (index == switched)
        enable (getOptionEditor (switching), editor.get());
    else if (index == switching)
        enable (editor.get(), getOptionEditor (switched));
    return editor;
}

void ButtonPreset::saveParameters (mapping::PresetParameters& parameters)
{
    std::map<juce::String, mapping::PortMap> maps;
    for (int i = 0; i < (int) editors.size(); ++i)
    {
        // Editors are made on demand; one that cannot be made stores its defaults.
        const auto& row = editors[(size_t) i];
        mapping::PortMap ports;
        if (auto* editor = getOrCreateOptionEditor (i))
        {
            editor->saveTo (ports);
            if (row.toStored)
                row.toStored (ports);
        }
        else
            ports = row.defaults;
        auto& stored = maps[row.object];
        for (const auto& [key, value] : ports)
            stored[key] = value;
    }
    for (const auto& [object, ports] : maps)
        parameters.setObject (object, ports);
    if (hasTwin)
        parameters.setObject ("dispatch", { { "interpretCCasNote", interpretAsNote ? "on" : "off" } });
    for (const auto& [object, ports] : fixedEntries)
        for (const auto& [key, value] : ports)
            parameters.setValue (object, key, value);
    addDerived (parameters);
}

void ButtonPreset::loadParameters (const mapping::PresetParameters& parameters)
{
    for (int i = 0; i < (int) editors.size(); ++i)
        if (auto* editor = getOrCreateOptionEditor (i))
        {
            const auto& row = editors[(size_t) i];
            auto ports = parameters.getObject (row.object);
            // A key the stored map lacks, or a range that is not two numbers
            // ("64", "a b", empty), takes what the editor would store for it.
            for (const auto& [key, value] : row.defaults)
                if (ports.count (key) == 0 || (value.containsChar (' ') && ! isRange (ports[key])))
                    ports[key] = value;
            if (row.fromStored)
                row.fromStored (ports);
            editor->loadFrom (ports);
        }
    applyEnabling();
}

void ButtonPreset::setEnabledBy (int switchingEditor, int switchedEditor, const char* key)
{
    switching = switchingEditor;
    switched = switchedEditor;
    switchKey = key;
}

void ButtonPreset::optionChanged (mapping::MappingOptionEditor* editor)
{
    if (switching >= 0 && editor == getOptionEditor (switching))
        applyEnabling();
}

void ButtonPreset::applyEnabling() { enable (getOptionEditor (switching), getOptionEditor (switched)); }

void ButtonPreset::enable (const mapping::MappingOptionEditor* switchEditor, mapping::MappingOptionEditor* target) const
{
    if (switchEditor == nullptr || target == nullptr)
        return;
    mapping::PortMap ports;
    switchEditor->saveTo (ports);
    target->setEnabled (ports[switchKey] == "on");
}

mapping::PresetParameters ButtonPreset::withDefaults (const mapping::PresetParameters& parameters) const
{
    auto filled = parameters;
    for (const auto& editor : editors)
        for (const auto& [key, value] : editor.defaults)
            if (parameters.getObject (editor.object).count (key) == 0)
                filled.setValue (editor.object, key, value);
    // The class decides how a twin reads a controller, whatever was stored.
    if (hasTwin)
        filled.setValue ("dispatch", "interpretCCasNote", interpretAsNote ? "on" : "off");
    for (const auto& [object, ports] : fixedEntries)
        for (const auto& [key, value] : ports)
            filled.setValue (object, key, value);
    addDerived (filled);
    return filled;
}

//==============================================================================
namespace
{
using E = ButtonPreset::Editor;
const juce::String& doc (char c) { return getButtonCircuitDocument (c); }
const E integerValue { "action-0", { { "integer", "1" } }, editors::integer ("VALUE", "integer", -100, 100) };
E modifierValue (const char* object, const char* key, int minimum)
{
    return { object, { { key, "1" } }, editors::integer ("VALUE", key, minimum, 7) };
}
const E normalValue { "action-0", {}, editors::normalValue() };
const E invert { "invert", { { "on", "off" } }, editors::invert() };
}

DirectIntegerButtonPreset::DirectIntegerButtonPreset (juce::int64 idToUse)
    : DirectIntegerButtonPresetBase ("Direct Integer Button", idToUse, doc ('A'), NoteEvent, IntegerValue, { integerValue }, true, false) {}
NormalAsLogicDirectIntegerButtonPreset::NormalAsLogicDirectIntegerButtonPreset (juce::int64 idToUse)
    : DirectIntegerButtonPresetBase ("Direct Integer Button (as Note)", idToUse, doc ('A'), ControllerOrPitchWheelEvent, IntegerValue,
                                     { integerValue }, true, true) {}
DirectModifierButtonPreset::DirectModifierButtonPreset (juce::int64 idToUse)
    : DirectModifierButtonPresetBase ("Direct Modifier Button", idToUse, doc ('B'), NoteEvent, ModifierValue, { modifierValue ("action-0", "modifier", 0) }, true, false) {}
NormalAsLogicDirectModifierButtonPreset::NormalAsLogicDirectModifierButtonPreset (juce::int64 idToUse)
    : DirectModifierButtonPresetBase ("Direct Modifier Button (as Note)", idToUse, doc ('B'), ControllerOrPitchWheelEvent, ModifierValue,
                                      { modifierValue ("action-0", "modifier", 0) }, true, true) {}
DirectNormalButtonPreset::DirectNormalButtonPreset (juce::int64 idToUse)
    : ButtonPreset ("Direct Normal Button", idToUse, doc ('C'), NoteEvent, NormalValue, { normalValue }, false, false) {}
TogglerButtonPreset::TogglerButtonPreset (juce::int64 idToUse)
    : ButtonPreset ("Toggler Button", idToUse, doc ('D'), NoteEvent, LogicValue, { invert }, false, false) {}
HolderButtonPreset::HolderButtonPreset (juce::int64 idToUse)
    : ButtonPreset ("Holder Button", idToUse, doc ('F'), NoteEvent, LogicValue, { invert }, false, false) {}
ModifierTogglerButtonPreset::ModifierTogglerButtonPreset (juce::int64 idToUse)
    : ModifierTogglerButtonPresetBase ("Modifier Toggler Button", idToUse, doc ('E'), NoteEvent, ModifierValue,
                                       { modifierValue ("action-0", "modifier", 1), invert }, true, false) {}
NormalAsLogicModifierTogglerButtonPreset::NormalAsLogicModifierTogglerButtonPreset (juce::int64 idToUse)
    : ModifierTogglerButtonPresetBase ("Modifier Toggler Button (as Note)", idToUse, doc ('E'), ControllerOrPitchWheelEvent, ModifierValue,
                                       { modifierValue ("action-0", "modifier", 1), invert }, true, true) {}
ModifierHolderButtonPreset::ModifierHolderButtonPreset (juce::int64 idToUse)
    : ModifierHolderButtonPresetBase ("Modifier Holder Button", idToUse, doc ('G'), NoteEvent, ModifierValue,
                                      { modifierValue ("modifier-value", "incoming", 1), invert }, true, false) {}
NormalAsLogicModifierHolderButtonPreset::NormalAsLogicModifierHolderButtonPreset (juce::int64 idToUse)
    : ModifierHolderButtonPresetBase ("Modifier Holder Button (as Note)", idToUse, doc ('G'), ControllerOrPitchWheelEvent, ModifierValue,
                                      { modifierValue ("modifier-value", "incoming", 1), invert }, true, true) {}
TriggerButtonPreset::TriggerButtonPreset (juce::int64 idToUse)
    : ButtonPreset ("Trigger Button", idToUse, doc ('H'), NoteEvent, TriggerValue, { autoRepeatOff() }, false, false) {}

//==============================================================================
namespace
{
std::mutex registryLock;
MidiPresetRegistry* registry = nullptr;
bool registryShutDown = false;
}

MidiPresetRegistry* MidiPresetRegistry::getInstance()
{
    const std::lock_guard<std::mutex> sl (registryLock);
    if (registry == nullptr && ! registryShutDown)
        registry = new MidiPresetRegistry;
    return registry;
}

void MidiPresetRegistry::shutdown()
{
    const std::lock_guard<std::mutex> sl (registryLock);
    registryShutDown = true;
    delete registry;
    registry = nullptr;
}

mapping::MappingPreset* MidiPresetListAdaptor::getPreset (int id) const
{
    auto* r = MidiPresetRegistry::getInstance();
    return r != nullptr ? r->findById ((juce::int64) id) : nullptr;
}

void registerPresetOnce (mapping::MappingPreset* preset)
{
    auto* r = MidiPresetRegistry::getInstance();
    if (r != nullptr && r->findById (preset->getId()) == nullptr && r->findByName (preset->getName()) == nullptr)
        r->addPreset (preset);
    else
        delete preset;
}

void registerButtonPresets()
{
    const auto add = registerPresetOnce;
    add (new TriggerButtonPreset (2));
    add (new HolderButtonPreset (3));
    add (new TogglerButtonPreset (4));
    add (new DirectNormalButtonPreset (6));
    add (new DirectIntegerButtonPreset (9));
    add (new NormalAsLogicDirectIntegerButtonPreset (42));
    add (new DirectModifierButtonPreset (45));
    add (new ModifierHolderButtonPreset (46));
    add (new ModifierTogglerButtonPreset (47));
    add (new NormalAsLogicDirectModifierButtonPreset (49));
    add (new NormalAsLogicModifierHolderButtonPreset (50));
    add (new NormalAsLogicModifierTogglerButtonPreset (51));
}
}
