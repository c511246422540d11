#include <itracks/itracks_Tracks.h>

#include <itracks/itracks_TrackStatusItems.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_RatingType.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>

namespace itracks
{
namespace p = tracks::property;

namespace
{
constexpr const char* playingProperty = "playing";

void addTrackColumns (lube::Columns& columns, bool genreTyped)
{
    const auto text = [] { return lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String()); };
    const std::pair<uint64_t, lube::Value> prototypes[] = {
        { p::status, lube::Value::of<tracks::TrackStatusType> (tracks::TrackStatus()) },
        { p::name, text() },
        { p::artist, text() },
        { p::albumArtist, text() },
        { p::producer, text() },
        { p::album, text() },
        { p::genre, genreTyped ? lube::Value::of<tracks::GenreType> (juce::String()) : text() },
        { p::comments, lube::Value::of<lube::LimitedTextType> (juce::String()) },
        { p::size, lube::Value::of<lube::BytesType> ((int64_t) 0) },
        { p::track, lube::Value::of<tracks::TrackIndexType> (0) },
        { p::disc, lube::Value::of<tracks::DiscType> ((int16_t) 0) },
        { p::bpm, lube::Value::of<tracks::TempoType> (0.0) },
        { p::rating, lube::Value::of<stuff::RatingType> (0) },
        { p::duration, lube::Value::of<lube::RelativeTimeType> (0.0) },
        { p::fileType, lube::Value::of<tracks::FileFormatType> (0) },
        { p::year, lube::Value::of<tracks::YearType> (0) },
        { p::grouping, text() },
        { p::dateReleased, lube::Value::of<lube::DateType> ((int64_t) 0) },
        { p::sampleRate, lube::Value::of<lube::SampleRateType> (0.0) },
        { p::bitrate, lube::Value::of<tracks::BitRateType> (0) },
        { p::fullpath, lube::Value::of<lube::StringType> (juce::String()) },
        { p::fileName, lube::Value::of<lube::StringType> (juce::String()) },
        { p::dateCreated, lube::Value::of<lube::DateAndTimeType> ((int64_t) 0) },
        { p::artwork, lube::Value::of<tracks::ArtworkType> (tracks::ArtworkRef (new tracks::ArtworkObject())) },
        { p::artworkStatus, lube::Value::of<lube::Int32Type> (0) },
        { p::mediaType, lube::Value::of<tracks::MediaTypeType> (0) },
    };
    for (const auto& [id, prototype] : prototypes)
        columns.add (lube::Id (id), prototype);
    columns.setColumnFlag (lube::Id (p::artwork), true);
}
} // namespace

//==============================================================================
ITunesCollectionTrack::ITunesCollectionTrack (stuff::Rows* ownerToUse, ITunesTrackModel* modelToUse)
    : tracks::Track (ownerToUse), model (modelToUse)
{
    getPropertyNotifier().addListener (this);
}

ITunesCollectionTrack::~ITunesCollectionTrack()
{
    getPropertyNotifier().removeListener (this);
}

juce::String ITunesCollectionTrack::getLabel() const
{
    return model->name.getPresentationText();
}

const lube::Value& ITunesCollectionTrack::getValue (lube::Id column) const
{
    if ((column.get() >> 32) != 0)
        return getEmptyValue();
    const auto& m = *model;
    switch (column.get())
    {
        case p::status: return getStatusValue();
        case p::name: return m.name;
        case p::artist: return m.artist;
        case p::album: return m.album;
        case p::genre: return m.genre;
        case p::comments: return m.comments;
        case p::year: return m.year;
        case p::rating: return m.rating;
        case p::bpm: return m.tempo;
        case p::track: return m.trackNumber;
        case p::producer: return m.composer;
        case p::grouping: return m.grouping;
        case p::fileType: return m.fileFormat;
        case p::bitrate: return m.bitRate;
        case p::fullpath: return m.location;
        case p::dateCreated: return m.dateAdded;
        case p::fileName: return m.fileName;
        case p::size: return m.size;
        case p::sampleRate: return m.sampleRate;
        case p::duration: return m.duration;
        case p::artwork: return artwork.isDefined() ? artwork : getColumnPrototype (column);
        case p::artworkStatus: return getColumnPrototype (column);
        case p::albumArtist: return m.albumArtist;
        case p::disc: return m.discNumber;
        case p::dateReleased: return m.releaseDate;
        case p::mediaType: return m.mediaType;
        default: return getEmptyValue();
    }
}

void ITunesCollectionTrack::setArtwork (const lube::Value& newArtwork, int)
{
    artwork = newArtwork;
    notifyChanged (lube::Id (p::artwork), artwork);
}

void ITunesCollectionTrack::loadArtwork (lube::Value& out)
{
    out = lube::Value::of<tracks::ArtworkType> (tracks::readSmallArtwork (juce::File (getFilePath())));
    setArtwork (out, 0);
}

void ITunesCollectionTrack::propertyChanged (lube::DynamicPropertyContainer*, const juce::String& name)
{
    if (name == playingProperty)
        addStatusItem (PlayingTrackStatusItem::kind, 0.0f);
}

void ITunesCollectionTrack::propertyRemoved (lube::DynamicPropertyContainer*, const juce::String& name)
{
    if (name == playingProperty)
        removeStatusItem (PlayingTrackStatusItem::kind);
}

//==============================================================================
ITunesPlaylistTrack::ITunesPlaylistTrack (stuff::Rows* ownerToUse, int64_t id, ITunesTrackModel* modelToUse, int64_t positionToUse)
    : ITunesCollectionTrack (ownerToUse, modelToUse), rowId (id), position (lube::Value::of<lube::Int64Type> (positionToUse))
{
}

const lube::Value& ITunesPlaylistTrack::getValue (lube::Id column) const
{
    return column.get() == p::trackNo ? position : ITunesCollectionTrack::getValue (column);
}

//==============================================================================
void ITunesCollectionTracks::fillColumns (lube::Columns& toFill) const
{
    addTrackColumns (toFill, true);
}

bool ITunesCollectionTracks::containsFile (const juce::String& path) const
{
    bool found = false;
    forEachRow ([&] (int64_t, const stuff::Row* row)
    {
        if (auto* track = dynamic_cast<const tracks::Track*> (row); track != nullptr && track->getFilePath() == path)
            found = true;
    });
    return found;
}

void ITunesCollectionTracks::addTrack (ITunesTrackModel* model)
{
    core::Ref<ITunesCollectionTrack> row (new ITunesCollectionTrack (this, model));
    indexRow (row.get());
}

//==============================================================================
ITunesPlaylistTracks::ITunesPlaylistTracks (stuff::Node* nodeToUse, ITunesPlaylistModel* playlistToUse)
    : ITunesCollectionTracks (nodeToUse), playlist (playlistToUse)
{
    fill();
}

void ITunesPlaylistTracks::fillColumns (lube::Columns& toFill) const
{
    toFill.add (lube::Id (p::trackNo), lube::Value::of<lube::Int64Type> ((int64_t) 0));
    addTrackColumns (toFill, false);
}

lube::Id ITunesPlaylistTracks::getOrderColumn() const
{
    return lube::Id (p::trackNo);
}

void ITunesPlaylistTracks::fill()
{
    if (playlist == nullptr)
        return;
    for (size_t i = 0; i < playlist->items.size(); ++i)
    {
        core::Ref<ITunesPlaylistTrack> row (
            new ITunesPlaylistTrack (this, playlist->playlistId + (int64_t) i + 1, playlist->items[i], (int64_t) i + 1));
        indexRow (row.get());
    }
}
} // namespace itracks
