// The library's tree view with 5,000 items under 500 open folders, scrolled
// by one row and painted each frame, and the drop target found under a drag
// moving over it: the browser's node tree at the size of a large collection.
// And a scroll box of 10,000 columns scrolled by one column a frame.

#include <skarn/skarn_SkarnTreeView.h>

#include <benchmark/benchmark.h>

namespace
{
struct Item final : skarn::SkarnTreeViewItem
{
    explicit Item (int n) : number (n) {}
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    juce::String getUniqueName() const override { return juce::String (number); }
    int getItemHeight() const override { return 22; }
    void paintItem (juce::Graphics& g, int width, int height) override
    {
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (number), 4, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
    bool isInterestedInDragSource (int mode, const juce::var&, juce::Component*) override { return mode == 16; }
    int number;
};

struct Tree
{
    Tree()
    {
        static auto* gui = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
        juce::ignoreUnused (gui);
        int n = 0;
        for (int folder = 0; folder < 500; ++folder)
        {
            auto* f = new Item (n++);
            root.addSubItem (f);
            for (int i = 0; i < 9; ++i)
                f->addSubItem (new Item (n++));
            f->setOpen (true);
        }
        tree.setRootItem (&root);
        tree.setRootItemVisible (false);
        tree.setBounds (0, 0, 300, 600);
        root.setOpen (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    ~Tree() { tree.setRootItem (nullptr); }
    Item root { -1 };
    skarn::SkarnTreeView tree;
};
}

static void BM_TreeScrollAndPaintFrame (benchmark::State& state)
{
    Tree t;
    juce::Image target (juce::Image::ARGB, 300, 600, true);
    auto* viewport = t.tree.getViewport();
    const int rows = t.tree.getNumRowsInTree();
    int row = 0;
    for (auto _ : state)
    {
        row = (row + 1) % (rows - 30);
        viewport->setViewPosition (0, row * 22);
        juce::Graphics g (target);
        t.tree.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelData());
    }
    state.counters["rows"] = rows;
}
BENCHMARK (BM_TreeScrollAndPaintFrame)->Unit (benchmark::kMicrosecond);

// A folder opened or closed each frame: the 5,000 rows laid out again, then painted.
static void BM_TreeLayoutAndPaintFrame (benchmark::State& state)
{
    Tree t;
    juce::Image target (juce::Image::ARGB, 300, 600, true);
    int folder = 0;
    for (auto _ : state)
    {
        folder = (folder + 1) % 20;
        auto* item = t.root.getSubItem (folder);
        item->setOpen (! item->isOpen());
        t.tree.recalculateIfNeeded();
        juce::Graphics g (target);
        t.tree.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelData());
    }
    state.counters["rows"] = t.tree.getNumRowsInTree();
}
BENCHMARK (BM_TreeLayoutAndPaintFrame)->Unit (benchmark::kMicrosecond);

static void BM_TreeDropTargetUnderADrag (benchmark::State& state)
{
    Tree t;
    int y = 0;
    for (auto _ : state)
    {
        y = (y + 7) % 600;
        benchmark::DoNotOptimize (t.tree.findDropTarget (y, "rows", nullptr, nullptr));
    }
}
BENCHMARK (BM_TreeDropTargetUnderADrag)->Unit (benchmark::kMicrosecond);

#include <skarn/skarn_ScrollBox.h>

namespace
{
struct Columns final : juce::ListBoxModel
{
    int getNumRows() override { return 10000; }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        g.fillAll (selected ? juce::Colours::orange : juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (row), 0, 0, width, height, juce::Justification::centred, false);
    }
};
}

// A strip of 10,000 columns scrolled by one column a frame: the columns in
// view are recycled, so a frame creates no component.
static void BM_ScrollBoxScrollAndPaintFrame (benchmark::State& state)
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
    juce::ignoreUnused (gui);
    Columns model;
    skarn::ScrollBox box ("strip", &model);
    box.setItemInsets (1, 1);
    box.setItemWidth (22);
    box.setBounds (0, 0, 800, 40);
    juce::Image target (juce::Image::ARGB, 800, 40, true);
    const int components = box.getNumColumnComponents();
    int column = 0;
    for (auto _ : state)
    {
        column = (column + 1) % 9000;
        box.getViewport().setViewPosition (column * 22, 0);
        juce::Graphics g (target);
        box.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelData());
    }
    state.counters["components_created_while_scrolling"] = box.getNumColumnComponents() - components;
}
BENCHMARK (BM_ScrollBoxScrollAndPaintFrame)->Unit (benchmark::kMicrosecond);
