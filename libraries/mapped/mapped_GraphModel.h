#pragma once

#include "mapped_GraphPlugin.h"

#include <core/core_Notifier.h>

#include <map>
#include <memory>

namespace graph
{
class GraphModel;
class GraphObjectModel;
class GraphConnectionModel;

class GraphModelListener
{
public:
    virtual ~GraphModelListener() = default;
    virtual void objectAdded (GraphModel*, GraphObjectModel*) {}
    virtual void objectRemoved (GraphModel*, GraphObjectModel*) {}
    virtual void modelRenamed (GraphModel*) {}
    virtual void connectionAdded (GraphModel*, GraphConnectionModel*) {}
    virtual void connectionRemoved (GraphModel*, GraphConnectionModel*) {}
};

class GraphObjectModelListener
{
public:
    virtual ~GraphObjectModelListener() = default;
    virtual void objectChanged (GraphObjectModel*) {}
    virtual void connectionAdded (GraphObjectModel*, GraphConnectionModel*) {}
    virtual void connectionRemoved (GraphObjectModel*, GraphConnectionModel*) {}
};

/** One object of a graph; its ports and values live in the engine's object. */
class GraphObjectModel : public core::RefCounted, public core::Notifier<GraphObjectModel, GraphObjectModelListener>
{
public:
    GraphObjectModel (graph_plugin::GraphEngine* engine, const juce::String& className, const juce::String& name, juce::int64 id);

    bool setPortValue (const juce::String& port, const juce::String& value, bool notify);
    juce::String getPortValue (const juce::String& port) const;
    mapping::Chip* getObjectChip() const;
    bool canBeChild() const;
    bool canHaveChildren() const;
    int getChildCount() const;

    juce::int64 getId() const noexcept { return id; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getClassName() const noexcept { return className; }

    /** The editor's box of the object, kept for writing the document back. */
    juce::String bounds { "0 0 200 100" };
    bool minimized = false;

private:
    graph_plugin::GraphEngine* engine;
    juce::int64 id;
    juce::String name, className;
};

class GraphConnectionModel : public core::RefCounted
{
public:
    enum Type { FlowType = 1, HierarchicalType = 2 };
    explicit GraphConnectionModel (juce::int64 connectionId) : id (connectionId) {}
    virtual int getType() const = 0;
    juce::int64 getId() const noexcept { return id; }

private:
    juce::int64 id;
};

class GraphFlowConnectionModel : public GraphConnectionModel
{
public:
    GraphFlowConnectionModel (juce::int64 idToUse, juce::int64 sourceId, const juce::String& sourcePort,
                              juce::int64 destinationId, const juce::String& destinationPort)
        : GraphConnectionModel (idToUse), sourceObjectId (sourceId), sourceName (sourcePort),
          destinationObjectId (destinationId), destinationName (destinationPort) {}
    int getType() const override { return FlowType; }

    juce::int64 sourceObjectId;
    juce::String sourceName;
    juce::int64 destinationObjectId;
    juce::String destinationName;
};

class GraphHierarchicalConnectionModel : public GraphConnectionModel
{
public:
    GraphHierarchicalConnectionModel (juce::int64 idToUse, juce::int64 parent, juce::int64 child, int childOrder)
        : GraphConnectionModel (idToUse), parentObjectId (parent), childObjectId (child), order (childOrder) {}
    int getType() const override { return HierarchicalType; }

    juce::int64 parentObjectId;
    juce::int64 childObjectId;
    int order;
};

/** A graph document read into objects and connections over an engine, which
    the model owns and deletes through the engine's plug-in. */
class GraphModel : public core::RefCounted, public core::Notifier<GraphModel, GraphModelListener>
{
public:
    explicit GraphModel (graph_plugin::GraphEngine* engine);
    ~GraphModel() override;

    void setName (const juce::String& n) { name = n; }
    const juce::String& getName() const noexcept { return name; }
    graph_plugin::GraphEngine* getEngine() const noexcept { return engine; }

    bool addObject (core::Ref<GraphObjectModel> object);
    bool addFlowConnection (core::Ref<GraphFlowConnectionModel> connection);
    void removeFlowConnection (GraphFlowConnectionModel* connection);
    bool addChildConnection (core::Ref<GraphHierarchicalConnectionModel> connection);

    core::Ref<GraphObjectModel> findObject (juce::int64 id) const;
    core::Ref<GraphObjectModel> findObjectByName (const juce::String& name) const;
    core::Ref<GraphFlowConnectionModel> findFlowConnectionTo (juce::int64 destinationId, const juce::String& port) const;
    core::Ref<GraphHierarchicalConnectionModel> findChildConnection (juce::int64 childId, int n) const;

    int getNumObjects() const noexcept { return (int) objects.size(); }
    GraphObjectModel* getObject (int i) const { return objects[(size_t) i].get(); }
    int getNumFlowConnections() const noexcept { return (int) flowConnections.size(); }
    GraphFlowConnectionModel* getFlowConnection (int i) const { return flowConnections[(size_t) i].get(); }
    int getNumChildConnections() const noexcept { return (int) childConnections.size(); }
    GraphHierarchicalConnectionModel* getChildConnection (int i) const { return childConnections[(size_t) i].get(); }

    juce::int64 getLargestObjectId() const noexcept { return largestObjectId; }
    juce::int64 getLargestConnectionId() const noexcept { return largestConnectionId; }

private:
    juce::String name { "Untitled" };
    graph_plugin::GraphEngine* engine;
    std::vector<core::Ref<GraphObjectModel>> objects;
    std::map<juce::int64, GraphObjectModel*> objectsById;
    std::vector<core::Ref<GraphFlowConnectionModel>> flowConnections;
    std::vector<core::Ref<GraphHierarchicalConnectionModel>> childConnections;
    juce::int64 largestObjectId = 0, largestConnectionId = 0;
};

class GraphNameProcessor
{
public:
    virtual ~GraphNameProcessor() = default;
    virtual void processObjectName (juce::String& name) = 0;
    virtual void processPortName (const juce::String& className, juce::String& portName) = 0;
};

class InvariantNameProcessor : public GraphNameProcessor
{
public:
    void processObjectName (juce::String&) override {}
    void processPortName (const juce::String&, juce::String&) override {}
};

class GraphPluginFactory
{
public:
    virtual ~GraphPluginFactory() = default;
    virtual graph_plugin::GraphPlugin* getPlugin (const juce::String& name) = 0;
};

/** Serves its one plug-in for every name. */
class SingleGraphPluginFactory : public GraphPluginFactory
{
public:
    explicit SingleGraphPluginFactory (graph_plugin::GraphPlugin* p) : plugin (p) {}
    graph_plugin::GraphPlugin* getPlugin (const juce::String&) override { return plugin; }

private:
    graph_plugin::GraphPlugin* plugin;
};

/** Reads a graph document. A document that cannot be read as a whole (not
    XML, no plug-in or engine, connections that form a loop; a chip's own
    output wired into its own "Stop" input is no loop) gives no model
    at all and a clear error; objects of classes the plug-in does not offer
    are left out and reported, and the rest of the document is read. */
class GraphDocumentReader
{
public:
    explicit GraphDocumentReader (GraphPluginFactory& factory);
    ~GraphDocumentReader();

    bool read (const juce::String& documentText);
    /** Reads a document that is already parsed (its root element). */
    bool read (const juce::XmlElement& root);

    core::Ref<GraphModel> getModel() const { return model; }
    /** Why the last read failed; empty after a successful read. */
    const juce::String& getError() const noexcept { return error; }
    /** What the last read left out (unknown classes, refused connections). */
    const juce::StringArray& getProblems() const noexcept { return problems; }

private:
    bool readGraph (const juce::XmlElement& element, core::Ref<GraphModel>& out);
    void readContents (const juce::XmlElement& element, GraphModel& target);
    void readObject (const juce::XmlElement& element, GraphModel& target);
    void readFlowConnection (const juce::XmlElement& element, GraphModel& target);
    void readChildConnection (const juce::XmlElement& element, GraphModel& target);
    bool findLoop (const GraphModel& target, juce::String& description) const;
    void report (const juce::String& problem);

    core::Ref<GraphModel> model;
    GraphPluginFactory& factory;
    std::unique_ptr<GraphNameProcessor> processor;
    juce::String error;
    juce::StringArray problems;
};

/** Writes a graph model in the document format the reader reads. */
class GraphDocumentWriter
{
public:
    static juce::String write (const GraphModel& model, const juce::String& pluginName);
};
}
