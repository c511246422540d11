#include <tracks_db/tracks_db_History.h>

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>

#include <lube/objects/lube_Columns.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_TimeSecsType.h>
#include <stuff/stuff_FilteredRows.h>

#include <tracks/tracks_TrackProperties.h>

namespace tracks_db
{
namespace hp = tracks::property;

namespace
{
lube::Value secondsValue (int64_t ms) { return lube::Value::of<lube::TimeSecsType> (ms); }
lube::Value playText (const juce::String& text) { return lube::Value::of<lube::LimitedInsensitiveStringType> (text); }

/** Whole seconds of a time value (milliseconds), 64 bits wide. */
int64_t wholeSecondsOf (const lube::Value& v) { return (int64_t) v.get<lube::TimeSecsType>() / 1000; }

bool bindPlayText (sqlite_wrapper::Statement& s, const lube::Value& v)
{
    const auto text = v.serialize();
    return text.isEmpty() ? s.bindNull() : s.bindText (text);
}
} // namespace

bool isHistoryProperty (uint64_t property) noexcept { return property >= hp::startTime && property <= hp::mixMode; }

lube::Value toHistoryValue (uint64_t property, const lube::Value& value)
{
    switch (property)
    {
        case hp::startTime:
        case hp::stopTime:
            return secondsValue (value.is<lube::TimeSecsType>() || value.is<lube::TimeType>() ? (int64_t) value.get<lube::TimeType>()
                                                                                               : (int64_t) value.getDate().toMilliseconds());
        case hp::playDuration: return lube::Value::of<lube::RelativeTimeType> (value.getNumeric());
        default: return playText (value.isVoid() ? juce::String() : value.serialize());
    }
}

//==============================================================================
HistoryTrackModel::HistoryTrackModel()
    : startTime (secondsValue (0)), stopTime (secondsValue (0)), playDuration (lube::Value::of<lube::RelativeTimeType> (0.0)),
      player (playText ({})), mixMode (playText ({}))
{
}

void HistoryTrackModel::copyFrom (const HistoryTrackModel& other)
{
    entryId = other.entryId;
    listId = other.listId;
    trackId = other.trackId;
    position = other.position;
    startTime = other.startTime;
    stopTime = other.stopTime;
    playDuration = other.playDuration;
    player = other.player;
    mixMode = other.mixMode;
}

lube::Value* HistoryTrackModel::find (uint64_t property) noexcept
{
    switch (property)
    {
        case hp::startTime: return &startTime;
        case hp::stopTime: return &stopTime;
        case hp::playDuration: return &playDuration;
        case hp::player: return &player;
        case hp::mixMode: return &mixMode;
        default: return nullptr;
    }
}

//==============================================================================
bool HistoryRecord::bind (sqlite_wrapper::Statement& s)
{
    return TrackListRecord::bind (s) && s.bindInt64 ((int64_t) model.getCreationTime().toMilliseconds());
}

bool HistoryRecord::read (sqlite_wrapper::Statement& s)
{
    TrackListRecord::read (s);
    // A text that is no number reads as 0.
    model.setCreationTime (juce::Time (s.columnInt64()));
    return true;
}

bool HistoryTrackRecord::bind (sqlite_wrapper::Statement& s)
{
    return s.bindInt (entry.trackId) && s.bindInt (entry.listId) && s.bindInt ((int32_t) entry.position.getNumeric())
           && s.bindInt64 (wholeSecondsOf (entry.startTime)) && s.bindInt64 (wholeSecondsOf (entry.stopTime))
           && s.bindDouble (entry.playDuration.getNumeric()) && bindPlayText (s, entry.player) && bindPlayText (s, entry.mixMode);
}

bool HistoryTrackRecord::read (sqlite_wrapper::Statement& s)
{
    entry.trackId = s.columnInt();
    entry.listId = s.columnInt();
    entry.position.set<lube::Int32Type> (s.columnInt());
    entry.startTime = secondsValue (s.columnInt64() * 1000);
    entry.stopTime = secondsValue (s.columnInt64() * 1000);
    entry.playDuration = lube::Value::of<lube::RelativeTimeType> (s.columnDouble());
    entry.player = playText (s.columnText());
    entry.mixMode = playText (s.columnText());
    return true;
}

bool HistoryTrackUpdateRecord::bind (sqlite_wrapper::Statement& s)
{
    if (value.is<lube::TimeSecsType>())
        return s.bindInt64 (wholeSecondsOf (value));
    if (value.is<lube::RelativeTimeType>())
        return s.bindDouble (value.getNumeric());
    return s.bindText (value.serialize());
}

//==============================================================================
HistoryModel::HistoryModel (std::shared_ptr<CollectionDatabase> db, const juce::String& nameToUse, lube::Id idToUse)
    : tracks::HistoryModel (nameToUse, idToUse), database (std::move (db))
{
    setFolder (true);
}

HistoryModel::HistoryModel (std::shared_ptr<CollectionDatabase> db, tracks::TrackListModel* parentToUse)
    : tracks::HistoryModel (parentToUse), database (std::move (db))
{
}

bool HistoryModel::save()
{
    auto held = database->lockConnection();
    HistoryRecord record (*this);
    return database->getHistoryTable().updateSeveralColumns (record);
}

core::Ref<stuff::Rows> HistoryModel::createRows (stuff::Node* node)
{
    auto tracks = getCollectionTracks (node);
    if (tracks == nullptr || isFolder())
        return {};
    core::Ref<stuff::FilteredRows> source (new stuff::FilteredRows (tracks.get()));
    return core::Ref<stuff::Rows> (new HistoryTracks (node, source.get(), this, database));
}

void HistoryModel::getChildren (std::vector<tracks::TrackListModelRef>& children)
{
    if (! isFolder())
        return;
    auto held = database->lockConnection();
    auto& table = database->getHistoryTable();
    if (! table.select ("WHERE parentID = " + juce::String (getId())))
        return;
    for (;;)
    {
        core::Ref<HistoryModel> child (new HistoryModel (database, this));
        HistoryRecord record (*child);
        if (! table.next (record))
            break;
        child->setRenamable (true);
        children.push_back (tracks::TrackListModelRef (child.get()));
    }
}

tracks::TrackListModelRef HistoryModel::createChild (const juce::String& nameToUse, bool folderToUse,
                                                     const lube::DynamicPropertyContainer& properties)
{
    core::Ref<HistoryModel> child (new HistoryModel (database, this));
    child->setFolder (folderToUse);
    child->rename (nameToUse, false);
    child->setRenamable (true);
    lube::Value createdAt;
    if (properties.getProperty (createTimeProperty, createdAt) && createdAt.isDefined())
        child->setCreationTime (juce::Time ((int64_t) createdAt.get<lube::TimeType>()));
    auto held = database->lockConnection();
    HistoryRecord record (*child);
    if (! database->getHistoryTable().insert (record))
        return {};
    return tracks::TrackListModelRef (child.get());
}

bool HistoryModel::removeChild (tracks::TrackListModel* child)
{
    return removeChildren ({ child });
}

bool HistoryModel::removeChildren (const std::vector<tracks::TrackListModel*>& children)
{
    auto held = database->lockConnection();
    return removeTrackListTrees (database->getHistoryTable(), trackListRowsOf (children));
}

//==============================================================================
HistoryFolderNode::HistoryFolderNode (stuff::Repository* repositoryToUse, HistoryModel* folderModel)
    : TrackListRootNode (repositoryToUse, folderModel)
{
}

core::Ref<stuff::Node> HistoryFolderNode::makeChildNode (tracks::TrackListModel* childModel)
{
    auto* history = dynamic_cast<HistoryModel*> (childModel);
    if (history == nullptr || ! history->isFolder())
        return TrackListRootNode::makeChildNode (childModel);
    core::Ref<stuff::Node> node (new HistoryFolderNode (getRepository(), history));
    node->setIcon (0, childModel->getIcon (0));
    node->setIcon (1, childModel->getIcon (1));
    node->setRenamable (childModel->isRenamable());
    return node;
}

core::Ref<stuff::Node> HistoryFolderNode::addHistoryChild (const stuff::Node& prototype)
{
    ensureChildrenLoaded();
    auto child = TrackListRootNode::createChild (&prototype);
    if (child == nullptr)
        return {};
    addChild (child.get(), true);
    notifyRefreshed();
    return child;
}

//==============================================================================
HistoryTracks::HistoryTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, tracks::TrackListModel* listModel,
                              std::shared_ptr<CollectionDatabase> db)
    : StoredListTracks (nodeToUse, sourceToUse, listModel, std::move (db))
{
    auto sourceRows = getSource();
    auto held = database->lockConnection();
    StoredListTracks::beginInsert();
    auto& table = database->getHistoryTracksTable();
    const auto order = tracks::getTrackPropertyName (hp::trackNo);
    if (table.select ("WHERE playlistID = " + juce::String (model->getId()) + " ORDER BY " + order + " ASC"))
    {
        HistoryTrackModel scratch;
        HistoryTrackRecord record (scratch);
        while (table.next (record))
        {
            // An entry whose track is gone is not shown.
            auto row = sourceRows != nullptr ? sourceRows->getRowById (lube::Id ((uint64_t) (int64_t) scratch.trackId)) : nullptr;
            auto* track = dynamic_cast<tracks::Track*> (row.get());
            lastPosition = juce::jmax (lastPosition, (int32_t) scratch.position.getNumeric());
            if (track == nullptr)
                continue;
            auto entry = std::make_unique<HistoryTrackModel>();
            entry->copyFrom (scratch);
            indexRow (new HistoryTrack (this, track, std::move (entry)));
        }
    }
    StoredListTracks::endInsert();
}

void HistoryTracks::fillColumns (lube::Columns& out) const
{
    TrackListTracks::fillColumns (out);
    const HistoryTrackModel initial;
    for (uint64_t id = hp::startTime; id <= hp::mixMode; ++id)
        out.add (lube::Id (id), *initial.find (id));
}

bool HistoryTracks::removeAnyRow (stuff::Row* row)
{
    auto* entry = dynamic_cast<tracks::TrackListTrack*> (row);
    if (entry == nullptr || getRowById (entry->getId()).get() != row || ! removeListTrack (entry))
        return false;
    const core::Ref<stuff::Row> keep (row);
    unindexRow (row);
    return true;
}

tracks::TrackListTrack* HistoryTracks::createListTrack (tracks::Track* sourceTrack, int32_t position)
{
    if (sourceTrack == nullptr)
        return nullptr;
    auto entry = std::make_unique<HistoryTrackModel>();
    entry->entryId = (int32_t) ++provisionalIds;
    entry->listId = model->getId();
    entry->trackId = (int32_t) sourceTrack->getId().get();
    // After the last stored position, so that an entry added behind a gap
    // never shares its place with the one before it.
    const auto place = juce::jmax (position, lastPosition + 1);
    entry->position.set<lube::Int32Type> (place);
    auto held = database->lockConnection();
    HistoryTrackRecord record (*entry);
    if (! database->getHistoryTracksTable().insert (record))
        return nullptr;
    lastPosition = place;
    return new HistoryTrack (this, sourceTrack, std::move (entry));
}

bool HistoryTracks::removeListTrack (tracks::TrackListTrack* track)
{
    auto held = database->lockConnection();
    return track != nullptr && database->getHistoryTracksTable().remove (track->getEntry().entryId);
}

bool HistoryTracks::storePlayValue (const HistoryTrackModel& entry, uint64_t property)
{
    const auto* value = entry.find (property);
    if (value == nullptr)
        return false;
    auto held = database->lockConnection();
    HistoryTrackUpdateRecord record (entry, tracks::getTrackPropertyName (property), *value);
    if (database->getHistoryTracksTable().updateColumn (record))
        return true;
    juce::Logger::writeToLog ("History entry " + juce::String (entry.entryId) + ": writing " + record.getColumnName()
                              + " failed: " + database->getLastError());
    return false;
}

//==============================================================================
HistoryTrack::HistoryTrack (HistoryTracks* rowsToUse, tracks::Track* sourceToUse, std::unique_ptr<HistoryTrackModel> entryToUse)
    : TrackListTrack (rowsToUse, sourceToUse, std::move (entryToUse)), rows (rowsToUse)
{
}

bool HistoryTrack::isPlayed() const
{
    return getStatus().contains (PlaylistTrack::playedKind);
}

bool HistoryTrack::isColumnEditable (lube::Id column) const
{
    return ! isHistoryProperty (column.get()) && TrackListTrack::isColumnEditable (column);
}

const lube::Value& HistoryTrack::getValue (lube::Id column) const
{
    if (const auto* value = getHistoryEntry().find (column.get()))
        return *value;
    return TrackListTrack::getValue (column);
}

bool HistoryTrack::storeValue (lube::Id column, const lube::Value& value)
{
    auto* stored = getHistoryEntry().find (column.get());
    if (stored == nullptr)
        return TrackListTrack::storeValue (column, value);
    *stored = toHistoryValue (column.get(), value);
    return rows != nullptr && rows->storePlayValue (getHistoryEntry(), column.get());
}

//==============================================================================
std::unique_ptr<lube::CommandResult> NewHistoryCommand::execute()
{
    root.newSessionTrigger.fire();
    return lube::Status::ok();
}
} // namespace tracks_db
