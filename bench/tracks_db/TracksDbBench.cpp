// The collection file with 100,000 tracks. Goals: the insert in one
// transaction under 3 s, loading every row under 2 s, a path look-up under
// 20 µs, REGEXP over "name" under 200 ms; opening a collection of 100,000
// tracks (its music rows read) under 3 s, a pass of the record update thread
// over 1,000 edited tracks under 100 ms, the analysis status of 10,000
// tracks in bulk under 200 ms, refreshing the smart playlist "115-135 BPM"
// (its view made again and its rows read) under 50 ms; the missing-track scan
// of 100,000 tracks (a warm cache, the file tests and the marks) under 1 s;
// loading a history session of 2,000 entries over the 100,000 tracks under
// 20 ms, the writes of one recorded load (play count, last-played date, the
// entry with its deck and mix mode) under 2 ms; the Music node's views below.

#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_History.h>
#include <tracks_db/tracks_db_MissingTracks.h>
#include <tracks_db/tracks_db_SpecificTracksEditors.h>
#include <tracks_db/tracks_db_TrackLists.h>
#include <tracks_db/tracks_db_TrackQuality.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_PrettyBoolType.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>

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

// The scan marks every track: the first run fills the cache, each run after
// tests the files again and finds the marks already set.
void missingTrackScan (benchmark::State& state)
{
    OpenCollection open;
    if (open.tracks == nullptr)
        return state.SkipWithError ("open failed");
    findMissingTracks (*open.rows, skarn::SilentProgressReporter::getInstance());
    for (auto _ : state)
        findMissingTracks (*open.rows, skarn::SilentProgressReporter::getInstance());
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (missingTrackScan)->Unit (benchmark::kMillisecond)->Iterations (3);

// update of one smart playlist over the open collection: the view made
// again from the rules, the rows read from it. With a second rule text the
// rules change before each update, in turn, so the rows change too.
void smartPlaylistUpdate (benchmark::State& state, const char* rules, const char* otherRules = nullptr)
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
    const auto firstSize = rows->getSize().get();
    bool other = false;
    for (auto _ : state)
    {
        if (otherRules != nullptr)
        {
            state.PauseTiming();
            other = ! other;
            while (model->getNumCriteria() > 0)
                model->removeCriterion (model->getCriterion (0));
            model->parseRules (other ? otherRules : rules);
            state.ResumeTiming();
        }
        model->update();
        if (otherRules != nullptr && (rows->getSize().get() == firstSize) == other)
            return state.SkipWithError ("the rows did not follow the rules");
    }
    state.counters["rows"] = (double) firstSize;
    rows = nullptr;
    root->removeChild (model);
}
BENCHMARK_CAPTURE (smartPlaylistUpdate, bpm115to135, "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;")
    ->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (smartPlaylistUpdate, bpmRangeChanging, "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;",
                   "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,121,135;")
    ->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (smartPlaylistUpdate, titleContains, "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,19,\"song 12\",\"\";")
    ->Unit (benchmark::kMillisecond)->Iterations (10);

// A history session under the open collection's History node.
struct HistorySession
{
    OpenCollection open;
    core::Ref<stuff::Node> session;
    HistorySession()
    {
        tracks::registerTrackPropertyNames();
        tracks::registerHistoryTrackPropertyNames();
        if (open.tracks == nullptr)
            return;
        auto* root = dynamic_cast<HistoryFolderNode*> (open.collection->getHistoryNode().get());
        core::Ref<stuff::Node> prototype (new stuff::EmptyReferenceNode());
        prototype->setRenamable (true);
        prototype->rename ("Bench");
        prototype->setFolder (false);
        session = root != nullptr ? root->addHistoryChild (*prototype) : nullptr;
    }
    HistoryTracks* freshRows() const
    {
        auto* model = session != nullptr ? tracks::trackListModelOf (session.get()) : nullptr;
        made = model != nullptr ? model->createRows (session.get()) : nullptr;
        return dynamic_cast<HistoryTracks*> (made.get());
    }
    mutable core::Ref<stuff::Rows> made;
};

void loadHistorySession (benchmark::State& state)
{
    HistorySession history;
    if (history.open.tracks == nullptr)
        return state.SkipWithError ("open failed");
    auto* rows = history.freshRows();
    if (rows == nullptr)
        return state.SkipWithError (history.session == nullptr ? "no session" : "no rows");
    rows->beginInsert();
    for (int i = 0; i < 2000; ++i)
        rows->insertRow (history.open.tracks->getRow (lube::Index ((int64_t) i * 50)).get(), false);
    rows->endInsert();
    for (auto _ : state)
    {
        auto* loaded = history.freshRows();
        if (loaded == nullptr || loaded->getSize().get() != 2000)
            return state.SkipWithError ("the session did not load");
    }
    state.SetItemsProcessed (state.iterations() * 2000);
}
BENCHMARK (loadHistorySession)->Unit (benchmark::kMillisecond)->Iterations (20);

// As the history listener records a load on the message thread: the play
// count and last-played date queued for the record update thread, the entry
// with its deck and mix mode written in one transaction that the update
// thread waits for. That thread's own write of the two values goes on behind
// and is let finish untimed: loads come minutes apart.
void recordOneLoad (benchmark::State& state)
{
    HistorySession history;
    auto* rows = history.freshRows();
    if (rows == nullptr)
        return state.SkipWithError ("no session");
    int64_t i = 0;
    for (auto _ : state)
    {
        auto track = history.open.tracks->getRow (lube::Index ((i++ * 37) % numTracks));
        rows->beginInsert();
        const auto plays = (int32_t) track->getValue (lube::Id (p::counter)).getNumeric();
        track->setValue (lube::Id (p::counter), lube::Value::of<tracks::PlayCountType> (plays + 1));
        track->setValue (lube::Id (p::lastPlayedDate), lube::Value::of<lube::DateAndTimeType> (juce::Time::currentTimeMillis()));
        const auto inserted = rows->insertRow (track.get(), true);
        auto entry = rows->getRowById (inserted.rowId);
        if (entry == nullptr)
            return state.SkipWithError ("no entry");
        entry->setValue (lube::Id (p::player), lube::Value (juce::String ("A")));
        entry->setValue (lube::Id (p::mixMode), lube::Value (juce::String ("Manual")));
        rows->endInsert();
        state.PauseTiming();
        const auto& thread = history.open.tracks->getRecordUpdateThread();
        for (int waited = 0; thread.getNumPending() > 0 && waited < 5000; ++waited)
            juce::Thread::sleep (1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (recordOneLoad)->Unit (benchmark::kMillisecond)->Iterations (200);
}

//==============================================================================
// The Music node's views over the 100,000 tracks, 2,000 of them samples:
// resolving the "AllSamples" rows Uri under 30 ms; the counts of the samples
// header after one row changed under 1 ms.
namespace
{
struct SampleCollection
{
    SampleCollection()
    {
        tracks::registerTrackPropertyNames();
        auto& closed = ClosedCollection::get();
        if (! closed.ok)
            return;
        {
            // Every 50th track a sample, whatever a run before left.
            CollectionDatabase db;
            bool isNew = false;
            const bool marked = openCollectionDatabase (db, closed.scratch.file, isNew) && db.execute ("UPDATE Music SET isSample = (id % 50 = 0);");
            db.close();
            if (! marked)
                return;
        }
        collection = Collection::create (closed.scratch.file);
        auto music = collection != nullptr ? collection->getRootNode()->findChild ("Music") : nullptr;
        samples = music != nullptr ? music->findChild ("AllSamples") : nullptr;
        // The tracks read before anything is timed.
        if (samples != nullptr && samples->getRows()->getSize().get() != numTracks)
            samples = nullptr;
    }
    ~SampleCollection()
    {
        samples = nullptr;
        collection = nullptr;
    }
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> samples;
};

/** Stands for the browser's track list editor: takes any node. */
class SharedEditor : public stuff::RepositoryNodeContentEditor
{
public:
    bool setNode (stuff::Node*) override { return true; }
    void detachNode() override {}
};

void resolveAllSamples (benchmark::State& state)
{
    SampleCollection open;
    if (open.samples == nullptr)
        return state.SkipWithError ("open failed");
    const auto uri = open.samples->getRowsUri();
    for (auto _ : state)
    {
        auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
        if (rows == nullptr || rows->getSize().get() != 2000)
            return state.SkipWithError ("not the 2,000 samples");
    }
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (resolveAllSamples)->Unit (benchmark::kMillisecond);

// One song becomes a sample and back, in turn, under the samples editor.
// Timed: the header's count update (the two counts and the title), the
// stages having run for the table; with refilter, the stages' run too.
void samplesHeaderAfterOneRowChange (benchmark::State& state, bool refilter)
{
    SampleCollection open;
    if (open.samples == nullptr)
        return state.SkipWithError ("open failed");
    tracks::TracksFilterPipeline pipeline (nullptr, nullptr);
    SharedEditor shared;
    AllSamplesContentEditor editor (shared, pipeline);
    auto rows = open.samples->getRows();
    pipeline.setRows (rows.get());
    if (! editor.setNode (open.samples.get()))
        return state.SkipWithError ("the editor refuses the samples");
    if (pipeline.getColumnFilteredRows()->getSize().get() != 2000)
        return state.SkipWithError ("the editor does not show the 2,000 samples");
    auto row = rows->getRow (lube::Index (1));
    bool sample = row->getValue (lube::Id (p::isSample)).getLogic();
    const int64_t songs = sample ? 1999 : 2000;
    for (auto _ : state)
    {
        if (! refilter)
            state.PauseTiming();
        sample = ! sample;
        lube::Value value;
        value.set<lube::PrettyBoolType> (sample);
        row->setValue (lube::Id (p::isSample), value);
        if (! refilter)
        {
            benchmark::DoNotOptimize (pipeline.rowsOutput.getReference());
            state.ResumeTiming();
        }
        const auto total = pipeline.getColumnFilteredRows()->getSize().get();
        const auto shown = pipeline.rowsOutput.getReference()->getSize().get();
        const auto title = "All Samples (" + juce::String (total) + " samples, " + juce::String (shown) + " displayed samples)";
        benchmark::DoNotOptimize (title.length());
        if (total != (sample ? songs + 1 : songs) || shown != total)
            return state.SkipWithError ("the counts did not follow the row");
    }
    editor.detachNode();
    pipeline.setRows (nullptr);
}
BENCHMARK_CAPTURE (samplesHeaderAfterOneRowChange, counts, false)->Unit (benchmark::kMicrosecond)->Iterations (40);
BENCHMARK_CAPTURE (samplesHeaderAfterOneRowChange, withRefilter, true)->Unit (benchmark::kMillisecond)->Iterations (40);
}
