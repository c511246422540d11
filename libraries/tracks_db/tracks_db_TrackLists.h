#pragma once

// The stored list trees of the collection: playlists and their folders
// ("Playlists" with the links of "PlaylistsTracks"), smart playlists
// ("SmartPlaylists", rows read from the playlist's view) and sample banks
// ("SampleBanks" with the pads of "SampleTracks"). Each kind has a model that
// reads and writes its table and the rows of one list.

#include <tracks_db/tracks_db_CollectionTables.h>

#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_Tracks.h>

#include <array>
#include <functional>
#include <memory>

namespace tracks_db
{
class CollectionDatabase;

/** One row of a list tree ("Playlists", "SmartPlaylists"): folder flag,
    parent id (0 without parent), name. A smart playlist's inserted row has
    NULL rules; updates write only the three tree columns, so stored rules
    stay. */
class TrackListRecord : public sqlite_wrapper::Record, public sqlite_wrapper::UpdateSeveralColumnsRecord
{
public:
    TrackListRecord (tracks::TrackListModel& modelToSave, int numColumnsToWrite = 3) : model (modelToSave), numColumns (numColumnsToWrite) {}
    int64_t getId() const override { return model.getId(); }
    void setId (int32_t id) override { model.setId (id); }
    juce::StringArray getColumnNames() const override { return { "folder", "parentID", "name" }; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    tracks::TrackListModel& model;
    int numColumns;
};

/** One link of a list to a track ("PlaylistsTracks", "AutoTracks"): track
    id, list id and position after the row id. */
class TrackListTrackRecord : public sqlite_wrapper::Record
{
public:
    explicit TrackListTrackRecord (tracks::TrackListTrackModel& entryToUse) : entry (entryToUse) {}
    int64_t getId() const override { return entry.entryId; }
    void setId (int32_t id) override { entry.entryId = id; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    tracks::TrackListTrackModel& entry;
};

/** The position of one link: UPDATE PlaylistsTracks SET trackNo=? WHERE id=<row id>; */
class TrackListTrackUpdatePositionRecord : public sqlite_wrapper::UpdateRecord
{
public:
    explicit TrackListTrackUpdatePositionRecord (const tracks::TrackListTrackModel& entryToUse) : entry (entryToUse) {}
    int64_t getId() const override { return entry.entryId; }
    juce::String getColumnName() const override;
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    const tracks::TrackListTrackModel& entry;
};

/** Removes the row and every row below it, in one transaction: all of them
    or, when a write is refused, none. A list (not a folder) has no rows
    below it to look for. */
bool removeTrackListTree (TrackListTable& table, int32_t id, bool folder = true);

/** A list or folder of a tree table, for removeTrackListTrees. */
struct TrackListRow
{
    int32_t id = 0;
    bool folder = false;
};

/** Removes the rows and every row below the folders among them, in one
    transaction: all of them or, when a write is refused, none. The table's
    parents are read once, only when there is a folder among them. */
bool removeTrackListTrees (TrackListTable& table, const std::vector<TrackListRow>& rows);

/** The rows of the child models, for removeTrackListTrees. */
std::vector<TrackListRow> trackListRowsOf (const std::vector<tracks::TrackListModel*>& children);

/** The user's words for the collection's last refused write: "The disk is
    full", "The collection file cannot be written", else "The disk of the
    collection cannot be written". */
juce::String describeListWriteFailure (CollectionDatabase& database);

/** A playlist or playlist folder stored in "Playlists"; the root ("Playlists",
    0x50000000) has no parent. */
class PlaylistModel : public tracks::PlaylistModel
{
public:
    PlaylistModel (std::shared_ptr<CollectionDatabase> database, const juce::String& name, lube::Id id);
    PlaylistModel (std::shared_ptr<CollectionDatabase> database, tracks::TrackListModel* parent);

    bool save() override;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
    void getChildren (std::vector<tracks::TrackListModelRef>& children) override;
    tracks::TrackListModelRef createChild (const juce::String& name, bool folder, const lube::DynamicPropertyContainer&) override;
    bool removeChild (tracks::TrackListModel* child) override;
    bool removeChildren (const std::vector<tracks::TrackListModel*>& children) override;
    juce::String describeStoreFailure() const override { return describeListWriteFailure (*database); }
    bool canMoveChildren() const override { return true; }
    bool moveChild (tracks::TrackListModel* child, int position) override;

    CollectionDatabase& getDatabase() const noexcept { return *database; }

private:
    std::shared_ptr<CollectionDatabase> database;
};

/** The "Playlists" node's model: no parent, the id 0x50000000 that the
    top-level rows name as their parent. */
class PlaylistRootModel : public PlaylistModel
{
public:
    static constexpr int64_t rootId = 0x50000000;
    explicit PlaylistRootModel (std::shared_ptr<CollectionDatabase> databaseToUse, const juce::String& nameToUse = "Playlists")
        : PlaylistModel (std::move (databaseToUse), nameToUse, lube::Id ((uint64_t) rootId))
    {
    }
};

class SmartPlaylistTracks;

/** A smart playlist or folder stored in "SmartPlaylists" (root 0x70000000).
    Its tracks are the ids of the temporary view "SmartPlaylistView_<id>",
    which update makes from the rules. */
class SmartPlaylistModel : public tracks::SmartPlaylistModel
{
public:
    SmartPlaylistModel (std::shared_ptr<CollectionDatabase> database, const juce::String& name, lube::Id id);
    SmartPlaylistModel (std::shared_ptr<CollectionDatabase> database, tracks::TrackListModel* parent);
    ~SmartPlaylistModel() override;

    bool save() override;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
    void getChildren (std::vector<tracks::TrackListModelRef>& children) override;
    tracks::TrackListModelRef createChild (const juce::String& name, bool folder, const lube::DynamicPropertyContainer&) override;
    bool removeChild (tracks::TrackListModel* child) override;
    bool removeChildren (const std::vector<tracks::TrackListModel*>& children) override;
    juce::String describeStoreFailure() const override { return describeListWriteFailure (*database); }
    bool canMoveChildren() const override { return true; }
    bool moveChild (tracks::TrackListModel* child, int position) override;

    tracks::SmartPlaylistSortInfo& getSortInfo() override;
    const lube::ColumnsView& getCriteriaColumns (bool rebuild) override;
    /** With rows: the view made again from the rules, the rows read it. */
    void update() override;
    /** "rules" alone. */
    bool saveRules() override;

    /** The SQL condition of one criterion; empty when it gives none (an
        operator outside its column's family, a value without text). Texts
        enter as quoted literals, numbers only as number texts. */
    juce::String criterionToSql (const tracks::SmartPlaylistCriterion& criterion) const;
    /** A backslash before every character that is no letter or digit. */
    static juce::String escapeForPattern (const juce::String& text);
    /** " WHERE ... ORDER BY ... LIMIT n;" of the rules. */
    juce::String getSelection();
    /** "Nolva_SmartPlaylistTable" made again from the rules (no size or
        duration limit). */
    bool createRemoteControlTable();

    CollectionDatabase& getDatabase() const noexcept { return *database; }

    /** The stored rules blob that did not read as text; kept in the row
        until new rules are saved. */
    juce::MemoryBlock unreadableRules;

private:
    friend class SmartPlaylistTracks;
    std::shared_ptr<CollectionDatabase> database;
    SmartPlaylistTracks* rows = nullptr; // the rows clear it when they go
};

/** The "Smartlists" node's model: id 0x70000000, the music rows' columns. */
class SmartPlaylistRootModel : public SmartPlaylistModel
{
public:
    static constexpr int64_t rootId = 0x70000000;
    explicit SmartPlaylistRootModel (std::shared_ptr<CollectionDatabase> database, const juce::String& name = "Smartlists");
};

/** A sample bank of "SampleBanks"; the root ("SampleBanks", -2^31) holds
    every bank, flat: it makes no folders. */
class SampleBankModel : public tracks::SampleBankModel
{
public:
    SampleBankModel (std::shared_ptr<CollectionDatabase> database, const juce::String& name, lube::Id id);
    SampleBankModel (std::shared_ptr<CollectionDatabase> database, tracks::TrackListModel* parent);

    bool save() override;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
    void getChildren (std::vector<tracks::TrackListModelRef>& children) override;
    tracks::TrackListModelRef createChild (const juce::String& name, bool folder, const lube::DynamicPropertyContainer&) override;
    bool removeChild (tracks::TrackListModel* child) override;
    bool removeChildren (const std::vector<tracks::TrackListModel*>& children) override;
    juce::String describeStoreFailure() const override { return describeListWriteFailure (*database); }

    CollectionDatabase& getDatabase() const noexcept { return *database; }

private:
    bool isRoot() const noexcept { return getParent() == nullptr; }
    std::shared_ptr<CollectionDatabase> database;
};

/** The "SampleBanks" node's model: id 2147483648, kept as -2147483648. */
class SampleBanksRootModel : public SampleBankModel
{
public:
    static constexpr int64_t rootId = 0x80000000LL;
    explicit SampleBanksRootModel (std::shared_ptr<CollectionDatabase> databaseToUse, const juce::String& nameToUse = "SampleBanks")
        : SampleBankModel (std::move (databaseToUse), nameToUse, lube::Id ((uint64_t) rootId))
    {
    }
};

/** One exclusive transaction of the collection database around a batch of
    changes; nested batches share the outer one. */
class BatchTransaction
{
public:
    explicit BatchTransaction (CollectionDatabase& databaseToUse) : database (databaseToUse) {}
    /** A bracket left open by a failed batch must not hold the connection. */
    ~BatchTransaction();
    bool begin();
    /** Ends a batch; the outermost commits when asked to keep its writes,
        else takes them back. False when the outermost's writes are not in
        the file (taken back, or a commit refused). */
    bool end (bool keep = true);
    int getDepth() const noexcept { return depth; }

private:
    CollectionDatabase& database;
    int depth = 0;
    bool inTransaction = false;
};

/** The rows of one stored list over the collection's tracks: loaded once,
    in the stored order, renumbered 1 ... n; insertions and removals are
    written in one exclusive transaction per batch. */
class StoredListTracks : public tracks::TrackListTracks
{
public:
    StoredListTracks (stuff::Node* node, stuff::FilteredRows* source, tracks::TrackListModel* model,
                      std::shared_ptr<CollectionDatabase> database);
    ~StoredListTracks() override;

    /** A batch whose write the collection refused is taken back whole, and
        the rows are read again from the file: the list shows what it holds. */
    void beginInsert() override;
    void endInsert() override;
    void beginRemove() override;
    void endRemove() override;
    /** The words for a write refused since the outermost batch began. */
    juce::String getWriteFailure() const override;

    tracks::TrackListModel& getModel() const noexcept { return *model; }
    CollectionDatabase& getDatabase() const noexcept { return *database; }

    /** Writes the entry's new position; false when the store refuses. */
    virtual bool storePosition (const tracks::TrackListTrackModel&) { return true; }
    /** The row of a stored entry over its collection track. */
    virtual tracks::TrackListTrack* makeTrack (tracks::Track* sourceTrack, std::unique_ptr<tracks::TrackListTrackModel> entry);

protected:
    /** The rows read again from the file after a refused batch: those of
        load's reader by default (none without one). */
    virtual void readAgain();

    /** Reads the stored entries (each with its track id and position) and
        indexes a row for each whose track the collection has. */
    void load (const std::function<void (const std::function<void (std::unique_ptr<tracks::TrackListTrackModel>)>&)>& readEntries);

    core::Ref<tracks::TrackListModel> model;
    std::shared_ptr<CollectionDatabase> database;

private:
    void beginBatch();
    void endBatch();

    BatchTransaction batch;
    int failuresAtStart = 0;
    std::function<void (const std::function<void (std::unique_ptr<tracks::TrackListTrackModel>)>&)> reader;
};

/** The tracks of a playlist: links of "PlaylistsTracks" in "trackNo" order. */
class PlaylistTracks : public StoredListTracks
{
public:
    PlaylistTracks (stuff::Node* node, stuff::FilteredRows* source, tracks::TrackListModel* model,
                    std::shared_ptr<CollectionDatabase> database);

    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override;
    bool removeListTrack (tracks::TrackListTrack* track) override;
    bool storePosition (const tracks::TrackListTrackModel& entry) override;
    tracks::TrackListTrack* makeTrack (tracks::Track* sourceTrack, std::unique_ptr<tracks::TrackListTrackModel> entry) override;
};

/** A track of a playlist: played when its status (its collection track's
    merged in) holds the played item; a new position is written at once. */
class PlaylistTrack : public tracks::TrackListTrack
{
public:
    /** The status kind of a played track. */
    static constexpr int32_t playedKind = 9;

    PlaylistTrack (PlaylistTracks* rows, tracks::Track* source, std::unique_ptr<tracks::TrackListTrackModel> entry);
    bool isPlayed() const override;
    void positionChanged (int32_t newPosition) override;

private:
    PlaylistTracks* rows;
};

/** The tracks of a smart playlist: the ids of its view
    "SmartPlaylistView_<id>" in the view's order, read-only. Without a view
    the list is empty. */
class SmartPlaylistTracks : public StoredListTracks
{
public:
    SmartPlaylistTracks (stuff::Node* node, stuff::FilteredRows* source, tracks::TrackListModel* model,
                         std::shared_ptr<CollectionDatabase> database);
    ~SmartPlaylistTracks() override;

    lube::Id getOrderColumn() const override { return {}; }
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }
    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override;
    bool removeListTrack (tracks::TrackListTrack*) override { return true; }

    /** Rebuilds the rows from the view, up to the first track the model's
        size or duration limit refuses; tells the listeners once. */
    void refill();
};

class SampleTrack;

/** The tracks of a sample bank: its rows of "SampleTracks", in row order,
    with the pad each sits on (at most one sample a pad, one pad a sample).
    A new entry takes the first free pad unless the bank is loaded in a
    sampler; a copied sample keeps its settings and, when free, its pad. */
class SampleTracks : public StoredListTracks
{
public:
    SampleTracks (stuff::Node* node, stuff::FilteredRows* source, tracks::TrackListModel* model,
                  std::shared_ptr<CollectionDatabase> database);

    /** The list's columns, then padIndex, warpMode, type, instrument,
        rollingFrequency and playbackMode with their defaults. */
    void fillColumns (lube::Columns& columns) const override;
    lube::Id getOrderColumn() const override { return {}; }
    /** As a list's, but a sample of another bank is handed on as it is, so
        that its settings come along. */
    stuff::RowsInsertResult insertAnyRow (const stuff::RowsNotification& notification) override;
    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override;
    bool removeListTrack (tracks::TrackListTrack* track) override;

    /** Writes a sample setting of the track; for a pad, first moves the
        sample that holds it off its pad. A pad above 8 is refused. */
    bool updateValue (SampleTrack& track, lube::Id property, const lube::Value& value);
    /** The first sample on the pad (0: the first without pad), or null. */
    SampleTrack* findByPadIndex (int32_t pad) const;
    /** The entry id on pads 1 to 8, -1 for a free pad. */
    std::array<int32_t, 8> padTable;

protected:
    /** The samples and their pads read again from the file. */
    void readAgain() override;

private:
    void readStored();
    int firstFreePad() const;
    int32_t entryCounter = 0;
};

//==============================================================================
/** The autoplay list's rows: links of "AutoTracks" (list id 1) in position
    order. The table holds the current rows only: it is emptied when the rows
    are made and dropped with them, so every run starts with an empty list. */
class AutoTracks : public StoredListTracks
{
public:
    AutoTracks (stuff::Node* node, stuff::FilteredRows* source, tracks::TrackListModel* model,
                std::shared_ptr<CollectionDatabase> database);
    ~AutoTracks() override;

    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override;
    bool removeListTrack (tracks::TrackListTrack* track) override;
    /** UPDATE AutoTracks SET trackNo=? WHERE id=<row id>; */
    bool storePosition (const tracks::TrackListTrackModel& entry) override;
    tracks::TrackListTrack* makeTrack (tracks::Track* sourceTrack, std::unique_ptr<tracks::TrackListTrackModel> entry) override;
};

/** A track of the autoplay list: played when its status (its collection
    track's merged in) holds the played item, as autoplay leaves it; a new
    position is written at once. */
class AutoTrack : public tracks::TrackListTrack
{
public:
    AutoTrack (AutoTracks* rows, tracks::Track* source, std::unique_ptr<tracks::TrackListTrackModel> entry);
    bool isPlayed() const override;
    void positionChanged (int32_t newPosition) override;

private:
    AutoTracks* rows;
};

/** The prepare list's rows: each collection track at most once (the
    "PrepareTracks" table refuses a second entry), no order. Emptied and
    dropped like the autoplay list's. */
class PrepareTracks : public tracks::TrackSetTracks
{
public:
    PrepareTracks (stuff::Node* node, stuff::FilteredRows* source, std::shared_ptr<CollectionDatabase> database);
    ~PrepareTracks() override;

    void beginInsert() override { batch.begin(); }
    void endInsert() override { batch.end(); }
    void beginRemove() override { batch.begin(); }
    void endRemove() override { batch.end(); }

    tracks::TrackSetTrack* createSetTrack (tracks::Track* sourceTrack) override;
    bool removeSetTrack (tracks::TrackSetTrack* track) override;

private:
    std::shared_ptr<CollectionDatabase> database;
    BatchTransaction batch;
};

/** The models of the autoplay and prepare lists: their rows are the tables'
    over the collection's tracks; no children, nothing to save. */
class AutoPlaylistModel : public tracks::TrackListModel
{
public:
    using TrackListModel::TrackListModel;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
};

class PrepareListModel : public tracks::TrackListModel
{
public:
    using TrackListModel::TrackListModel;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
    /** Its table takes each collection track once. */
    bool canHoldTrackTwice() const override { return false; }
};
}
