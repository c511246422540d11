#include "mapped_GraphModel.h"

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <functional>
#include <set>

namespace graph
{
namespace
{
template <class Subject, class Listener, class Arg>
struct Call final : core::Notification<Subject, Listener>
{
    using Method = void (Listener::*) (Subject*, Arg*);
    Call (Method m, Arg* a) : method (m), arg (a) {}
    void call (Subject* s, Listener* l) const override { (l->*method) (s, arg); }
    Method method;
    Arg* arg;
};

void tellObject (GraphObjectModel* object, GraphConnectionModel* c, bool added)
{
    if (object == nullptr)
        return;
    using C = Call<GraphObjectModel, GraphObjectModelListener, GraphConnectionModel>;
    object->notify (object, C (added ? &GraphObjectModelListener::connectionAdded : &GraphObjectModelListener::connectionRemoved, c));
}
}

//==============================================================================
GraphObjectModel::GraphObjectModel (graph_plugin::GraphEngine* e, const juce::String& cls, const juce::String& n, juce::int64 i)
    : engine (e), id (i), name (n), className (cls) {}

bool GraphObjectModel::setPortValue (const juce::String& port, const juce::String& value, bool notify)
{
    return engine != nullptr && engine->setPortValue (id, port, value, notify);
}

juce::String GraphObjectModel::getPortValue (const juce::String& port) const
{
    return engine != nullptr ? engine->getPortValue (id, port) : juce::String();
}

mapping::Chip* GraphObjectModel::getObjectChip() const { return engine != nullptr ? engine->getObjectChip (id) : nullptr; }
bool GraphObjectModel::canBeChild() const { return engine != nullptr && engine->canBeChild (id); }
bool GraphObjectModel::canHaveChildren() const { return engine != nullptr && engine->canHaveChildren (id, nullptr); }
int GraphObjectModel::getChildCount() const { return engine != nullptr ? engine->getChildCount (id) : 0; }

//==============================================================================
GraphModel::GraphModel (graph_plugin::GraphEngine* e) : engine (e) {}

GraphModel::~GraphModel()
{
    if (engine != nullptr)
    {
        // The engine holds the plug-in; keep it until the engine has gone.
        const core::Ref<graph_plugin::GraphPlugin> plugin (engine->getPlugin());
        plugin->destroyEngine (engine);
        engine = nullptr;
    }
}

bool GraphModel::addObject (core::Ref<GraphObjectModel> object)
{
    if (object == nullptr || engine == nullptr || ! engine->createObject (object->getClassName(), object->getId()))
        return false;
    objects.push_back (object);
    objectsById[object->getId()] = object.get();
    largestObjectId = juce::jmax (largestObjectId, object->getId());
    notify (this, Call<GraphModel, GraphModelListener, GraphObjectModel> (&GraphModelListener::objectAdded, object.get()));
    return true;
}

bool GraphModel::addFlowConnection (core::Ref<GraphFlowConnectionModel> c)
{
    if (c == nullptr || engine == nullptr)
        return false;
    if (engine->replacesInputConnections())
        if (auto existing = findFlowConnectionTo (c->destinationObjectId, c->destinationName))
            removeFlowConnection (existing.get());

    if (! engine->connectPorts (c->sourceObjectId, c->sourceName, c->destinationObjectId, c->destinationName))
        return false;

    flowConnections.push_back (c);
    largestConnectionId = juce::jmax (largestConnectionId, c->getId());
    tellObject (findObject (c->sourceObjectId).get(), c.get(), true);
    tellObject (findObject (c->destinationObjectId).get(), c.get(), true);
    notify (this, Call<GraphModel, GraphModelListener, GraphConnectionModel> (&GraphModelListener::connectionAdded, c.get()));
    return true;
}

void GraphModel::removeFlowConnection (GraphFlowConnectionModel* c)
{
    auto it = std::find_if (flowConnections.begin(), flowConnections.end(), [c] (const auto& r) { return r.get() == c; });
    if (it == flowConnections.end())
        return;
    const core::Ref<GraphFlowConnectionModel> keep (*it);
    engine->disconnectPorts (c->sourceObjectId, c->sourceName, c->destinationObjectId, c->destinationName);
    flowConnections.erase (it);
    notify (this, Call<GraphModel, GraphModelListener, GraphConnectionModel> (&GraphModelListener::connectionRemoved, c));
    tellObject (findObject (c->sourceObjectId).get(), c, false);
    tellObject (findObject (c->destinationObjectId).get(), c, false);
}

bool GraphModel::addChildConnection (core::Ref<GraphHierarchicalConnectionModel> c)
{
    if (c == nullptr || engine == nullptr)
        return false;
    if (! engine->canHaveSeveralParents (c->childObjectId) && findChildConnection (c->childObjectId, 0) != nullptr)
        return false;
    int maximum = 0;
    engine->canHaveChildren (c->parentObjectId, &maximum);
    if (maximum >= 0 && engine->getChildCount (c->parentObjectId) + 1 > maximum)
        return false;
    int order = c->order;
    if (! engine->insertChild (c->parentObjectId, c->childObjectId, order))
        return false;
    c->order = order;
    for (auto& existing : childConnections)
        if (existing->parentObjectId == c->parentObjectId && existing->order >= c->order)
            ++existing->order;
    childConnections.push_back (c);
    largestConnectionId = juce::jmax (largestConnectionId, c->getId());
    tellObject (findObject (c->parentObjectId).get(), c.get(), true);
    tellObject (findObject (c->childObjectId).get(), c.get(), true);
    notify (this, Call<GraphModel, GraphModelListener, GraphConnectionModel> (&GraphModelListener::connectionAdded, c.get()));
    return true;
}

core::Ref<GraphObjectModel> GraphModel::findObject (juce::int64 id) const
{
    auto it = objectsById.find (id);
    return it != objectsById.end() ? core::Ref<GraphObjectModel> (it->second) : nullptr;
}

core::Ref<GraphObjectModel> GraphModel::findObjectByName (const juce::String& n) const
{
    for (const auto& o : objects)
        if (o->getName() == n)
            return o;
    return nullptr;
}

core::Ref<GraphFlowConnectionModel> GraphModel::findFlowConnectionTo (juce::int64 destinationId, const juce::String& port) const
{
    for (const auto& c : flowConnections)
        if (c->destinationObjectId == destinationId && c->destinationName == port)
            return c;
    return nullptr;
}

core::Ref<GraphHierarchicalConnectionModel> GraphModel::findChildConnection (juce::int64 childId, int n) const
{
    for (const auto& c : childConnections)
        if (c->childObjectId == childId && n-- == 0)
            return c;
    return nullptr;
}

//==============================================================================
GraphDocumentReader::GraphDocumentReader (GraphPluginFactory& f)
    : factory (f), processor (std::make_unique<InvariantNameProcessor>()) {}

GraphDocumentReader::~GraphDocumentReader() = default;

void GraphDocumentReader::report (const juce::String& problem)
{
    problems.add (problem);
    juce::Logger::writeToLog ("Graph document: " + problem);
}

bool GraphDocumentReader::read (const juce::String& text)
{
    model = nullptr;
    error = {};
    problems.clear();

    const auto parsed = xmlsafe::parse (text, "graph document");
    if (! parsed.wasOk())
    {
        error = "the text is not a graph document (" + parsed.getErrorMessage() + ")";
        juce::Logger::writeToLog ("Graph document: " + error);
        return false;
    }
    return read (*parsed.element);
}

bool GraphDocumentReader::read (const juce::XmlElement& element)
{
    model = nullptr;
    error = {};
    problems.clear();

    // The graph is built aside and becomes the reader's model only when the
    // document was read as a whole.
    core::Ref<GraphModel> built;
    if (! readGraph (element, built))
    {
        juce::Logger::writeToLog ("Graph document: " + error);
        return false;
    }
    readContents (element, *built);

    juce::String loop;
    if (findLoop (*built, loop))
    {
        error = "the connections form a loop (" + loop + ")";
        juce::Logger::writeToLog ("Graph document: " + error);
        return false;
    }

    model = built;
    return true;
}

bool GraphDocumentReader::readGraph (const juce::XmlElement& element, core::Ref<GraphModel>& out)
{
    const auto pluginName = element.getStringAttribute ("plugin");
    auto* plugin = factory.getPlugin (pluginName);
    if (plugin == nullptr)
    {
        error = "no graph plug-in \"" + pluginName + "\"";
        return false;
    }
    auto* engine = plugin->createEngine();
    if (engine == nullptr)
    {
        error = "the plug-in \"" + pluginName + "\" made no engine";
        return false;
    }
    out = new GraphModel (engine);
    out->setName (element.getStringAttribute ("name"));
    return true;
}

void GraphDocumentReader::readContents (const juce::XmlElement& element, GraphModel& target)
{
    auto* objects = element.getChildByName ("objects");
    if (objects == nullptr)
        return;
    for (auto* o : objects->getChildWithTagNameIterator ("object"))
        readObject (*o, target);
    if (auto* flows = element.getChildByName ("flow-connections"))
        for (auto* c : flows->getChildWithTagNameIterator ("connection"))
            readFlowConnection (*c, target);
    if (auto* children = element.getChildByName ("child-connections"))
        for (auto* c : children->getChildWithTagNameIterator ("connection"))
            readChildConnection (*c, target);
}

void GraphDocumentReader::readObject (const juce::XmlElement& element, GraphModel& target)
{
    const auto id = (juce::int64) element.getIntAttribute ("id", 0);
    auto name = element.getStringAttribute ("name");
    processor->processObjectName (name);
    const auto className = element.getStringAttribute ("classname");

    core::Ref<GraphObjectModel> object (new GraphObjectModel (target.getEngine(), className, name, id));
    object->bounds = element.getStringAttribute ("bounds", object->bounds);
    object->minimized = element.getIntAttribute ("minimized", 0) != 0;
    if (! target.addObject (object))
    {
        report ("object " + juce::String (id) + " \"" + name + "\" of class \"" + className
                + "\" is left out: the plug-in offers no such class");
        return;
    }
    for (auto* port : element.getChildWithTagNameIterator ("port"))
    {
        auto portName = port->getStringAttribute ("name");
        processor->processPortName (className, portName);
        object->setPortValue (portName, port->getStringAttribute ("value"), false);
    }
}

void GraphDocumentReader::readFlowConnection (const juce::XmlElement& element, GraphModel& target)
{
    const auto id = (juce::int64) element.getIntAttribute ("id", 0);
    const auto sourceId = (juce::int64) element.getIntAttribute ("source-object-id", 0);
    const auto destinationId = (juce::int64) element.getIntAttribute ("destination-object-id", 0);
    auto source = target.findObject (sourceId);
    auto destination = target.findObject (destinationId);
    if (source == nullptr || destination == nullptr)
    {
        report ("connection " + juce::String (id) + " is left out: it names an object that is not in the graph");
        return;
    }
    auto sourceName = element.getStringAttribute ("source-name");
    auto destinationName = element.getStringAttribute ("destination-name");
    processor->processPortName (source->getClassName(), sourceName);
    processor->processPortName (destination->getClassName(), destinationName);
    if (! target.addFlowConnection (new GraphFlowConnectionModel (id, sourceId, sourceName, destinationId, destinationName)))
        report ("connection " + juce::String (id) + " from \"" + sourceName + "\" to \"" + destinationName
                + "\" is left out: the ports do not exist or do not fit");
}

void GraphDocumentReader::readChildConnection (const juce::XmlElement& element, GraphModel& target)
{
    const auto id = (juce::int64) element.getIntAttribute ("id", 0);
    const auto parentId = (juce::int64) element.getIntAttribute ("parent-object-id", 0);
    const auto childId = (juce::int64) element.getIntAttribute ("child-object-id", 0);
    auto parent = target.findObject (parentId);
    auto child = target.findObject (childId);
    if (parent == nullptr || child == nullptr)
        return;
    core::Ref<GraphHierarchicalConnectionModel> c (new GraphHierarchicalConnectionModel (id, parentId, childId, parent->getChildCount()));
    if (parent->canHaveChildren() && child->canBeChild())
        target.addChildConnection (c);
}

bool GraphDocumentReader::findLoop (const GraphModel& target, juce::String& description) const
{
    std::map<juce::int64, std::vector<juce::int64>> next;
    for (int i = 0; i < target.getNumFlowConnections(); ++i)
    {
        auto* c = target.getFlowConnection (i);
        // A timer that stops itself when it fires (its trigger wired into its
        // own stop input) ends the series instead of running round.
        if (c->sourceObjectId == c->destinationObjectId && c->destinationName == "Stop")
            continue;
        next[c->sourceObjectId].push_back (c->destinationObjectId);
    }

    // Depth-first search with colours: 1 on the current path, 2 finished.
    std::map<juce::int64, int> colour;
    std::vector<juce::int64> path;
    std::function<bool (juce::int64)> visit = [&] (juce::int64 id) {
        colour[id] = 1;
        path.push_back (id);
        for (auto n : next[id])
        {
            if (colour[n] == 1)
            {
                juce::StringArray names;
                auto start = std::find (path.begin(), path.end(), n);
                for (auto it = start; it != path.end(); ++it)
                    names.add ("\"" + target.findObject (*it)->getName() + "\"");
                names.add ("\"" + target.findObject (n)->getName() + "\"");
                description = names.joinIntoString (" -> ");
                return true;
            }
            if (colour[n] == 0 && visit (n))
                return true;
        }
        path.pop_back();
        colour[id] = 2;
        return false;
    };

    for (int i = 0; i < target.getNumObjects(); ++i)
    {
        const auto id = target.getObject (i)->getId();
        if (colour[id] == 0 && visit (id))
            return true;
    }
    return false;
}

//==============================================================================
juce::String GraphDocumentWriter::write (const GraphModel& model, const juce::String& pluginName)
{
    juce::XmlElement root ("graph");
    root.setAttribute ("plugin", pluginName);
    root.setAttribute ("name", model.getName());

    auto* objects = root.createNewChildElement ("objects");
    auto* engine = model.getEngine();
    for (int i = 0; i < model.getNumObjects(); ++i)
    {
        auto* o = model.getObject (i);
        auto* e = objects->createNewChildElement ("object");
        e->setAttribute ("id", juce::String (o->getId()));
        e->setAttribute ("name", o->getName());
        e->setAttribute ("classname", o->getClassName());
        e->setAttribute ("bounds", o->bounds);
        e->setAttribute ("minimized", o->minimized ? "1" : "0");
        if (engine == nullptr)
            continue;
        graph_plugin::PortList ports;
        engine->listPorts (o->getId(), ports);
        for (int p = 0; p < ports.size(); ++p)
        {
            if (ports[p].direction != graph_plugin::PortDescriptor::InputPort)
                continue;
            auto* port = e->createNewChildElement ("port");
            port->setAttribute ("name", ports[p].name);
            port->setAttribute ("value", engine->getPortValue (o->getId(), ports[p].name));
        }
    }

    auto* flows = root.createNewChildElement ("flow-connections");
    for (int i = 0; i < model.getNumFlowConnections(); ++i)
    {
        auto* c = model.getFlowConnection (i);
        auto* e = flows->createNewChildElement ("connection");
        e->setAttribute ("id", juce::String (c->getId()));
        e->setAttribute ("source-object-id", juce::String (c->sourceObjectId));
        e->setAttribute ("source-name", c->sourceName);
        e->setAttribute ("destination-object-id", juce::String (c->destinationObjectId));
        e->setAttribute ("destination-name", c->destinationName);
    }

    if (model.getNumChildConnections() > 0)
    {
        auto* children = root.createNewChildElement ("child-connections");
        for (int i = 0; i < model.getNumChildConnections(); ++i)
        {
            auto* c = model.getChildConnection (i);
            auto* e = children->createNewChildElement ("connection");
            e->setAttribute ("id", juce::String (c->getId()));
            e->setAttribute ("parent-object-id", juce::String (c->parentObjectId));
            e->setAttribute ("child-object-id", juce::String (c->childObjectId));
        }
    }
    return root.toString();
}
}
