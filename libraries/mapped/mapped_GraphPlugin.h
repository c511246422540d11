#pragma once

#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace mapping { class Chip; }

namespace graph_plugin
{
/** One port of an object, as a graph editor shows it. */
struct PortDescriptor
{
    enum Direction { InputPort = 1, OutputPort = 2 };
    enum Kind { TriggerKind = 0, LogicKind = 1, ChoiceKind = 2, TextKind = 3 };

    juce::String name;
    int direction = InputPort;
    int kind = TextKind;
    juce::StringArray choices;
};

class PortList
{
public:
    int addTriggerPort (const juce::String& name, int direction) { return add (name, direction, PortDescriptor::TriggerKind); }
    int addLogicPort (const juce::String& name, int direction) { return add (name, direction, PortDescriptor::LogicKind); }
    int addEnumPort (const juce::String& name, int direction) { return add (name, direction, PortDescriptor::ChoiceKind); }
    int addTextPort (const juce::String& name, int direction) { return add (name, direction, PortDescriptor::TextKind); }
    int addChoice (int descriptor, const juce::String& text)
    {
        auto& c = ports[(size_t) descriptor].choices;
        c.add (text);
        return c.size() - 1;
    }
    void clear() { ports.clear(); }
    int size() const noexcept { return (int) ports.size(); }
    const PortDescriptor& operator[] (int i) const { return ports[(size_t) i]; }

private:
    int add (const juce::String& name, int direction, int kind)
    {
        ports.push_back ({ name, direction, kind, {} });
        return (int) ports.size() - 1;
    }
    std::vector<PortDescriptor> ports;
};

class GraphEngine;

/** A provider of object classes for graphs. Reference counted, so that an
    engine keeps the plug-in that made it alive. */
class GraphPluginBase : public core::RefCounted
{
public:
    virtual void setContext (void*) {}
    virtual juce::String getName() const = 0;
    virtual int getKind() const = 0;
};

class GraphPlugin : public GraphPluginBase
{
public:
    int getKind() const override { return 0; }
    virtual void fillClassNames (juce::StringArray& list) const = 0;
    const juce::StringArray& getClassNames()
    {
        classNames.clear();
        fillClassNames (classNames);
        return classNames;
    }
    virtual int getNumClasses() const = 0;
    /** A new engine that the caller owns (delete it through destroyEngine). */
    virtual GraphEngine* createEngine() = 0;
    virtual void destroyEngine (GraphEngine* engine) = 0;

private:
    juce::StringArray classNames;
};

/** The objects of one graph: the model asks it to create objects, set their
    ports and connect them. Port values are returned as strings. */
class GraphEngine
{
public:
    explicit GraphEngine (GraphPlugin& p) : plugin (&p) {}
    virtual ~GraphEngine() { ports.clear(); }

    virtual bool createObject (const juce::String& className, const juce::int64& id) = 0;
    virtual void deleteObject (const juce::int64& id) = 0;
    virtual juce::String getObjectClassName (const juce::int64& id) = 0;
    virtual mapping::Chip* getObjectChip (const juce::int64&) { return nullptr; }
    virtual void showObjectWindow (const juce::int64& id) = 0;
    virtual void listPorts (const juce::int64& id, PortList& list) = 0;
    virtual bool setPortValue (const juce::int64& id, const juce::String& port, const juce::String& value, bool notify) = 0;
    /** The port's text; a null (empty) String when there is none. */
    virtual juce::String getPortValue (const juce::int64& id, const juce::String& port) = 0;
    virtual int getNumCommands() { return 0; }
    virtual juce::String getCommandName (int) { return {}; }
    virtual void performCommand (int) {}
    virtual bool replacesInputConnections() = 0;
    virtual bool connectPorts (const juce::int64& source, const juce::String& sourcePort,
                               const juce::int64& destination, const juce::String& destinationPort) = 0;
    virtual bool disconnectPorts (const juce::int64& source, const juce::String& sourcePort,
                                  const juce::int64& destination, const juce::String& destinationPort) = 0;
    virtual bool canBeChild (const juce::int64&) { return false; }
    virtual bool canHaveChildren (const juce::int64&, int* /*maximumChildCount*/) { return false; }
    virtual bool canHaveSeveralParents (const juce::int64&) { return false; }
    virtual int getChildCount (const juce::int64&) { return 0; }
    virtual bool appendChild (const juce::int64& parent, const juce::int64& child)
    {
        int position = getChildCount (parent);
        return insertChild (parent, child, position);
    }
    virtual bool insertChild (const juce::int64&, const juce::int64&, int&) { return false; }
    virtual bool removeChild (const juce::int64&, const juce::int64&) { return false; }

    GraphPlugin* getPlugin() const noexcept { return plugin.get(); }
    PortList& getPortList() noexcept { return ports; }

private:
    core::Ref<GraphPlugin> plugin;
    PortList ports;
};
}
