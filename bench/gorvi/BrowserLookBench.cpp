// The browser's look over a generated collection of 100,000 tracks in a real
// "main.tandrodb" (fixed seed). Goals: repainting the Music table's visible
// page, sorted by title, in the browser's look (header with its sort
// triangle, a status cell with an icon or a triangle and a star rating on
// every row) at 16 ms or less, the stars and icons rendered once and then
// drawn from the cache; one dock tick with 200 buttons and an open gap under
// 1 ms.

#include <gorvi/gorvi_RepositoryLookAndFeel.h>
#include <gorvi/gorvi_TrackStatusItems.h>

#include <stuff/stuff_NodeDockLayoutManager.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_SortedRows.h>
#include <stuff/stuff_TableEditor.h>

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include <tracks/tracks_TrackProperties.h>

#include <lube/types/lube_Style.h>

#include "../stuff/GeneratedCollection.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace tracks_db;
namespace p = tracks::property;
using tandro::bench::stuff_collection::numTracks;

using Music = tandro::bench::stuff_collection::Generated;

/** The Music table in the browser's look, with a status and a rating cell
    painted on every visible row. */
struct LookedTable : juce::Component
{
    stuff::TableEditor editor;
    core::Ref<stuff::RowsTable> rowsTable { new stuff::RowsTable() };
    pipes::RefConnectionPort<stuff::Rows> source;
    gorvi::RepositoryLookAndFeel lf;
    std::vector<core::Ref<tracks::TrackStatusItem>> items;
    juce::Image image { juce::Image::ARGB, 1000, 600, true };
    static constexpr int rowHeight = 20, statusX = 0, statusWidth = 40, ratingX = 880, ratingWidth = 90;

    LookedTable()
    {
        editor.setLookAndFeel (&lf);
        editor.setSize (1000, 600);
        rowsTable->rowsInput.connect (&source, false);
        editor.setTable (rowsTable.get());
        editor.getHeader().addColumn ("Status", (int) p::status, statusWidth);
        for (auto [name, id] : { std::pair ("Title", p::name), std::pair ("Artist", p::artist), std::pair ("Album", p::album) })
            editor.getHeader().addColumn (name, (int) id, 280);
        editor.getHeader().addColumn ("Rating", (int) p::rating, ratingWidth);
        editor.getHeader().setSortColumnId ((int) p::name, true);

        items.push_back (new gorvi::PlayingTrackStatusItem());
        items.back()->setParameter (3.0f);
        items.push_back (new gorvi::AutoPlayingTrackStatusItem());
        items.back()->setParameter (1.0f);
        items.push_back (new gorvi::PlayedTrackStatusItem());
        items.push_back (new gorvi::AutoMixingTrackStatusItem());
    }
    ~LookedTable() override { editor.setLookAndFeel (nullptr); }

    void show (stuff::Rows* rows)
    {
        source.setReference (rows);
        rowsTable->portsChanged();
        rowsTable->cancelPendingUpdate();
    }

    void paintPage()
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        lube::Style style;
        style.setLookAndFeel (&lf);
        const int top = editor.getHeader().getHeight();
        for (int r = 0; top + r * rowHeight < image.getHeight(); ++r)
        {
            const int y = top + r * rowHeight;
            items[(size_t) r % items.size()]->paint (g, { statusX, y, statusWidth, rowHeight }, style);
            juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (ratingX, y);
            lf.drawRatingDots (g, ratingWidth, rowHeight, 0, r % 6, 5);
        }
    }
};

void repaintMusicPageInTheBrowserLook (benchmark::State& state)
{
    auto& music = Music::get();
    if (! music.ok)
        return state.SkipWithError ("generation failed");
    LookedTable table;
    table.show (new stuff::SortedRows (music.rows.get(), lube::Id ((uint64_t) p::name), true));
    table.paintPage();     // stars and icons rendered once
    for (auto _ : state)
        table.paintPage();
}
BENCHMARK (repaintMusicPageInTheBrowserLook)->Unit (benchmark::kMillisecond);

void dockTickWithAnOpenGap (benchmark::State& state)
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    gorvi::RepositoryLookAndFeel lf;
    juce::Component dock;
    dock.setLookAndFeel (&lf);
    stuff::NodeDockLayoutManager layout;
    layout.setDock (&dock);
    layout.setButtonSize (52, 400);
    std::vector<std::unique_ptr<stuff::LayoutItem>> buttons;
    for (int i = 0; i < (int) state.range (0); ++i)
    {
        buttons.push_back (std::make_unique<stuff::LayoutItem> ("Node " + juce::String (i), juce::DrawableButton::ImageAboveTextLabel));
        buttons.back()->setFlag (stuff::LayoutItem::shownFlag, true);
        dock.addChildComponent (*buttons.back());
        layout.insertItem (buttons.back().get(), -1);
    }
    juce::uint32 now = 1000;
    layout.dragMove (52 * 100 + 5, stuff::NodeDockLayoutManager::noTarget | stuff::NodeDockLayoutManager::insertionKinds);
    for (int i = 0; i < 10; ++i)
        layout.advance (now += 40);
    if ((layout.getDropState().flags & stuff::NodeDockLayoutManager::insertionBeforeTarget) == 0)
        return state.SkipWithError ("no gap opened");
    for (auto _ : state)
        layout.advance (now += 40);
    dock.setLookAndFeel (nullptr);
}
BENCHMARK (dockTickWithAnOpenGap)->Arg (200)->Unit (benchmark::kMicrosecond);
}
