#include <tracks_db/tracks_db_TrackLists.h>

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_SmartPlaylists.h>

#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_FilteredRows.h>

#include <sqlite3.h>

#include <unordered_map>
#include <unordered_set>

namespace tracks_db
{
namespace
{
using Entry = std::unique_ptr<tracks::TrackListTrackModel>;
using EntrySink = std::function<void (Entry)>;

/** The collection's tracks as a source view for the node's list, or null. */
core::Ref<stuff::FilteredRows> sourceFor (stuff::Node* node)
{
    auto tracks = getCollectionTracks (node);
    return tracks != nullptr ? core::Ref<stuff::FilteredRows> (new stuff::FilteredRows (tracks.get())) : core::Ref<stuff::FilteredRows>();
}

/** The children rows of the parent in the tree table, as new models made by
    the factory (each renamable). */
template <class Model, class ModelRecord = TrackListRecord>
void readChildren (TrackListTable& table, const std::shared_ptr<CollectionDatabase>& database, tracks::TrackListModel* parent,
                   std::vector<tracks::TrackListModelRef>& out)
{
    auto held = database->lockConnection();
    if (! table.select ("WHERE parentID = " + juce::String (parent->getId())))
        return;
    for (;;)
    {
        core::Ref<Model> child (new Model (database, parent));
        ModelRecord record (*child);
        if (! table.next (record))
            break;
        child->setRenamable (true);
        out.push_back (tracks::TrackListModelRef (child.get()));
    }
}

template <class Model>
tracks::TrackListModelRef insertChild (TrackListTable& table, const std::shared_ptr<CollectionDatabase>& database,
                                       tracks::TrackListModel* parent, const juce::String& name, bool folder,
                                       const std::function<std::unique_ptr<sqlite_wrapper::Record> (Model&)>& makeRecord)
{
    core::Ref<Model> child (new Model (database, parent));
    child->setFolder (folder);
    child->rename (name, false);
    child->setRenamable (true);
    auto held = database->lockConnection();
    auto record = makeRecord (*child);
    if (! table.insert (*record))
        return {};
    return tracks::TrackListModelRef (child.get());
}

bool saveTreeRow (TrackListTable& table, CollectionDatabase& database, tracks::TrackListModel& model)
{
    auto held = database.lockConnection();
    TrackListRecord record (model);
    return table.updateSeveralColumns (record);
}

bool moveTreeChild (TrackListTable& table, CollectionDatabase& database, tracks::TrackListModel* parent, tracks::TrackListModel* child)
{
    if (child == nullptr)
        return false;
    auto* oldParent = child->getParent();
    child->setParent (parent);
    if (saveTreeRow (table, database, *child))
        return true;
    child->setParent (oldParent);
    return false;
}

/** The row of a stored list over a collection track; a new position is
    written through its rows. */
class StoredListTrack : public tracks::TrackListTrack
{
public:
    StoredListTrack (StoredListTracks* ownerToUse, tracks::Track* sourceToUse, Entry entryToUse)
        : TrackListTrack (ownerToUse, sourceToUse, std::move (entryToUse)), owner (ownerToUse)
    {
    }
    void positionChanged (int32_t) override { owner->storePosition (getEntry()); }

private:
    StoredListTracks* owner;
};
}

//==============================================================================
bool TrackListRecord::bind (sqlite_wrapper::Statement& statement)
{
    bool ok = statement.bindInt (model.isFolder() ? 1 : 0) && statement.bindInt (model.getParentId())
              && statement.bindText (model.getName());
    for (int i = 3; ok && i < numColumns; ++i)
        ok = statement.bindNull();
    return ok;
}

bool TrackListRecord::read (sqlite_wrapper::Statement& statement)
{
    model.setFolder (statement.columnInt() == 1);
    statement.skip(); // the parent is the model whose children are read
    model.rename (statement.columnText(), false);
    return true;
}

bool TrackListTrackRecord::bind (sqlite_wrapper::Statement& s)
{
    return s.bindInt (entry.trackId) && s.bindInt (entry.listId) && s.bindInt ((int32_t) entry.position.getNumeric());
}

bool TrackListTrackRecord::read (sqlite_wrapper::Statement& s)
{
    entry.trackId = s.columnInt();
    entry.listId = s.columnInt();
    entry.position.set<lube::Int32Type> (s.columnInt());
    return true;
}

juce::String TrackListTrackUpdatePositionRecord::getColumnName() const
{
    return tracks::getTrackPropertyName (tracks::property::trackNo);
}

bool TrackListTrackUpdatePositionRecord::bind (sqlite_wrapper::Statement& s)
{
    return s.bindInt ((int32_t) entry.position.getNumeric());
}

bool removeTrackListTree (TrackListTable& table, int32_t id, bool folder)
{
    if (! folder)
        return table.remove (id);
    return removeTrackListTrees (table, { TrackListRow { id, true } });
}

bool removeTrackListTrees (TrackListTable& table, const std::vector<TrackListRow>& rows)
{
    if (rows.empty())
        return true;
    auto& database = table.getDatabase();
    std::vector<int32_t> tree;
    tree.reserve (rows.size());
    std::unordered_set<int32_t> met;
    bool folders = false;
    for (const auto& row : rows)
        if (met.insert (row.id).second)
        {
            tree.push_back (row.id);
            folders = folders || row.folder;
        }
    if (folders)
    {
        // The ids below the folders, from one read of the table's parents (a
        // folder looked up at a time would read the table once a folder); a
        // damaged file whose lists name each other as parents is read once.
        std::unordered_multimap<int32_t, int32_t> childrenOf;
        {
            sqlite_wrapper::Statement parents (database, "SELECT id, parentID FROM " + table.getName() + ";");
            if (! database.prepare (parents))
                return false;
            while (parents.step() && parents.hasRow())
            {
                const auto row = parents.firstColumnInt();
                childrenOf.emplace (parents.columnInt(), row);
            }
            if (parents.failed())
                return false;
        }
        for (size_t next = 0; next < tree.size(); ++next)
        {
            const auto [first, last] = childrenOf.equal_range (tree[next]);
            for (auto child = first; child != last; ++child)
                if (met.insert (child->second).second)
                    tree.push_back (child->second);
        }
    }
    // One transaction for the whole tree: one sync of the file, not one a
    // list, and a refused write takes back every row, not some.
    const bool bracket = database.beginTransaction (true);
    bool removed = true;
    for (auto row = tree.rbegin(); row != tree.rend() && removed; ++row)
        removed = table.remove (*row);
    if (! bracket)
        return removed;
    if (! removed)
    {
        database.rollback();
        return false;
    }
    return database.commit();
}

std::vector<TrackListRow> trackListRowsOf (const std::vector<tracks::TrackListModel*>& children)
{
    std::vector<TrackListRow> rows;
    rows.reserve (children.size());
    for (auto* child : children)
        if (child != nullptr)
            rows.push_back ({ child->getId(), child->isFolder() });
    return rows;
}

juce::String describeListWriteFailure (CollectionDatabase& database)
{
    switch (database.getLastWriteFailure() & 0xff)
    {
        case SQLITE_FULL: return TRANS ("The disk is full");
        case SQLITE_READONLY: return TRANS ("The collection file cannot be written");
        default: return TRANS ("The disk of the collection cannot be written");
    }
}

//==============================================================================
PlaylistModel::PlaylistModel (std::shared_ptr<CollectionDatabase> db, const juce::String& nameToUse, lube::Id idToUse)
    : tracks::PlaylistModel (nameToUse, idToUse), database (std::move (db))
{
    setFolder (true);
}

PlaylistModel::PlaylistModel (std::shared_ptr<CollectionDatabase> db, tracks::TrackListModel* parentToUse)
    : tracks::PlaylistModel (parentToUse), database (std::move (db))
{
}

bool PlaylistModel::save()
{
    return saveTreeRow (database->getPlaylistsTable(), *database, *this);
}

core::Ref<stuff::Rows> PlaylistModel::createRows (stuff::Node* node)
{
    auto source = sourceFor (node);
    if (source == nullptr || isFolder())
        return {};
    return core::Ref<stuff::Rows> (new PlaylistTracks (node, source.get(), this, database));
}

void PlaylistModel::getChildren (std::vector<tracks::TrackListModelRef>& children)
{
    if (isFolder())
        readChildren<PlaylistModel> (database->getPlaylistsTable(), database, this, children);
}

tracks::TrackListModelRef PlaylistModel::createChild (const juce::String& nameToUse, bool folderToUse, const lube::DynamicPropertyContainer&)
{
    return insertChild<PlaylistModel> (database->getPlaylistsTable(), database, this, nameToUse, folderToUse,
                                       [] (PlaylistModel& m) { return std::make_unique<TrackListRecord> (m); });
}

bool PlaylistModel::removeChild (tracks::TrackListModel* child)
{
    return removeChildren ({ child });
}

bool PlaylistModel::removeChildren (const std::vector<tracks::TrackListModel*>& children)
{
    auto held = database->lockConnection();
    return removeTrackListTrees (database->getPlaylistsTable(), trackListRowsOf (children));
}

bool PlaylistModel::moveChild (tracks::TrackListModel* child, int)
{
    return moveTreeChild (database->getPlaylistsTable(), *database, this, child);
}

//==============================================================================
SmartPlaylistModel::SmartPlaylistModel (std::shared_ptr<CollectionDatabase> db, const juce::String& nameToUse, lube::Id idToUse)
    : tracks::SmartPlaylistModel (nameToUse, idToUse, &getSmartPlaylistColumns()), database (std::move (db))
{
    setFolder (true);
}

SmartPlaylistModel::SmartPlaylistModel (std::shared_ptr<CollectionDatabase> db, tracks::TrackListModel* parentToUse)
    : tracks::SmartPlaylistModel (parentToUse), database (std::move (db))
{
}

SmartPlaylistModel::~SmartPlaylistModel() = default;

bool SmartPlaylistModel::save()
{
    auto held = database->lockConnection();
    SmartPlaylistRecord record (*this);
    return database->getSmartPlaylistsTable().updateSeveralColumns (record);
}

bool SmartPlaylistModel::saveRules()
{
    unreadableRules.reset();
    auto held = database->lockConnection();
    SmartPlaylistUpdateRecord record (*this);
    return database->getSmartPlaylistsTable().updateColumn (record);
}

core::Ref<stuff::Rows> SmartPlaylistModel::createRows (stuff::Node* node)
{
    auto source = sourceFor (node);
    if (source == nullptr || isFolder())
        return {};
    core::Ref<SmartPlaylistTracks> made (new SmartPlaylistTracks (node, source.get(), this, database));
    rows = made.get();
    update();
    return core::Ref<stuff::Rows> (made.get());
}

void SmartPlaylistModel::getChildren (std::vector<tracks::TrackListModelRef>& children)
{
    children.clear();
    if (isFolder())
        readChildren<SmartPlaylistModel, SmartPlaylistRecord> (database->getSmartPlaylistsTable(), database, this, children);
}

tracks::TrackListModelRef SmartPlaylistModel::createChild (const juce::String& nameToUse, bool folderToUse, const lube::DynamicPropertyContainer&)
{
    auto child = insertChild<SmartPlaylistModel> (database->getSmartPlaylistsTable(), database, this, nameToUse, folderToUse,
                                                  [] (SmartPlaylistModel& m) { return std::make_unique<SmartPlaylistRecord> (m); });
    // A new list opens in its rules editor.
    if (auto* smart = dynamic_cast<SmartPlaylistModel*> (child.get()); smart != nullptr && ! folderToUse)
        smart->setEditing (true);
    return child;
}

bool SmartPlaylistModel::removeChild (tracks::TrackListModel* child)
{
    return removeChildren ({ child });
}

bool SmartPlaylistModel::removeChildren (const std::vector<tracks::TrackListModel*>& children)
{
    auto held = database->lockConnection();
    return removeTrackListTrees (database->getSmartPlaylistsTable(), trackListRowsOf (children));
}

bool SmartPlaylistModel::moveChild (tracks::TrackListModel* child, int)
{
    return moveTreeChild (database->getSmartPlaylistsTable(), *database, this, child);
}

//==============================================================================
namespace
{
/** "name" of one "SampleBanks" row. */
class SampleBankRecord : public sqlite_wrapper::Record, public sqlite_wrapper::UpdateSeveralColumnsRecord
{
public:
    explicit SampleBankRecord (tracks::TrackListModel& modelToUse) : model (modelToUse) {}
    int64_t getId() const override { return model.getId(); }
    void setId (int32_t id) override { model.setId (id); }
    juce::StringArray getColumnNames() const override { return { "name" }; }
    bool bind (sqlite_wrapper::Statement& s) override { return s.bindText (model.getName()); }
    bool read (sqlite_wrapper::Statement& s) override
    {
        model.rename (s.columnText(), false);
        return true;
    }

private:
    tracks::TrackListModel& model;
};
}

SampleBankModel::SampleBankModel (std::shared_ptr<CollectionDatabase> db, const juce::String& nameToUse, lube::Id idToUse)
    : tracks::SampleBankModel (nameToUse, idToUse), database (std::move (db))
{
    setFolder (true);
}

SampleBankModel::SampleBankModel (std::shared_ptr<CollectionDatabase> db, tracks::TrackListModel* parentToUse)
    : tracks::SampleBankModel (parentToUse), database (std::move (db))
{
}

bool SampleBankModel::save()
{
    if (isRoot())
        return true;
    auto held = database->lockConnection();
    SampleBankRecord record (*this);
    return database->getSampleBanksTable().updateSeveralColumns (record);
}

core::Ref<stuff::Rows> SampleBankModel::createRows (stuff::Node* node)
{
    auto source = sourceFor (node);
    if (source == nullptr || isRoot())
        return {};
    return core::Ref<stuff::Rows> (new SampleTracks (node, source.get(), this, database));
}

void SampleBankModel::getChildren (std::vector<tracks::TrackListModelRef>& children)
{
    if (! isRoot())
        return;
    auto held = database->lockConnection();
    auto& table = database->getSampleBanksTable();
    if (! table.select())
        return;
    for (;;)
    {
        core::Ref<SampleBankModel> bank (new SampleBankModel (database, this));
        SampleBankRecord record (*bank);
        if (! table.next (record))
            break;
        bank->setRenamable (true);
        children.push_back (tracks::TrackListModelRef (bank.get()));
    }
}

tracks::TrackListModelRef SampleBankModel::createChild (const juce::String& nameToUse, bool folderToUse, const lube::DynamicPropertyContainer&)
{
    // The banks are one flat list.
    if (! isRoot() || folderToUse)
        return {};
    core::Ref<SampleBankModel> bank (new SampleBankModel (database, this));
    bank->rename (nameToUse, false);
    bank->setRenamable (true);
    auto held = database->lockConnection();
    SampleBankRecord record (*bank);
    if (! database->getSampleBanksTable().insert (record))
        return {};
    return tracks::TrackListModelRef (bank.get());
}

bool SampleBankModel::removeChild (tracks::TrackListModel* child)
{
    if (child == nullptr)
        return true;
    return removeChildren ({ child });
}

bool SampleBankModel::removeChildren (const std::vector<tracks::TrackListModel*>& children)
{
    if (! isRoot() || children.empty())
        return true;
    auto held = database->lockConnection();
    // One transaction: every bank with its pads, or, refused, none.
    const bool bracket = database->beginTransaction (true);
    bool removed = true;
    for (auto* child : children)
    {
        if (child == nullptr)
            continue;
        // "SampleTracks" names no bank table, so the pads go first.
        sqlite_wrapper::Statement pads (*database, "DELETE FROM SampleTracks WHERE sampleBankID = " + juce::String (child->getId()) + ";");
        removed = database->prepare (pads) && pads.step() && database->getSampleBanksTable().remove (child->getId());
        if (! removed)
            break;
    }
    if (! bracket)
        return removed;
    if (! removed)
    {
        database->rollback();
        return false;
    }
    return database->commit();
}

//==============================================================================
StoredListTracks::StoredListTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, tracks::TrackListModel* listModel,
                                    std::shared_ptr<CollectionDatabase> db)
    : TrackListTracks (nodeToUse, sourceToUse), model (listModel), database (std::move (db)), batch (*database)
{
}

StoredListTracks::~StoredListTracks() = default;

BatchTransaction::~BatchTransaction()
{
    if (inTransaction)
        database.commit();
}

bool BatchTransaction::begin()
{
    if (depth++ == 0)
        inTransaction = database.beginTransaction (true);
    return inTransaction;
}

bool BatchTransaction::end (bool keep)
{
    if (depth == 0 || --depth > 0)
        return true;
    if (! inTransaction)
        return keep;
    inTransaction = false;
    if (keep && database.isTransactionAlive())
        return database.commit();
    database.rollback();
    return false;
}

void StoredListTracks::beginBatch()
{
    if (batch.getDepth() == 0)
        failuresAtStart = database->getNumWriteFailures();
    batch.begin();
}

void StoredListTracks::endBatch()
{
    const bool outermost = batch.getDepth() == 1;
    if (batch.end (getWriteFailure().isEmpty()) || ! outermost)
        return;
    // Rows a refused write took back are not shown as if they were stored.
    juce::Logger::writeToLog ("A change of the list " + model->getName() + " was not saved (" + getWriteFailure()
                              + "): it is read again from the collection");
    readAgain();
}

void StoredListTracks::readAgain()
{
    if (! reader)
        return;
    clearIndex();
    const auto again = reader;
    load (again);
}

juce::String StoredListTracks::getWriteFailure() const
{
    if (database->getNumWriteFailures() == failuresAtStart)
        return {};
    return describeListWriteFailure (*database);
}

void StoredListTracks::beginInsert() { beginBatch(); }
void StoredListTracks::endInsert() { endBatch(); }

void StoredListTracks::beginRemove()
{
    TrackListTracks::beginRemove();
    beginBatch();
}

void StoredListTracks::endRemove()
{
    TrackListTracks::endRemove();
    endBatch();
}

tracks::TrackListTrack* StoredListTracks::makeTrack (tracks::Track* sourceTrack, Entry entry)
{
    return new StoredListTrack (this, sourceTrack, std::move (entry));
}

void StoredListTracks::load (const std::function<void (const EntrySink&)>& readEntries)
{
    reader = readEntries;
    // Renumbering moves rows, whose listeners may hold these rows for a
    // moment; a reference of our own keeps the rows (still being made, so
    // counted by no one yet) from being deleted when they let go.
    addRef();
    auto sourceRows = getSource();
    batch.begin();
    readEntries ([&] (Entry entry) {
        auto row = sourceRows != nullptr ? sourceRows->getRowById (lube::Id ((uint64_t) (int64_t) entry->trackId)) : nullptr;
        auto* track = dynamic_cast<tracks::Track*> (row.get());
        if (track != nullptr)
            indexRow (makeTrack (track, std::move (entry)));
    });
    // Gaps left by deleted links or skipped tracks close here.
    renumber (lube::Index (0));
    batch.end();
    dropReference();
}

//==============================================================================
namespace
{
// Stores a new entry of the track at the position in the list's link table
// and makes its row; null when the store refuses.
template <class EntryRecord, class Table>
tracks::TrackListTrack* insertEntry (StoredListTracks& list, Table& table, tracks::Track* sourceTrack, int32_t position)
{
    if (sourceTrack == nullptr)
        return nullptr;
    auto entry = std::make_unique<tracks::TrackListTrackModel>();
    entry->listId = list.getModel().getId();
    entry->trackId = (int32_t) sourceTrack->getId().get();
    entry->position.set<lube::Int32Type> (position);
    auto held = list.getDatabase().lockConnection();
    EntryRecord record (*entry);
    if (! table.insert (record))
        return nullptr;
    return list.makeTrack (sourceTrack, std::move (entry));
}

template <class Table>
bool removeEntry (CollectionDatabase& database, Table& table, tracks::TrackListTrack* track)
{
    auto held = database.lockConnection();
    return track != nullptr && table.remove (track->getEntry().entryId);
}

bool storeEntryPosition (CollectionDatabase& database, TrackListTracksTable& table, const tracks::TrackListTrackModel& entry)
{
    auto held = database.lockConnection();
    TrackListTrackUpdatePositionRecord record (entry);
    return table.updateColumn (record);
}

/** Empties a working table: dropped and made again, which prepares its
    statements. */
void resetWorkingTable (CollectionDatabase& database, sqlite_wrapper::Table& table)
{
    auto held = database.lockConnection();
    table.drop();
    table.create();
}

void dropWorkingTable (CollectionDatabase& database, sqlite_wrapper::Table& table)
{
    auto held = database.lockConnection();
    table.drop();
}
} // namespace

PlaylistTracks::PlaylistTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, tracks::TrackListModel* listModel,
                                std::shared_ptr<CollectionDatabase> db)
    : StoredListTracks (nodeToUse, sourceToUse, listModel, std::move (db))
{
    load ([this] (const EntrySink& sink) {
        auto& table = database->getPlaylistsTracksTable();
        const auto order = tracks::getTrackPropertyName (tracks::property::trackNo);
        if (! table.select ("WHERE playlistID = " + juce::String (model->getId()) + " ORDER BY " + order + " ASC"))
            return;
        for (;;)
        {
            auto entry = std::make_unique<tracks::TrackListTrackModel>();
            TrackListTrackRecord record (*entry);
            if (! table.next (record))
                break;
            sink (std::move (entry));
        }
    });
}

tracks::TrackListTrack* PlaylistTracks::createListTrack (tracks::Track* sourceTrack, int32_t position)
{
    return insertEntry<TrackListTrackRecord> (*this, database->getPlaylistsTracksTable(), sourceTrack, position);
}

bool PlaylistTracks::removeListTrack (tracks::TrackListTrack* track)
{
    return removeEntry (getDatabase(), database->getPlaylistsTracksTable(), track);
}

bool PlaylistTracks::storePosition (const tracks::TrackListTrackModel& entry)
{
    return storeEntryPosition (getDatabase(), database->getPlaylistsTracksTable(), entry);
}

tracks::TrackListTrack* PlaylistTracks::makeTrack (tracks::Track* sourceTrack, Entry entry)
{
    return new PlaylistTrack (this, sourceTrack, std::move (entry));
}

PlaylistTrack::PlaylistTrack (PlaylistTracks* rowsToUse, tracks::Track* sourceToUse, Entry entryToUse)
    : TrackListTrack (rowsToUse, sourceToUse, std::move (entryToUse)), rows (rowsToUse)
{
}

bool PlaylistTrack::isPlayed() const
{
    return getStatus().contains (playedKind);
}

void PlaylistTrack::positionChanged (int32_t)
{
    rows->storePosition (getEntry());
}

//==============================================================================
SmartPlaylistTracks::SmartPlaylistTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, tracks::TrackListModel* listModel,
                                          std::shared_ptr<CollectionDatabase> db)
    : StoredListTracks (nodeToUse, sourceToUse, listModel, std::move (db))
{
}

SmartPlaylistTracks::~SmartPlaylistTracks()
{
    if (auto* smart = dynamic_cast<SmartPlaylistModel*> (model.get()); smart != nullptr && smart->rows == this)
        smart->rows = nullptr;
}

tracks::TrackListTrack* SmartPlaylistTracks::createListTrack (tracks::Track* sourceTrack, int32_t position)
{
    if (sourceTrack == nullptr)
        return nullptr;
    auto entry = std::make_unique<tracks::TrackListTrackModel>();
    entry->entryId = (int32_t) sourceTrack->getId().get();
    entry->listId = model->getId();
    entry->trackId = entry->entryId;
    entry->position.set<lube::Int32Type> (position);
    return new tracks::TrackListTrack (this, sourceTrack, std::move (entry));
}

void SmartPlaylistTracks::refill()
{
    // The rows shown keep standing for their tracks while the view still
    // names them: the head of the list that comes back as it was stays
    // indexed as it is, and past the first difference a track keeps its row.
    // A refresh that finds much the same tracks thus makes few rows, and a
    // row a table holds stays the one it shows.
    std::vector<core::Ref<tracks::TrackListTrack>> before;
    before.reserve ((size_t) getSize().get());
    forEachRow ([&before] (int64_t, const stuff::Row* row)
                { before.emplace_back (dynamic_cast<tracks::TrackListTrack*> (const_cast<stuff::Row*> (row))); });
    size_t same = 0;
    bool rebuilt = false;
    std::unordered_map<int32_t, core::Ref<tracks::TrackListTrack>> shown;
    const auto rebuild = [&]
    {
        shown.reserve (before.size() - same);
        for (size_t i = same; i < before.size(); ++i)
            if (before[i] != nullptr)
                shown.emplace (before[i]->getEntry().trackId, before[i]);
        clearIndex();
        for (size_t i = 0; i < same; ++i)
            indexRow (before[i].get());
        rebuilt = true;
    };

    auto sourceRows = getSource();
    auto held = database->lockConnection();
    const auto view = "SmartPlaylistView_" + juce::String (model->getId());
    // Without the view (no rules applied yet) the list stays empty; the
    // query is only prepared when the view exists, so nothing is logged.
    sqlite_wrapper::Statement exists (*database, "SELECT count(*) FROM sqlite_temp_master WHERE type = 'view' AND name = '" + view + "';");
    const bool hasView = database->prepare (exists) && exists.step() && exists.hasRow() && exists.firstColumnInt() > 0;
    exists.finalize();
    auto* rules = dynamic_cast<tracks::SmartPlaylistModel*> (model.get());
    auto limiter = rules != nullptr ? rules->createLimiter() : std::make_unique<tracks::SmartPlaylistLimiter>();
    if (hasView && database->beginTransaction (false))
    {
        sqlite_wrapper::Statement ids (*database, "SELECT id from " + view + ";");
        if (database->prepare (ids))
        {
            int32_t position = 1;
            for (ids.step(); ids.hasRow(); ids.step())
            {
                const auto id = (int32_t) ids.firstColumnInt64();
                auto row = sourceRows != nullptr ? sourceRows->getRowById (lube::Id ((uint64_t) (int64_t) id)) : nullptr;
                auto* track = dynamic_cast<tracks::Track*> (row.get());
                if (track == nullptr)
                    continue;
                if (! limiter->accept (*track))
                    break;
                const auto stands = [&] (tracks::TrackListTrack* listTrack)
                { return listTrack != nullptr && listTrack->getEntry().trackId == id && listTrack->getSourceTrack() == track; };
                tracks::TrackListTrack* listTrack = nullptr;
                if (! rebuilt && same < before.size() && stands (before[same].get()))
                {
                    listTrack = before[same++].get();
                }
                else
                {
                    if (! rebuilt)
                        rebuild();
                    auto kept = shown.find (id);
                    if (kept == shown.end() || ! stands (kept->second.get()))
                    {
                        indexRow (createListTrack (track, position++));
                        continue;
                    }
                    listTrack = kept->second.get();
                    indexRow (listTrack);
                    shown.erase (kept);
                }
                auto& entry = listTrack->getEntry();
                if (entry.position.getNumeric() != (double) position)
                    entry.position.set<lube::Int32Type> (position);
                ++position;
            }
            ids.finalize();
        }
        database->commit();
    }
    // Fewer tracks than before, all of them at the head.
    if (! rebuilt && same != before.size())
        rebuild();
    notifyChanged();
}

//==============================================================================
//==============================================================================
AutoTracks::AutoTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, tracks::TrackListModel* listModel,
                        std::shared_ptr<CollectionDatabase> db)
    : StoredListTracks (nodeToUse, sourceToUse, listModel, std::move (db))
{
    resetWorkingTable (*database, database->getAutoTracksTable());
}

AutoTracks::~AutoTracks()
{
    dropWorkingTable (*database, database->getAutoTracksTable());
}

tracks::TrackListTrack* AutoTracks::createListTrack (tracks::Track* sourceTrack, int32_t position)
{
    return insertEntry<TrackListTrackRecord> (*this, database->getAutoTracksTable(), sourceTrack, position);
}

bool AutoTracks::removeListTrack (tracks::TrackListTrack* track)
{
    return removeEntry (getDatabase(), database->getAutoTracksTable(), track);
}

bool AutoTracks::storePosition (const tracks::TrackListTrackModel& entry)
{
    return storeEntryPosition (getDatabase(), database->getAutoTracksTable(), entry);
}

tracks::TrackListTrack* AutoTracks::makeTrack (tracks::Track* sourceTrack, Entry entry)
{
    return new AutoTrack (this, sourceTrack, std::move (entry));
}

AutoTrack::AutoTrack (AutoTracks* rowsToUse, tracks::Track* sourceToUse, Entry entryToUse)
    : TrackListTrack (rowsToUse, sourceToUse, std::move (entryToUse)), rows (rowsToUse)
{
}

bool AutoTrack::isPlayed() const
{
    return getStatus().contains (PlaylistTrack::playedKind);
}

void AutoTrack::positionChanged (int32_t)
{
    rows->storePosition (getEntry());
}

//==============================================================================
namespace
{
/** A prepare-list entry: "trackID" after the id. */
class PrepareTrackRecord : public sqlite_wrapper::Record
{
public:
    PrepareTrackRecord (int32_t& idToUse, int32_t trackToUse) : id (idToUse), track (trackToUse) {}
    int64_t getId() const override { return id; }
    void setId (int32_t newId) override { id = newId; }
    bool bind (sqlite_wrapper::Statement& s) override { return s.bindInt (track); }
    bool read (sqlite_wrapper::Statement& s) override
    {
        track = s.columnInt();
        return true;
    }

private:
    int32_t& id;
    int32_t track;
};
} // namespace

PrepareTracks::PrepareTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, std::shared_ptr<CollectionDatabase> db)
    : TrackSetTracks (nodeToUse, sourceToUse), database (std::move (db)), batch (*database)
{
    resetWorkingTable (*database, database->getPrepareTracksTable());
}

PrepareTracks::~PrepareTracks()
{
    dropWorkingTable (*database, database->getPrepareTracksTable());
}

tracks::TrackSetTrack* PrepareTracks::createSetTrack (tracks::Track* sourceTrack)
{
    if (sourceTrack == nullptr)
        return nullptr;
    auto id = std::make_unique<int32_t> (0);
    auto held = database->lockConnection();
    PrepareTrackRecord record (*id, (int32_t) sourceTrack->getId().get());
    // A second entry of the track is refused by the table.
    if (! database->getPrepareTracksTable().insert (record))
        return nullptr;
    return new tracks::TrackSetTrack (this, sourceTrack, id.release());
}

bool PrepareTracks::removeSetTrack (tracks::TrackSetTrack* track)
{
    auto held = database->lockConnection();
    return track != nullptr && database->getPrepareTracksTable().remove ((int64_t) track->getId().get());
}

//==============================================================================
namespace
{
std::shared_ptr<CollectionDatabase> sharedDatabaseOf (stuff::Node* node)
{
    auto* collection = getCollectionRepository (node);
    return collection != nullptr ? collection->getSharedDatabase() : std::shared_ptr<CollectionDatabase>();
}
} // namespace

core::Ref<stuff::Rows> AutoPlaylistModel::createRows (stuff::Node* node)
{
    auto source = sourceFor (node);
    auto db = sharedDatabaseOf (node);
    if (source == nullptr || db == nullptr)
        return {};
    return core::Ref<stuff::Rows> (new AutoTracks (node, source.get(), this, std::move (db)));
}

core::Ref<stuff::Rows> PrepareListModel::createRows (stuff::Node* node)
{
    auto source = sourceFor (node);
    auto db = sharedDatabaseOf (node);
    if (source == nullptr || db == nullptr)
        return {};
    return core::Ref<stuff::Rows> (new PrepareTracks (node, source.get(), std::move (db)));
}
}
