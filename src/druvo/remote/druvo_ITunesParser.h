#pragma once

// The iTunes mirror for the remote device: a thread ("iTunes Parser") copies
// the tracks, playlists and playlist items of the iTunes library file into a
// small database of its own ("iTunesNolva.db" in the per-user application
// data folder), hands it to the remote server, then stores a 100 x 100 PNG
// of each track's embedded cover in it. The server then answers the iTunes
// Tabs from the mirror with the same SQL as for the collection.

#include <druvo/remote/druvo_DruvoHttpServer.h>

#include <juce_core/juce_core.h>

namespace druvo
{
class ITunesParser : public juce::Thread
{
public:
    ITunesParser();
    ~ITunesParser() override;

    void setArtworkOnly (bool artworkOnly) noexcept { artworkOnlyFlag = artworkOnly; }
    void setLibraryPath (const juce::String& path) { libraryPath = path; }
    /** Kept only: the mirror's path is its own. */
    void setDatabasePath (const juce::String& path) { databasePath = path; }
    void setServer (DruvoHttpServer* serverToTell) noexcept { server = serverToTell; }
    void setDatabase (sqlite_wrapper::Database* mirror) noexcept { database = mirror; }
    void setTrackCount (int count) noexcept { trackCount = count; }
    int getTrackCount() const noexcept { return trackCount; }

    void run() override;

    /** The mirror file: the application data folder's "iTunesNolva.db". */
    static juce::File getMirrorFile();
    /** Another folder for the mirror file (checks); empty: the default one. */
    static void setMirrorFolder (const juce::File& folder);

    /** This system's path of a library "Location": percent-decoded, without
        what comes before and in the first "file://localhost" (any case); no
        other change. The browser's reader (itracks::pathFromLocation) cuts at
        the last one and also reads "file://" without a host: the two follow
        rules of their own, and the tests show them side by side. */
    static juce::String pathOfLocation (const juce::String& location);

    /** Makes the thumbnails of tracks 1 to count (false when asked to stop). */
    bool runArtworkPass();

private:
    struct Playlist
    {
        juce::String name, persistentId;
        int id = 0;
    };

    void readTrack (const juce::XmlElement& dictionary);
    void readPlaylist (const juce::XmlElement& dictionary);

    bool artworkOnlyFlag = false;
    juce::String libraryPath, databasePath;
    sqlite_wrapper::Database* database = nullptr;
    DruvoHttpServer* server = nullptr;
    int trackCount = 0;
    juce::StringArray parentIds;

    JUCE_DECLARE_NON_COPYABLE (ITunesParser)
};
} // namespace druvo
