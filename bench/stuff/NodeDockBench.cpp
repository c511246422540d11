// One tick of the node dock's 40 ms timer with 100 buttons while a dragged
// node holds a gap open between them and moves on: the animations advance,
// every button is placed and the column is sized again.

#include <stuff/stuff_NodeDockLayoutManager.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct DockColumn
{
    DockColumn()
    {
        static auto* gui = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
        juce::ignoreUnused (gui);
        layout.setDock (&column);
        for (int i = 0; i < 100; ++i)
        {
            auto& button = *buttons.emplace_back (std::make_unique<stuff::LayoutItem> ("entry " + juce::String (i),
                                                                                       juce::DrawableButton::ImageAboveTextLabel));
            button.setFlag (stuff::LayoutItem::shownFlag, true);
            button.setSize (48, 48);
            column.addAndMakeVisible (button);
            layout.insertItem (&button, -1);
        }
        layout.setButtonSize (48, 600);
    }
    ~DockColumn()
    {
        for (int i = layout.getNumItems(); --i >= 0;)
            layout.removeItem (i);
        layout.setDock (nullptr);
    }
    juce::Component column;
    std::vector<std::unique_ptr<stuff::LayoutItem>> buttons;
    stuff::NodeDockLayoutManager layout;
};
}

static void BM_NodeDockTickWithAGap (benchmark::State& state)
{
    DockColumn dock;
    const int insertion = stuff::NodeDockLayoutManager::noTarget | stuff::NodeDockLayoutManager::insertionKinds;
    juce::uint32 now = juce::Time::getMillisecondCounter();
    int y = 0;
    for (auto _ : state)
    {
        // Over the top quarter of one button after another: the gap moves on.
        y = (y + 48) % (100 * 48);
        dock.layout.dragMove (y + 4, insertion);
        now += stuff::NodeDockLayoutManager::tickInterval;
        dock.layout.advance (now);
        benchmark::DoNotOptimize (dock.layout.getContentHeight());
    }
    state.counters["animations"] = dock.layout.getNumAnimations();
}
BENCHMARK (BM_NodeDockTickWithAGap)->Unit (benchmark::kMicrosecond);
