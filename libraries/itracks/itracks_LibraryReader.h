#pragma once

// Reading an iTunes library file (the XML property list iTunes writes). A
// file is read in two passes, each by a fresh reader over the same library:
// the playlist pass (names, ids, nesting, flags) and the track pass (every
// track, then each known playlist's items). Keys are matched by a 32-bit
// hash of their text; keys that are not understood are skipped.

#include <itracks/itracks_Library.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace itracks
{
/** The key hash: h = h * 31 + c over the bytes, each taken as signed. */
int32_t hashKey (const char* text) noexcept;
int32_t hashKey (const juce::String& text);

/** "Rating" 0-100 as the 0-255 of the rating column. */
int32_t ratingFromITunes (int32_t rating) noexcept;

/** The file path of a "Location" value (a file Uri): percent-decoded, what
    follows the last "file://localhost/" (any case) or a host-less "file://",
    and a drive letter not below the root. The remote device's iTunes mirror
    decodes by a rule of its own (druvo::ITunesParser::pathOfLocation). */
juce::String pathFromLocation (const juce::String& location);
/** The format code of a location's extension (MP3 3, M4A 4, WAV 1, AIFF 2, else 0). */
int32_t formatFromLocation (const juce::String& location);

class ITunesLibraryReader
{
public:
    explicit ITunesLibraryReader (ITunesLibrary& libraryToFill) : library (libraryToFill) {}
    virtual ~ITunesLibraryReader() = default;

    /** Loads and parses the file; false (keeping nothing) when it cannot be read or parsed. */
    virtual bool open (const juce::File& file) = 0;
    /** The track pass. */
    virtual void read() = 0;

    void addListener (ITunesLibraryReaderListener* listener) { listeners.push_back (listener); }
    /** The running pass stops after its current item. Any thread. */
    void cancel() noexcept { cancelled = true; }
    bool isCancelled() const noexcept { return cancelled; }
    ITunesLibrary& getLibrary() noexcept { return library; }

protected:
    void notifyTrack (int index, int total, ITunesTrackModel& track);
    void notifyPlaylist (int index, int total, ITunesPlaylistModel* playlist);

    using TrackIdentityHandler = std::function<void (ITunesLibraryReader&, ITunesTrackModel&, const juce::String&)>;
    using TrackFieldHandler = std::function<void (ITunesTrackModel&, const juce::String&)>;
    using PlaylistIdentityHandler = std::function<bool (ITunesLibraryReader&, ITunesPlaylistModel&, const juce::String&)>;
    using PlaylistFieldHandler = std::function<void (ITunesPlaylistModel&, const juce::String& element, const juce::String&)>;

    std::map<int32_t, TrackIdentityHandler> trackIdentityHandlers;
    std::map<int32_t, TrackFieldHandler> trackFieldHandlers;
    std::map<int32_t, PlaylistIdentityHandler> playlistIdentityHandlers;
    std::map<int32_t, PlaylistFieldHandler> playlistFieldHandlers;

    ITunesLibrary& library;

private:
    std::vector<ITunesLibraryReaderListener*> listeners;
    std::atomic<bool> cancelled { false };
};

/** The reader used throughout. The file is held in memory and read as a
    stream of events by the program's safe XML reader (no tree is built).
    Each pass checks the document as it reads it; when it proves broken (a
    file left half-written), what read whole stays and the error is kept:
    the playlist pass keeps the playlists whose dictionaries closed, the
    track pass the tracks whose dictionaries closed, and fills only the
    playlists that closed; the item the document broke in is taken back. */
class ITunesLibraryRapidXmlReader : public ITunesLibraryReader
{
public:
    explicit ITunesLibraryRapidXmlReader (ITunesLibrary& libraryToFill);
    ~ITunesLibraryRapidXmlReader() override;

    bool open (const juce::File& file) override;
    void read() override;
    /** The playlist pass. */
    virtual void readPlaylists();

    /** What the last failed open or pass said (empty after a good one); a
        pass that kept what read whole of a broken document says why it
        stopped. */
    const juce::String& getError() const noexcept { return error; }
    /** The tracks the last track pass left out because their locations name
        no regular file (a device, a FIFO, a folder, /proc, /sys, /dev), or a
        file of a type no media format reads. */
    int getNumNotFiles() const noexcept { return notFiles; }
    int getNumNotTrackFiles() const noexcept { return notTracks; }
    /** ... and because their locations hold a line break. */
    int getNumLineBreaks() const noexcept { return lineBreaks; }
    /** The playlist items naming a track the pass left out (each time it is
        named), left out of their playlists, and the playlists that hold no
        item for it. */
    int getNumPlaylistItemsLeftOut() const noexcept { return itemsLeftOut; }
    int getNumPlaylistsMadeEmpty() const noexcept { return listsMadeEmpty; }

    /** Handlers of the passes; they live in the reader's source. */
    struct TrackPass;
    struct PlaylistPass;

private:
    /** Runs the key's handler of the track tables; false when none knows the key. */
    bool handleTrackPair (ITunesTrackModel& model, const std::string& key, const juce::String& value);
    /** False when an identity handler refused the playlist. */
    bool handlePlaylistPair (ITunesPlaylistModel& model, const std::string& key, const std::string& element, const juce::String& value);
    void finishPlaylist (core::Ref<ITunesPlaylistModel>& model, bool refused);

    juce::MemoryBlock buffer;
    juce::String source, error;
    int notFiles = 0, notTracks = 0, lineBreaks = 0, itemsLeftOut = 0, listsMadeEmpty = 0;
};
} // namespace itracks
