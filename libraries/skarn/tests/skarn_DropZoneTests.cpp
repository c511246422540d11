#include <skarn/skarn_DropZone.h>
#include <skarn/skarn_GraphicsHelpers.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A zone that takes drags described "row" and ".wav" files, and records drops.
class RecordingZone : public juce::Component, public skarn::DropZone
{
public:
    bool isInterestedInDrag (const juce::String& description, juce::Component*) override { return description == "row"; }
    void itemDroppedOnZone (const juce::String& description, juce::Component*, int x, int y) override
    {
        drops.add (description + "@" + juce::String (x) + "," + juce::String (y));
    }
    bool isInterestedInFiles (const juce::StringArray& files) override
    {
        for (auto& f : files)
            if (! f.endsWithIgnoreCase (".wav"))
                return false;
        return ! files.isEmpty();
    }
    void filesDroppedOnZone (const juce::StringArray& files, int, int) override { drops.addArray (files); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        paintOverlay (g);
    }

    juce::StringArray drops;
};

// Another target that lies over the zone; its child is what the pointer hits.
class InnerTarget : public juce::Component, public juce::DragAndDropTarget
{
public:
    InnerTarget()
    {
        addAndMakeVisible (child);
    }
    void resized() override { child.setBounds (getLocalBounds()); }
    bool isInterestedInDragSource (const SourceDetails& d) override { return d.description.toString() == "row"; }
    void itemDragEnter (const SourceDetails&) override { events.add ("enter"); }
    void itemDragMove (const SourceDetails&) override { events.add ("move"); }
    void itemDragExit (const SourceDetails&) override { events.add ("exit"); }
    void itemDropped (const SourceDetails&) override { events.add ("drop"); }

    juce::Component child;
    juce::StringArray events;
};

juce::DragAndDropTarget::SourceDetails details (const juce::String& description, juce::Component* source, int x, int y)
{
    return { juce::var (description), source, { x, y } };
}

struct Layout
{
    Layout()
    {
        root.setSize (200, 100);
        root.addAndMakeVisible (holder);
        holder.setBounds (0, 0, 100, 100);
        holder.addAndMakeVisible (zone);
        zone.setBounds (0, 0, 100, 100);
        root.addAndMakeVisible (others);
        others.setBounds (100, 0, 100, 100);
    }

    juce::Component root, holder, others;
    RecordingZone zone;
};
}

TEST (DropZone, InterestInInternalDragsAndFiles)
{
    Layout layout;
    tandro::test::TestWindow window (layout.root);
    auto& zone = layout.zone;

    struct Case { const char* description; bool enabled; bool expected; };
    const Case cases[] = { { "row", true, true }, { "other", true, false }, { "row", false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        zone.setEnabled (c.enabled);
        EXPECT_EQ (zone.isInterestedInDragSource (details (c.description, nullptr, 5, 5)), c.expected);
    }
    zone.setEnabled (true);
    EXPECT_TRUE (zone.isInterestedInFileDrag ({ "/music/a.wav" }));
    EXPECT_FALSE (zone.isInterestedInFileDrag ({ "/music/a.wav", "/music/b.txt" }));
    zone.setEnabled (false);
    EXPECT_FALSE (zone.isInterestedInFileDrag ({ "/music/a.wav" }));
}

TEST (DropZone, HoverShowsTheHighlightAndDropReachesTheZone)
{
    Layout layout;
    tandro::test::TestWindow window (layout.root);
    auto& zone = layout.zone;
    juce::Component source;

    zone.itemDragEnter (details ("row", &source, 10, 20));
    EXPECT_TRUE (zone.isDragOver());
    auto image = tandro::test::paintToImage (zone);
    // The black veil at alpha 0.6 over white, and the grey frame 2 pixels in.
    EXPECT_LT (image.getPixelAt (10, 10).getRed(), 120); // above the caption, whatever its font
    EXPECT_NEAR (image.getPixelAt (2, 50).getRed(), 211, 30);
    tandro::test::saveSnapshot (image);

    zone.itemDropped (details ("row", &source, 10, 20));
    EXPECT_FALSE (zone.isDragOver());
    EXPECT_EQ (zone.drops.joinIntoString ("|"), "row@10,20");
    image = tandro::test::paintToImage (zone);
    EXPECT_EQ (image.getPixelAt (10, 10).getRed(), 255);
}

TEST (DropZone, NoHighlightWhenTheZoneDragsItself)
{
    Layout layout;
    tandro::test::TestWindow window (layout.root);
    auto& zone = layout.zone;
    zone.itemDragEnter (details ("row", &zone, 10, 20));
    EXPECT_TRUE (zone.isDragOver());
    const auto image = tandro::test::paintToImage (zone);
    EXPECT_EQ (image.getPixelAt (10, 10).getRed(), 255);
    zone.itemDragExit (details ("row", &zone, 10, 20));
    EXPECT_FALSE (zone.isDragOver());
}

TEST (DropZone, ATargetUnderThePointerTakesTheDragAndTheDrop)
{
    Layout layout;
    InnerTarget inner;
    // The other target lies over the zone's left half, beside the zone's holder.
    layout.root.addAndMakeVisible (inner);
    inner.setBounds (0, 0, 50, 100);
    tandro::test::TestWindow window (layout.root);
    auto& zone = layout.zone;
    juce::Component source;

    EXPECT_TRUE (zone.isInterestedInDragSource (details ("row", &source, 10, 10)));
    zone.itemDragEnter (details ("row", &source, 10, 10));
    EXPECT_EQ (zone.getDelegate(), &inner);
    EXPECT_FALSE (zone.isDragOver());

    zone.itemDragMove (details ("row", &source, 20, 10));
    // Leaving the target's area hands the drag back to the zone.
    zone.itemDragMove (details ("row", &source, 80, 10));
    EXPECT_EQ (zone.getDelegate(), nullptr);
    EXPECT_TRUE (zone.isDragOver());

    zone.itemDragMove (details ("row", &source, 10, 10));
    EXPECT_EQ (zone.getDelegate(), &inner);
    zone.itemDropped (details ("row", &source, 10, 10));
    EXPECT_EQ (inner.events.joinIntoString (","), "enter,move,exit,enter,move,drop");
    EXPECT_TRUE (zone.drops.isEmpty());
    EXPECT_EQ (zone.getDelegate(), nullptr);
}

TEST (DropZone, FilesDroppedReachTheZoneAndEndTheHover)
{
    Layout layout;
    tandro::test::TestWindow window (layout.root);
    auto& zone = layout.zone;
    zone.fileDragEnter ({ "/music/a.wav" }, 3, 4);
    EXPECT_TRUE (zone.isDragOver());
    zone.filesDropped ({ "/music/a.wav" }, 3, 4);
    EXPECT_FALSE (zone.isDragOver());
    EXPECT_EQ (zone.drops.joinIntoString ("|"), "/music/a.wav");
}

TEST (DrawTextFitted, ShrinksToFitAndRestoresTheFont)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    g.setFont (juce::Font (20.0f));
    g.setColour (juce::Colours::white);
    skarn::drawTextFitted (g, { 0, 0, 200, 40 }, "Fits", juce::Justification::centred, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 20.0f);

    // Drawn centred: nothing in the left and right margins, something in the middle.
    bool middle = false, edge = false;
    for (int y = 0; y < 40; ++y)
    {
        middle = middle || image.getPixelAt (100, y).getAlpha() > 0 || image.getPixelAt (90, y).getAlpha() > 0;
        edge = edge || image.getPixelAt (1, y).getAlpha() > 0 || image.getPixelAt (198, y).getAlpha() > 0;
    }
    EXPECT_TRUE (middle);
    EXPECT_FALSE (edge);

    // Too long for any height: drawn shortened, the font still restored.
    juce::Image small (juce::Image::ARGB, 30, 10, true);
    juce::Graphics gs (small);
    gs.setFont (juce::Font (20.0f));
    skarn::drawTextFitted (gs, { 0, 0, 30, 10 }, "A rather long title", juce::Justification::centredLeft, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (gs.getCurrentFont().getHeight(), 20.0f);
}
