#include <tracks/tracks_Tracks.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_SortedRows.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>

#include <limits>
#include <map>

namespace tracks
{
namespace
{
lube::Value text() { return lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String()); }
lube::Value plainText() { return lube::Value::of<lube::StringType> (juce::String()); }

/** The empty value of each track column, in column order. */
std::vector<std::pair<uint64_t, lube::Value>> columnPrototypes()
{
    namespace p = property;
    return {
        { p::status, lube::Value::of<TrackStatusType> (TrackStatus()) },
        { p::name, text() },
        { p::artist, text() },
        { p::album, text() },
        { p::genre, lube::Value::of<GenreType> (juce::String()) },
        { p::comments, lube::Value::of<lube::LimitedTextType> (juce::String()) },
        { p::year, lube::Value::of<YearType> (0) },
        { p::rating, lube::Value::of<lube::Int32Type> (0) },
        { p::counter, lube::Value::of<PlayCountType> (0) },
        { p::bpm, lube::Value::of<TempoType> (0.0) },
        { p::track, lube::Value::of<TrackIndexType> (0) },
        { p::remixedBy, text() },
        { p::producer, text() },
        { p::label, text() },
        { p::key, lube::Value::of<KeyType> (juce::String()) },
        { p::grouping, text() },
        { p::fileType, lube::Value::of<FileFormatType> (0) },
        { p::bitrate, lube::Value::of<BitRateType> (0) },
        { p::fullpath, plainText() },
        { p::dateCreated, lube::Value::of<lube::DateAndTimeType> ((int64_t) 0) },
        { p::dateModified, lube::Value::of<lube::DateAndTimeType> ((int64_t) 0) },
        { p::fileName, plainText() },
        { p::size, lube::Value::of<lube::BytesType> ((int64_t) 0) },
        { p::sampleRate, lube::Value::of<lube::SampleRateType> (0.0) },
        { p::duration, lube::Value::of<lube::RelativeTimeType> (0.0) },
        { p::artwork, lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject())) },
        { p::artworkStatus, lube::Value::of<lube::Int32Type> (0) },
        { p::albumArtist, text() },
        { p::disc, lube::Value::of<DiscType> ((int16_t) 0) },
        { p::mixName, text() },
        { p::originalArtist, text() },
        { p::bitdepth, lube::Value::of<BitDepthType> (0u) },
        { p::dateReleased, lube::Value::of<lube::DateType> ((int64_t) 0) },
        { p::gainDb, lube::Value::of<GainType> (std::numeric_limits<float>::quiet_NaN()) },
        { p::videoResolution, lube::Value::of<ResolutionType> (juce::String()) },
        { p::mediaType, lube::Value::of<MediaTypeType> (0) },
        { p::videoCodec, text() },
        { p::aspectRatio, lube::Value::of<AspectRatioType> (juce::String()) },
        { p::colorBitDepth, lube::Value::of<ColorBitDepthType> (juce::String()) },
        { p::frameRate, lube::Value::of<FrameRateType> (0.0) },
        { p::videoBitrate, lube::Value::of<BitRateType> (0) },
    };
}

/** The tracks of a list whose ids are selected, with the rows that wrap
    them (a list may show a track several times). */
template <class RowType>
std::vector<core::Ref<stuff::Row>> rowsOverSources (const stuff::NodeRows& rows, const lube::IdSelection& ids)
{
    std::multimap<uint64_t, core::Ref<stuff::Row>> bySource;
    for (int64_t i = 0; i < rows.getSize().get(); ++i)
        if (auto row = rows.getRow (i))
            if (auto* track = dynamic_cast<RowType*> (row.get()))
                if (auto* sourceTrack = track->getSourceTrack())
                    bySource.emplace (sourceTrack->getId().get(), row);

    std::vector<core::Ref<stuff::Row>> found;
    for (const auto& id : ids.getIds())
    {
        auto range = bySource.equal_range (id.get());
        for (auto it = range.first; it != range.second; ++it)
            found.push_back (it->second);
    }
    return found;
}
}

//==============================================================================
Tracks::Tracks (stuff::Node* nodeToUse) : stuff::NodeRows (nodeToUse) {}

Tracks::~Tracks() = default;

void Tracks::getTypeNames (juce::String& plural, juce::String& singular) const
{
    plural = "Tracks";
    singular = "Track";
}

std::vector<std::pair<uint64_t, lube::Value>> Tracks::makeColumnPrototypes() { return columnPrototypes(); }

void Tracks::fillColumns (lube::Columns& columnsToUse) const
{
    for (auto& [id, prototype] : columnPrototypes())
        columnsToUse.add (lube::Id (id), prototype);

    for (auto id : { property::artwork, property::artworkStatus, property::dateModified })
        columnsToUse.setColumnFlag (lube::Id (id), true);
}

bool Tracks::containsFile (const juce::String&) const
{
    return false;
}

const std::vector<uint64_t>& Tracks::getColumnIds()
{
    static const std::vector<uint64_t> ids = [] {
        std::vector<uint64_t> result;
        for (auto& column : columnPrototypes())
            result.push_back (column.first);
        return result;
    }();
    return ids;
}

stuff::NodeRows* notifyingRowsOf (stuff::Rows* rows)
{
    while (rows != nullptr)
    {
        if (auto* nodeRows = dynamic_cast<stuff::NodeRows*> (rows))
            return nodeRows;
        auto* view = dynamic_cast<stuff::RowsView*> (rows);
        rows = view != nullptr ? view->getSource() : nullptr;
    }
    return nullptr;
}

//==============================================================================
SourcedTracks::SourcedTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceRows)
    : Tracks (nodeToUse), source (sourceRows), notifying (notifyingRowsOf (sourceRows))
{
    if (notifying != nullptr)
        notifying->addListener (this);
}

SourcedTracks::~SourcedTracks()
{
    if (notifying != nullptr)
        notifying->removeListener (this);
}

void SourcedTracks::beginUpdate()
{
    if (source != nullptr)
        source->beginUpdate();
}

void SourcedTracks::endUpdate()
{
    if (source != nullptr)
        source->endUpdate();
}

void SourcedTracks::settleUpdate()
{
    if (source != nullptr)
        source->settleUpdate();
}

//==============================================================================
void TrackListTracks::fillColumns (lube::Columns& columnsToUse) const
{
    if (source != nullptr)
        source->fillColumns (columnsToUse);
    columnsToUse.add (lube::Id (property::trackNo), lube::Value::of<lube::Int32Type> (0));
}

lube::Id TrackListTracks::getOrderColumn() const
{
    return lube::Id (property::trackNo);
}

stuff::RowsInsertResult TrackListTracks::insertAnyRow (const stuff::RowsNotification& notification)
{
    auto* track = dynamic_cast<Track*> (notification.row);
    if (track == nullptr)
        return stuff::RowsInsertResult::refused();

    // Entries never wrap entries: a row of another list gives its track.
    auto* sourceTrack = track->getSourceTrack();
    const auto position = (int32_t) juce::jlimit<int64_t> (0, std::numeric_limits<int32_t>::max() - 1, getSize().get()) + 1;
    core::Ref<TrackListTrack> listTrack (createListTrack (sourceTrack, position));
    if (listTrack == nullptr)
        return stuff::RowsInsertResult::refused();

    indexRow (listTrack.get());
    return stuff::RowsInsertResult::wasAdded (listTrack->getId());
}

void TrackListTracks::beginRemove()
{
    if (removalDepth++ == 0)
        renumberStart = getSize();
}

void TrackListTracks::endRemove()
{
    if (removalDepth == 0 || --removalDepth > 0)
        return;

    const auto start = renumberStart;
    renumberStart = lube::Index (-1);
    renumber (start);
}

bool TrackListTracks::removeAnyRow (stuff::Row* row)
{
    auto* listTrack = dynamic_cast<TrackListTrack*> (row);
    if (listTrack == nullptr || getRowById (listTrack->getId()).get() != row || ! removeListTrack (listTrack))
        return false;

    const core::Ref<stuff::Row> keep (row);
    const auto place = juce::jmax<int64_t> (0, (int64_t) listTrack->getPositionValue() - 1);
    unindexRow (row);

    // A removal outside a batch renumbers at once, so that no gap stays.
    if (removalDepth == 0)
        renumber (lube::Index (juce::jmin<int64_t> (place, getSize().get())));
    else
        renumberStart = lube::Index (juce::jmin (renumberStart.get(), place));

    return true;
}

void TrackListTracks::renumber (lube::Index start)
{
    const auto n = getSize().get();
    if (n == 0 || start.get() == n || start.get() < 0)
        return;

    core::Ref<stuff::SortedRows> sorted (new stuff::SortedRows (this, getOrderColumn(), true));
    for (int64_t i = start.get(); i < n; ++i)
        if (auto row = sorted->getRow (i))
            row->setValue (getOrderColumn(), lube::Value::of<lube::Int32Type> ((int32_t) (i + 1)));
}

void TrackListTracks::sourceRowsRemoved (const lube::IdSelection& ids)
{
    const auto found = rowsOverSources<TrackListTrack> (*this, ids);
    if (found.empty())
        return;

    lube::IdSelection removed;
    beginRemove();
    for (const auto& row : found)
    {
        const auto id = row->getId();
        if (removeAnyRow (row.get()))
            removed.add (id);
    }
    endRemove();

    if (! removed.isEmpty())
    {
        notifyChanged();
        notifyRowsRemoved (removed);
    }
}

//==============================================================================
TrackSetTrack::TrackSetTrack (stuff::Rows* rowsToUse, Track* sourceTrack, int32_t* idCell)
    : Track (rowsToUse), source (sourceTrack), id (idCell)
{
    jassert (source != nullptr);
    if (source != nullptr)
    {
        source->addListener (this);
        setStatus (source->getStatus());
    }
}

TrackSetTrack::~TrackSetTrack()
{
    if (source != nullptr)
        source->removeListener (this);
}

lube::Id TrackSetTrack::getId() const
{
    return lube::Id ((uint64_t) (int64_t) (id != nullptr ? *id : -1));
}

juce::String TrackSetTrack::getLabel() const
{
    return source != nullptr ? source->getLabel() : juce::String();
}

bool TrackSetTrack::isEditable() const
{
    return source != nullptr && source->isEditable();
}

bool TrackSetTrack::isColumnEditable (lube::Id column) const
{
    return source != nullptr && source->isColumnEditable (column);
}

const lube::Value& TrackSetTrack::getValue (lube::Id column) const
{
    if (column == lube::Id (property::status))
        return getStatusValue();
    return source != nullptr ? source->getValue (column) : getEmptyValue();
}

bool TrackSetTrack::storeValue (lube::Id column, const lube::Value& value)
{
    if (column == lube::Id (property::status))
    {
        // The set's own status; the source keeps its own.
        if (! value.is<TrackStatusType>())
            return false;
        setStatus (value.get<TrackStatusType>());
        return true;
    }
    return source != nullptr && source->setValue (column, value);
}

void TrackSetTrack::rowChanged (stuff::Row*, lube::Id column, const lube::Value& value)
{
    if (column == lube::Id (property::status))
        mergeSourceStatus();
    else
        notifyChanged (column, value);
}

//==============================================================================
void TrackSetTracks::fillColumns (lube::Columns& columnsToUse) const
{
    if (source != nullptr)
        source->fillColumns (columnsToUse);
}

stuff::RowsInsertResult TrackSetTracks::insertAnyRow (const stuff::RowsNotification& notification)
{
    auto* track = dynamic_cast<Track*> (notification.row);
    if (track == nullptr)
        return stuff::RowsInsertResult::refused();

    auto* sourceTrack = track->getSourceTrack();
    // A set row's id is its own entry's, not its source's: the rows are
    // looked through for one over the same source.
    const auto sourceId = sourceTrack->getId();
    for (int64_t i = 0; i < getSize().get(); ++i)
        if (auto* present = dynamic_cast<TrackSetTrack*> (getRow (lube::Index (i)).get()))
            if (auto* presentSource = present->getSourceTrack(); presentSource != nullptr && presentSource->getId() == sourceId)
                return stuff::RowsInsertResult::alreadyPresent (present->getId());

    core::Ref<TrackSetTrack> setTrack (createSetTrack (sourceTrack));
    if (setTrack == nullptr)
        return stuff::RowsInsertResult::refused();

    indexRow (setTrack.get());
    return stuff::RowsInsertResult::wasAdded (setTrack->getId());
}

bool TrackSetTracks::removeAnyRow (stuff::Row* row)
{
    auto* setTrack = dynamic_cast<TrackSetTrack*> (row);
    if (setTrack == nullptr || getRowById (setTrack->getId()).get() != row || ! removeSetTrack (setTrack))
        return false;

    unindexRow (row);
    return true;
}

void TrackSetTracks::sourceRowsRemoved (const lube::IdSelection& ids)
{
    const auto found = rowsOverSources<TrackSetTrack> (*this, ids);

    lube::IdSelection removed;
    for (const auto& row : found)
    {
        const auto id = row->getId();
        if (removeAnyRow (row.get()))
            removed.add (id);
    }

    if (! removed.isEmpty())
    {
        notifyChanged();
        notifyRowsRemoved (removed);
    }
}
}
