// The track table over a generated collection of 100,000 tracks in a real
// "main.tandrodb" (fixed seed; 9,000 artists, 15,000 albums, 40 genres).
// Goals: rows set on the table to the first page painted, sorted by title,
// under 100 ms; a search keystroke (narrowed or widened by one letter over
// title, artist, album and genre, then the refresh and the repaint of the
// visible page) at 16 ms or less; scrolling paints from rows in memory (the
// statements counted on the connection stay 0); 10,000 row changes from a
// worker coalesced under 5 ms. Two splits of the first goal: the title sort
// alone, and the sorted rows shown and painted.

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_SortedRows.h>
#include <stuff/stuff_TableEditor.h>

#include "GeneratedCollection.h"

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include <tracks/tracks_TrackProperties.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
using namespace tracks_db;
namespace p = tracks::property;
using tandro::bench::stuff_collection::Generated;
using tandro::bench::stuff_collection::numTracks;

/** A table editor in a window-sized component, painted into an image. */
struct Table
{
    stuff::TableEditor editor;
    core::Ref<stuff::RowsTable> rowsTable { new stuff::RowsTable() };
    pipes::RefConnectionPort<stuff::Rows> source;
    juce::Image image { juce::Image::ARGB, 1000, 600, true };

    Table()
    {
        editor.setSize (1000, 600);
        rowsTable->rowsInput.connect (&source, false);
        editor.setTable (rowsTable.get());
        for (auto [name, id] : { std::pair ("Title", p::name), std::pair ("Artist", p::artist), std::pair ("Album", p::album),
                                 std::pair ("Genre", p::genre) })
            editor.getHeader().addColumn (name, (int) id, 240);
    }

    /** The rows on the table at once (as the port holder would deliver them). */
    void show (stuff::Rows* rows)
    {
        source.setReference (rows);
        rowsTable->portsChanged();
        rowsTable->cancelPendingUpdate();
    }

    void paint()
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
};

void rowsToFirstPaintSortedByTitle (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    Table table;
    for (auto _ : state)
    {
        table.show (new stuff::SortedRows (generated.rows.get(), lube::Id ((uint64_t) p::name), true));
        table.paint();
        state.PauseTiming();
        table.show (nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK (rowsToFirstPaintSortedByTitle)->Unit (benchmark::kMillisecond)->Iterations (5);

/** Search over four columns with the folded texts cached per row; a text
    that extends the previous one narrows the previous result. */
struct Search
{
    explicit Search (stuff::Rows& rows)
    {
        const lube::Id columns[] = { p::name, p::artist, p::album, p::genre };
        folded.reserve ((size_t) rows.getSize().get());
        for (int64_t i = 0; i < rows.getSize().get(); ++i)
        {
            auto row = rows.getRow (i);
            juce::String text;
            for (auto c : columns)
                text << row->getValue (c).getPresentationText().toLowerCase() << "\n";
            folded.push_back (text);
        }
    }

    const std::vector<int64_t>& find (const juce::String& text)
    {
        const auto pattern = text.toLowerCase();
        while (! results.empty() && ! pattern.startsWith (results.back().first))
            results.pop_back();
        std::vector<int64_t> next;
        if (results.empty())
        {
            for (int64_t i = 0; i < (int64_t) folded.size(); ++i)
                if (folded[(size_t) i].contains (pattern))
                    next.push_back (i);
        }
        else
        {
            for (auto i : results.back().second)
                if (folded[(size_t) i].contains (pattern))
                    next.push_back (i);
        }
        results.emplace_back (pattern, std::move (next));
        return results.back().second;
    }

    std::vector<juce::String> folded;
    std::vector<std::pair<juce::String, std::vector<int64_t>>> results;
};

void searchKeystroke (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    core::Ref<stuff::Rows> sorted (new stuff::SortedRows (generated.rows.get(), lube::Id ((uint64_t) p::name), true));
    Search search (*sorted);
    Table table;
    const juce::StringArray texts { "k", "ka", "kal", "kalo", "kal", "ka", "k", "" };
    int step = 0;
    for (auto _ : state)
    {
        const auto text = texts[step++ % texts.size()];
        core::Ref<stuff::FilteredRows> filtered (new stuff::FilteredRows (sorted.get()));
        if (text.isNotEmpty())
        {
            const auto& found = search.find (text);
            auto& filter = filtered->getFilter();
            lube::IndexSelection keep (sorted->getSize());
            for (auto i : found)
                keep.add (i);
            keep.invert();
            filter.setSelection (keep);
        }
        table.show (filtered.get());
        table.paint();
    }
}
BENCHMARK (searchKeystroke)->Unit (benchmark::kMillisecond)->Iterations (40);

int countStatement (unsigned, void* context, void*, void*)
{
    ++*static_cast<int64_t*> (context);
    return 0;
}

void scrollOnePage (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    Table table;
    table.show (new stuff::SortedRows (generated.rows.get(), lube::Id ((uint64_t) p::name), true));
    auto* connection = generated.collection->getCollectionRepository()->getDatabase().getConnection();
    int64_t statements = 0;
    sqlite3_trace_v2 (connection, SQLITE_TRACE_STMT, countStatement, &statements);
    int position = 0;
    auto* viewport = table.editor.getViewport();
    for (auto _ : state)
    {
        position = (position + viewport->getViewHeight()) % (numTracks * 16);
        viewport->setViewPosition (0, position);
        table.paint();
    }
    sqlite3_trace_v2 (connection, 0, nullptr, nullptr);
    state.counters["statements"] = (double) statements;
    if (statements != 0)
        state.SkipWithError ("scrolling ran statements");
}
BENCHMARK (scrollOnePage)->Unit (benchmark::kMillisecond);

/** 10,000 rows picked at random (fixed seed), some of them more than once. */
std::vector<core::Ref<stuff::Row>> tenThousandRandomRows (const stuff::Rows& rows)
{
    std::vector<core::Ref<stuff::Row>> picked;
    std::mt19937 random (38);
    for (int i = 0; i < 10000; ++i)
        picked.push_back (rows.getRow ((int64_t) (random() % numTracks)));
    return picked;
}

/** The coalescing of 10,000 changes of random rows reported by a worker:
    the worker's reporting, from its first report to its last, plus the
    telling on the message thread, from its start to the last notification.
    The worker is started and waiting before the clock runs, and the wait
    between the two threads (the join) is not timed. Counters: the reporting
    ("reportMs") and the telling ("tellMs"). */
void tenThousandRowChangesFromAWorker (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    Table table;
    table.show (generated.rows.get());
    const auto changed = tenThousandRandomRows (*generated.rows);
    double reportSeconds = 0, tellSeconds = 0;
    for (auto _ : state)
    {
        std::atomic<bool> go { false };
        Clock::time_point first, last;
        std::thread worker ([&] {
            while (! go.load (std::memory_order_acquire))
                std::this_thread::yield();
            first = Clock::now();
            for (auto& row : changed)
                table.rowsTable->rowChanged (generated.rows.get(), row.get(), p::name);
            last = Clock::now();
        });
        go.store (true, std::memory_order_release);
        worker.join();
        const auto telling = Clock::now();
        table.rowsTable->flushRowChanges();
        const auto told = Clock::now();
        const auto report = std::chrono::duration<double> (last - first).count();
        const auto tell = std::chrono::duration<double> (told - telling).count();
        reportSeconds += report;
        tellSeconds += tell;
        state.SetIterationTime (report + tell);
    }
    state.counters["reportMs"] = benchmark::Counter (reportSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["tellMs"] = benchmark::Counter (tellSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK (tenThousandRowChangesFromAWorker)->Unit (benchmark::kMillisecond)->Iterations (10)->UseManualTime();

}

namespace
{
void sortByTitleOnly (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    for (auto _ : state)
    {
        core::Ref<stuff::Rows> sorted (new stuff::SortedRows (generated.rows.get(), lube::Id ((uint64_t) p::name), true));
        benchmark::DoNotOptimize (sorted.get());
    }
}
BENCHMARK (sortByTitleOnly)->Unit (benchmark::kMillisecond)->Iterations (3);
}

namespace
{
void showSortedOnly (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    Table table;
    core::Ref<stuff::Rows> sorted (new stuff::SortedRows (generated.rows.get(), lube::Id ((uint64_t) p::name), true));
    for (auto _ : state)
    {
        table.show (sorted.get());
        table.paint();
        state.PauseTiming();
        table.show (nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK (showSortedOnly)->Unit (benchmark::kMillisecond)->Iterations (3);
}
