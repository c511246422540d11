#include <tracks_db/tracks_db_SampleBanks.h>

#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <lube/objects/lube_Columns.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <stuff/stuff_FilteredRows.h>

#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackProperties.h>

#include <limits>

namespace tracks_db
{
namespace p = tracks::property;

namespace
{
constexpr int numPads = 8;

bool isSampleProperty (uint64_t id) noexcept { return id >= p::warpMode && id <= p::playbackMode; }

lube::Value sampleText (const juce::String& text) { return lube::Value::of<lube::LimitedInsensitiveStringType> (text); }
} // namespace

//==============================================================================
SampleBankRootNode::SampleBankRootNode (stuff::Repository* repositoryToUse, SampleBanksRootModel* rootModel)
    : TrackListRootNode (repositoryToUse, rootModel)
{
}

core::Ref<stuff::Node> SampleBankRootNode::makeChildNode (tracks::TrackListModel* childModel)
{
    auto* bankModel = dynamic_cast<tracks::SampleBankModel*> (childModel);
    if (childModel->isFolder() || bankModel == nullptr)
        return TrackListRootNode::makeChildNode (childModel);
    core::Ref<stuff::Node> node (new SampleBankNode (getRepository(), bankModel));
    node->setIcon (0, childModel->getIcon (2));
    node->setIcon (1, childModel->getIcon (3));
    node->setRenamable (childModel->isRenamable());
    return node;
}

SampleBankNode::SampleBankNode (stuff::Repository* repositoryToUse, tracks::SampleBankModel* bankModel)
    : TrackListNode (repositoryToUse, bankModel)
{
}

//==============================================================================
SampleTrackModel::SampleTrackModel()
    : warpMode (lube::Value::of<tracks::WarpModeType> (tracks::WarpModeType::masterTempo)),
      padIndex (lube::Value::of<tracks::SamplePadIndexType> (0)),
      type (sampleText ({})),
      instrument (sampleText ({})),
      rollingFrequency (lube::Value::of<tracks::RollingFrequencyType> (tracks::RollingFrequencyType::full)),
      playbackMode (lube::Value::of<tracks::PlaybackModeType> (tracks::PlaybackModeType::loop))
{
}

lube::Value* SampleTrackModel::find (uint64_t property) noexcept
{
    switch (property)
    {
        case p::warpMode: return &warpMode;
        case p::padIndex: return &padIndex;
        case p::type: return &type;
        case p::instrument: return &instrument;
        case p::rollingFrequency: return &rollingFrequency;
        case p::playbackMode: return &playbackMode;
        default: return nullptr;
    }
}

//==============================================================================
SampleTrack::SampleTrack (SampleTracks* rowsToUse, tracks::Track* sourceToUse, std::unique_ptr<SampleTrackModel> entryToUse)
    : TrackListTrack (rowsToUse, sourceToUse, std::move (entryToUse)), rows (rowsToUse)
{
}

bool SampleTrack::isColumnEditable (lube::Id column) const
{
    return isSampleProperty (column.get()) || TrackListTrack::isColumnEditable (column);
}

const lube::Value& SampleTrack::getValue (lube::Id column) const
{
    if (const auto* value = getSampleEntry().find (column.get()))
        return *value;
    return TrackListTrack::getValue (column);
}

bool SampleTrack::storeValue (lube::Id column, const lube::Value& value)
{
    auto* stored = getSampleEntry().find (column.get());
    if (stored == nullptr)
        return TrackListTrack::storeValue (column, value);
    if (rows == nullptr || ! rows->updateValue (*this, column, value))
        return false;
    // The written number or text, in the setting's own type.
    if (column.get() == p::type || column.get() == p::instrument)
        *stored = sampleText (value.serialize());
    else if (column.get() == p::padIndex)
        stored->set<tracks::SamplePadIndexType> ((int32_t) value.getNumeric());
    else if (column.get() == p::warpMode)
        stored->set<tracks::WarpModeType> ((int32_t) value.getNumeric());
    else if (column.get() == p::rollingFrequency)
        stored->set<tracks::RollingFrequencyType> ((int32_t) value.getNumeric());
    else
        stored->set<tracks::PlaybackModeType> ((int32_t) value.getNumeric());
    return true;
}

//==============================================================================
bool SampleTrackRecord::bind (sqlite_wrapper::Statement& s)
{
    const auto pad = entry.getPad();
    s.bindInt (entry.trackId);
    s.bindInt (entry.listId);
    if (pad == 0)
        s.bindNull();
    else
        s.bindInt (pad);
    s.bindInt (entry.warpMode.get<tracks::WarpModeType>());
    s.bindText (entry.type.serialize());
    s.bindText (entry.instrument.serialize());
    s.bindInt (entry.rollingFrequency.get<tracks::RollingFrequencyType>());
    s.bindInt (entry.playbackMode.get<tracks::PlaybackModeType>());
    return true;
}

bool SampleTrackRecord::read (sqlite_wrapper::Statement& s)
{
    entry.trackId = s.columnInt();
    entry.listId = s.columnInt();
    entry.padIndex.set<tracks::SamplePadIndexType> (s.columnInt());
    entry.warpMode.set<tracks::WarpModeType> (s.columnInt());
    entry.type = sampleText (s.columnText());
    entry.instrument = sampleText (s.columnText());
    entry.rollingFrequency.set<tracks::RollingFrequencyType> (s.columnInt());
    entry.playbackMode.set<tracks::PlaybackModeType> (s.columnInt());
    return true;
}

juce::String SampleTrackUpdateRecord::getColumnName() const
{
    return tracks::getTrackPropertyName (property.get());
}

bool SampleTrackUpdateRecord::bind (sqlite_wrapper::Statement& s)
{
    const auto id = property.get();
    if (! isSampleProperty (id))
        return false;
    if (id == p::type || id == p::instrument)
        return s.bindText (value.serialize());
    const auto number = (int32_t) value.getNumeric();
    if (id == p::padIndex && number == 0)
        return s.bindNull();
    return s.bindInt (number);
}

//==============================================================================
SampleTracks::SampleTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse, tracks::TrackListModel* listModel,
                            std::shared_ptr<CollectionDatabase> db)
    : StoredListTracks (nodeToUse, sourceToUse, listModel, std::move (db))
{
    readStored();
}

void SampleTracks::readAgain()
{
    clearIndex();
    readStored();
}

void SampleTracks::readStored()
{
    padTable.fill (-1);
    auto sourceRows = getSource();
    auto held = database->lockConnection();
    const bool inTransaction = database->beginTransaction (true);
    auto& table = database->getSampleTracksTable();
    if (table.select ("WHERE sampleBankID = " + juce::String (model->getId()) + " ORDER BY id ASC"))
    {
        // Numbered as read: the rows are not shared yet, so nothing may tell
        // of a renumbering while they are made.
        int32_t position = 0;
        for (;;)
        {
            auto entry = std::make_unique<SampleTrackModel>();
            SampleTrackRecord record (*entry);
            if (! table.next (record))
                break;
            // An entry whose track is gone stays stored and is not shown.
            auto row = sourceRows != nullptr ? sourceRows->getRowById (lube::Id ((uint64_t) (int64_t) entry->trackId)) : nullptr;
            auto* track = dynamic_cast<tracks::Track*> (row.get());
            if (track == nullptr)
                continue;
            const auto pad = entry->getPad();
            if (pad >= 1 && pad <= numPads)
                padTable[(size_t) pad - 1] = entry->entryId;
            entry->position.set<lube::Int32Type> (++position);
            indexRow (new SampleTrack (this, track, std::move (entry)));
        }
    }
    if (inTransaction)
        database->commit();
}

void SampleTracks::fillColumns (lube::Columns& columnsToUse) const
{
    StoredListTracks::fillColumns (columnsToUse);
    const SampleTrackModel defaults;
    for (const auto id : { p::padIndex, p::warpMode, p::type, p::instrument, p::rollingFrequency, p::playbackMode })
        columnsToUse.add (lube::Id (id), *defaults.find (id));
}

stuff::RowsInsertResult SampleTracks::insertAnyRow (const stuff::RowsNotification& notification)
{
    auto* track = dynamic_cast<tracks::Track*> (notification.row);
    if (track == nullptr)
        return stuff::RowsInsertResult::refused();
    const auto position = (int32_t) juce::jlimit<int64_t> (0, std::numeric_limits<int32_t>::max() - 1, getSize().get()) + 1;
    core::Ref<tracks::TrackListTrack> sample (createListTrack (track, position));
    if (sample == nullptr)
        return stuff::RowsInsertResult::refused();
    indexRow (sample.get());
    return stuff::RowsInsertResult::wasAdded (sample->getId());
}

int SampleTracks::firstFreePad() const
{
    for (int pad = 1; pad <= numPads; ++pad)
        if (padTable[(size_t) pad - 1] < 0)
            return pad;
    return 0;
}

tracks::TrackListTrack* SampleTracks::createListTrack (tracks::Track* track, int32_t position)
{
    auto* sourceTrack = track != nullptr ? track->getSourceTrack() : nullptr;
    if (sourceTrack == nullptr)
        sourceTrack = track;
    if (sourceTrack == nullptr)
        return nullptr;
    auto entry = std::make_unique<SampleTrackModel>();
    entry->entryId = ++entryCounter;
    entry->listId = model->getId();
    entry->trackId = (int32_t) sourceTrack->getId().get();
    entry->position.set<lube::Int32Type> (position);

    auto* bank = dynamic_cast<tracks::SampleBankModel*> (model.get());
    const bool inSampler = bank != nullptr && bank->getLoadedSamplers() != 0;
    int pad = 0;
    if (auto* copied = dynamic_cast<SampleTrack*> (track))
    {
        const auto& from = copied->getSampleEntry();
        entry->warpMode = from.warpMode;
        entry->rollingFrequency = from.rollingFrequency;
        entry->playbackMode = from.playbackMode;
        const auto wanted = from.getPad();
        if (! inSampler && wanted == 0)
            pad = firstFreePad();
        else if (! inSampler && wanted >= 1 && wanted <= numPads)
            pad = padTable[(size_t) wanted - 1] < 0 ? wanted : firstFreePad();
        entry->type = from.type;
        entry->instrument = from.instrument;
    }
    else if (! inSampler)
    {
        pad = firstFreePad();
    }
    entry->padIndex.set<tracks::SamplePadIndexType> (pad);

    auto held = database->lockConnection();
    SampleTrackRecord record (*entry);
    if (! database->getSampleTracksTable().insert (record))
        return nullptr;
    if (pad >= 1)
        padTable[(size_t) pad - 1] = entry->entryId;
    return new SampleTrack (this, sourceTrack, std::move (entry));
}

bool SampleTracks::removeListTrack (tracks::TrackListTrack* track)
{
    if (track == nullptr)
        return false;
    const auto id = track->getEntry().entryId;
    for (auto& holder : padTable)
        if (holder == id)
            holder = -1;
    auto held = database->lockConnection();
    return database->getSampleTracksTable().remove (id);
}

bool SampleTracks::updateValue (SampleTrack& track, lube::Id property, const lube::Value& value)
{
    const auto id = track.getEntry().entryId;
    auto& table = database->getSampleTracksTable();
    if (property.get() != p::padIndex)
    {
        auto held = database->lockConnection();
        SampleTrackUpdateRecord record (id, property, value);
        return table.updateColumn (record);
    }
    const auto pad = (int32_t) value.getNumeric();
    if (pad > numPads)
        return false;
    if (pad >= 1)
    {
        const auto holderId = padTable[(size_t) pad - 1];
        if (holderId >= 0 && holderId != id)
        {
            for (int64_t i = 0; i < getSize().get(); ++i)
                if (auto* holder = dynamic_cast<SampleTrack*> (getRow (lube::Index (i)).get()); holder != nullptr && holder->getEntry().entryId == holderId)
                    holder->setValue (property, lube::Value::of<tracks::SamplePadIndexType> (0));
            padTable[(size_t) pad - 1] = -1;
        }
    }
    {
        auto held = database->lockConnection();
        SampleTrackUpdateRecord record (id, property, lube::Value::of<tracks::SamplePadIndexType> (juce::jmax (0, pad)));
        if (! table.updateColumn (record))
            return false;
    }
    for (auto& holder : padTable)
        if (holder == id)
            holder = -1;
    if (pad >= 1)
        padTable[(size_t) pad - 1] = id;
    return true;
}

SampleTrack* SampleTracks::findByPadIndex (int32_t pad) const
{
    for (int64_t i = 0; i < getSize().get(); ++i)
        if (auto* sample = dynamic_cast<SampleTrack*> (getRow (lube::Index (i)).get()); sample != nullptr && sample->getSampleEntry().getPad() == pad)
            return sample;
    return nullptr;
}
} // namespace tracks_db
