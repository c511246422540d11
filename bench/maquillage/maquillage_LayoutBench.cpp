// Building and laying out a generated folder skin: 300 components in 10
// modules with 150 classes; and a relayout after the window is resized.

#include "maquillage_BenchFramework.h"

#include <maquillage/maquillage_LayoutManager.h>

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Writes the skin once into a temporary folder. */
juce::File generatedSkin()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("maquillage-bench-skin");
        f.deleteRecursively();
        f.getChildFile ("styles").createDirectory();
        f.getChildFile ("modules").createDirectory();

        // 150 classes in three style documents; a third inherit from earlier ones.
        for (int doc = 0; doc < 3; ++doc)
        {
            juce::String classes;
            for (int i = 0; i < 50; ++i)
            {
                const int n = doc * 50 + i;
                juce::String c = "<c" + juce::String (n);
                switch (n % 5)
                {
                    case 0: c << " width='auto' height='20' xPositionning='left' margin-left='1'"; break;
                    case 1: c << " width='30%' height='100%' xPositionning='left' padding='2'"; break;
                    case 2: c << " width='40' height='auto' yPositionning='top' max-height='60'"; break;
                    case 3: c << " inherit-from='c" << juce::String (juce::jmax (0, n - 3)) << "' background-color='ff202020'"; break;
                    default: c << " width='children' height='children' xPositionning='center' yPositionning='center'"; break;
                }
                classes << c << "/>\n";
            }
            f.getChildFile ("styles/style." + juce::String (doc) + ".xml")
                .replaceWithText ("<application><head><style>\n" + classes + "</style></head></application>");
        }

        // 10 modules of 30 components: 3 rows of 9 cells.
        for (int m = 0; m < 10; ++m)
        {
            juce::String body;
            for (int row = 0; row < 3; ++row)
            {
                body << "<block id='row%n%_" << row << "' class='c" << ((m * 3 + row) * 5 + 1) % 150 << " c2'>\n";
                for (int cell = 0; cell < 9; ++cell)
                    body << "  <block id='cell%n%_" << row << "_" << cell << "' class='c" << (m * 27 + row * 9 + cell) % 150
                         << " c" << (cell * 7) % 150 << "'>" << (cell % 3 == 0 ? "Label" : "") << "</block>\n";
                body << "</block>\n";
            }
            f.getChildFile ("modules/module." + juce::String (m) + ".xml")
                .replaceWithText ("<application><body>\n" + body + "</body></application>");
        }

        juce::String head, blocks;
        for (int doc = 0; doc < 3; ++doc)
            head << "<style source='styles/style." << doc << ".xml'/>";
        for (int m = 0; m < 10; ++m)
            blocks << "<block source='modules/module." << m << ".xml?%n%=" << m << "'/>";
        f.getChildFile ("application.xml")
            .replaceWithText ("<application><head>" + head + "</head><body>" + blocks + "</body></application>");
        return f;
    }();
    return folder;
}

void BuildAndLayOutGeneratedSkin (benchmark::State& state)
{
    maquillage::bench::framework();
    const auto skin = generatedSkin().getFullPathName();
    maquillage::bench::Window window;
    maquillage::LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, true);

    for (auto _ : state)
    {
        manager.clearLayout (true, true, true);
        if (manager.openLayout (skin, true, true, true) != 0 || manager.findComponentById ("cell9_2_8") == nullptr)
            state.SkipWithError ("the generated skin did not load");
    }
}
BENCHMARK (BuildAndLayOutGeneratedSkin)->Unit (benchmark::kMillisecond);

// On screen, every changed bound also costs the framework a round trip to the
// X server (its visibility test asks whether the window is minimised); off
// screen the same pass runs without the window system.
void RelayoutAfterResize (benchmark::State& state)
{
    maquillage::bench::framework();
    maquillage::bench::Window window (state.range (0) != 0);
    maquillage::LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, true);
    manager.openLayout (generatedSkin().getFullPathName(), true, true, true);
    auto* body = manager.getMainComponent();

    bool wide = false;
    for (auto _ : state)
    {
        wide = ! wide;
        // Resizing the body relays the layout out through the manager's listener.
        body->setSize (wide ? 1400 : 1280, wide ? 800 : 768);
    }
}
BENCHMARK (RelayoutAfterResize)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);
}
