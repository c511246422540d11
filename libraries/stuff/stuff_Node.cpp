#include <stuff/stuff_Node.h>

#include <stuff/stuff_EmptyNodeContentEditor.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_Repository.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace stuff
{
namespace
{
using NodeDeleted = core::NullaryNotification<Node, NodeListener, &NodeListener::nodeDeleted>;
using ChildrenChanged = core::NullaryNotification<Node, NodeListener, &NodeListener::childrenChanged>;
using ChildRenamed = core::UnaryNotification<Node, NodeListener, &NodeListener::childRenamed, const juce::String&>;
using NameChanged = core::UnaryNotification<Node, NodeListener, &NodeListener::nameChanged, const juce::String&>;
using NodeRefreshed = core::NullaryNotification<Node, NodeListener, &NodeListener::nodeRefreshed>;
using ContentChanged = core::NullaryNotification<Node, NodeListener, &NodeListener::contentChanged>;

Node::RenameAlert& renameAlert()
{
    static Node::RenameAlert alert;
    return alert;
}

void showRenameAlert (const juce::String& title, const juce::String& message)
{
    if (auto& alert = renameAlert())
        alert (title, message);
    else
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
}
}

struct Node::ChildrenIndex
{
    ChildrenIndex()
    {
        list.reserve (64);
    }

    std::vector<core::Ref<Node>> list;
    std::unordered_map<lube::Id, Node*> byId;
    std::unordered_map<const Node*, lube::Id> idOf;
    std::map<juce::String, Node*> byName; // one child per name: the one indexed last
    std::unordered_map<const Node*, juce::String> nameOf;
    mutable std::unordered_map<const Node*, int> positions;

    bool contains (const Node* child) const { return idOf.find (child) != idOf.end(); }

    void add (Node* child)
    {
        list.emplace_back (child);
        positions.clear();
        indexKeys (child);
    }

    void indexKeys (Node* child)
    {
        const auto id = child->getId();
        const auto name = child->getName();
        byId[id] = child;
        idOf[child] = id;
        byName[name] = child;
        nameOf[child] = name;
    }

    void unindexKeys (const Node* child)
    {
        if (auto it = idOf.find (child); it != idOf.end())
        {
            if (auto byIdIt = byId.find (it->second); byIdIt != byId.end() && byIdIt->second == child)
                byId.erase (byIdIt);
            idOf.erase (it);
        }
        if (auto it = nameOf.find (child); it != nameOf.end())
        {
            if (auto byNameIt = byName.find (it->second); byNameIt != byName.end() && byNameIt->second == child)
                byName.erase (byNameIt);
            nameOf.erase (it);
        }
    }

    int indexOf (const Node* child) const
    {
        if (auto it = positions.find (child); it != positions.end())
            return it->second;

        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].get() == child)
            {
                positions[child] = (int) i;
                return (int) i;
            }
        }
        return -1;
    }

    /** Takes the child out of every index; answers the reference the list held. */
    core::Ref<Node> remove (Node* child)
    {
        core::Ref<Node> keep (child);
        unindexKeys (child);
        const int position = indexOf (child);
        if (position >= 0)
            list.erase (list.begin() + position);
        positions.clear();
        return keep;
    }

    void moveTo (Node* child, int position)
    {
        const int from = indexOf (child);
        if (from < 0)
            return;
        core::Ref<Node> keep (child);
        list.erase (list.begin() + from);
        position = juce::jlimit (0, (int) list.size(), position);
        list.insert (list.begin() + position, keep);
        positions.clear();
    }

    void clear()
    {
        byId.clear();
        idOf.clear();
        byName.clear();
        nameOf.clear();
        positions.clear();
        list.clear();
    }
};

//==============================================================================
void Node::setRenameAlert (RenameAlert alert)
{
    renameAlert() = std::move (alert);
}

Node::Node (Repository* r) : children (std::make_unique<ChildrenIndex>()), repository (r) {}

Node::~Node()
{
    dropChildren();
    rows = nullptr;
}

const juce::String& Node::getClassName() const
{
    static const juce::String name ("Node");
    return name;
}

void Node::getPropertyNames (juce::StringArray& names) const
{
    names.clearQuick();
    names.add ("name");
}

bool Node::getProperty (const juce::String& name, lube::Value& out) const
{
    if (name == "name")
    {
        out = lube::Value (getName());
        return true;
    }

    // The same signature reads the node's dynamic properties too.
    return DynamicPropertyContainer::getProperty (name, out);
}

juce::String Node::getDisplayName() const
{
    return isRenamable() ? getName() : juce::translate (getName());
}

core::Ref<Rows> Node::getRows()
{
    if (rows == nullptr)
        rows = createRows();
    return rows;
}

Uri Node::getRowsUri() const
{
    return Uri (getUri(), new AllQuery());
}

core::Ref<Rows> Node::createRows()
{
    return core::Ref<Rows> (new EmptyNodeRows (this));
}

std::unique_ptr<juce::Component> Node::createContentEditor()
{
    return std::make_unique<EmptyNodeContentEditor> (getDisplayName());
}

bool Node::appendToPath (Path& path) const
{
    if (parent == nullptr || (repository != nullptr && repository->getRootNodePointer() == this))
    {
        path.setKind (Path::absolute);
        return false;
    }

    if (repository != nullptr && repository->getDefaultNode().get() == this)
    {
        path.setKind (Path::home);
        return false;
    }

    path.prepend (getName());
    return true;
}

core::Ref<Node> Node::getRootNode() const
{
    if (repository != nullptr)
        if (auto root = repository->getRootNode())
            return root;

    const Node* n = this;
    while (n->parent != nullptr)
        n = n->parent;
    return core::Ref<Node> (const_cast<Node*> (n));
}

bool Node::isWithin (const Node* other) const
{
    for (const Node* n = this; n != nullptr; n = n->parent)
        if (n == other)
            return true;
    return false;
}

void Node::ensureChildrenLoaded()
{
    if (childrenLoaded)
        return;

    // Set first: a nested request while loading does not load again.
    childrenLoaded = true;
    loadChildren();
}

int Node::getNumChildren() const
{
    return (int) children->list.size();
}

core::Ref<Node> Node::getChild (int index) const
{
    if (index < 0 || index >= (int) children->list.size())
        return {};
    return children->list[(size_t) index];
}

core::Ref<Node> Node::findChild (const juce::String& name)
{
    ensureChildrenLoaded();
    auto it = children->byName.find (name);
    return it == children->byName.end() ? core::Ref<Node>() : core::Ref<Node> (it->second);
}

bool Node::hasChildNamed (const juce::String& name) const
{
    return children->byName.find (name) != children->byName.end();
}

core::Ref<Node> Node::findChildAt (lube::Id id) const
{
    auto it = children->byId.find (id);
    return it == children->byId.end() ? core::Ref<Node>() : core::Ref<Node> (it->second);
}

int Node::indexOfChild (const Node* child) const
{
    return children->indexOf (child);
}

void Node::getChildNames (juce::StringArray& names)
{
    ensureChildrenLoaded();
    for (const auto& [name, child] : children->byName)
        names.add (name);
}

Node* Node::addChild (Node* child, bool notify)
{
    if (child == nullptr)
        return nullptr;

    children->add (child);
    child->parent = this;

    if (notify)
        listeners.notify (this, ChildrenChanged());
    return child;
}

bool Node::removeChild (Node* child, bool notify)
{
    if (child == nullptr || ! children->contains (child))
        return false;

    const core::Ref<Node> keep (child);
    child->dropSubtree();
    child->listeners.notify (child, NodeDeleted());
    children->remove (child);
    child->parent = nullptr;

    if (notify)
        listeners.notify (this, ChildrenChanged());
    return true;
}

void Node::clearChildren (bool notify)
{
    for (auto& child : children->list)
        child->parent = nullptr;
    children->clear();

    if (notify)
        listeners.notify (this, ChildrenChanged());
}

bool Node::moveChild (Node* child, int position)
{
    if (child == nullptr)
        return false;

    const core::Ref<Node> keep (child);
    Node* oldParent = child->parent;
    if (! storeMoveChild (child, position))
        return false;

    if (oldParent == this)
    {
        const int from = children->indexOf (child);
        if (from >= 0 && position > from)
            --position; // its own removal shifts the places after it
        children->moveTo (child, position);
        listeners.notify (this, ChildrenChanged());
        return true;
    }

    children->add (child);
    children->moveTo (child, position);
    if (oldParent != nullptr)
        oldParent->children->remove (child);
    child->parent = this;

    listeners.notify (this, ChildrenChanged());
    if (oldParent != nullptr)
        oldParent->listeners.notify (oldParent, ChildrenChanged());
    return true;
}

juce::String Node::makeUniqueChildName (const juce::String& name)
{
    ensureChildrenLoaded();
    if (! hasChildNamed (name))
        return name;

    for (int n = 1;; ++n)
    {
        const auto candidate = name + " (" + juce::String (n) + ")";
        if (! hasChildNamed (candidate))
            return candidate;
    }
}

bool Node::storeDeleteChildren (const std::vector<Node*>& deleted)
{
    for (auto* child : deleted)
        if (! storeDeleteChild (child))
            return false;
    return true;
}

bool Node::deleteAllChildren()
{
    const auto list = children->list; // the storage may change the index
    std::vector<Node*> pointers;
    pointers.reserve (list.size());
    for (const auto& child : list)
        pointers.push_back (child.get());
    return pointers.empty() || storeDeleteChildren (pointers);
}

void Node::removeAllChildren()
{
    const core::Ref<Node> keep (this);
    dropSubtree();
}

bool Node::rename (const juce::String& newName)
{
    if (! isRenamable())
        return false;

    if (newName == getName())
        return true;

    bool stored = false;

    if (parent != nullptr)
    {
        if (parent->findChild (newName) != nullptr)
        {
            showRenameAlert (juce::translate ("Cannot rename"), juce::translate ("An item with the same name already exists!"));
            return false;
        }

        // Re-keyed in place, so the node keeps its position among its siblings.
        parent->children->unindexKeys (this);
        stored = storeName (newName);
        parent->children->indexKeys (this);
    }
    else
    {
        stored = storeName (newName);
    }

    if (! stored)
        return false;

    listeners.notify (this, NameChanged (newName));
    if (parent != nullptr)
        parent->listeners.notify (this, ChildRenamed (newName));
    return true;
}

void Node::dropChildren()
{
    if (children->list.empty())
        return;

    const auto list = children->list;
    for (const auto& child : list)
        child->listeners.notify (child.get(), NodeDeleted());

    for (const auto& child : list)
        if (child->parent == this)
            child->parent = nullptr;

    children->clear();
    listeners.notify (this, ChildrenChanged());
}

void Node::dropSubtree()
{
    const auto list = children->list;
    for (const auto& child : list)
        child->dropSubtree();
    dropChildren();
}

void Node::notifyChildrenChanged()
{
    listeners.notify (this, ChildrenChanged());
}

void Node::refresh()
{
    if (childrenLoaded)
    {
        dropChildren();
        childrenLoaded = false;
        refreshHook();
    }

    listeners.notify (this, NodeRefreshed());
}

Path Node::getPath() const
{
    Path path (Path::home);
    const Node* n = this;
    while (n != nullptr && n->appendToPath (path))
        n = n->parent;
    return path;
}

Uri Node::getUri() const
{
    if (repository == nullptr)
        return {};
    return Uri (repository->getKey(), getPath());
}

core::Ref<Node> Node::resolve (const Path& path, bool keepDeepest)
{
    core::Ref<Node> current (this);

    for (const auto& component : path.getComponents())
    {
        if (component == ".")
            continue;

        if (component == "..")
        {
            if (current->parent == nullptr)
                return {};
            current = current->parent;
            continue;
        }

        auto child = current->findChild (component);
        if (child == nullptr)
            return keepDeepest ? current : core::Ref<Node>();
        current = child;
    }

    return current;
}

void Node::notifyRefreshed()
{
    listeners.notify (this, NodeRefreshed());
}

void Node::notifyContentChanged()
{
    listeners.notify (this, ContentChanged());
}
}
