#pragma once

// A repository of track lists kept in memory, under a scheme of its own:
// "/Playlists/", "/Smartlists/" and "/SampleBanks/" roots whose models create
// children of their own kind, and lists that take any track.

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_Tracks.h>

#include <stuff/stuff_Repository.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositoryScheme.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <lube/objects/lube_Command.h>

#include <map>
#include <memory>

namespace playlist_world
{
/** A track with its values in a map. */
class WorldTrack : public tracks::Track
{
public:
    WorldTrack (uint64_t rowId, stuff::Rows* ownerToUse, const juce::String& path) : Track (ownerToUse), id (rowId)
    {
        values[tracks::property::fullpath] = lube::Value (path);
        values[tracks::property::name] = lube::Value (juce::File (path).getFileNameWithoutExtension());
    }
    lube::Id getId() const override { return id; }
    juce::String getLabel() const override { return getFilePath(); }
    bool isColumnEditable (lube::Id) const override { return true; }
    const lube::Value& getValue (lube::Id column) const override
    {
        if (column == lube::Id (tracks::property::status))
            return getStatusValue();
        auto it = values.find (column.get());
        return it != values.end() ? it->second : getEmptyValue();
    }
    bool storeValue (lube::Id column, const lube::Value& value) override
    {
        values[column.get()] = value;
        return true;
    }
    std::map<uint64_t, lube::Value> values;

private:
    uint64_t id;
};

/** A list that takes a copy of any track, with ids of its own. */
class WorldRows : public tracks::Tracks
{
public:
    explicit WorldRows (stuff::Node* nodeToUse) : Tracks (nodeToUse) {}
    stuff::RowsInsertResult insertAnyRow (const stuff::RowsNotification& notification) override
    {
        auto* row = notification.row;
        if (refuse)
            return stuff::RowsInsertResult::refused();
        auto* copy = new WorldTrack (nextId++, this, static_cast<tracks::Track*> (row)->getFilePath());
        indexRow (copy);
        return stuff::RowsInsertResult::wasAdded (copy->getId());
    }
    bool removeAnyRow (stuff::Row* row) override
    {
        unindexRow (row);
        return true;
    }
    WorldTrack* add (const juce::String& path)
    {
        auto* track = new WorldTrack (nextId++, this, path);
        indexRow (track);
        return track;
    }
    bool refuse = false;
    inline static uint64_t nextId = 1;
};

/** A model of the kind Base whose children are models of the same kind,
    kept in memory. */
template <class Base>
class WorldModel : public Base
{
public:
    using Base::Base;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override { return core::Ref<stuff::Rows> (new WorldRows (node)); }
    void getChildren (std::vector<tracks::TrackListModelRef>& out) override
    {
        for (auto& c : children)
            out.push_back (c);
    }
    tracks::TrackListModelRef createChild (const juce::String& childName, bool isFolder, const lube::DynamicPropertyContainer&) override
    {
        if (refuseChildren)
            return {};
        core::Ref<WorldModel<Base>> child (new WorldModel<Base> (this));
        child->holdsEachTrackOnce = holdsEachTrackOnce;
        child->rename (childName, false);
        child->setFolder (isFolder);
        child->setRenamable (true);
        children.push_back (tracks::TrackListModelRef (child.get()));
        return tracks::TrackListModelRef (child.get());
    }
    bool removeChild (tracks::TrackListModel* child) override
    {
        children.erase (std::remove_if (children.begin(), children.end(), [&] (auto& c) { return c.get() == child; }), children.end());
        return true;
    }
    bool canMoveChildren() const override { return true; }
    bool moveChild (tracks::TrackListModel* child, int) override
    {
        child->setParent (this);
        return true;
    }
    bool canHoldTrackTwice() const override { return ! holdsEachTrackOnce && Base::canHoldTrackTwice(); }
    std::vector<tracks::TrackListModelRef> children;
    bool refuseChildren = false;
    /** A list of each track once, its children too. */
    bool holdsEachTrackOnce = false;
};

using PlaylistModel = WorldModel<tracks::PlaylistModel>;
/** Smart playlists without sort choices or criteria columns; nothing to update. */
class WorldSmartBase : public tracks::SmartPlaylistModel
{
public:
    using tracks::SmartPlaylistModel::SmartPlaylistModel;
    tracks::SmartPlaylistSortInfo& getSortInfo() override { return sortInfo; }
    const lube::ColumnsView& getCriteriaColumns (bool) override { return criteriaColumns; }
    void update() override {}

private:
    tracks::SmartPlaylistSortInfo sortInfo;
    lube::ColumnsView criteriaColumns;
};

using SmartModel = WorldModel<WorldSmartBase>;
using BankModel = WorldModel<tracks::SampleBankModel>;

/** "/": a plain root with the three list roots. */
class WorldRoot : public tracks::TracksNode
{
public:
    WorldRoot (stuff::Repository* r) : TracksNode (r) {}
    juce::String getName() const override { return "root"; }
    lube::Id getId() const override { return lube::Id (1); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override
    {
        addChild (new tracks::TrackListRootNode (getRepository(), playlists.get()), false);
        addChild (new tracks::TrackListRootNode (getRepository(), smartlists.get()), false);
        addChild (new tracks::TrackListRootNode (getRepository(), banks.get()), false);
    }
    core::Ref<PlaylistModel> playlists { new PlaylistModel ("Playlists", lube::Id (10)) };
    core::Ref<SmartModel> smartlists { new SmartModel ("Smartlists", lube::Id (11)) };
    core::Ref<BankModel> banks { new BankModel ("SampleBanks", lube::Id (12)) };
};

class WorldRepository : public stuff::Repository
{
public:
    WorldRepository() = default;
    WorldRepository* clone() const override { return new WorldRepository (*this); }
    stuff::Path getDefaultPath() const override { return stuff::Path ("/Playlists"); }

protected:
    bool doOpen (const juce::String&) override
    {
        setRootNode (new WorldRoot (this));
        return true;
    }
    void doClose() override { setRootNode (nullptr); }
};

class WorldScheme : public stuff::RepositoryScheme
{
public:
    explicit WorldScheme (const juce::String& nameToUse) : name (nameToUse) {}
    bool showsNodeTree() const override { return true; }
    bool showsRootInTree() const override { return false; }
    juce::String getDisplayName() const override { return "Lists"; }
    juce::String getName() const override { return name; }
    core::Ref<stuff::Repository> createRepository() override { return core::Ref<stuff::Repository> (new WorldRepository()); }

private:
    juce::String name;
};

/** Registers a fresh scheme ("lists-N") and answers Uris and nodes in it. */
struct World
{
    World()
    {
        static int counter = 0;
        name = "lists-" + juce::String (++counter);
        scheme = new WorldScheme (name);
        stuff::RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        // Held so that the registry keeps it open (and its nodes) meanwhile.
        repository = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot (name, ""), true);
    }
    stuff::Uri uri (const juce::String& path) const { return stuff::Uri (name + "://" + path); }
    core::Ref<stuff::Node> node (const juce::String& path) const { return stuff::RepositoryRegistry::getNode (uri (path)); }
    WorldRows* rows (const juce::String& path) const
    {
        auto n = node (path);
        return n != nullptr ? dynamic_cast<WorldRows*> (n->getRows().get()) : nullptr;
    }
    WorldRoot& root() const { return *dynamic_cast<WorldRoot*> (node ("/").get()); }

    juce::String name;
    core::Ref<WorldScheme> scheme;
    core::Ref<stuff::Repository> repository;
};

/** The code of a command's result; 0 when there is none. */
inline int codeOf (const std::unique_ptr<lube::CommandResult>& r) { return r == nullptr ? 0 : r->getCode(); }
}
