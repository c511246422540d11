#include "mapped_Plugin.h"
#include "mapped_ActionTrigger.h"
#include "mapped_KeyboardEventSource.h"

#include <core/core_AtShutdown.h>

#include <atomic>

namespace mapped
{
const juce::String& Chip::getClassName() const
{
    static const juce::String name ("Unregistered Class");
    return name;
}

namespace
{
/** A catalogue class: a default chip of its wrapped class, named once. */
template <class Wrapped>
class CatalogueChip : public Chip
{
public:
    explicit CatalogueChip (const char* className) : Chip (new Wrapped), name (className) {}
    const juce::String& getClassName() const override { return name; }
    Chip* clone() const override { return new CatalogueChip<Wrapped> (name); }

private:
    CatalogueChip (const juce::String& className) : Chip (new Wrapped), name (className) {}
    const juce::String name;
};

const char* const catalogueNames[] = {
    "ActionTrigger", "LogicActionTrigger", "NormalActionTrigger", "PolarActionTrigger", "IntegerActionTrigger",
    "RealActionTrigger", "ScratchActionTrigger", "ModifierActionTrigger", "CommandSink", "CommandSource",
    "CommandViewer", "KeyboardEventSource", "MidiEventGenerator", "MidiEventDispatch", "MidiEventFilter",
    "MidiEventValueRetriever", "MidiEventSource", "MidiIOSelector", "MidiEventQueue", "LogicInvert",
    "LogicFilter", "LogicAnd", "LogicOr", "LogicXor", "LogicOn", "LogicOff", "LogicToTrigger",
    "MidiEventToTrigger", "NormalToTrigger", "NormalInvert", "NormalMap", "NormalInRange", "NormalCenter",
    "NormalMapToPolar", "NormalDiscretizeToInteger", "NormalMapToInteger", "NormalDiscretizeToSelector",
    "NormalMapToIncDecSelector", "NormalMapToSelector", "PolarSign", "PolarNorm", "PolarAbs", "NormalFactor",
    "PolarFactor", "IntegerNormalFactor", "IntegerFactor", "RoundedNormalIntegerFactor", "NormalHistory",
    "Countdown", "Metronom", "JogHandlerTick", "JogHandlerPosition", "MappingTest", "MappedTest",
    "GateCommand", "GateDoubleValue", "IntegerAccumulatorGate", "GateLogicValue", "GateIntegerValue",
    "SwitchLogic", "SwitchTrigger", "SwitchInvLogic", "SwitchInvTrigger", "SwitchCommand",
    "SyncedInputsSwitchCommand", "SwitchInteger", "IntegerAbs", "IntegerDifferenciation",
    "MidiValueWrappingDifferenciation", "HiResMidiValueWrappingDifferenciation", "RoundDoubleToInteger",
    "IntegerSign"
};

/** The nullary trigger reports its class's own name, not its registered one. */
class NullaryActionTriggerChip : public Chip
{
public:
    NullaryActionTriggerChip() : Chip (new control::NullaryActionTrigger) {}
    const juce::String& getClassName() const override
    {
        static const juce::String name ("NullaryActionTrigger");
        return name;
    }
    Chip* clone() const override { return new NullaryActionTriggerChip; }
};

std::atomic<Plugin*> processPlugin { nullptr };
}

const juce::StringArray& getCatalogueNames()
{
    static const juce::StringArray names (catalogueNames, (int) std::size (catalogueNames));
    return names;
}

Plugin::Plugin()
{
    using namespace mapping;
    using control::ControlCommandPin;

    // In the catalogue's registration order. The classes of MIDI support,
    // and of the popup-window chips are
    // registered by those parts of the program (registerChip).
    registerChip (new NullaryActionTriggerChip, "ActionTrigger");
    registerChip (new CatalogueChip<control::LogicActionTrigger> ("LogicActionTrigger"), "LogicActionTrigger");
    registerChip (new CatalogueChip<control::NormalActionTrigger> ("NormalActionTrigger"), "NormalActionTrigger");
    registerChip (new CatalogueChip<control::PolarActionTrigger> ("PolarActionTrigger"), "PolarActionTrigger");
    registerChip (new CatalogueChip<control::IntegerActionTrigger> ("IntegerActionTrigger"), "IntegerActionTrigger");
    registerChip (new CatalogueChip<control::RealActionTrigger> ("RealActionTrigger"), "RealActionTrigger");
    registerChip (new CatalogueChip<control::ScratchActionTrigger> ("ScratchActionTrigger"), "ScratchActionTrigger");
    registerChip (new CatalogueChip<control::ModifierActionTrigger> ("ModifierActionTrigger"), "ModifierActionTrigger");
    registerChip (new CatalogueChip<control::CommandSink> ("CommandSink"), "CommandSink");
    registerChip (new CatalogueChip<control::CommandSource> ("CommandSource"), "CommandSource");
    registerChip (new CatalogueChip<control::KeyboardEventSource> ("KeyboardEventSource"), "KeyboardEventSource");

#define TANDRO_CHIP(name, ...) registerChip (new CatalogueChip<__VA_ARGS__> (name), name)
    TANDRO_CHIP ("LogicInvert", LogicInvert);
    TANDRO_CHIP ("LogicFilter", LogicFilter);
    TANDRO_CHIP ("LogicAnd", LogicAnd);
    TANDRO_CHIP ("LogicOr", LogicOr);
    TANDRO_CHIP ("LogicXor", LogicXor);
    TANDRO_CHIP ("LogicOn", LogicOn);
    TANDRO_CHIP ("LogicOff", LogicOff);
    TANDRO_CHIP ("LogicToTrigger", LogicToTrigger);
    TANDRO_CHIP ("NormalToTrigger", ToTrigger<NormalPin>);
    TANDRO_CHIP ("NormalInvert", NormalInvert);
    TANDRO_CHIP ("NormalMap", NormalMap);
    TANDRO_CHIP ("NormalInRange", NormalInRange);
    TANDRO_CHIP ("NormalCenter", NormalCenter);
    TANDRO_CHIP ("NormalMapToPolar", NormalMapToPolar);
    TANDRO_CHIP ("NormalDiscretizeToInteger", NormalDiscretizeToInteger);
    TANDRO_CHIP ("NormalMapToInteger", NormalMapToInteger);
    TANDRO_CHIP ("NormalDiscretizeToSelector", NormalDiscretizeToSelector);
    TANDRO_CHIP ("NormalMapToIncDecSelector", NormalMapToIncDecSelector);
    TANDRO_CHIP ("NormalMapToSelector", NormalMapToSelector);
    TANDRO_CHIP ("PolarSign", PolarSign);
    TANDRO_CHIP ("PolarNorm", PolarNorm);
    TANDRO_CHIP ("PolarAbs", PolarAbs);
    TANDRO_CHIP ("NormalFactor", NormalFactor);
    TANDRO_CHIP ("PolarFactor", PolarFactor);
    TANDRO_CHIP ("IntegerNormalFactor", IntegerNormalFactor);
    TANDRO_CHIP ("IntegerFactor", IntegerFactor);
    TANDRO_CHIP ("RoundedNormalIntegerFactor", RoundedNormalIntegerFactor);
    TANDRO_CHIP ("Countdown", Countdown);
    TANDRO_CHIP ("Metronom", Metronom);
    TANDRO_CHIP ("GateCommand", Gate<ControlCommandPin>);
    TANDRO_CHIP ("GateDoubleValue", Gate<DoublePin>);
    TANDRO_CHIP ("IntegerAccumulatorGate", IntegerAccumulatorGate);
    TANDRO_CHIP ("GateLogicValue", Gate<LogicPin>);
    TANDRO_CHIP ("GateIntegerValue", Gate<IntPin>);
    TANDRO_CHIP ("SwitchLogic", Switch<LogicPin>);
    TANDRO_CHIP ("SwitchTrigger", Switch<TriggerPin>);
    TANDRO_CHIP ("SwitchInvLogic", SwitchInv<LogicPin>);
    TANDRO_CHIP ("SwitchInvTrigger", SwitchInv<TriggerPin>);
    TANDRO_CHIP ("SwitchCommand", Switch<ControlCommandPin>);
    TANDRO_CHIP ("SyncedInputsSwitchCommand", SyncedInputsSwitch<ControlCommandPin>);
    TANDRO_CHIP ("SwitchInteger", Switch<IntPin>);
    TANDRO_CHIP ("IntegerAbs", IntegerAbs);
    TANDRO_CHIP ("IntegerDifferenciation", IntegerDifferenciation);
    TANDRO_CHIP ("MidiValueWrappingDifferenciation", MidiValueWrappingDifferenciation);
    TANDRO_CHIP ("HiResMidiValueWrappingDifferenciation", HiResMidiValueWrappingDifferenciation);
    TANDRO_CHIP ("RoundDoubleToInteger", RoundDoubleToInteger);
    TANDRO_CHIP ("IntegerSign", IntegerSign);
#undef TANDRO_CHIP
}

bool Plugin::registerChip (Chip* prototype, const juce::String& name)
{
    return factory.registerPrototype (prototype, name);
}

void Plugin::fillClassNames (juce::StringArray& list) const
{
    std::vector<juce::String> keys;
    factory.getKeys (keys);
    for (const auto& k : keys)
        list.add (k);
}

graph_plugin::GraphEngine* Plugin::createEngine() { return new Engine (*this); }

void Plugin::destroyEngine (graph_plugin::GraphEngine* engine) { delete engine; }

//==============================================================================
PluginHolder& PluginHolder::getInstance()
{
    static PluginHolder holder;
    // The plug-in goes with the framework's shut-down objects, not with the
    // static holder after the framework's own statics are gone.
    static const bool releasedAtShutdown = [] {
        core::callAtShutdown ([] { getInstance().releasePlugin(); });
        return true;
    }();
    juce::ignoreUnused (releasedAtShutdown);
    return holder;
}

PluginHolder::~PluginHolder()
{
    releasePlugin();
}

void PluginHolder::releasePlugin()
{
    if (processPlugin.load() == plugin.get())
        processPlugin = nullptr;
    plugin = nullptr; // engines still alive keep it
    keyFolder = juce::File();
}

Plugin* PluginHolder::getPlugin (const juce::File& folder)
{
    if (folder != keyFolder)
    {
        if (processPlugin.load() == plugin.get())
            processPlugin = nullptr;
        plugin = nullptr; // engines still alive keep the old plug-in
        keyFolder = folder;
    }
    if (plugin == nullptr)
        plugin = new Plugin;
    return plugin.get();
}

void setPlugin (Plugin* p) { processPlugin = p; }
Plugin* getPlugin() { return processPlugin.load(); }

//==============================================================================
Engine::Engine (Plugin& p) : GraphEngine (p) {}

Engine::~Engine() { objects.clear(); }

core::Ref<Chip> Engine::find (const juce::int64& id) const
{
    auto it = objects.find (id);
    return it != objects.end() ? it->second : nullptr;
}

bool Engine::createObject (const juce::String& className, const juce::int64& id)
{
    auto* chipPlugin = dynamic_cast<Plugin*> (getPlugin());
    if (chipPlugin == nullptr)
        return false;
    core::Ref<Chip> chip (chipPlugin->create (className));
    if (chip == nullptr)
        return false;
    objects[id] = chip;
    return true;
}

void Engine::deleteObject (const juce::int64& id) { objects.erase (id); }

juce::String Engine::getObjectClassName (const juce::int64& id)
{
    auto chip = find (id);
    return chip != nullptr ? chip->getClassName() : juce::String();
}

mapping::Chip* Engine::getObjectChip (const juce::int64& id)
{
    auto chip = find (id);
    return chip != nullptr ? chip->getMappingChip() : nullptr;
}

void Engine::showObjectWindow (const juce::int64& id)
{
    if (auto chip = find (id))
        chip->showWindow();
}

void Engine::listPorts (const juce::int64& id, graph_plugin::PortList& list)
{
    auto chip = find (id);
    if (chip == nullptr || chip->getMappingChip() == nullptr)
        return;
    auto* c = chip->getMappingChip();
    auto describe = [&list] (const mapping::PinDirectory& pins, int direction) {
        for (int i : pins.byName())
        {
            auto* pin = pins.at (i);
            const auto& name = pins.nameAt (i);
            if (dynamic_cast<mapping::TriggerPin*> (pin) != nullptr)
                list.addTriggerPort (name, direction);
            else if (dynamic_cast<mapping::LogicPin*> (pin) != nullptr)
                list.addLogicPort (name, direction);
            else if (auto* e = dynamic_cast<mapping::EnumPin*> (pin))
            {
                const int d = list.addEnumPort (name, direction);
                for (int n = 0; n < e->getChoiceCount(); ++n)
                    list.addChoice (d, e->getChoice (n));
            }
            else
                list.addTextPort (name, direction);
        }
    };
    describe (c->getInputPins(), graph_plugin::PortDescriptor::InputPort);
    describe (c->getOutputPins(), graph_plugin::PortDescriptor::OutputPort);
}

bool Engine::setPortValue (const juce::int64& id, const juce::String& port, const juce::String& value, bool notify)
{
    auto chip = find (id);
    if (chip == nullptr || chip->getMappingChip() == nullptr)
        return false;
    auto pin = chip->getMappingChip()->findInputPin (port);
    return pin != nullptr && pin->parse (value, notify);
}

juce::String Engine::getPortValue (const juce::int64& id, const juce::String& port)
{
    auto chip = find (id);
    if (chip == nullptr || chip->getMappingChip() == nullptr)
        return {};
    auto* c = chip->getMappingChip();
    auto pin = c->findInputPin (port);
    if (pin == nullptr)
        pin = c->findOutputPin (port);
    juce::String text;
    if (pin == nullptr || ! pin->print (text))
        return {};
    return text;
}

bool Engine::findPins (const juce::int64& source, const juce::String& sourcePort, const juce::int64& destination,
                       const juce::String& destinationPort, core::Ref<mapping::ChipPin>& out,
                       core::Ref<mapping::ChipPin>& in) const
{
    auto s = find (source);
    auto d = find (destination);
    if (s == nullptr || d == nullptr || s->getMappingChip() == nullptr || d->getMappingChip() == nullptr)
        return false;
    out = s->getMappingChip()->findOutputPin (sourcePort);
    in = d->getMappingChip()->findInputPin (destinationPort);
    return out != nullptr && in != nullptr;
}

bool Engine::connectPorts (const juce::int64& source, const juce::String& sourcePort,
                           const juce::int64& destination, const juce::String& destinationPort)
{
    core::Ref<mapping::ChipPin> out, in;
    return findPins (source, sourcePort, destination, destinationPort, out, in) && out->connect (in.get());
}

bool Engine::disconnectPorts (const juce::int64& source, const juce::String& sourcePort,
                              const juce::int64& destination, const juce::String& destinationPort)
{
    core::Ref<mapping::ChipPin> out, in;
    return findPins (source, sourcePort, destination, destinationPort, out, in) && out->disconnect (in.get());
}
}
