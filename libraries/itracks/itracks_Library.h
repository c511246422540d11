#pragma once

// What one iTunes library file yields: a model per track and per playlist,
// the library that indexes them, and the listener that hears the readers
// go through the file.

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <lube/types/lube_Value.h>

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace itracks
{
/** One track of the library; a plain record that the readers fill and the
    rows show. */
struct ITunesTrackModel : public core::RefCounted
{
    ITunesTrackModel();

    int64_t trackId = 0;
    int64_t persistentId = 0;

    lube::Value name, artist, albumArtist, composer, album, genre, comments, size, trackNumber, discNumber, tempo, rating,
        duration, fileFormat, year, grouping, releaseDate, sampleRate, bitRate, location, fileName, dateAdded, mediaType;
};

/** One playlist or playlist folder. The items and children are not owned:
    the library keeps every track and playlist alive. */
struct ITunesPlaylistModel : public core::RefCounted
{
    juce::String name;
    int64_t playlistId = 0;
    int64_t persistentId = 0;
    int64_t parentPersistentId = 0;
    bool visible = true;
    bool folder = false;
    bool smart = false;
    std::vector<ITunesTrackModel*> items;
    std::vector<ITunesPlaylistModel*> children;

    /** All children, or the visible ones in their order (rebuilt on every call). */
    const std::vector<ITunesPlaylistModel*>& getChildren (bool includeHidden);

private:
    std::vector<ITunesPlaylistModel*> visibleChildren;
};

class ITunesLibrary
{
public:
    ITunesLibrary() = default;

    /** Keeps the model under its track id; a later model of the same id is
        the one found from then on. */
    void addTrack (ITunesTrackModel* track);
    void removeTrack (ITunesTrackModel* track);
    /** Takes out every one of the models at once. */
    void removeTracks (const std::vector<core::Ref<ITunesTrackModel>>& models);
    ITunesTrackModel* findTrack (int64_t trackId) const;
    /** Whether the model is kept (also when a later model of its id hides it). */
    bool holds (const ITunesTrackModel* track) const;
    int getNumTracks() const noexcept { return (int) tracks.size(); }
    /** Every track model, in the order read. */
    const std::vector<core::Ref<ITunesTrackModel>>& getTracksInOrder() const noexcept { return tracks; }

    /** False when a playlist of that persistent id is already kept. */
    bool addPlaylist (ITunesPlaylistModel* playlist);
    ITunesPlaylistModel* findPlaylist (int64_t persistentId) const;
    /** Takes the model out of the index (when it is the one kept under its
        id) and out of its parent's children. */
    void removePlaylist (ITunesPlaylistModel* playlist);
    int getNumPlaylists() const noexcept { return (int) playlists.size(); }

    /** Also keeps a model that has no persistent id (and so no place in the index). */
    void addTopLevelPlaylist (ITunesPlaylistModel* playlist);
    /** All top-level playlists, or the visible ones (rebuilt on every call). */
    const std::vector<ITunesPlaylistModel*>& getTopLevelPlaylists (bool includeHidden);

    void clear();

private:
    // Every model read stays here; the index finds the latest of an id.
    std::vector<core::Ref<ITunesTrackModel>> tracks;
    std::map<int64_t, std::vector<ITunesTrackModel*>> trackIndex;
    std::map<int64_t, core::Ref<ITunesPlaylistModel>> playlists;
    std::vector<ITunesPlaylistModel*> topLevel, visibleTopLevel;
    std::vector<core::Ref<ITunesPlaylistModel>> unindexed;

    JUCE_DECLARE_NON_COPYABLE (ITunesLibrary)
};

class ITunesLibraryReader;

/** Hears the readers; called on the reading thread. */
class ITunesLibraryReaderListener
{
public:
    virtual void trackRead (ITunesLibraryReader&, int index, int total, ITunesTrackModel& track) = 0;
    /** A null model: the playlist was refused. */
    virtual void playlistRead (ITunesLibraryReader&, int index, int total, ITunesPlaylistModel* playlist) = 0;
    virtual void libraryRead (ITunesLibraryReader&) {}

protected:
    ~ITunesLibraryReaderListener() = default;
};
} // namespace itracks
