// The column browser over the generated 100,000-track collection (40 genres,
// 9,000 artists, 15,000 albums). Goals: the Genre, Artist and Album lists
// built and first painted under 100 ms; one genre picked (from the list's
// delayed action to the narrowed artist and album lists repainted) at 16 ms
// or less.

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ColumnNavigationBrowser.h>

#include "GeneratedCollection.h"
#include "../maquillage/maquillage_BenchFramework.h"

#include <benchmark/benchmark.h>

#include <set>

namespace
{
namespace p = tracks::property;
using tandro::bench::stuff_collection::Generated;

core::Ref<lube::ColumnsView> navigatorView()
{
    stuff::registerColumnKinds();
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    for (auto [id, label] : { std::pair (p::genre, "Genre"), std::pair (p::artist, "Artist"), std::pair (p::album, "Album") })
    {
        auto c = std::make_unique<stuff::NavigatorColumn>();
        c->id = lube::Id ((uint64_t) id);
        c->label = label;
        c->allLabel = juce::String ("Any ") + label;
        c->multipleLabel = juce::String ("Multiple ") + label + "s";
        c->visible = true;
        view->addColumn (std::move (c));
    }
    return view;
}

/** "Any <label> (n)" with n the column's distinct texts, letter case
    ignored as the collection's texts compare, counted apart from the
    browser. */
juce::String allLabel (const char* label, uint64_t id)
{
    std::set<juce::String> texts;
    auto& rows = *Generated::get().rows;
    rows.forEachValue (lube::Id (id), [&] (int64_t, const lube::Value& v) { texts.insert (v.getPresentationText().toUpperCase()); });
    return juce::String ("Any ") + label + " (" + juce::String ((int) texts.size()) + ")";
}

/** The browser on the desktop (its ports deliver only while it shows). */
struct Navigator
{
    Navigator()
    {
        maquillage::bench::framework();
        tracks::registerTrackPropertyNames();
        browser.setSize (900, 600);
        browser.addToDesktop (0);
        browser.setVisible (true);
        viewSource.setReference (navigatorView());
        browser.columnsViewInput.connect (&viewSource, true);
    }
    ~Navigator() { browser.removeFromDesktop(); }

    /** Turns the message loop until every header counts its values. */
    bool settle (const std::function<bool()>& done)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;
        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
            {
                for (int i = 0; i < browser.getNumColumns(); ++i)
                    std::fprintf (stderr, "header %d: %s\n", i, browser.getHeader (i)->getText().toRawUTF8());
                std::fprintf (stderr, "columns %d showing %d\n", browser.getNumColumns(), (int) browser.isShowing());
                return false;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        return true;
    }

    bool headersRead (const juce::String& genre, const juce::String& artist, const juce::String& album)
    {
        return browser.getNumColumns() == 3 && browser.getHeader (0)->getText().startsWith (genre)
            && browser.getHeader (1)->getText().startsWith (artist) && browser.getHeader (2)->getText().startsWith (album);
    }

    void paint()
    {
        juce::Graphics g (image);
        browser.paintEntireComponent (g, true);
    }

    stuff::ColumnNavigationPipeline pipeline;
    stuff::ColumnNavigationBrowser browser;
    stuff::ColumnsViewPort viewSource;
    juce::Image image { juce::Image::ARGB, 900, 600, true };
};

void threeListsBuiltAndFirstPainted (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    // The lists must count what the collection holds.
    const auto artists = allLabel ("Artist", p::artist), albums = allLabel ("Album", p::album);
    state.SetLabel ((artists + ", " + albums).toStdString());
    for (auto _ : state)
    {
        Navigator navigator;
        navigator.pipeline.rowsInput.setReference (generated.rows.get());
        navigator.browser.setPipeline (&navigator.pipeline);
        if (! navigator.settle ([&] { return navigator.headersRead ("Any Genre (40)", artists, albums); }))
            return state.SkipWithError ("the lists did not fill");
        navigator.paint();
        state.PauseTiming();
        navigator.browser.setPipeline (nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK (threeListsBuiltAndFirstPainted)->Unit (benchmark::kMillisecond)->Iterations (5);

void oneGenrePicked (benchmark::State& state)
{
    auto& generated = Generated::get();
    if (! generated.ok)
        return state.SkipWithError ("generation failed");
    Navigator navigator;
    navigator.pipeline.rowsInput.setReference (generated.rows.get());
    navigator.browser.setPipeline (&navigator.pipeline);
    if (! navigator.settle ([&] { return navigator.headersRead ("Any Genre (40)", "Any Artist (", "Any Album ("); }))
        return state.SkipWithError ("the lists did not fill");
    auto* genres = navigator.browser.getList (0);
    const auto allArtists = navigator.browser.getHeader (1)->getText();
    const auto allAlbums = navigator.browser.getHeader (2)->getText();
    int pick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The user's click, its message kept from the list; the timing
        // starts where the list's quiet period would end.
        genres->getModel().removeActionListener (genres);
        genres->getList().selectRow (pick++ % 40);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        genres->getModel().addActionListener (genres);
        state.ResumeTiming();
        genres->handleDelayedAction ({});
        if (! navigator.settle ([&] {
                return navigator.headersRead ("Genre: ", "Any Artist (", "Any Album (")
                    && navigator.browser.getHeader (1)->getText() != allArtists
                    && navigator.browser.getHeader (2)->getText() != allAlbums;
            }))
            return state.SkipWithError ("the lists did not narrow");
        navigator.paint();
        state.PauseTiming();
        genres->getList().deselectAllRows();
        navigator.settle ([&] {
            return ! genres->isActionPending() && navigator.headersRead ("Any Genre", "Any Artist (", "Any Album (")
                && navigator.browser.getHeader (1)->getText() == allArtists && navigator.browser.getHeader (2)->getText() == allAlbums;
        });
        state.ResumeTiming();
    }
}
BENCHMARK (oneGenrePicked)->Unit (benchmark::kMillisecond)->Iterations (20);
}
