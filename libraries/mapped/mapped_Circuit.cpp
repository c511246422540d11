#include "mapped_Circuit.h"
#include "mapped_Plugin.h"

namespace mapping
{
Circuit::~Circuit()
{
    clearCommandCallback();
    model = nullptr;
}

namespace
{
template <class Document>
bool buildModel (const Document& document, core::Ref<graph::GraphModel>& model, juce::String& error)
{
    model = nullptr;
    error = {};
    auto* plugin = mapped::getPlugin();
    if (plugin == nullptr)
    {
        error = "no graph plug-in is installed";
        return false;
    }
    graph::SingleGraphPluginFactory factory (plugin);
    graph::GraphDocumentReader reader (factory);
    if (! reader.read (document))
    {
        error = reader.getError();
        return false;
    }
    model = reader.getModel();
    return true;
}
} // namespace

bool Circuit::load (const juce::String& document) { return buildModel (document, model, error); }
bool Circuit::load (const juce::XmlElement& document) { return buildModel (document, model, error); }

bool Circuit::loadPreset (const MappingPresetRef& preset)
{
    // A document that does not parse is read as text, for its error.
    if (const auto* parsed = preset.preset != nullptr ? preset.preset->getGraphElement() : nullptr)
        return load (*parsed);
    return load (preset.getGraphDocument());
}

void Circuit::applyParameters (const PortValues& values)
{
    if (model != nullptr)
        for (const auto& [objectName, ports] : values)
            if (auto object = model->findObjectByName (objectName))
                for (const auto& [port, text] : ports)
                    object->setPortValue (port, text, false);
    if (&values != &parameters)
        parameters = values;
}

Chip* Circuit::findChip (const juce::String& objectName) const
{
    if (model == nullptr)
        return nullptr;
    auto object = model->findObjectByName (objectName);
    return object != nullptr ? object->getObjectChip() : nullptr;
}

void Circuit::setCommandPrototype (const control::ControlCommand& command)
{
    for (auto* role : { "action", "command" })
        if (auto* chip = findChip (role))
            if (auto pin = chip->findInputPin ("prototype"))
                if (auto* commandPin = dynamic_cast<control::ControlCommandPin*> (pin.get()))
                    commandPin->setCommand (command, true);
}

control::ControlCommand Circuit::getCommandPrototype() const
{
    if (auto* chip = findChip ("command"))
        if (auto pin = chip->findInputPin ("prototype"))
            if (auto* commandPin = dynamic_cast<control::ControlCommandPin*> (pin.get()))
                return commandPin->getCommand();
    return {};
}

void Circuit::setCommandCallback (control::CommandCallback callback, void* userData)
{
    if (auto* sink = dynamic_cast<control::CommandSink*> (findChip ("command")))
        sink->setCallback (callback, userData);
}

void Circuit::clearCommandCallback()
{
    if (auto* sink = dynamic_cast<control::CommandSink*> (findChip ("command")))
        sink->clearCallback();
}
}
