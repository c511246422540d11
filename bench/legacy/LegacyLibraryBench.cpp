// The earlier program's library of 10,000 tracks in 100 playlists, as a
// ".drux" file. Goals: loading it (parsing, records, playlists, both
// indexes) under 2 s; a lookup by location and one by id each under 1 µs.

#include <legacy/legacy_LegacyLibrary.h>

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace legacyBench
{
constexpr int numTracks = 10000, numPlaylists = 100, tracksPerPlaylist = 50;

juce::String location (int i)
{
    return "/home/dj/Music/Artist " + juce::String (i % 500) + "/Track " + juce::String (i) + ".mp3";
}

// The document written out by hand: the attributes a ".drux" track carries.
juce::File writeLibrary()
{
    static const juce::File file = []
    {
        auto made = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("legacy_bench", ".drux");
        juce::String text;
        text.preallocateBytes (6 << 20);
        text << "<TLZ version=\"1.0\"><Collection><Tracks>\n";
        for (int i = 1; i <= numTracks; ++i)
            text << "<Track TrackID=\"" << i << "\" Location=\"file://localhost/" << location (i).replace (" ", "%20")
                 << "\" Name=\"Track " << i << "\" Artist=\"Artist " << (i % 500) << "\" Album=\"Album " << (i % 900)
                 << "\" Genre=\"House\" BPM=\"" << (120 + i % 10) << ".5\" TotalTime=\"" << (180000 + i)
                 << "\" Bitrate=\"320\" FileType=\"MP3\" AddTime=\"1234567890000\" locationSave=\"1000;2000;3000\""
                 << " loopSave=\"4000:4.0\" startPosition=\"250\" gainMedia=\"-2.5\" rating=\"3\" date=\"2004\" keysong=\"8A\"/>\n";
        text << "</Tracks><Playlists>\n";
        for (int p = 0; p < numPlaylists; ++p)
        {
            text << "<Playlist Name=\"Set " << p << "\"";
            for (int t = 0; t < tracksPerPlaylist; ++t)
                text << " T" << t << "=\"" << (1 + (p * 97 + t * 13) % numTracks) << "\"";
            text << "/>\n";
        }
        text << "</Playlists><Groups/></Collection></TLZ>\n";
        made.replaceWithText (text);
        return made;
    }();
    return file;
}

void loadLibrary (benchmark::State& state)
{
    const auto file = writeLibrary();
    for (auto _ : state)
    {
        legacy::LegacyLibrary library (file.getFullPathName());
        if (! library.load() || library.getTrackLocations().size() != numTracks || (int) library.getPlaylists().size() != numPlaylists)
            state.SkipWithError ("the library did not load whole");
        benchmark::DoNotOptimize (library.getTrackLocations().size());
    }
}
BENCHMARK (loadLibrary)->Unit (benchmark::kMillisecond)->Iterations (3);

struct Loaded
{
    legacy::LegacyLibrary library { writeLibrary().getFullPathName() };
    bool loaded = library.load();
};

Loaded& loaded()
{
    static Loaded once;
    return once;
}

void findByLocation (benchmark::State& state)
{
    auto& l = loaded();
    juce::StringArray locations;
    for (int i = 0; i < 1000; ++i)
        locations.add (location (1 + (i * 7919) % numTracks));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (l.library.findTrackIdByLocation (locations.getReference (i++ % 1000)));
}
BENCHMARK (findByLocation)->Unit (benchmark::kNanosecond);

void findById (benchmark::State& state)
{
    auto& l = loaded();
    int32_t id = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (l.library.findTrackById (id));
        id = id % numTracks + 1;
    }
}
BENCHMARK (findById)->Unit (benchmark::kNanosecond);
} // namespace legacyBench
