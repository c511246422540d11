#include "TracksTestItems.h"

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_Tracks.h>

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_Path.h>
#include <stuff/stuff_RowsEditor.h>
#include <stuff/stuff_SortedRows.h>

#include <lube/types/lube_SampleRateType.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tracks;
using namespace tracks::test;

/** The collection's rows in small: it takes and drops any track. */
class SourceRows : public Tracks
{
public:
    SourceRows() : Tracks (nullptr) {}

    MapTrack* add (uint64_t id, const juce::String& name = {})
    {
        auto* track = new MapTrack (id, this);
        track->storeValue (property::name, lube::Value (name));
        indexRow (track);
        return track;
    }

    bool removeAnyRow (stuff::Row* row) override
    {
        if (indexOfId (row->getId()).isInvalid())
            return false;
        unindexRow (row);
        return true;
    }
};

class CountingEntry : public TrackListTrack
{
public:
    using TrackListTrack::TrackListTrack;
    void positionChanged (int32_t p) override { moves.push_back (p); }
    std::vector<int32_t> moves;
};

/** A list whose store is memory: entry ids count from 100. */
class MemoryList : public TrackListTracks
{
public:
    explicit MemoryList (stuff::FilteredRows* sourceToUse) : TrackListTracks (nullptr, sourceToUse) {}

    TrackListTrack* createListTrack (Track* sourceTrack, int32_t position) override
    {
        if (refuse)
            return nullptr;
        auto entry = std::make_unique<TrackListTrackModel>();
        entry->entryId = nextEntry++;
        entry->trackId = (int32_t) sourceTrack->getId().get();
        entry->position.set<lube::Int32Type> (position);
        return new CountingEntry (this, sourceTrack, std::move (entry));
    }

    bool removeListTrack (TrackListTrack*) override { return ! refuse; }

    /** The positions in row order. */
    std::vector<int32_t> positions() const
    {
        std::vector<int32_t> result;
        for (int64_t i = 0; i < getSize().get(); ++i)
            result.push_back (getRow (i)->getValue (property::trackNo).get<lube::Int32Type>());
        return result;
    }

    CountingEntry& entryAt (int64_t i) const { return *static_cast<CountingEntry*> (getRow (i).get()); }

    bool refuse = false;
    int32_t nextEntry = 100;
};

/** A set whose rows carry their source's id. */
class MemorySet : public TrackSetTracks
{
public:
    explicit MemorySet (stuff::FilteredRows* sourceToUse) : TrackSetTracks (nullptr, sourceToUse) {}

    TrackSetTrack* createSetTrack (Track* sourceTrack) override
    {
        return new TrackSetTrack (this, sourceTrack, new int32_t ((int32_t) sourceTrack->getId().get()));
    }

    bool removeSetTrack (TrackSetTrack*) override { return true; }
};

pipes::RefCountedDrawable* makeIcon()
{
    return new pipes::RefCountedDrawable (std::make_unique<juce::DrawableRectangle>());
}

struct HeardRows : stuff::RowsListener
{
    void rowsChanged (stuff::Rows*) override { ++changes; }
    void rowsRemoved (stuff::Rows*, const lube::IdSelection& ids) override
    {
        // In ascending order, whatever the selection's own order.
        std::vector<uint64_t> sorted;
        for (auto id : ids.getIds())
            sorted.push_back (id.get());
        std::sort (sorted.begin(), sorted.end());
        juce::StringArray texts;
        for (auto id : sorted)
            texts.add ("@" + juce::String (id));
        removed.push_back ("@{ " + texts.joinIntoString (", ") + " }");
    }
    void rowsAdded (stuff::Rows*, const lube::IdSelection& ids) override { added.push_back (ids.serialize()); }
    int changes = 0;
    std::vector<juce::String> removed, added;
};

struct TrackListsTest : ::testing::Test
{
    TrackListsTest()
    {
        registerTestStatusItems();
        for (uint64_t id = 1; id <= 5; ++id)
            collection->add (id, "Track " + juce::String (id));
    }

    core::Ref<SourceRows> collection { new SourceRows() };
    core::Ref<stuff::FilteredRows> all { new stuff::FilteredRows (collection.get()) };
};

TEST_F (TrackListsTest, TheTrackColumns)
{
    const auto& columns = collection->getColumns();
    ASSERT_EQ (columns.getNumColumns(), 41);
    EXPECT_EQ (Tracks::getColumnIds().size(), 41u);

    std::vector<uint64_t> flagged;
    for (int i = 0; i < columns.getNumColumns(); ++i)
    {
        auto column = columns.getColumn (i);
        EXPECT_EQ (column->getId().get(), Tracks::getColumnIds()[(size_t) i]);
        EXPECT_NE (column->getId().get(), property::isSample);
        EXPECT_NE (column->getId().get(), property::trackNo);
        EXPECT_FALSE (column->getPrototype().isVoid()) << column->getId().get();
        if (column->getFlag())
            flagged.push_back (column->getId().get());
    }
    EXPECT_EQ (flagged, (std::vector<uint64_t> { property::dateModified, property::artwork, property::artworkStatus }));
    EXPECT_EQ (columns.getColumnId (15).get(), property::grouping);
    EXPECT_EQ (columns.getColumnId (33).get(), property::gainDb);
    EXPECT_TRUE (std::isnan (columns.getPrototype (property::gainDb).getNumeric()));
    EXPECT_TRUE (columns.getPrototype (property::artwork).is<ArtworkType>());

    juce::String plural, singular;
    collection->getTypeNames (plural, singular);
    EXPECT_EQ (plural + "/" + singular, "Tracks/Track");
    EXPECT_FALSE (collection->containsFile ("/music/a.mp3"));

    core::Ref<MemoryList> list (new MemoryList (all.get()));
    EXPECT_EQ (list->getColumns().getNumColumns(), 42);
    EXPECT_EQ (list->getColumns().getColumnId (41).get(), property::trackNo);
    EXPECT_EQ (list->getOrderColumn().get(), property::trackNo);

    core::Ref<MemorySet> set (new MemorySet (all.get()));
    EXPECT_EQ (set->getColumns().getNumColumns(), 41);
    EXPECT_EQ (set->getOrderColumn(), lube::Id());
}

TEST_F (TrackListsTest, ListsAppendAndNeverWrapEntries)
{
    core::Ref<MemoryList> list (new MemoryList (all.get())), other (new MemoryList (all.get()));
    HeardRows heard;
    list->addListener (&heard);

    auto first = list->insertRow (collection->getRow (2).get(), true);
    auto second = list->insertRow (collection->getRow (2).get(), true);
    EXPECT_TRUE (first.accepted && first.added);
    EXPECT_TRUE (second.accepted && second.added);
    EXPECT_NE (first.rowId, second.rowId);
    EXPECT_EQ (list->positions(), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ (heard.added, (std::vector<juce::String> { "@{ @100 }", "@{ @101 }" }));

    // A row of another list gives its track.
    other->insertRow (list->getRow (0).get(), false);
    auto* wrapped = dynamic_cast<TrackListTrack*> (other->getRow (0).get());
    ASSERT_NE (wrapped, nullptr);
    EXPECT_EQ (wrapped->getSourceTrack(), collection->getRow (2).get());

    // Refusals change nothing and tell nobody.
    stuff::EmptyNodeRows notTracks (nullptr);
    core::Ref<MapTrack> loose (new MapTrack (9));
    list->refuse = true;
    EXPECT_FALSE (list->insertRow (loose.get(), true).accepted);
    EXPECT_FALSE (list->removeRow (list->getRow (0).get(), true));
    list->refuse = false;
    EXPECT_FALSE (list->removeRow (loose.get(), true));
    EXPECT_FALSE (list->removeRow (other->getRow (0).get(), true));
    EXPECT_EQ (list->getSize().get(), 2);
    EXPECT_EQ (heard.changes, 2);
    list->removeListener (&heard);
}

TEST_F (TrackListsTest, RemovalsRenumberWithoutRewritingTheRowsBefore)
{
    core::Ref<MemoryList> list (new MemoryList (all.get()));
    for (int64_t i = 0; i < 5; ++i)
        list->insertRow (collection->getRow (i).get(), false);
    ASSERT_EQ (list->positions(), (std::vector<int32_t> { 1, 2, 3, 4, 5 }));

    core::Ref<stuff::Row> second (list->getRow (1)), fourth (list->getRow (3));
    list->beginRemove();
    EXPECT_TRUE (list->removeRow (second.get(), true));
    EXPECT_TRUE (list->removeRow (fourth.get(), true));
    list->endRemove();

    EXPECT_EQ (list->positions(), (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ (list->getRow (1)->getValue (property::name).serialize(), "Track 3");
    EXPECT_TRUE (list->entryAt (0).moves.empty());
    EXPECT_EQ (list->entryAt (1).moves, (std::vector<int32_t> { 2 }));
    EXPECT_EQ (list->entryAt (2).moves, (std::vector<int32_t> { 3 }));

    // A single removal outside a batch leaves no gap either.
    EXPECT_TRUE (list->removeRow (list->getRow (0).get(), true));
    EXPECT_EQ (list->positions(), (std::vector<int32_t> { 1, 2 }));
}

TEST_F (TrackListsTest, ATrackRemovedFromTheSourceLeavesEveryList)
{
    core::Ref<MemoryList> a (new MemoryList (all.get())), b (new MemoryList (all.get()));
    core::Ref<MemorySet> set (new MemorySet (all.get()));
    for (int64_t i : { 0, 1, 2, 1, 3 })
        a->insertRow (collection->getRow (i).get(), false);
    for (int64_t i : { 1, 4 })
        b->insertRow (collection->getRow (i).get(), false);
    set->insertRow (collection->getRow (1).get(), false);
    set->insertRow (collection->getRow (3).get(), false);

    HeardRows heardA, heardB, heardSet;
    a->addListener (&heardA);
    b->addListener (&heardB);
    set->addListener (&heardSet);

    EXPECT_TRUE (collection->removeRow (collection->getRowById (2).get(), true));

    EXPECT_EQ (a->getSize().get(), 3);
    EXPECT_EQ (a->positions(), (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ (heardA.removed, (std::vector<juce::String> { "@{ @101, @103 }" }));
    EXPECT_EQ (b->getSize().get(), 1);
    EXPECT_EQ (b->positions(), (std::vector<int32_t> { 1 }));
    EXPECT_EQ (set->getSize().get(), 1);
    EXPECT_EQ (heardSet.removed, (std::vector<juce::String> { "@{ @2 }" }));

    // A removed track no list holds tells nobody.
    EXPECT_TRUE (collection->removeRow (collection->getRowById (3).get(), true));
    EXPECT_TRUE (heardB.removed.size() == 1u);
    a->removeListener (&heardA);
    b->removeListener (&heardB);
    set->removeListener (&heardSet);
}

TEST_F (TrackListsTest, SetsHoldATrackOnce)
{
    core::Ref<MemorySet> set (new MemorySet (all.get()));
    HeardRows heard;
    set->addListener (&heard);

    auto added = set->insertRow (collection->getRow (2).get(), true);
    EXPECT_TRUE (added.accepted && added.added);
    EXPECT_EQ (added.rowId.get(), 3u);

    auto again = set->insertRow (collection->getRow (2).get(), true);
    EXPECT_TRUE (again.accepted);
    EXPECT_FALSE (again.added);
    EXPECT_EQ (again.rowId.get(), 3u);
    EXPECT_EQ (heard.added.size(), 1u);
    EXPECT_EQ (heard.changes, 1);

    // A set row reads and writes through to its track.
    auto row = set->getRow (0);
    EXPECT_EQ (row->getLabel(), collection->getRow (2)->getLabel());
    EXPECT_TRUE (row->setValue (property::album, lube::Value ("Live")));
    EXPECT_EQ (collection->getRow (2)->getValue (property::album).serialize(), "Live");
    EXPECT_EQ (row->getValue (property::album).serialize(), "Live");

    RowRecorder redraws;
    row->addListener (&redraws);
    collection->getRow (2)->setValue (property::year, lube::Value (1999));
    EXPECT_EQ (redraws.changed, (std::vector<uint64_t> { property::year }));
    row->removeListener (&redraws);

    core::Ref<MapTrack> loose (new MapTrack (3));
    EXPECT_FALSE (set->removeRow (loose.get(), true));
    EXPECT_TRUE (set->removeRow (row.get(), true));
    EXPECT_EQ (set->getSize().get(), 0);
    set->removeListener (&heard);
}

TEST_F (TrackListsTest, AColumnWithNaNValuesSortsBothWays)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double rates[] = { 44100.0, nan, 22050.0, nan, 48000.0 };
    for (int64_t i = 0; i < 5; ++i)
        collection->getRow (i)->setValue (property::sampleRate, lube::Value::of<lube::SampleRateType> (rates[i]));

    for (bool ascending : { true, false })
    {
        SCOPED_TRACE (ascending);
        core::Ref<stuff::SortedRows> sorted (new stuff::SortedRows (collection.get(), property::sampleRate, ascending));
        std::vector<double> order;
        for (int64_t i = 0; i < sorted->getSize().get(); ++i)
            order.push_back (sorted->getRow (i)->getValue (property::sampleRate).getNumeric());
        if (! ascending)
            std::reverse (order.begin(), order.end());

        ASSERT_EQ (order.size(), 5u);
        EXPECT_TRUE (std::isnan (order[0]) && std::isnan (order[1]));
        EXPECT_EQ (std::vector<double> (order.begin() + 2, order.end()), (std::vector<double> { 22050.0, 44100.0, 48000.0 }));
        EXPECT_EQ (sorted->indexOfId (sorted->getRow (3)->getId()).get(), 3);
    }
}

//==============================================================================
/** A store of models in memory; saving can be refused. */
class MemoryModel : public TrackListModel
{
public:
    using TrackListModel::TrackListModel;

    bool save() override { return acceptSave; }
    void getChildren (std::vector<TrackListModelRef>& out) override { out.insert (out.end(), children.begin(), children.end()); }

    TrackListModelRef createChild (const juce::String& nameToUse, bool folderToUse, const lube::DynamicPropertyContainer&) override
    {
        if (refuseChildren)
            return {};
        TrackListModelRef child (new MemoryModel (this));
        child->rename (nameToUse, false);
        child->setFolder (folderToUse);
        child->setRenamable (true);
        created.add (nameToUse);
        return child;
    }

    bool removeChild (TrackListModel* child) override
    {
        removed.add (child->getName());
        return true;
    }

    std::vector<TrackListModelRef> children;
    juce::StringArray created, removed;
    bool acceptSave = true, refuseChildren = false;
};

TEST_F (TrackListsTest, ModelsRenameAndInheritIcons)
{
    core::Ref<MemoryModel> root (new MemoryModel ("Playlists", lube::Id (0x150000000ull)));
    EXPECT_EQ (root->getId(), 0x50000000);
    EXPECT_EQ (root->getParentId(), 0);

    core::Ref<MemoryModel> folder (new MemoryModel (root.get())), list (new MemoryModel (folder.get()));
    folder->setId (7);
    EXPECT_EQ (list->getParentId(), 7);
    EXPECT_EQ (list->getName(), "");
    EXPECT_FALSE (list->isFolder() || list->isRenamable());

    EXPECT_TRUE (list->rename ("Party", true));
    list->acceptSave = false;
    EXPECT_FALSE (list->rename ("Refused", true));
    EXPECT_EQ (list->getName(), "Party");
    EXPECT_TRUE (list->rename ("Unchecked", false));
    EXPECT_EQ (list->getName(), "Unchecked");

    core::Ref<pipes::RefCountedDrawable> rootIcon (makeIcon()), ownIcon (makeIcon());
    EXPECT_EQ (list->getIcon (2), nullptr);
    root->setIcon (2, rootIcon.get());
    EXPECT_EQ (list->getIcon (2), rootIcon.get());
    folder->setIcon (2, ownIcon.get());
    EXPECT_EQ (list->getIcon (2), ownIcon.get());
    EXPECT_EQ (list->getIcon (3), nullptr);

    TrackListModel copy (*list);
    EXPECT_EQ (copy.getName(), "Unchecked");
    EXPECT_EQ (copy.getParent(), folder.get());
}

TEST_F (TrackListsTest, FolderNodesLoadCreateAndDeleteThroughTheirModel)
{
    core::Ref<MemoryModel> root (new MemoryModel ("Playlists", lube::Id (0x50000000)));
    core::Ref<pipes::RefCountedDrawable> icons[4];
    for (int i = 0; i < 4; ++i)
    {
        icons[i] = makeIcon();
        root->setIcon (i, icons[i].get());
    }

    for (bool isFolder : { true, false })
    {
        TrackListModelRef child (new MemoryModel (root.get()));
        child->rename (isFolder ? "Folder" : "Party", false);
        child->setFolder (isFolder);
        child->setRenamable (! isFolder);
        root->children.push_back (child);
    }

    core::Ref<TrackListRootNode> node (new TrackListRootNode (nullptr, root.get()));
    EXPECT_TRUE (node->isFolder());
    EXPECT_EQ (node->getName(), "Playlists");
    EXPECT_EQ (node->getId().get(), 0x50000000u);
    EXPECT_EQ (node->getTypeFlags(), 1024u);
    EXPECT_TRUE (node->canCreateChild (nullptr));
    EXPECT_EQ (node->getRows()->getSize().get(), 0);

    node->ensureChildrenLoaded();
    ASSERT_EQ (node->getNumChildren(), 2);
    auto folder = node->findChild ("Folder");
    auto party = node->findChild ("Party");
    ASSERT_NE (folder, nullptr);
    ASSERT_NE (party, nullptr);
    EXPECT_NE (dynamic_cast<TrackListFolderNode*> (folder.get()), nullptr);
    EXPECT_TRUE (folder->isFolder());
    EXPECT_FALSE (folder->isRenamable());
    EXPECT_EQ (folder->getIcon (0), icons[0].get());
    EXPECT_EQ (folder->getIcon (1), icons[1].get());
    EXPECT_EQ (dynamic_cast<TrackListFolderNode*> (party.get()), nullptr);
    EXPECT_FALSE (party->isFolder());
    EXPECT_TRUE (party->isRenamable());
    EXPECT_EQ (party->getIcon (0), icons[2].get());
    EXPECT_EQ (party->getIcon (1), icons[3].get());
    EXPECT_FALSE (party->canCreateChild (nullptr));
    EXPECT_EQ (trackListModelOf (party.get()), root->children[1].get());
    EXPECT_EQ (trackListFolderModelOf (party.get()), nullptr);
    EXPECT_EQ (trackListFolderModelOf (folder.get()), root->children[0].get());
    EXPECT_EQ (trackListModelOf (&stuff::EmptyNode::getInstance()), nullptr);

    // A refused rename keeps the node's name.
    static_cast<MemoryModel*> (root->children[1].get())->acceptSave = false;
    EXPECT_FALSE (party->rename ("Other"));
    EXPECT_EQ (party->getName(), "Party");

    // Names are made unique before the model is asked.
    core::Ref<stuff::EmptyReferenceNode> prototype (new stuff::EmptyReferenceNode());
    prototype->rename ("Party");
    prototype->setFolder (false);
    for (const char* expected : { "Party (1)", "Party (2)" })
    {
        auto created = node->createChild (prototype.get());
        ASSERT_NE (created, nullptr);
        EXPECT_EQ (created->getName(), expected);
        EXPECT_FALSE (created->isFolder());
        EXPECT_EQ (created->getIcon (0), icons[2].get());
        node->addChild (created.get(), false);
    }
    EXPECT_EQ (root->created, juce::StringArray ({ "Party (1)", "Party (2)" }));
    root->refuseChildren = true;
    EXPECT_EQ (node->createChild (prototype.get()), nullptr);

    node->storeDeleteChild (party.get());
    node->storeDeleteChild (&stuff::EmptyNode::getInstance());
    EXPECT_EQ (root->removed, juce::StringArray ({ "Party" }));

    std::unique_ptr<juce::Component> editor (node->createContentEditor());
    EXPECT_NE (dynamic_cast<stuff::RowsEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (node->suitsEditor (editor.get()));
}

TEST_F (TrackListsTest, TheDefaultTracksNodeIsHome)
{
    struct Music : DefaultTracksNode
    {
        using DefaultTracksNode::DefaultTracksNode;
        juce::String getName() const override { return "Music"; }
        lube::Id getId() const override { return lube::Id (1); }
        core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
        void loadChildren() override {}
    };
    core::Ref<Music> music (new Music (nullptr));
    stuff::Path path (stuff::Path::absolute);
    EXPECT_FALSE (music->appendToPath (path));
    EXPECT_EQ (path.getKind(), stuff::Path::home);
    EXPECT_EQ (path.getNumComponents(), 0);
    EXPECT_EQ (music->getTypeFlags(), 512u);
}
}
