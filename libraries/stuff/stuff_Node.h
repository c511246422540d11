#pragma once

// One node of a repository tree (a folder, a playlist, a device): a name, a
// place in the tree, children loaded on first use, rows, icons and listeners.

#include <stuff/stuff_IconBook.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Path.h>
#include <stuff/stuff_Uri.h>

#include <lube/objects/lube_Configurable.h>
#include <lube/objects/lube_DynamicPropertyContainer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace stuff
{
class Node;
class Repository;

/** Hears about a node. Each operation gets the sending node first. */
class NodeListener
{
public:
    virtual ~NodeListener() = default;
    virtual void nodeDeleted (Node*) {}
    virtual void childrenChanged (Node*) {}
    /** Sent to the parent's listeners. */
    virtual void childRenamed (Node* /*child*/, const juce::String& /*newName*/) {}
    /** Not sent by nodes. */
    virtual void nodeEvent (Node*, const juce::String&) {}
    virtual void nameChanged (Node*, const juce::String& /*newName*/) {}
    virtual void nodeRefreshed (Node*) {}
    virtual void contentChanged (Node*) {}
};

using NodeNotifier = core::Notifier<Node, NodeListener>;

/** Base of every node kind. The parent holds the references to its children
    and a child keeps a plain pointer to its parent; the repository is a plain
    pointer given at construction. No lock: one thread at a time, normally
    the message thread. */
class Node : public lube::Configurable, public lube::DynamicPropertyContainer
{
public:
    /** Shows the warning of a refused rename (title, message; both already
        translated). Tests replace it; null restores the modal alert box. */
    using RenameAlert = std::function<void (const juce::String& title, const juce::String& message)>;
    static void setRenameAlert (RenameAlert alert);

    explicit Node (Repository* repository);
    /** Drops the children (each child's listeners hear nodeDeleted, then this
        node's listeners childrenChanged) and releases the rows. The derived
        part is gone by then: listeners must not call virtual operations of
        the node in that childrenChanged. */
    ~Node() override;

    // lube::Configurable: the single property "name", read only.
    void getPropertyNames (juce::StringArray& names) const override;
    bool getProperty (const juce::String& name, lube::Value& out) const override;
    bool writeProperty (const juce::String&, const lube::Value&) override { return false; }
    using lube::Configurable::setProperty;

    virtual juce::String getName() const = 0;
    /** The node's id within its parent. */
    virtual lube::Id getId() const = 0;
    /** The stored name for a renamable node, else the name translated. */
    virtual juce::String getDisplayName() const;
    virtual uint32_t getTypeFlags() const { return 512; }
    /** The rows, created by createRows on the first request and kept. */
    virtual core::Ref<Rows> getRows();
    /** The node's Uri with the query "all". */
    virtual Uri getRowsUri() const;
    virtual juce::Image getIconImage() const { return {}; }
    virtual juce::Image getSecondIconImage() const { return {}; }
    virtual bool isOpenByDefault() const { return false; }
    /** Shown closed until the user opens it, whatever the tree's default:
        for nodes whose children are costly to load (a disk's folders). */
    virtual bool isClosedByDefault() const { return false; }
    virtual bool transfersChildren() const { return false; }
    virtual bool canCreateChild (const Node* /*description*/) const { return false; }
    /** A new child made from the description; the caller adds it. */
    virtual core::Ref<Node> createChild (const Node* description) = 0;
    virtual bool canMoveChildren() const { return false; }
    /** Moves the child within or into this node in the storage behind it;
        called by moveChild before the index changes. False when the storage
        refused: the child stays where it was. */
    virtual bool storeMoveChild (Node*, int /*position*/) { return true; }
    /** Deletes the child in the storage behind it (the delete command calls
        it before removeChild); false when the storage refused and kept it. */
    virtual bool storeDeleteChild (Node*) { return true; }
    /** Deletes the children in the storage behind it: all of them, or none
        when the storage refuses (false). By default one after the other,
        stopping at the first refusal. */
    virtual bool storeDeleteChildren (const std::vector<Node*>& children);
    /** The user's words for why the storage behind this node refused the
        change just tried ("The disk is full"); empty when it says nothing. */
    virtual juce::String describeStoreFailure() const { return {}; }
    virtual void storeHook() {}
    virtual bool numbersChildren() const { return false; }
    /** Fills the children index; called once by ensureChildrenLoaded. */
    virtual void loadChildren() = 0;
    /** Renames the node in its storage; false by default. */
    virtual bool storeName (const juce::String&) { return false; }
    /** Puts the node's name in front of the path and answers true. The
        repository's root node instead makes the path absolute and its default
        node makes it home; both answer false, so the walk stops there. */
    virtual bool appendToPath (Path& path) const;
    /** An empty list ("Tracks", no columns) by default. */
    virtual core::Ref<Rows> createRows();
    /** Called by refresh after the children were dropped. */
    virtual void refreshHook() {}
    /** The greatest number of rows the node takes; -1 for no limit. */
    virtual lube::Index getRowLimit() const { return lube::Index (-1); }
    /** A new component that shows the node in the browser (owned by the
        caller); an empty content editor with a title bar by default. */
    virtual std::unique_ptr<juce::Component> createContentEditor();
    virtual bool suitsEditor (juce::Component*) const { return false; }

    Repository* getRepository() const noexcept { return repository; }
    core::Ref<Node> getRootNode() const;
    core::Ref<Node> getParent() const { return core::Ref<Node> (parent); }
    Node* getParentPointer() const noexcept { return parent; }
    /** True when the other node is this node or one of its ancestors. */
    bool isWithin (const Node* other) const;

    bool isFolder() const noexcept { return (flags & folderFlag) != 0; }
    void setFolder (bool b) noexcept { setFlag (folderFlag, b); }
    bool isRenamable() const noexcept { return (flags & renamableFlag) != 0; }
    void setRenamable (bool b) noexcept { setFlag (renamableFlag, b); }
    bool isHidden() const noexcept { return (flags & hiddenFlag) != 0; }
    void setHidden (bool b) noexcept { setFlag (hiddenFlag, b); }

    void setIcon (int index, pipes::RefCountedDrawable* drawable) { icons.set (index, drawable); }
    pipes::RefCountedDrawable* getIcon (int index) const { return icons.get (index); }

    void ensureChildrenLoaded();
    bool areChildrenLoaded() const noexcept { return childrenLoaded; }
    /** The indexed children, without loading. */
    int getNumChildren() const;
    core::Ref<Node> getChild (int index) const;
    /** Loads first. */
    core::Ref<Node> findChild (const juce::String& name);
    /** Without loading. */
    bool hasChildNamed (const juce::String& name) const;
    core::Ref<Node> findChildAt (lube::Id id) const;
    /** The position of a child in the list, -1 when it is not a child. */
    int indexOfChild (const Node* child) const;
    /** Loads first; appends the names in name order. */
    void getChildNames (juce::StringArray& names);

    Node* addChild (Node* child, bool notify);
    /** Removes the child's own children first, bottom-up: below each node,
        its children's listeners hear nodeDeleted, then its own listeners
        childrenChanged once (a folder of many lists is one change, not one
        a list). Then the child's listeners hear nodeDeleted, then this
        node's childrenChanged when asked. False when not a child. */
    bool removeChild (Node* child, bool notify);
    /** Empties the index without per-child notifications. */
    void clearChildren (bool notify);
    /** Moves a child (of this node or of another parent) to a position of
        this node's list; false (nothing moved) when the storage refused. */
    bool moveChild (Node* child, int position);
    /** The name, or the name with " (1)", " (2)" ... that no child has. */
    juce::String makeUniqueChildName (const juce::String& name);
    /** storeDeleteChildren for every indexed child, at once; the index
        stays. False when the storage refused (it keeps them all). */
    bool deleteAllChildren();
    /** Removes every child at once, as removeChild removes one (the
        children's subtrees first, each child's listeners hear nodeDeleted),
        then this node's listeners hear childrenChanged once. */
    void removeAllChildren();

    /** False for a node that is not renamable, for a name a sibling has
        (after the rename alert) and when storeName refuses. The renamed node
        keeps its place among its siblings. */
    bool rename (const juce::String& newName);

    /** Drops loaded children (they load again on the next access), calls
        refreshHook, then tells nodeRefreshed. */
    void refresh();

    Path getPath() const;
    /** The repository's key with getPath, no query. */
    Uri getUri() const;
    /** "." stays, ".." goes up, any other component is a child's name. A
        missing child gives null, or with keepDeepest the node reached; a ".."
        above the top gives null. */
    core::Ref<Node> resolve (const Path& path, bool keepDeepest);

    void addListener (NodeListener* listener) { listeners.addListener (listener); }
    void removeListener (NodeListener* listener) { listeners.removeListener (listener); }
    void notifyRefreshed();
    void notifyContentChanged();
    /** Tells childrenChanged once, after children were added without it. */
    void notifyChildrenChanged();

    const juce::String& getClassName() const override;

private:
    enum : uint32_t
    {
        folderFlag = 1u << 0,
        renamableFlag = 1u << 1,
        hiddenFlag = 1u << 2
    };

    void setFlag (uint32_t flag, bool on) noexcept { flags = on ? (flags | flag) : (flags & ~flag); }
    void dropChildren();
    /** dropChildren below each child first, then for this node. */
    void dropSubtree();

    struct ChildrenIndex;

    uint32_t flags = folderFlag;
    Node* parent = nullptr;
    std::unique_ptr<ChildrenIndex> children;
    bool childrenLoaded = false;
    core::Ref<Rows> rows;
    Repository* repository;
    IconBook icons { 2 };
    NodeNotifier listeners;

    JUCE_DECLARE_NON_COPYABLE (Node)
};
}
