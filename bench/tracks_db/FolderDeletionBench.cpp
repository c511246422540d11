// "Delete Folder" on a folder of many lists in a real collection file: the
// folder's node deleted through its command, its lists and their entries
// gone from the file. 20,000 tracks; a folder of 1,000 and one of 10,000
// lists of 10 entries each, beside 1,000 other lists that stay. The time
// grows with the lists, not with their square: 10,000 within twelve times
// 1,000, and 10,000 within 10 s.

#include "BenchCollection.h"

#include <tracks_db/tracks_db_TrackLists.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>

#include <lube/objects/lube_Command.h>

#include <benchmark/benchmark.h>

// A named namespace: the unity build puts this file beside the other benchmarks.
namespace folder_deletion_bench
{
using namespace tracks_db;
namespace p = tracks::property;

constexpr int numTracks = 20000, entriesPerList = 10, otherLists = 1000;

PlainMusicTrack makeTrack (int i)
{
    PlainMusicTrack t;
    t.setMusicValue (p::name, MusicValue::ofText ("Song " + juce::String (i)));
    t.setMusicValue (p::artist, MusicValue::ofText ("Artist " + juce::String (i % 997)));
    t.setMusicValue (p::fullpath, MusicValue::ofText ("/music/" + juce::String (i) + ".mp3"));
    return t;
}

/** A folder "Big" of the given number of lists and a folder "Kept" of the
    other lists, each list with its entries, written in one transaction. */
bool writeLists (const juce::File& file, int lists)
{
    CollectionDatabase db;
    bool isNew = false;
    if (! openCollectionDatabase (db, file, isNew) || ! db.beginTransaction (true))
        return false;
    int listId = 0;
    const auto folder = [&] (const juce::String& name, int count)
    {
        if (! db.execute ("INSERT INTO Playlists (folder, parentID, name) VALUES (1, " + juce::String (PlaylistRootModel::rootId) + ", '"
                          + name + "');"))
            return false;
        const auto folderId = ++listId;
        for (int l = 0; l < count; ++l)
        {
            if (! db.execute ("INSERT INTO Playlists (folder, parentID, name) VALUES (0, " + juce::String (folderId) + ", 'List "
                              + juce::String (l) + "');"))
                return false;
            const auto id = ++listId;
            juce::String values;
            for (int k = 0; k < entriesPerList; ++k)
                values << (k > 0 ? ", (" : "(") << 1 + (id * 7 + k * 131) % numTracks << ", " << id << ", " << k << ")";
            if (! db.execute ("INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo) VALUES " + values + ";"))
                return false;
        }
        return true;
    };
    const bool written = folder ("Kept", otherLists) && folder ("Big", lists) && db.commit();
    db.close();
    return written;
}

struct BaseFile
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("folder_deletion_bench", {});
    juce::File file = folder.getChildFile ("base.tandrodb");
    bool ok = false;
    explicit BaseFile (int lists)
    {
        folder.createDirectory();
        ok = bench::writeCollectionFile (file, numTracks, makeTrack) && writeLists (file, lists);
    }
    ~BaseFile() { folder.deleteRecursively(); }
};

int countRows (Collection& collection, const juce::String& sql)
{
    auto& db = collection.getCollectionRepository()->getDatabase();
    auto held = db.lockConnection();
    sqlite_wrapper::Statement count (db, sql);
    if (! db.prepare (count) || ! count.step() || ! count.hasRow())
        return -1;
    return count.firstColumnInt();
}

/** Deletes from a fresh copy of the collection, each round, what the
    command made for the Uri takes ("/Playlists/Big", or every list of
    "/Playlists"); the rows left must be those asked for. */
template <class Deletion>
void deleteFromCopies (benchmark::State& state, const stuff::Path& path, int listsLeft)
{
    bench::keepFrameworkForTheRun();
    tracks_db::initialise();
    const int lists = (int) state.range (0);
    const BaseFile base (lists);
    if (! base.ok)
        return state.SkipWithError ("the collection file could not be written");
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto copy = base.folder.getChildFile ("round" + juce::String (round++) + ".tandrodb");
        if (! base.file.copyFileTo (copy))
            return state.SkipWithError ("the collection file could not be copied");
        auto collection = Collection::create (copy);
        if (collection == nullptr)
            return state.SkipWithError ("the collection did not open");
        const stuff::Uri uri (collection->getDatabaseKey(), path);
        // The lists are nodes already, as when the tree has shown them.
        auto node = stuff::RepositoryRegistry::getNode (uri);
        if (node == nullptr)
            return state.SkipWithError ("no node to delete from");
        node->ensureChildrenLoaded();
        for (int i = 0; i < node->getNumChildren(); ++i)
            node->getChild (i)->ensureChildrenLoaded();
        node = nullptr;
        state.ResumeTiming();

        Deletion command (uri, false, {});
        const bool deleted = lube::succeeded (command.execute().get());

        state.PauseTiming();
        const int left = countRows (*collection, "SELECT count(*) FROM Playlists");
        const int entriesLeft = countRows (*collection, "SELECT count(*) FROM PlaylistsTracks");
        const int tracksLeft = countRows (*collection, "SELECT count(*) FROM Music");
        collection = nullptr;
        copy.deleteFile();
        if (! deleted || left != listsLeft || entriesLeft != std::max (0, listsLeft - 1) * entriesPerList || tracksLeft != numTracks)
            return state.SkipWithError ("the lists did not go whole");
        state.ResumeTiming();
    }
    state.counters["lists"] = lists;
}

void deleteFolderOfLists (benchmark::State& state)
{
    deleteFromCopies<stuff::DeleteNodeCommand> (state, stuff::Path ("/Playlists/Big"), otherLists + 1);
}
BENCHMARK (deleteFolderOfLists)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

// "Delete All" on the playlists root: both folders, theirs and the
// other's lists, at once.
void deleteAllListsOfTheRoot (benchmark::State& state)
{
    deleteFromCopies<stuff::DeleteChildrenCommand> (state, stuff::Path ("/Playlists"), 0);
}
BENCHMARK (deleteAllListsOfTheRoot)->Arg (1000)->Arg (20000)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace folder_deletion_bench
