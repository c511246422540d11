// A playlist file of many entries whose files do not exist (a list made on
// another computer): reading it and sorting its entries into one message
// takes time in proportion to the entries, and no list is made.

#include <tracks/tracks_PlaylistCommands.h>

#include <lube/objects/lube_Command.h>

#include <benchmark/benchmark.h>

namespace
{
/** The import's log lines are not what is measured. */
struct QuietLogger final : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

void importMissingEntries (benchmark::State& state)
{
    QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);
    const auto file = juce::File::createTempFile ("m3u");
    {
        juce::MemoryOutputStream text;
        text << "#EXTM3U\r\n";
        for (int i = 0; i < (int) state.range (0); ++i)
            text << "#EXTINF:215,Artist - Title " << i << "\r\n/Volumes/Other Disk/Music/Artist/Album " << i / 12 << "/Track " << i << ".mp3\r\n";
        file.replaceWithData (text.getData(), text.getDataSize());
    }
    for (auto _ : state)
    {
        auto result = tracks::importPlaylistFile (stuff::Uri(), file);
        if (result == nullptr || result->isOk())
            state.SkipWithError ("the import of missing files succeeded");
        benchmark::DoNotOptimize (result);
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
    file.deleteFile();
    juce::Logger::setCurrentLogger (nullptr);
}
BENCHMARK (importMissingEntries)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
}
