// The collection file with 100,000 tracks. Goals: the insert in one
// transaction under 3 s, loading every row under 2 s, a path look-up under
// 20 µs, REGEXP over "name" under 200 ms; opening a collection of 100,000
// tracks (its music rows read) under 3 s, a pass of the record update thread
// over 1,000 edited tracks under 100 ms, the analysis status of 10,000
// tracks in bulk under 200 ms, refreshing the smart playlist "115-135 BPM"
// (its view made again and its rows read) under 50 ms.

#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_TrackLists.h>
#include <tracks_db/tracks_db_TrackQuality.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace tracks_db;
namespace p = tracks::property;

constexpr int numTracks = 100000;

juce::String pathOf (int i) { return "/music/collection/artist " + juce::String (i % 997) + "/track " + juce::String (i) + ".mp3"; }

PlainMusicTrack makeTrack (int i)
{
    PlainMusicTrack t;
    const char* firstWords[] = { "The", "A", "Night", "the", "Blue" };
    t.setMusicValue (p::name, MusicValue::ofText (juce::String (firstWords[i % 5]) + " Song " + juce::String (i)));
    t.setMusicValue (p::artist, MusicValue::ofText ("Artist " + juce::String (i % 997)));
    t.setMusicValue (p::album, MusicValue::ofText ("Album " + juce::String (i % 5003)));
    t.setMusicValue (p::genre, MusicValue::ofText ("House"));
    t.setMusicValue (p::year, MusicValue::ofInteger (1990 + i % 30));
    t.setMusicValue (p::bpm, MusicValue::ofReal (120.0 + (i % 40)));
    t.setMusicValue (p::fileType, MusicValue::ofInteger (3));
    t.setMusicValue (p::bitrate, MusicValue::ofInteger (320));
    t.setMusicValue (p::fullpath, MusicValue::ofText (pathOf (i)));
    t.setMusicValue (p::fileName, MusicValue::ofText ("track " + juce::String (i) + ".mp3"));
    t.setMusicValue (p::size, MusicValue::ofInteger (8000000 + i));
    t.setMusicValue (p::sampleRate, MusicValue::ofReal (44100.0));
    t.setMusicValue (p::duration, MusicValue::ofReal (200.0 + i % 100));
    t.setMusicValue (p::dateAdded, MusicValue::ofInteger (int64_t (1700000000000) + i));
    t.setMusicValue (p::quality, MusicValue::ofInteger (quality::perfect));
    t.setMusicValue (p::gainDb, MusicValue::ofReal (-1.5));
    t.setMusicValue (p::color, MusicValue::ofInteger (0xff3366cc));
    tracks::CueLoops cues;
    cues.setCuePoint (8, 1000.0 + i);
    cues.setCueLoop (1, 2000.0, 4000.0);
    t.setMusicValue (p::cueLoops, MusicValue::ofCueLoops (cues));
    return t;
}

struct ScratchFile
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tracks_db_bench", {});
    juce::File file = folder.getChildFile ("main.tandrodb");
    ~ScratchFile() { folder.deleteRecursively(); }
};

bool fill (CollectionDatabase& db)
{
    auto& music = db.getTracksTable();
    if (! db.beginTransaction (true))
        return false;
    for (int i = 0; i < numTracks; ++i)
    {
        auto track = makeTrack (i);
        TracksRecord record (track);
        if (! music.insert (record))
            return false;
    }
    return db.commit();
}

// One filled collection shared by the reading benchmarks.
struct Filled
{
    ScratchFile scratch;
    CollectionDatabase db;
    bool ok = false;
    Filled()
    {
        bool isNew = false;
        ok = openCollectionDatabase (db, scratch.file, isNew) && fill (db);
    }
    static Filled& get()
    {
        static Filled filled;
        return filled;
    }
};

void insertInOneTransaction (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scratch = std::make_unique<ScratchFile>();
        CollectionDatabase db;
        bool isNew = false;
        if (! openCollectionDatabase (db, scratch->file, isNew))
            return state.SkipWithError ("open failed");
        state.ResumeTiming();
        if (! fill (db))
            return state.SkipWithError ("insert failed");
        state.PauseTiming();
        db.close();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (insertInOneTransaction)->Unit (benchmark::kMillisecond)->Iterations (3);

void loadAllRows (benchmark::State& state)
{
    auto& filled = Filled::get();
    if (! filled.ok)
        return state.SkipWithError ("fill failed");
    auto& music = filled.db.getTracksTable();
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<PlainMusicTrack>> rows;
        rows.reserve (numTracks);
        music.select();
        for (;;)
        {
            auto track = std::make_unique<PlainMusicTrack>();
            TracksRecord record (*track, &music);
            if (! music.next (record))
                break;
            rows.push_back (std::move (track));
        }
        if (rows.size() != (size_t) numTracks)
            return state.SkipWithError ("wrong row count");
        benchmark::DoNotOptimize (rows.data());
    }
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (loadAllRows)->Unit (benchmark::kMillisecond)->Iterations (3);

void findIdByPath (benchmark::State& state)
{
    auto& filled = Filled::get();
    if (! filled.ok)
        return state.SkipWithError ("fill failed");
    juce::StringArray paths;
    for (int i = 0; i < 1024; ++i)
        paths.add (pathOf ((i * 7919) % numTracks));
    int n = 0;
    for (auto _ : state)
    {
        int32_t id = 0;
        if (! filled.db.getTracksTable().findIdByPath (paths[n++ & 1023], id))
            return state.SkipWithError ("path not found");
        benchmark::DoNotOptimize (id);
    }
}
BENCHMARK (findIdByPath)->Unit (benchmark::kMicrosecond);

void regexpOnName (benchmark::State& state)
{
    auto& filled = Filled::get();
    if (! filled.ok)
        return state.SkipWithError ("fill failed");
    for (auto _ : state)
    {
        sqlite_wrapper::Statement count (filled.db, "SELECT 0, count(*) FROM Music WHERE name REGEXP ?;");
        if (! filled.db.prepare (count) || ! count.bindText ("^the") || ! count.step())
            return state.SkipWithError ("query failed");
        const auto matched = count.columnInt();
        if (matched != numTracks * 2 / 5)
            return state.SkipWithError ("wrong match count");
        benchmark::DoNotOptimize (matched);
    }
}
BENCHMARK (regexpOnName)->Unit (benchmark::kMillisecond);

//==============================================================================
// A closed collection file of 100,000 tracks, made once.
struct ClosedCollection
{
    ScratchFile scratch;
    bool ok = false;
    ClosedCollection()
    {
        CollectionDatabase db;
        bool isNew = false;
        ok = openCollectionDatabase (db, scratch.file, isNew) && fill (db);
        db.close();
        tracks_db::initialise();
    }
    static ClosedCollection& get()
    {
        // Kept to the end of the process: the framework is not torn down
        // under the benchmark library's own exit.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);
        static ClosedCollection closed;
        return closed;
    }
};

void openCollection (benchmark::State& state)
{
    auto& closed = ClosedCollection::get();
    if (! closed.ok)
        return state.SkipWithError ("fill failed");
    for (auto _ : state)
    {
        auto collection = Collection::create (closed.scratch.file);
        auto rows = collection != nullptr ? collection->getMusicRows() : nullptr;
        if (rows == nullptr || rows->getSize().get() != numTracks)
            return state.SkipWithError ("open failed");
        state.PauseTiming();
        rows = nullptr;
        collection = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (openCollection)->Unit (benchmark::kMillisecond)->Iterations (2);

struct OpenCollection
{
    core::Ref<Collection> collection;
    core::Ref<stuff::Rows> rows;
    CollectionTracks* tracks = nullptr;
    OpenCollection()
    {
        auto& closed = ClosedCollection::get();
        if (! closed.ok)
            return;
        collection = Collection::create (closed.scratch.file);
        rows = collection != nullptr ? collection->getMusicRows() : nullptr;
        tracks = dynamic_cast<CollectionTracks*> (rows.get());
    }
    ~OpenCollection()
    {
        rows = nullptr;
        collection = nullptr;
    }
};

void passOfEditedTracks (benchmark::State& state)
{
    OpenCollection open;
    if (open.tracks == nullptr)
        return state.SkipWithError ("open failed");
    auto& db = open.collection->getCollectionRepository()->getDatabase();
    auto& thread = open.tracks->getRecordUpdateThread();
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            // Queued while the writer waits at the connection; timed below.
            const auto held = db.lockConnection();
            ++round;
            for (int i = 0; i < 1000; ++i)
            {
                auto row = open.tracks->getRow (lube::Index ((int64_t) i * 97));
                row->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (100.0 + round + i * 0.001));
                row->setValue (lube::Id (p::key), lube::Value::of<tracks::KeyType> (juce::String (round % 12 + 1) + "A"));
            }
            state.ResumeTiming();
            benchmark::DoNotOptimize (thread.runPass());
        }
    }
    state.SetItemsProcessed (state.iterations() * 1000);
}
BENCHMARK (passOfEditedTracks)->Unit (benchmark::kMillisecond)->Iterations (10);

void bulkAnalysisStatus (benchmark::State& state)
{
    OpenCollection open;
    if (open.tracks == nullptr)
        return state.SkipWithError ("open failed");
    std::vector<stuff::Row*> chosen;
    std::vector<core::Ref<stuff::Row>> held;
    for (int i = 0; i < 10000; ++i)
    {
        held.push_back (open.tracks->getRow (lube::Index ((int64_t) i * 10)));
        chosen.push_back (held.back().get());
    }
    int round = 0;
    for (auto _ : state)
    {
        const int kind = (++round % 2) == 0 ? AnalysisStatus::queued : AnalysisStatus::missing;
        if (! open.tracks->setAnalysisStatus (chosen, kind))
            return state.SkipWithError ("update failed");
    }
    state.SetItemsProcessed (state.iterations() * 10000);
}
BENCHMARK (bulkAnalysisStatus)->Unit (benchmark::kMillisecond)->Iterations (5);

// update of one smart playlist over the open collection: the view made
// again from the rules, the rows read from it.
void smartPlaylistUpdate (benchmark::State& state, const char* rules)
{
    tracks::registerTrackPropertyNames();
    OpenCollection open;
    if (open.tracks == nullptr)
        return state.SkipWithError ("open failed");
    auto node = open.collection->getRootNode()->findChild ("Smartlists");
    auto* root = dynamic_cast<SmartPlaylistModel*> (tracks::trackListFolderModelOf (node.get()));
    auto list = root != nullptr ? root->createChild ("Bench", false, {}) : nullptr;
    auto* model = dynamic_cast<SmartPlaylistModel*> (list.get());
    if (model == nullptr)
        return state.SkipWithError ("no smart playlist");
    model->parseRules (rules);
    auto rows = model->createRows (node.get());
    if (rows == nullptr || rows->getSize().get() == 0)
        return state.SkipWithError ("the list is empty");
    for (auto _ : state)
        model->update();
    state.counters["rows"] = (double) rows->getSize().get();
    rows = nullptr;
    root->removeChild (model);
}
BENCHMARK_CAPTURE (smartPlaylistUpdate, bpm115to135, "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;")
    ->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (smartPlaylistUpdate, titleContains, "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"song 12\",\"\";")
    ->Unit (benchmark::kMillisecond)->Iterations (10);
}
