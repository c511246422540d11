// An iTunes library of 100,000 tracks and 500 playlists of 200 items: both
// reading passes over the file (goal: under 8 s together), and the rows of
// "Music" sorted by artist (goal: under 200 ms).

#include <itracks/itracks_LibraryReader.h>
#include <itracks/itracks_Nodes.h>
#include <itracks/itracks_Tracks.h>

#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_SortedRows.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int numTracks = 100000;
constexpr int numPlaylists = 500;
constexpr int itemsPerPlaylist = 200;

/** The generated file, written once per run into the temp folder. */
struct GeneratedLibrary
{
    GeneratedLibrary()
    {
        juce::Random random (20261227);
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n";
        for (int id = 1; id <= numTracks; ++id)
        {
            out << "\t\t<key>" << id << "</key>\n\t\t<dict>\n"
                << "\t\t\t<key>Track ID</key><integer>" << id << "</integer>\n"
                << "\t\t\t<key>Persistent ID</key><string>" << juce::String::toHexString ((juce::int64) id * 7919 + 1).toUpperCase() << "</string>\n"
                << "\t\t\t<key>Name</key><string>Track " << id << "</string>\n"
                << "\t\t\t<key>Artist</key><string>Artist " << random.nextInt (5000) << "</string>\n"
                << "\t\t\t<key>Album</key><string>Album " << random.nextInt (10000) << "</string>\n"
                << "\t\t\t<key>Genre</key><string>House</string>\n"
                << "\t\t\t<key>Size</key><integer>" << 5000000 + random.nextInt (5000000) << "</integer>\n"
                << "\t\t\t<key>Total Time</key><integer>" << 180000 + random.nextInt (200000) << "</integer>\n"
                << "\t\t\t<key>BPM</key><integer>" << 90 + random.nextInt (60) << "</integer>\n"
                << "\t\t\t<key>Rating</key><integer>" << 20 * random.nextInt (6) << "</integer>\n"
                << "\t\t\t<key>Date Added</key><date>2015-03-04T05:06:07Z</date>\n"
                << "\t\t\t<key>Location</key><string>file://localhost/Users/dj/Music/Artist%20" << id << "/Track%20" << id << ".mp3</string>\n"
                << "\t\t</dict>\n";
        }
        out << "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
        for (int p = 1; p <= numPlaylists; ++p)
        {
            out << "\t\t<dict>\n\t\t\t<key>Name</key><string>Playlist " << p << "</string>\n"
                << "\t\t\t<key>Playlist ID</key><integer>" << 1000000 + p * 1000 << "</integer>\n"
                << "\t\t\t<key>Playlist Persistent ID</key><string>" << juce::String::toHexString ((juce::int64) p + 0x100).toUpperCase() << "</string>\n"
                << "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
            for (int i = 0; i < itemsPerPlaylist; ++i)
                out << "\t\t\t\t<dict><key>Track ID</key><integer>" << 1 + random.nextInt (numTracks) << "</integer></dict>\n";
            out << "\t\t\t</array>\n\t\t</dict>\n";
        }
        out << "\t</array>\n</dict>\n</plist>\n";
        ok = file.getFile().replaceWithData (out.getData(), out.getDataSize());
    }

    static GeneratedLibrary& get()
    {
        static GeneratedLibrary generated;
        return generated;
    }

    juce::TemporaryFile file { ".xml" };
    bool ok = false;
};

void readBothPasses (benchmark::State& state)
{
    auto& generated = GeneratedLibrary::get();
    if (! generated.ok)
        return state.SkipWithError ("the library file was not written");
    for (auto _ : state)
    {
        itracks::ITunesLibrary library;
        {
            itracks::ITunesLibraryRapidXmlReader playlists (library);
            if (! playlists.open (generated.file.getFile()))
                return state.SkipWithError ("the library did not open");
            playlists.readPlaylists();
        }
        {
            itracks::ITunesLibraryRapidXmlReader tracks (library);
            tracks.open (generated.file.getFile());
            tracks.read();
        }
        if (library.getNumTracks() != numTracks || library.getNumPlaylists() != numPlaylists)
            return state.SkipWithError ("the library was not read whole");
        benchmark::DoNotOptimize (library.findPlaylist (0x101));
    }
}
BENCHMARK (readBothPasses)->Unit (benchmark::kMillisecond)->Iterations (3);

void sortMusicByArtist (benchmark::State& state)
{
    auto& generated = GeneratedLibrary::get();
    if (! generated.ok)
        return state.SkipWithError ("the library file was not written");
    itracks::ITunesLibrary library;
    core::Ref<stuff::Node> music (new itracks::ITunesCollectionContentNode (nullptr));
    core::Ref<itracks::ITunesCollectionTracks> rows (new itracks::ITunesCollectionTracks (music.get()));
    {
        itracks::ITunesLibraryRapidXmlReader reader (library);
        reader.open (generated.file.getFile());
        reader.read();
    }
    for (const auto& model : library.getTracksInOrder())
        rows->addTrack (model.get());
    for (auto _ : state)
    {
        core::Ref<stuff::Rows> sorted (new stuff::SortedRows (rows.get(), lube::Id ((uint64_t) tracks::property::artist), true));
        benchmark::DoNotOptimize (sorted->getRow (lube::Index (0)));
    }
}
BENCHMARK (sortMusicByArtist)->Unit (benchmark::kMillisecond);
} // namespace

