#include "mapped_KeyboardPresets.h"

#include "mapped_OptionEditors.h"

#include <functional>
#include <map>

namespace control
{
namespace
{
// Bounds are editor positions only.
const char* const eventSource = R"(
    <object id="1" name="event" classname="KeyboardEventSource" bounds="20 20 180 80" minimized="0"/>)";

const char* const commandSink = R"(
    <object id="9" name="command" classname="CommandSink" bounds="1190 20 150 60" minimized="0"/>)";

juce::String graph (const juce::String& objects, const juce::String& connections)
{
    return R"(<graph plugin="mapped" name="Untitled">
  <objects>)" + juce::String (eventSource) + objects + commandSink + R"(
  </objects>
  <flow-connections>)" + connections + R"(
  </flow-connections>
</graph>)";
}

juce::String connection (int id, int from, const char* output, int to, const char* input)
{
    return "\n    <connection id=\"" + juce::String (id) + "\" source-object-id=\"" + juce::String (from) + "\" source-name=\"" + output
           + "\" destination-object-id=\"" + juce::String (to) + "\" destination-name=\"" + input + "\"/>";
}

/** An action chip: its class, action and value port. */
juce::String actionObject (const char* className, const char* action, const char* valuePort, const char* value)
{
    juce::String ports = "\n      <port name=\"action\" value=\"" + juce::String (action) + "\"/>";
    if (valuePort != nullptr)
        ports << "\n      <port name=\"" << valuePort << "\" value=\"" << value << "\"/>";
    return "\n    <object id=\"4\" name=\"action\" classname=\"" + juce::String (className)
           + "\" bounds=\"690 20 200 100\" minimized=\"0\">" + ports + "\n    </object>";
}

/** Acts once when the key goes down, again at the metronome's times while it is held. */
juce::String repeatingCircuit (const juce::String& action, const char* startTime, const char* repeatTime, const char* acceleration)
{
    const auto objects = R"(
    <object id="2" name="on" classname="LogicOn" bounds="240 20 150 60" minimized="0"/>
    <object id="3" name="off" classname="LogicOff" bounds="240 120 150 60" minimized="0"/>)"
                         + action + R"(
    <object id="5" name="metronom" classname="Metronom" bounds="690 160 220 140" minimized="0">
      <port name="Repeat Acceleration" value=")" + juce::String (acceleration) + R"("/>
      <port name="Repeat Time" value=")" + juce::String (repeatTime) + R"("/>
      <port name="Start Time" value=")" + juce::String (startTime) + R"("/>
    </object>
    <object id="6" name="gate" classname="GateCommand" bounds="950 20 200 100" minimized="0">
      <port name="forward" value="on"/>
    </object>)";
    return graph (objects, connection (10, 1, "output", 2, "input") + connection (11, 1, "output", 3, "input")
                               + connection (12, 2, "output", 4, "input") + connection (13, 2, "output", 5, "Start")
                               + connection (14, 3, "output", 5, "Stop") + connection (15, 5, "Trigger", 6, "clone")
                               + connection (16, 4, "output", 6, "incoming") + connection (17, 6, "outgoing", 9, "input"));
}

/** Acts once when the key goes down. */
juce::String directCircuit (const juce::String& action)
{
    const auto objects = R"(
    <object id="2" name="on" classname="LogicOn" bounds="240 20 150 60" minimized="0"/>)" + action;
    return graph (objects, connection (10, 1, "output", 2, "input") + connection (11, 2, "output", 4, "input")
                               + connection (12, 4, "output", 9, "input"));
}

const juce::String& holderCircuit()
{
    static const juce::String document = graph (R"(
    <object id="2" name="inverter" classname="LogicInvert" bounds="240 20 150 80" minimized="0">
      <port name="on" value="on"/>
    </object>
    <object id="3" name="invert" classname="SwitchLogic" bounds="450 20 180 100" minimized="0">
      <port name="on" value="off"/>
    </object>)" + actionObject ("LogicActionTrigger", "SetLogic", "logic", "off"),
                                                connection (10, 1, "output", 2, "input") + connection (11, 2, "output", 3, "inputOn")
                                                    + connection (12, 1, "output", 3, "inputOff") + connection (13, 3, "output", 4, "logic")
                                                    + connection (14, 4, "output", 9, "input"));
    return document;
}

const juce::String& togglerCircuit()
{
    static const juce::String document = graph (R"(
    <object id="2" name="on" classname="LogicOn" bounds="240 20 150 60" minimized="0"/>
    <object id="3" name="off" classname="LogicOff" bounds="240 120 150 60" minimized="0"/>
    <object id="5" name="invert" classname="SwitchTrigger" bounds="450 20 180 100" minimized="0">
      <port name="on" value="off"/>
    </object>)" + actionObject ("ActionTrigger", "ToggleLogic", nullptr, nullptr),
                                                connection (10, 1, "output", 2, "input") + connection (11, 1, "output", 3, "input")
                                                    + connection (12, 2, "output", 5, "inputOff") + connection (13, 3, "output", 5, "inputOn")
                                                    + connection (14, 5, "output", 4, "input") + connection (15, 4, "output", 9, "input"));
    return document;
}

const juce::String& triggerCircuit()
{
    static const juce::String document = repeatingCircuit (actionObject ("ActionTrigger", "Trigger", nullptr, nullptr), "1000", "10", "1");
    return document;
}

const juce::String& incDecCircuit()
{
    static const juce::String document = repeatingCircuit (actionObject ("IntegerActionTrigger", "AddInteger", "integer", "0"), "1000", "12", "0");
    return document;
}

const juce::String& normalStepCircuit (bool up)
{
    static const juce::String inc = repeatingCircuit (actionObject ("NormalActionTrigger", "AddNormal", "normal", "0"), "1000", "12", "0");
    static const juce::String dec = repeatingCircuit (actionObject ("NormalActionTrigger", "SubNormal", "normal", "0"), "1000", "12", "0");
    return up ? inc : dec;
}

const juce::String& directNormalCircuit()
{
    static const juce::String document = directCircuit (actionObject ("NormalActionTrigger", "SetNormal", "normal", "1"));
    return document;
}

const juce::String& directIntegerCircuit()
{
    static const juce::String document = directCircuit (actionObject ("IntegerActionTrigger", "SetInteger", "integer", "1"));
    return document;
}
} // namespace

KeyboardMappingPreset::KeyboardMappingPreset (const juce::String& nameToUse, juce::int64 idToUse, const juce::String& documentToUse,
                                              int kind, std::vector<OptionEditorEntry> editorEntries)
    : MappingPreset (nameToUse, idToUse, documentToUse), controlKind (kind), entries (std::move (editorEntries))
{
}

void KeyboardMappingPreset::saveParameters (mapping::PresetParameters& parameters)
{
    for (int i = 0; i < getNumOptionEditors(); ++i)
        if (auto* object = getEditedObject (i))
            if (auto* editor = getOrCreateOptionEditor (i))
            {
                auto ports = parameters.getObject (object);
                editor->saveTo (ports);
                parameters.setObject (object, ports);
            }
}

std::unique_ptr<mapping::MappingOptionEditor> KeyboardMappingPreset::createOptionEditor (int index)
{
    if (index < 0 || index >= getNumOptionEditors())
        return nullptr;
    switch (entries[(size_t) index].kind)
    {
        case autoRepeatEditor: return std::make_unique<mapping::AutoRepeatOptionEditor>();
        case invertEditor: return std::make_unique<mapping::InvertOptionEditor>();
        case integerValueEditor: return std::make_unique<mapping::IntegerValueOptionEditor> ("VALUE", "integer", -100, 100);
        case normalValueEditor: return std::make_unique<mapping::NormalValueOptionEditor>();
        case autoResetEditor: return std::make_unique<mapping::AutoResetOptionEditor>();
    }
    return nullptr;
}

void KeyboardMappingPreset::loadParameters (const mapping::PresetParameters& parameters)
{
    for (int i = 0; i < getNumOptionEditors(); ++i)
        if (auto* object = getEditedObject (i))
            if (auto* editor = getOrCreateOptionEditor (i))
                editor->loadFrom (parameters.getObject (object));
}

TriggerButtonKeyboardPreset::TriggerButtonKeyboardPreset (juce::int64 idToUse)
    : KeyboardMappingPreset ("Trigger Button", idToUse, triggerCircuit(), triggerControl, { { autoRepeatEditor, "metronom" } }) {}
HolderButtonKeyboardPreset::HolderButtonKeyboardPreset (juce::int64 idToUse)
    : KeyboardMappingPreset ("Holder Button", idToUse, holderCircuit(), logicControl, { { invertEditor, "invert" } }) {}
TogglerButtonKeyboardPreset::TogglerButtonKeyboardPreset (juce::int64 idToUse)
    : KeyboardMappingPreset ("Toggler Button", idToUse, togglerCircuit(), logicControl, { { invertEditor, "invert" } }) {}
IncDecKeyboardPreset::IncDecKeyboardPreset (juce::int64 idToUse)
    : KeyboardMappingPreset ("Inc.-Dec. Button", idToUse, incDecCircuit(), integerControl, { { autoRepeatEditor, "metronom" }, { integerValueEditor, "action" } }) {}
// The third editor (auto-reset) edits no object of the circuit.
IncButtonKeyboardPreset::IncButtonKeyboardPreset (juce::int64 idToUse)
    : IncDecButtonKeyboardPreset ("Inc. Button", idToUse, normalStepCircuit (true), normalControl, { { normalValueEditor, "action" }, { autoRepeatEditor, "metronom" }, { autoResetEditor, nullptr } }) {}
DecButtonKeyboardPreset::DecButtonKeyboardPreset (juce::int64 idToUse)
    : IncDecButtonKeyboardPreset ("Dec. Button", idToUse, normalStepCircuit (false), normalControl, { { normalValueEditor, "action" }, { autoRepeatEditor, "metronom" }, { autoResetEditor, nullptr } }) {}
DirectButtonKeyboardPreset::DirectButtonKeyboardPreset (juce::int64 idToUse)
    : KeyboardMappingPreset ("Direct Button", idToUse, directNormalCircuit(), normalControl, { { normalValueEditor, "action" } }) {}
DirectIntegerButtonKeyboardPreset::DirectIntegerButtonKeyboardPreset (juce::int64 idToUse)
    : KeyboardMappingPreset ("Direct Integer Button", idToUse, directIntegerCircuit(), integerControl, { { integerValueEditor, "action" } }) {}

mapping::MappingPreset* createKeyboardPreset (const juce::String& className, juce::int64 id)
{
    using Maker = std::function<mapping::MappingPreset* (juce::int64)>;
    static const std::map<juce::String, Maker> makers {
        { "TriggerButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new TriggerButtonKeyboardPreset (i); } },
        { "HolderButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new HolderButtonKeyboardPreset (i); } },
        { "TogglerButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new TogglerButtonKeyboardPreset (i); } },
        { "IncDecKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new IncDecKeyboardPreset (i); } },
        { "IncButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new IncButtonKeyboardPreset (i); } },
        { "DecButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new DecButtonKeyboardPreset (i); } },
        { "DirectButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new DirectButtonKeyboardPreset (i); } },
        { "DirectIntegerButtonKeyboardPreset", [] (juce::int64 i) -> mapping::MappingPreset* { return new DirectIntegerButtonKeyboardPreset (i); } },
    };
    const auto it = makers.find (className);
    return it != makers.end() ? it->second (id) : nullptr;
}
} // namespace control
