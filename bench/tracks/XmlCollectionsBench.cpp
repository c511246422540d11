// Reading a large rekordbox collection: 100,000 entries and 1,000 playlists
// of 100 location keys each, written once into a temporary file. The goal is
// under 10 s for the whole read with the peak memory below three times the
// file's size; the counters report the file size and the resident growth.

#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_ImportXmlCollection.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_XmlLibrary.h>

#include <lube/lube_Library.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks_db/tracks_db_Collection.h>

#include "../BareDisplay.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
const juce::File& collectionFile()
{
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tandro_bench_rekordbox.xml");
        std::ofstream out (f.getFullPathName().toStdString(), std::ios::binary);
        const int tracks = 100000;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
               "<PRODUCT Name=\"rekordbox\" Version=\"6\" Company=\"x\"/>\n<COLLECTION Entries=\""
            << tracks << "\">\n";
        for (int i = 1; i <= tracks; ++i)
            out << "<TRACK TrackID=\"" << i << "\" Name=\"Track " << i << "\" Artist=\"Artist " << (i % 977)
                << "\" Album=\"Album\" Genre=\"House\" Kind=\"MP3 File\" Size=\"8000000\" TotalTime=\"300\" AverageBpm=\"124.00\" "
                   "DateAdded=\"2020-01-02\" BitRate=\"320\" SampleRate=\"44100\" Location=\"file://localhost/music/crate%20"
                << (i % 50) << "/track%20" << i << ".mp3\">"
                << "<TEMPO Inizio=\"0.100\" Bpm=\"124.00\" Metro=\"4/4\" Battito=\"1\"/>"
                   "<POSITION_MARK Name=\"\" Type=\"0\" Start=\"1.5\" Num=\"0\"/></TRACK>\n";
        out << "</COLLECTION>\n<PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\" Count=\"1000\">\n";
        for (int l = 0; l < 1000; ++l)
        {
            out << "<NODE Name=\"List " << l << "\" Type=\"1\" KeyType=\"1\" Entries=\"100\">";
            for (int k = 0; k < 100; ++k)
            {
                const int i = 1 + (l * 100 + k * 7) % tracks;
                out << "<TRACK Key=\"file://localhost/music/crate%20" << (i % 50) << "/track%20" << i << ".mp3\"/>";
            }
            out << "</NODE>\n";
        }
        out << "</NODE></PLAYLISTS>\n</DJ_PLAYLISTS>\n";
        return f;
    }();
    return file;
}

// The heap in use (small blocks and mapped ones): steadier than the resident
// size, which the allocator's trimming and the kernel move from run to run.
int64_t heapBytes()
{
    const auto info = mallinfo2();
    return (int64_t) (info.uordblks + info.hblkhd);
}

int64_t residentBytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("VmRSS:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue() * 1024;
}

void readLargeRekordboxCollection (benchmark::State& state)
{
    const auto& file = collectionFile();
    int64_t growth = 0, heap = 0;
    for (auto _ : state)
    {
        const auto before = residentBytes();
        const auto heapBefore = heapBytes();
        tracks::XmlLibrary library;
        tracks::RkbLibraryReader reader (library);
        if (! reader.open (file) || ! reader.read())
            state.SkipWithError (reader.getError().toRawUTF8());
        growth = std::max (growth, residentBytes() - before);
        heap = std::max (heap, heapBytes() - heapBefore);
        benchmark::DoNotOptimize (library.getNumTracks());
    }
    state.counters["file_MB"] = (double) file.getSize() / 1e6;
    state.counters["resident_growth_MB"] = (double) growth / 1e6;
    state.counters["growth_per_file_size"] = (double) growth / (double) file.getSize();
    state.counters["heap_growth_MB"] = (double) heap / 1e6;
    state.counters["heap_per_file_size"] = (double) heap / (double) file.getSize();
}
BENCHMARK (readLargeRekordboxCollection)->Unit (benchmark::kMillisecond)->Iterations (1);

// The track phase of the import: the 100,000 entries of the same file go
// into a new collection's music. Goal: under 60 s, in one transaction. The
// update of the music holds one transaction for the rows inserted in it,
// and the grids' analysis documents are synced to the disk together at its
// end (each row committed and each document synced on its own made about
// 40 rows a second).
void importHundredThousandTracks (benchmark::State& state)
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
    juce::ignoreUnused (gui);
    tandro::bench::ignoreXErrorsOfBareServer(); // the import's progress window is made on the desktop
    lube::initialise();
    tracks_db::initialise();
    stuff::registerColumnKinds();
    tracks::registerTrackPropertyNames();
    tracks::registerCollectionTrackPropertyNames();
    tracks::registerXmlCollectionSchemes();

    const auto& file = collectionFile();
    auto source = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot ("rekordbox-tracks", file.getFullPathName()), true);
    auto root = source != nullptr ? source->getRootNode() : nullptr;
    if (root == nullptr)
    {
        state.SkipWithError ("the rekordbox file gave no repository");
        return;
    }
    root->ensureChildrenLoaded();
    auto all = root->findChildAt (lube::Id (2));
    if (all == nullptr)
    {
        state.SkipWithError ("the repository has no \"All Tracks\"");
        return;
    }
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("xml_import_bench", {});
    int round = 0, added = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto collection = tracks_db::Collection::create (folder.getChildFile ("c" + juce::String (round++) + ".tandrodb"));
        if (collection == nullptr)
        {
            state.SkipWithError ("no collection");
            break;
        }
        tracks::XmlImportProgressWindow window (collection->getMusicUri(), collection->getPlaylistsUri(), *root, false);
        state.ResumeTiming();
        window.importTracks (*all, collection->getMusicUri());
        state.PauseTiming();
        added = window.getNumAdded();
        collection->close();
        state.ResumeTiming();
    }
    state.counters["added"] = added;
    source->close();
    folder.deleteRecursively();
}
BENCHMARK (importHundredThousandTracks)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
} // namespace
