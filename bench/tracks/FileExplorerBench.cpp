// A folder of the file explorer scanned into rows: 2,000 files of which
// 1,000 are tracks (aim: under one second on one core). The track files are
// empty, so what is measured is the listing, the pattern test and the file
// tracks with their failed tag reads, not the decoding of audio.

#include <tracks/tracks_FileExplorer.h>

#include <benchmark/benchmark.h>

static void BM_ScanAFolderOf2000Files (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("explorer_bench");
    folder.createDirectory();
    for (int i = 0; i < 1000; ++i)
    {
        folder.getChildFile ("track " + juce::String (i) + ".wav").create();
        folder.getChildFile ("note " + juce::String (i) + ".txt").create();
    }
    for (auto _ : state)
    {
        core::Ref<tracks::LocalDirectoryTracks> rows (new tracks::LocalDirectoryTracks (nullptr, folder, false));
        if (rows->getSize().get() != 1000)
            state.SkipWithError ("the folder did not give its 1,000 tracks");
        benchmark::DoNotOptimize (rows.get());
    }
    folder.deleteRecursively();
}
BENCHMARK (BM_ScanAFolderOf2000Files)->Unit (benchmark::kMillisecond);
