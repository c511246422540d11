// Reading a large rekordbox collection: 100,000 entries and 1,000 playlists
// of 100 location keys each, written once into a temporary file. The goal is
// under 10 s for the whole read with the peak memory below three times the
// file's size; the counters report the file size and the resident growth.
// The whole import of that file as the DJ starts it (open, read, tracks,
// playlists) in a new home folder, and hostile libraries the reader refuses
// at its limits: a million entries, and one attribute of 100 MB.

#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_ImportXmlCollection.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_XmlLibrary.h>

#include <lube/lube_Library.h>
#include <stuff/stuff_Browser.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_NodeTree.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks_db/tracks_db_Collection.h>

#include "../BareDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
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

// What an import needs of the program: the framework with a desktop (the
// import's windows are made on it), the collection's types and the other
// programs' schemes.
void initialiseImports()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
    juce::ignoreUnused (gui);
    tandro::bench::ignoreXErrorsOfBareServer();
    lube::initialise();
    tracks_db::initialise();
    stuff::registerColumnKinds();
    tracks::registerTrackPropertyNames();
    tracks::registerCollectionTrackPropertyNames();
    tracks::registerXmlCollectionSchemes();
}

// A new collection in the folder for a round; the benchmark is skipped without one.
auto newCollection (benchmark::State& state, const juce::File& folder, int& round)
{
    auto collection = tracks_db::Collection::create (folder.getChildFile ("c" + juce::String (round++) + ".tandrodb"));
    if (collection == nullptr)
        state.SkipWithError ("no collection");
    return collection;
}

// The track phase of the import: the 100,000 entries of the same file go
// into a new collection's music. Goal: under 60 s, in one transaction. The
// update of the music holds one transaction for the rows inserted in it,
// and the grids' analysis documents are synced to the disk together at its
// end (each row committed and each document synced on its own made about
// 40 rows a second).
void importHundredThousandTracks (benchmark::State& state)
{
    initialiseImports();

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
        auto collection = newCollection (state, folder, round);
        if (collection == nullptr)
            break;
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

// The largest resident size while a piece of work runs, as the kernel keeps
// it (its peak mark is reset when the work starts): an upper bound of the
// heap's peak, since the file is read, not mapped. Sampling the heap itself
// (mallinfo2 walks every free block under the allocator's lock) slowed the
// import it measured several times over.
class PeakWatch
{
public:
    PeakWatch()
    {
        juce::File ("/proc/self/clear_refs").replaceWithText ("5");
        residentBefore = residentBytes();
        heapBefore = heapBytes();
    }

    static int64_t residentPeak()
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        return status.fromFirstOccurrenceOf ("VmHWM:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getLargeIntValue() * 1024;
    }

    int64_t residentGrowth() const { return residentPeak() - residentBefore; }
    int64_t heapGrowth() const { return heapBytes() - heapBefore; }

private:
    int64_t residentBefore = 0, heapBefore = 0;
};

// The browser's node tree on a collection, shown on the desktop with the
// playlists open, as the browser panel shows it during an import.
struct ShownNodeTree
{
    explicit ShownNodeTree (const stuff::Uri& playlists)
    {
        browser = new stuff::Browser();
        browser->cd (playlists);
        tree.setSize (300, 900);
        tree.addToDesktop (0);
        tree.setVisible (true);
        tree.rootPathInput.setValue (stuff::Path (stuff::Path::absolute));
        tree.browserInput.setReference (browser);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    ~ShownNodeTree() { tree.browserInput.setReference (nullptr); }

    /** The lists under the imported folder the tree shows. */
    int shownLists() const
    {
        auto* root = tree.getRootNodeItem();
        auto* playlists = root != nullptr ? root->findSubItem ("Playlists") : nullptr;
        auto* imported = playlists != nullptr ? playlists->findSubItem ("import-Rekordbox") : nullptr;
        return imported != nullptr ? imported->getNumSubItems() : 0;
    }

    /** The message loop runs (the tree's rebuilds, its painting) until it shows them. */
    void waitForLists (int lists)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (shownLists() < lists && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    core::Ref<stuff::Browser> browser;
    stuff::NodeTreeComponent tree;
};

// The whole import as the DJ starts it, in a home folder of its own made
// new: the file opened as a repository (its reading behind the loading
// window), the track phase, and the playlist phase of its 1,000 lists.
// Goals: under 30 s, the peak heap at most four times the file. With the
// browser's node tree shown (the lists of the import under its open
// playlists, until the tree shows them): at most 1.2 times the time
// without, since the tree rebuilds a folder once for a burst of lists.
void importWholeLibrary (benchmark::State& state, bool withTree)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("xml_import_home", {});
    home.createDirectory();
    const juce::String previousHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    initialiseImports();

    juce::StringArray warnings;
    tracks::ImportXmlCollectionDialogs dialogs;
    dialogs.warn = [&warnings] (const juce::String&, const juce::String& message) { warnings.add (message); };
    dialogs.askReplaceOrAdd = [] (const juce::String&) { return 2; };
    dialogs.askLoadTags = [] (const juce::String&) { return 0; };
    tracks::setImportXmlCollectionDialogs (dialogs);

    const auto& file = collectionFile();
    int64_t heapGrowth = 0, residentGrowth = 0, tracksIn = 0, lists = 0;
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto collection = newCollection (state, home.getChildFile ("Music"), round);
        if (collection == nullptr)
            break;
        std::unique_ptr<ShownNodeTree> shown;
        if (withTree)
            shown = std::make_unique<ShownNodeTree> (collection->getPlaylistsUri());
        state.ResumeTiming();
        {
            PeakWatch watch;
            tracks::ImportXmlCollectionCommand command (collection->getMusicUri(), collection->getPlaylistsUri());
            const auto result = command.importFile (file);
            if (shown != nullptr)
                shown->waitForLists (1000);
            heapGrowth = watch.heapGrowth();
            residentGrowth = watch.residentGrowth();
            if (result == nullptr || result->getCode() != 0)
                state.SkipWithError ("the import failed");
        }
        state.PauseTiming();
        if (shown != nullptr)
            state.counters["lists_shown"] = shown->shownLists();
        shown.reset();
        tracksIn = collection->getMusicRows()->getSize().get();
        // The file's single ROOT node holds the lists: they come in under the import's folder.
        if (auto playlists = stuff::RepositoryRegistry::getNode (collection->getPlaylistsUri()))
        {
            playlists->ensureChildrenLoaded();
            if (auto imported = playlists->findChild ("import-Rekordbox"))
            {
                imported->ensureChildrenLoaded();
                lists = imported->getNumChildren();
            }
        }
        collection->close();
        state.ResumeTiming();
    }
    tracks::setImportXmlCollectionDialogs ({});
    state.counters["tracks"] = (double) tracksIn;
    state.counters["lists"] = (double) lists;
    state.counters["warnings"] = (double) warnings.size();
    state.counters["file_MB"] = (double) file.getSize() / 1e6;
    state.counters["heap_growth_after_MB"] = (double) heapGrowth / 1e6;
    state.counters["resident_peak_growth_MB"] = (double) residentGrowth / 1e6;
    state.counters["peak_per_file_size"] = (double) residentGrowth / (double) file.getSize();
    home.deleteRecursively();
    if (previousHome.isNotEmpty())
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
}
void importWholeRekordboxLibrary (benchmark::State& state) { importWholeLibrary (state, false); }
BENCHMARK (importWholeRekordboxLibrary)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
void importWholeRekordboxLibraryWithTheBrowserTree (benchmark::State& state) { importWholeLibrary (state, true); }
BENCHMARK (importWholeRekordboxLibraryWithTheBrowserTree)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();

// A hostile library: a million short entries (some 96 MB), with or without
// its COLLECTION naming how many. The reader refuses it at its entry limit:
// at once when the count is named, else once it has read past the limit,
// holding no more than the limit's entries meanwhile. Goal: refused, with
// the peak memory under 2 GB.
const juce::File& millionEntryFile (bool named)
{
    static const auto make = [] (bool withCount)
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile (withCount ? "tandro_bench_million_named.xml" : "tandro_bench_million.xml");
        std::ofstream out (f.getFullPathName().toStdString(), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
               "<PRODUCT Name=\"rekordbox\" Version=\"6\" Company=\"x\"/>\n<COLLECTION"
            << (withCount ? " Entries=\"1000000\"" : "") << ">\n";
        for (int i = 1; i <= 1000000; ++i)
            out << "<TRACK TrackID=\"" << i << "\" Name=\"T" << i << "\" Location=\"file://localhost/m/" << i << ".mp3\"/>\n";
        out << "</COLLECTION>\n</DJ_PLAYLISTS>\n";
        return f;
    };
    static const juce::File withCount = make (true), without = make (false);
    return named ? withCount : without;
}

void refuseMillionEntryLibrary (benchmark::State& state)
{
    const bool named = state.range (0) != 0;
    const auto& file = millionEntryFile (named);
    int64_t growth = 0;
    juce::String error;
    for (auto _ : state)
    {
        juce::File ("/proc/self/clear_refs").replaceWithText ("5");
        const auto before = residentBytes();
        tracks::XmlLibrary library;
        tracks::RkbLibraryReader reader (library);
        if (! reader.open (file))
            state.SkipWithError ("no file");
        else if (reader.read())
            state.SkipWithError ("a million entries were read");
        error = reader.getError();
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        const auto peak = status.fromFirstOccurrenceOf ("VmHWM:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getLargeIntValue() * 1024;
        growth = std::max (growth, (int64_t) peak - before);
    }
    state.SetLabel (error.fromLastOccurrenceOf (": ", false, false).toStdString());
    state.counters["file_MB"] = (double) file.getSize() / 1e6;
    state.counters["resident_peak_growth_MB"] = (double) growth / 1e6;
}
BENCHMARK (refuseMillionEntryLibrary)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

// One attribute of 100 MB in a library entry: refused once the reader has
// read past its run limit (4 MB), not after the whole value. Goal: under 2 s.
void refuseHundredMegabyteAttribute (benchmark::State& state)
{
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tandro_bench_long_attribute.xml");
        std::ofstream out (f.getFullPathName().toStdString(), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">\n<COLLECTION>\n<TRACK Name=\"";
        const std::string chunk (1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            out << chunk;
        out << "\"/>\n</COLLECTION>\n</DJ_PLAYLISTS>\n";
        return f;
    }();
    juce::String error;
    for (auto _ : state)
    {
        tracks::XmlLibrary library;
        tracks::RkbLibraryReader reader (library);
        if (! reader.open (file) || reader.read())
            state.SkipWithError ("the attribute was read");
        error = reader.getError();
    }
    state.SetLabel (error.fromLastOccurrenceOf (": ", false, false).toStdString());
    state.counters["file_MB"] = (double) file.getSize() / 1e6;
}
BENCHMARK (refuseHundredMegabyteAttribute)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
} // namespace
