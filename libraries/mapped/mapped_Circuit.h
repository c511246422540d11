#pragma once

#include "mapped_ActionTrigger.h"
#include "mapped_GraphModel.h"
#include "mapped_MappingPreset.h"

namespace mapping
{
/** One instantiated graph of a mapping: built from a graph document, with
    the chips named "event", "action" and "command" in their fixed roles. */
class Circuit
{
public:
    /** Per object name, port name to value text. */
    using PortValues = std::map<juce::String, std::map<juce::String, juce::String>>;

    Circuit() = default;
    ~Circuit();

    /** Builds the graph with the process-wide "mapped" plug-in. On failure the
        circuit keeps no graph and getError tells why. */
    bool load (const juce::String& graphDocument);
    /** The same, from a document that is already parsed. */
    bool load (const juce::XmlElement& graphDocument);
    /** Builds the preset's graph from its document, parsed once for every
        circuit of the preset; a null preset reads as an empty document. */
    bool loadPreset (const MappingPresetRef& preset);

    /** Sets input ports of named objects without running anything; objects
        and ports that do not exist are skipped. */
    void applyParameters (const PortValues& parameters);
    const PortValues& getParameters() const noexcept { return parameters; }

    Chip* findChip (const juce::String& name) const;
    void setName (const juce::String& n) { name = n; }
    const juce::String& getName() const noexcept { return name; }

    void setCommandPrototype (const control::ControlCommand& command);
    control::ControlCommand getCommandPrototype() const;
    void setCommandCallback (control::CommandCallback callback, void* userData);
    void clearCommandCallback();

    core::Ref<graph::GraphModel> getModel() const { return model; }
    const juce::String& getError() const noexcept { return error; }

private:
    PortValues parameters;
    core::Ref<graph::GraphModel> model;
    juce::String name, error;
};
}
