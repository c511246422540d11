#pragma once

// The play history of a collection: sessions (and the year and month folders
// that hold them) stored in "History", the entries of a session with their
// play data in "HistoryTracks", the models and nodes of the history tree and
// the command that asks for a new session.

#include <tracks_db/tracks_db_TrackLists.h>

#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_TrackListTrackModel.h>

#include <lube/objects/lube_Command.h>
#include <pipes/pipes_TriggerPort.h>

namespace tracks_db
{
class HistoryTracks;

/** One entry of a session: start and stop of play (milliseconds, stored as
    whole seconds), seconds played, the deck and how it was mixed. */
class HistoryTrackModel : public tracks::TrackListTrackModel
{
public:
    HistoryTrackModel();
    /** Every field and value of the other entry. */
    void copyFrom (const HistoryTrackModel& other);

    /** The value of a play property (0x2000 to 0x2004), else null. */
    lube::Value* find (uint64_t property) noexcept;
    const lube::Value* find (uint64_t property) const noexcept { return const_cast<HistoryTrackModel*> (this)->find (property); }

    lube::Value startTime, stopTime, playDuration, player, mixMode;
};

/** True for the five play properties of an entry. */
bool isHistoryProperty (uint64_t property) noexcept;
/** The value in the type the entry keeps for the property. */
lube::Value toHistoryValue (uint64_t property, const lube::Value& value);

/** Folder, parent, name, then the creation time (milliseconds) as a 64-bit
    integer in the TEXT column "creationTime"; a stored text that is no
    number reads as 0. */
class HistoryRecord : public TrackListRecord
{
public:
    explicit HistoryRecord (tracks::HistoryModel& modelToUse) : TrackListRecord (modelToUse), model (modelToUse) {}
    juce::StringArray getColumnNames() const override { return { "folder", "parentID", "name", "creationTime" }; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    tracks::HistoryModel& model;
};

/** The links of an entry, then start and stop time as 64-bit whole seconds,
    the play duration and the player and mix mode (empty as NULL). */
class HistoryTrackRecord : public sqlite_wrapper::Record
{
public:
    explicit HistoryTrackRecord (HistoryTrackModel& entryToUse) : entry (entryToUse) {}
    int64_t getId() const override { return entry.entryId; }
    void setId (int32_t id) override { entry.entryId = id; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    HistoryTrackModel& entry;
};

/** One play value of one entry: UPDATE HistoryTracks SET stopTime=? WHERE id=<row id>;
    The value is referred to, not copied. */
class HistoryTrackUpdateRecord : public sqlite_wrapper::UpdateRecord
{
public:
    HistoryTrackUpdateRecord (const HistoryTrackModel& entryToUse, const juce::String& columnToUse, const lube::Value& valueToUse)
        : entry (entryToUse), column (columnToUse), value (valueToUse)
    {
    }
    int64_t getId() const override { return entry.entryId; }
    juce::String getColumnName() const override { return column; }
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    const HistoryTrackModel& entry;
    juce::String column;
    const lube::Value& value;
};

/** A history folder or session stored in "History"; the root ("History",
    0x60000000) names the top-level rows as their parent. The browser offers
    no generic "create" under it: the recorder makes the sessions. */
class HistoryModel : public tracks::HistoryModel
{
public:
    /** The key of the creation time among a new child's properties. */
    static constexpr const char* createTimeProperty = "history-create-time";

    HistoryModel (std::shared_ptr<CollectionDatabase> database, const juce::String& name, lube::Id id);
    HistoryModel (std::shared_ptr<CollectionDatabase> database, tracks::TrackListModel* parent);

    bool save() override;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
    void getChildren (std::vector<tracks::TrackListModelRef>& children) override;
    /** A folder or session with the creation time of "history-create-time"
        (a time value; none: 0); null when the insert fails. */
    tracks::TrackListModelRef createChild (const juce::String& name, bool folder, const lube::DynamicPropertyContainer& properties) override;
    /** The child's row and every row below it; their entries go with them. */
    bool removeChild (tracks::TrackListModel* child) override;
    /** The children's rows and every row below them, in one transaction. */
    bool removeChildren (const std::vector<tracks::TrackListModel*>& children) override;
    juce::String describeStoreFailure() const override { return describeListWriteFailure (*database); }

    CollectionDatabase& getDatabase() const noexcept { return *database; }

private:
    std::shared_ptr<CollectionDatabase> database;
};

/** The "History" node's model with the two triggers the recorder follows:
    a new session asked for, the current session ended. */
class HistoryRootModel : public HistoryModel
{
public:
    static constexpr int64_t rootId = 0x60000000;
    explicit HistoryRootModel (std::shared_ptr<CollectionDatabase> databaseToUse, const juce::String& nameToUse = "History")
        : HistoryModel (std::move (databaseToUse), nameToUse, lube::Id ((uint64_t) rootId))
    {
    }

    pipes::TriggerPort newSessionTrigger, endSessionTrigger;
};

/** The history root and its folders in the tree: folders give folder nodes,
    sessions list nodes; nothing is created here through the generic
    "create" (the recorder adds its folders and sessions itself). */
class HistoryFolderNode : public tracks::TrackListRootNode
{
public:
    HistoryFolderNode (stuff::Repository* repository, HistoryModel* folderModel);
    bool canCreateChild (const stuff::Node*) const override { return false; }
    /** The child made after the template (name, folder flag, properties),
        added and announced; null when the store refuses. */
    core::Ref<stuff::Node> addHistoryChild (const stuff::Node& prototype);

protected:
    core::Ref<stuff::Node> makeChildNode (tracks::TrackListModel* childModel) override;
};

/** The entries of one session in "trackNo" order, over the collection's
    tracks. Positions are never renumbered: gaps left by removals stay; an
    entry whose track is gone is skipped. One exclusive transaction a batch. */
class HistoryTracks : public StoredListTracks
{
public:
    HistoryTracks (stuff::Node* node, stuff::FilteredRows* source, tracks::TrackListModel* model,
                   std::shared_ptr<CollectionDatabase> database);

    /** The list's columns, then the five play columns. */
    void fillColumns (lube::Columns& out) const override;
    lube::Id getOrderColumn() const override { return {}; }
    void beginRemove() override { StoredListTracks::beginInsert(); }
    void endRemove() override { StoredListTracks::endInsert(); }
    /** Drops the entry without renumbering the others. */
    bool removeAnyRow (stuff::Row* row) override;
    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override;
    bool removeListTrack (tracks::TrackListTrack* track) override;

    /** Writes one play value of the entry; false when the write fails. */
    bool storePlayValue (const HistoryTrackModel& entry, uint64_t property);

private:
    int64_t provisionalIds = 0;
    int32_t lastPosition = 0;
};

/** An entry of a session: the play data are its own, read-only in the
    browser and written through setValue; everything else is its track's. */
class HistoryTrack : public tracks::TrackListTrack
{
public:
    HistoryTrack (HistoryTracks* rows, tracks::Track* source, std::unique_ptr<HistoryTrackModel> entry);

    bool isPlayed() const override;
    bool isColumnEditable (lube::Id column) const override;
    const lube::Value& getValue (lube::Id column) const override;
    /** A play value is kept and written; answers the write's result. */
    bool storeValue (lube::Id column, const lube::Value& value) override;

    HistoryTrackModel& getHistoryEntry() noexcept { return static_cast<HistoryTrackModel&> (getEntry()); }
    const HistoryTrackModel& getHistoryEntry() const noexcept { return static_cast<const HistoryTrackModel&> (getEntry()); }

private:
    HistoryTracks* rows;
};

/** "new-history-session": fires the root's new-session trigger; "OK"
    whether or not anything listens. */
class NewHistoryCommand : public lube::Command
{
public:
    explicit NewHistoryCommand (HistoryRootModel& rootToUse) : root (rootToUse) {}
    juce::String getName() const override { return "new-history-session"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    HistoryRootModel& root;
};
} // namespace tracks_db
