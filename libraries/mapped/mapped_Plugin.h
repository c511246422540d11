#pragma once

#include "mapped_GraphModel.h"
#include "mapped_ValueChips.h"

#include <core/core_Clonable.h>
#include <core/core_Factory.h>

namespace mapped
{
/** A catalogue entry: a clonable wrapper that owns one run-time chip. */
class Chip : public core::RefCounted, public core::Clonable<Chip>
{
public:
    explicit Chip (mapping::Chip* wrapped = nullptr) : chip (wrapped) {}
    virtual const juce::String& getClassName() const;
    virtual void showWindow() {}
    Chip* clone() const override { return new Chip (chip.get()); }
    mapping::Chip* getMappingChip() const noexcept { return chip.get(); }

private:
    core::Ref<mapping::Chip> chip;
};

/** The 72 class names graph documents may use, in registration order. */
const juce::StringArray& getCatalogueNames();

/** The "mapped" graph plug-in: the catalogue of chip classes. */
class Plugin : public graph_plugin::GraphPlugin
{
public:
    Plugin();

    juce::String getName() const override { return "mapped"; }
    void fillClassNames (juce::StringArray& list) const override;
    int getNumClasses() const override { return factory.getNumPrototypes(); }
    graph_plugin::GraphEngine* createEngine() override;
    void destroyEngine (graph_plugin::GraphEngine* engine) override;

    /** Registers a class; the plug-in owns the prototype. A name that is
        already registered keeps its first prototype (answer false). Parts of
        the program that bring their own chips (MIDI support) register them
        here. */
    bool registerChip (Chip* prototype, const juce::String& name);

    /** A new chip of the class, or null when the name is not registered. */
    Chip* create (const juce::String& name) const { return factory.create (name); }

private:
    core::PrototypeFactory<Chip, juce::String> factory;
};

/** Makes and keeps the plug-in for a folder. */
class PluginHolder
{
public:
    static PluginHolder& getInstance();
    /** The plug-in for the folder; a new one when the folder changes. An old
        plug-in lives on while engines it made still exist. */
    Plugin* getPlugin (const juce::File& folder);
    ~PluginHolder();

private:
    PluginHolder() = default;
    void releasePlugin();
    juce::File keyFolder;
    core::Ref<Plugin> plugin;
};

/** The process-wide plug-in that circuits build themselves with. */
void setPlugin (Plugin* plugin);
Plugin* getPlugin();

/** The engine of the "mapped" plug-in: its objects are chips of the
    catalogue, its ports their pins, its connections pin connections. */
class Engine : public graph_plugin::GraphEngine
{
public:
    explicit Engine (Plugin& plugin);
    ~Engine() override;

    bool createObject (const juce::String& className, const juce::int64& id) override;
    void deleteObject (const juce::int64& id) override;
    juce::String getObjectClassName (const juce::int64& id) override;
    mapping::Chip* getObjectChip (const juce::int64& id) override;
    void showObjectWindow (const juce::int64& id) override;
    void listPorts (const juce::int64& id, graph_plugin::PortList& list) override;
    bool setPortValue (const juce::int64& id, const juce::String& port, const juce::String& value, bool notify) override;
    juce::String getPortValue (const juce::int64& id, const juce::String& port) override;
    int getNumCommands() override { return 1; }
    juce::String getCommandName (int index) override { return index == 0 ? "Save Graph" : juce::String(); }
    void performCommand (int) override {}
    bool replacesInputConnections() override { return false; }
    bool connectPorts (const juce::int64& source, const juce::String& sourcePort,
                       const juce::int64& destination, const juce::String& destinationPort) override;
    bool disconnectPorts (const juce::int64& source, const juce::String& sourcePort,
                          const juce::int64& destination, const juce::String& destinationPort) override;

private:
    core::Ref<Chip> find (const juce::int64& id) const;
    bool findPins (const juce::int64& source, const juce::String& sourcePort, const juce::int64& destination,
                   const juce::String& destinationPort, core::Ref<mapping::ChipPin>& out, core::Ref<mapping::ChipPin>& in) const;

    std::map<juce::int64, core::Ref<Chip>> objects;
};
}
