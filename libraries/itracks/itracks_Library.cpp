#include <itracks/itracks_Library.h>

#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_RatingType.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace itracks
{
namespace
{
lube::Value noText() { return lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String()); }

// The visible ones of a list, rebuilt into the cache on every call.
const std::vector<ITunesPlaylistModel*>& visibleOf (const std::vector<ITunesPlaylistModel*>& all, std::vector<ITunesPlaylistModel*>& cache)
{
    cache.clear();
    for (auto* p : all)
        if (p->visible)
            cache.push_back (p);
    return cache;
}
}

ITunesTrackModel::ITunesTrackModel()
    : name (noText()), artist (noText()), albumArtist (noText()), composer (noText()), album (noText()),
      genre (lube::Value::of<tracks::GenreType> (juce::String())),
      comments (lube::Value::of<lube::LimitedTextType> (juce::String())),
      size (lube::Value::of<lube::BytesType> ((int64_t) 0)),
      trackNumber (lube::Value::of<tracks::TrackIndexType> (0)),
      discNumber (lube::Value::of<tracks::DiscType> ((int16_t) 0)),
      tempo (lube::Value::of<tracks::TempoType> (0.0)),
      rating (lube::Value::of<stuff::RatingType> (0)),
      duration (lube::Value::of<lube::RelativeTimeType> (0.0)),
      fileFormat (lube::Value::of<tracks::FileFormatType> (0)),
      year (lube::Value::of<tracks::YearType> (0)),
      grouping (noText()),
      releaseDate (lube::Value::of<lube::DateType> ((int64_t) 0)),
      sampleRate (lube::Value::of<lube::SampleRateType> (0.0)),
      bitRate (lube::Value::of<tracks::BitRateType> (0)),
      location (lube::Value::of<lube::StringType> (juce::String())),
      dateAdded (lube::Value::of<lube::DateAndTimeType> ((int64_t) 0)),
      mediaType (lube::Value::of<tracks::MediaTypeType> (0))
{
}

const std::vector<ITunesPlaylistModel*>& ITunesPlaylistModel::getChildren (bool includeHidden)
{
    return includeHidden ? children : visibleOf (children, visibleChildren);
}

//==============================================================================
void ITunesLibrary::addTrack (ITunesTrackModel* track)
{
    tracks.emplace_back (track);
    trackIndex[track->trackId].push_back (track);
}

void ITunesLibrary::removeTrack (ITunesTrackModel* track)
{
    core::Ref<ITunesTrackModel> keep (track);
    // An earlier model of the same id is found again afterwards.
    if (auto found = trackIndex.find (track->trackId); found != trackIndex.end())
    {
        auto& sameId = found->second;
        sameId.erase (std::remove (sameId.begin(), sameId.end(), track), sameId.end());
        if (sameId.empty())
            trackIndex.erase (found);
    }
    // A dropped track is the one added last: found from the end at once.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        if (it->get() == track)
        {
            tracks.erase (std::next (it).base());
            break;
        }
}

void ITunesLibrary::removeTracks (const std::vector<core::Ref<ITunesTrackModel>>& taken)
{
    std::unordered_set<const ITunesTrackModel*> gone;
    for (const auto& t : taken)
        gone.insert (t.get());
    tracks.erase (std::remove_if (tracks.begin(), tracks.end(), [&gone] (const auto& t) { return gone.count (t.get()) != 0; }), tracks.end());
    trackIndex.clear();
    for (const auto& t : tracks)
        trackIndex[t->trackId].push_back (t.get());
}

ITunesTrackModel* ITunesLibrary::findTrack (int64_t trackId) const
{
    const auto found = trackIndex.find (trackId);
    return found != trackIndex.end() && ! found->second.empty() ? found->second.back() : nullptr;
}

bool ITunesLibrary::holds (const ITunesTrackModel* track) const
{
    const auto found = trackIndex.find (track->trackId);
    return found != trackIndex.end() && std::find (found->second.begin(), found->second.end(), track) != found->second.end();
}

bool ITunesLibrary::addPlaylist (ITunesPlaylistModel* playlist)
{
    return playlists.emplace (playlist->persistentId, core::Ref<ITunesPlaylistModel> (playlist)).second;
}

ITunesPlaylistModel* ITunesLibrary::findPlaylist (int64_t persistentId) const
{
    const auto found = playlists.find (persistentId);
    return found != playlists.end() ? found->second.get() : nullptr;
}

void ITunesLibrary::removePlaylist (ITunesPlaylistModel* playlist)
{
    if (playlist == nullptr)
        return;
    const core::Ref<ITunesPlaylistModel> keep (playlist);
    if (playlist->parentPersistentId != 0)
        if (auto* parent = findPlaylist (playlist->parentPersistentId))
            parent->children.erase (std::remove (parent->children.begin(), parent->children.end(), playlist), parent->children.end());
    if (const auto found = playlists.find (playlist->persistentId); found != playlists.end() && found->second.get() == playlist)
        playlists.erase (found);
}

void ITunesLibrary::addTopLevelPlaylist (ITunesPlaylistModel* playlist)
{
    if (findPlaylist (playlist->persistentId) != playlist)
        unindexed.emplace_back (playlist);
    topLevel.push_back (playlist);
}

const std::vector<ITunesPlaylistModel*>& ITunesLibrary::getTopLevelPlaylists (bool includeHidden)
{
    return includeHidden ? topLevel : visibleOf (topLevel, visibleTopLevel);
}

void ITunesLibrary::clear()
{
    topLevel.clear();
    visibleTopLevel.clear();
    trackIndex.clear();
    tracks.clear();
    playlists.clear();
    unindexed.clear();
}
} // namespace itracks
