#pragma once

// The stored identity of a track list or folder of lists (name, id, parent,
// flags, icons) and the door to its store, and the nodes that show such
// trees in the browser.

#include <stuff/stuff_IconBook.h>
#include <stuff/stuff_Node.h>

#include <lube/objects/lube_DynamicPropertyContainer.h>

#include <vector>

namespace tracks
{
class TrackListModel;
using TrackListModelRef = core::Ref<TrackListModel>;

/** The base answers for a store that holds nothing; each kind of list
    derives and answers for its store. */
class TrackListModel : public core::RefCounted
{
public:
    /** A child model: empty name, id 0, both flags false. */
    explicit TrackListModel (TrackListModel* parent);
    /** A root model (no parent) with the low 32 bits of the id. */
    TrackListModel (const juce::String& name, lube::Id id);
    /** Parent, name, id and flags; no icons. */
    TrackListModel (const TrackListModel& other);
    ~TrackListModel() override;

    /** Stores name, parent and flags; true on success. */
    virtual bool save() { return true; }
    /** "Playlist", "Smartlist" ...; empty here. */
    virtual juce::String getKindName() const { return {}; }
    /** The rows of the list for its node; null here. */
    virtual core::Ref<stuff::Rows> createRows (stuff::Node* node);
    /** Appends the child models, in store order; nothing here. */
    virtual void getChildren (std::vector<TrackListModelRef>& children);
    /** A new stored child model, or null when the store refuses. */
    virtual TrackListModelRef createChild (const juce::String& name, bool folder, const lube::DynamicPropertyContainer& properties);
    /** Removes the child (and what is below it) from the store; false when
        the store refused and kept it. */
    virtual bool removeChild (TrackListModel* child);
    /** Removes the children from the store at once: all of them, or none
        when the store refuses (false). By default one after the other. */
    virtual bool removeChildren (const std::vector<TrackListModel*>& children);
    /** The user's words for why the store refused the change just tried
        ("The disk is full"); empty for a store that says nothing. */
    virtual juce::String describeStoreFailure() const { return {}; }
    virtual bool canMoveChildren() const { return false; }
    /** Whether the list may hold one track in two places: an ordered list
        (a playlist, a history, a bank) may, as a track dragged into it twice
        shows; a set of tracks or a list its rules make may not. */
    virtual bool canHoldTrackTwice() const { return true; }
    /** Makes the child a child of this model in the store. */
    virtual bool moveChild (TrackListModel* child, int position);

    /** Sets the name; with validate, saves, and puts the old name back
        (answering false) when the store refuses. */
    bool rename (const juce::String& newName, bool validate);

    /** The model's own icon of the slot (0, 1: folder; 2, 3: list), else the
        nearest ancestor's, else null. */
    pipes::RefCountedDrawable* getIcon (int index) const;
    void setIcon (int index, pipes::RefCountedDrawable* drawable) { icons.set (index, drawable); }

    const juce::String& getName() const noexcept { return name; }
    int32_t getId() const noexcept { return id; }
    void setId (int32_t newId) noexcept { id = newId; }
    TrackListModel* getParent() const noexcept { return parent; }
    int32_t getParentId() const noexcept { return parent != nullptr ? parent->getId() : 0; }
    void setParent (TrackListModel* newParent) noexcept { parent = newParent; }
    bool isFolder() const noexcept { return folder; }
    void setFolder (bool b) noexcept { folder = b; }
    bool isRenamable() const noexcept { return renamable; }
    void setRenamable (bool b) noexcept { renamable = b; }

private:
    TrackListModel* parent = nullptr; // not counted: the parent outlives its children
    juce::String name;
    int32_t id = 0;
    bool folder = false;
    bool renamable = false;
    stuff::IconBook icons { 4 };
};

/** A node of a track repository: its content editor shows rows. */
class TracksNode : public stuff::Node
{
public:
    explicit TracksNode (stuff::Repository* repositoryToUse) : stuff::Node (repositoryToUse) {}
    std::unique_ptr<juce::Component> createContentEditor() override;
    bool suitsEditor (juce::Component* editor) const override;
};

/** The node "~" stands for: it makes the path home and adds no name. */
class DefaultTracksNode : public TracksNode
{
public:
    using TracksNode::TracksNode;
    bool appendToPath (stuff::Path& path) const override;
};

/** A list: its name, id, rows and renaming are its model's. */
class TrackListNode : public TracksNode
{
public:
    TrackListNode (stuff::Repository* repository, TrackListModel* model);
    ~TrackListNode() override;

    TrackListModel* getModel() const noexcept { return model.get(); }

    juce::String getName() const override { return model->getName(); }
    lube::Id getId() const override { return lube::Id ((uint64_t) (int64_t) model->getId()); }
    uint32_t getTypeFlags() const override { return 1024; }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override {}
    /** The model's rename, validated by its store. */
    bool storeName (const juce::String& newName) override { return model->rename (newName, true); }
    core::Ref<stuff::Rows> createRows() override;
    juce::String describeStoreFailure() const override { return model->describeStoreFailure(); }

protected:
    TrackListModelRef model;
};

/** A folder of lists: children from the model, created and moved through
    it; it shows no tracks itself. */
class TrackListFolderNode : public TrackListNode
{
public:
    TrackListFolderNode (stuff::Repository* repository, TrackListModel* model);

    bool canCreateChild (const stuff::Node*) const override { return true; }
    /** The prototype's name made unique among the children, its folder flag
        and its properties go to the model; null when the store refuses. */
    core::Ref<stuff::Node> createChild (const stuff::Node* prototype) override;
    bool canMoveChildren() const override { return model->canMoveChildren(); }
    bool storeMoveChild (stuff::Node* child, int position) override;
    bool storeDeleteChild (stuff::Node* child) override;
    /** The children's models go from the store at once (see
        TrackListModel::removeChildren). */
    bool storeDeleteChildren (const std::vector<stuff::Node*>& children) override;
    void loadChildren() override;
    core::Ref<stuff::Rows> createRows() override { return stuff::Node::createRows(); }

    /** The node for a child model, with its icons and renamable flag. */
    static core::Ref<stuff::Node> makeNode (stuff::Repository* repository, TrackListModel* model);

protected:
    /** The node loadChildren and createChild make for a child model; a
        tree whose lists are nodes of their own kind answers them here. */
    virtual core::Ref<stuff::Node> makeChildNode (TrackListModel* childModel) { return makeNode (getRepository(), childModel); }
};

class TrackListRootNode : public TrackListFolderNode
{
public:
    using TrackListFolderNode::TrackListFolderNode;
};

/** The model of a track-list node of any kind, else null. */
TrackListModel* trackListModelOf (stuff::Node* node);
/** The model of a folder (or root) node, else null. */
TrackListModel* trackListFolderModelOf (stuff::Node* node);
}
