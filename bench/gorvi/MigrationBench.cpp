// "Migrate Now" over a generated library of the earlier program: 10,000
// tracks (short WAVs, each with a name, an artist, a tempo, a gain, two
// saved cues and a loop) and 100 lists of 100 tracks. Goal: the whole
// migration under 60 s on one core (the process is bound to one CPU before
// anything starts, so the steps' worker threads share it).

#include <gorvi/gorvi_Migration.h>
#include <gorvi/gorvi_Module.h>

#include <legacy/tests/fixtures/legacy_FixtureWriter.h>
#include <lube/lube_Library.h>
#include <skarn/skarn_WindowManagerHints.h>
#include <stuff/stuff_ColumnKinds.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "AudioFiles.h"
#include "BrowserBench.h"

#include <benchmark/benchmark.h>

#include <sched.h>

namespace
{
constexpr int migratedTracks = 10000, migratedLists = 100, tracksPerList = 100;

bool bindToOneCore()
{
    cpu_set_t current;
    CPU_ZERO (&current);
    if (sched_getaffinity (0, sizeof (current), &current) != 0)
        return false;
    for (size_t cpu = 0; cpu < (size_t) CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &current))
        {
            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (cpu, &one);
            return sched_setaffinity (0, sizeof (one), &one) == 0;
        }
    return false;
}

struct GeneratedLibrary
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("migration_bench", {});
    juce::File library = folder.getChildFile ("library.drux");
    bool ready = false;

    GeneratedLibrary()
    {
        // The steps' progress windows open on the desktop (the shared set-up
        // ignores a bare display's X errors).
        tandro::bench::initialiseBrowser();
        gorvi::registerCommandProviders(); // the files drop "Adding Tracks" imports through
        skarn::announceCloseRequests(); // as the program does at its start

        const auto music = folder.getChildFile ("Music");
        if (! music.createDirectory())
            return;
        // One short silent WAV, copied under every name.
        const auto model = folder.getChildFile ("model.wav");
        {
            juce::AudioBuffer<float> silence (1, 441);
            silence.clear();
            if (! tandro::test::writeWav (model, silence, 44100.0))
                return;
        }
        legacy::fixtures::TlzLibrary written;
        for (int i = 1; i <= migratedTracks; ++i)
        {
            const auto file = music.getChildFile ("Track " + juce::String (i).paddedLeft ('0', 5) + ".wav");
            if (! model.copyFileTo (file))
                return;
            written.tracks.push_back ({ { "TrackID", juce::String (i) }, { "Location", file.getFullPathName() },
                                        { "Name", "Name " + juce::String (i) }, { "Artist", "Artist " + juce::String (i % 300) },
                                        { "BPM", juce::String (100 + i % 40) }, { "gainMedia", "2" },
                                        { "locationSave", "1000\tIntro\n2000\tDrop\n" }, { "loopSave", "4000\t4.0\t\tBar\n" } });
        }
        for (int l = 0; l < migratedLists; ++l)
        {
            juce::StringArray list { "List " + juce::String (l) };
            for (int k = 0; k < tracksPerList; ++k)
                list.add (juce::String (1 + (l * 37 + k * 101) % migratedTracks));
            written.playlists.push_back (list);
        }
        ready = legacy::fixtures::writeTlz (library, written);
    }

    static GeneratedLibrary& get()
    {
        static auto* made = new GeneratedLibrary();
        // The 10,000 files go with the process (the library itself is kept
        // past the framework's shut-down).
        static const struct Remover
        {
            juce::File folder;
            ~Remover() { folder.deleteRecursively(); }
        } remover { made->folder };
        return *made;
    }
};

void BM_MigrateTenThousandTracks (benchmark::State& state)
{
    if (! bindToOneCore())
    {
        state.SkipWithError ("the process could not be bound to one core");
        return;
    }
    auto& generated = GeneratedLibrary::get();
    if (! generated.ready)
    {
        state.SkipWithError ("the legacy library could not be written");
        return;
    }
    int round = 0;
    for (auto _ : state)
    {
        const auto target = generated.folder.getChildFile ("migrated " + juce::String (round++) + ".tandrodb");
        std::vector<gorvi::MigrationStepTime> steps;
        auto collection = gorvi::Migration::run (generated.library, target, nullptr, &steps);
        if (collection == nullptr)
        {
            state.SkipWithError ("the migration failed");
            return;
        }
        auto rows = collection->getMusicRows();
        state.counters["tracks"] = rows != nullptr ? (double) rows->getSize().get() : 0.0;
        // Each step on its own, in seconds ("Updating Track Properties" is "properties_s").
        const std::pair<const char*, const char*> counters[] = {
            { "Loading Tracks", "loading_s" },          { "Adding Tracks", "adding_s" },
            { "Pairing Tracks", "pairing_s" },          { "Rebuilding Track Lists", "lists_s" },
            { "Updating Track Properties", "properties_s" }, { "Updating Track Analyses", "analyses_s" },
            { "Updating Track Qualities", "qualities_s" }, { "Finishing", "finishing_s" },
        };
        for (const auto& step : steps)
            for (const auto& [name, counter] : counters)
                if (step.name == name)
                    state.counters[counter] = step.seconds;
        state.PauseTiming();
        collection->close();
        collection = nullptr;
        target.deleteFile();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_MigrateTenThousandTracks)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
} // namespace
