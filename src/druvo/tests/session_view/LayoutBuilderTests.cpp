#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_LayoutBoxes.h>

#include <gtest/gtest.h>

#include <memory>

using juce::Rectangle;

namespace
{
std::unique_ptr<druvo::ComponentBox> sized (druvo::ComponentBox* box, int width, int height)
{
    std::unique_ptr<druvo::ComponentBox> owned (box);
    if (owned != nullptr)
        owned->setSize (width, height);
    return owned;
}

/** The slot's bounds in the root's coordinates. */
Rectangle<int> areaOf (druvo::ComponentBox& root, const juce::String& slot)
{
    auto* found = root.findSlot (slot);
    return found == nullptr ? Rectangle<int> (-1, -1, 0, 0) : root.getLocalArea (found->getParentComponent(), found->getBounds());
}

/** Every slot name below the box. */
juce::StringArray slotNames (const juce::Component& box)
{
    juce::StringArray names;
    for (auto* child : box.getChildren())
    {
        if (dynamic_cast<druvo::ComponentSlot*> (child) != nullptr)
            names.add (child->getName());
        names.addArray (slotNames (*child));
    }
    return names;
}

bool anyStartsWith (const juce::StringArray& names, const char* prefix)
{
    for (auto& name : names)
        if (name.startsWith (prefix))
            return true;
    return false;
}

/** The bounding box of the pixels the component paints that differ from transparent. */
Rectangle<int> paintedArea (juce::Component& c)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), false);
    Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST (LayoutBuilder, TheBeatMatcherLayoutPutsTheTwoWaveformsAboveEachOther)
{
    druvo::LayoutBuilder builder;
    auto root = sized (builder.buildBeatMatcher (juce::Colour (240, 135, 48)), 400, 120);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (areaOf (*root, "waveFormA"), Rectangle<int> (4, 4, 392, 56));
    EXPECT_EQ (areaOf (*root, "waveFormB"), Rectangle<int> (4, 60, 392, 56));
    EXPECT_EQ (root->findSlot ("waveFormA")->getParentComponent()->getName(), "mainBox");
    EXPECT_EQ (root->findSlot ("waveFormA")->getParentComponent()->getParentComponent()->getBounds(),
               Rectangle<int> (4, 4, 392, 112));
    EXPECT_EQ (areaOf (*root, "zoomSelector"), Rectangle<int> (372, 4, 20, 50));
    // The zoom slider draws with the layout's look-and-feel and its slider pictures.
    auto* lookAndFeel = dynamic_cast<druvo::DruvoLookAndFeel*> (&root->findSlot ("zoomSelector")->getLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);
    EXPECT_TRUE (lookAndFeel->hasSliderImages (1));
    EXPECT_EQ (lookAndFeel->getImage (3).getBounds(), Rectangle<int> (0, 0, 17, 30));
    // A second call makes a tree of its own.
    auto other = sized (builder.buildBeatMatcher ({}), 400, 120);
    EXPECT_NE (other->findSlot ("waveFormA"), root->findSlot ("waveFormA"));
}

TEST (LayoutBuilder, ExternalControlSettingsHoldBothDecksPreferences)
{
    druvo::LayoutBuilder builder;
    const struct
    {
        bool timecodeFile;
        const char *present, *absent;
    } cases[] = { { false, "rpm", "timecodeFile" }, { true, "timecodeFile", "rpm" } };
    for (const auto& c : cases)
    {
        auto root = sized (builder.buildExternalControlSettings (c.timecodeFile), 800, 420);
        const auto names = slotNames (*root);
        for (auto* name : { "audioInputLblL", "audioInputLblR", "calibrateL", "thresholdValueR", "inputLRBalanceL",
                            "phaseInvertedR", "controlMediaLblL", "info" })
            EXPECT_TRUE (names.contains (name)) << name << " " << c.timecodeFile;
        EXPECT_TRUE (anyStartsWith (names, c.present)) << c.timecodeFile;
        EXPECT_FALSE (anyStartsWith (names, c.absent)) << c.timecodeFile;
    }
    auto root = sized (builder.buildExternalControlSettings (false), 800, 420);
    EXPECT_EQ (areaOf (*root, "rightDeckPrefs"), Rectangle<int> (400, 0, 400, 375));
    // The right deck's calibrate button: 20 from the right, at the bottom.
    EXPECT_EQ (areaOf (*root, "calibrateR"), Rectangle<int> (700, 345, 80, 30));
}

TEST (LayoutBuilder, SessionLayoutsAreTreesOfNamedSlots)
{
    druvo::LayoutBuilder builder;
    {
        // Decks bounded by centred constraining boxes: 800 by 269 at most.
        auto root = sized (builder.buildSession (false, false, true), 2226, 640);
        EXPECT_EQ (areaOf (*root, "fxSection2"), Rectangle<int> (1113, 0, 1113, 50));
        EXPECT_EQ (areaOf (*root, "playerA"), Rectangle<int> (100, 50, 800, 269));
        EXPECT_EQ (areaOf (*root, "centerZone"), Rectangle<int> (1000, 50, 226, 269));
        EXPECT_EQ (areaOf (*root, "quantize"), Rectangle<int> (1000, 50, 113, 22));
        EXPECT_EQ (areaOf (*root, "mixer"), Rectangle<int> (1000, 72, 226, 247));
        EXPECT_EQ (areaOf (*root, "sampler1"), Rectangle<int> (1226, 320, 1000, 320));
        EXPECT_NE (root->findSlot ("mixer2"), nullptr);
    }
    {
        auto narrow = sized (builder.buildSession (true, true, false), 1149, 640);
        EXPECT_EQ (areaOf (*narrow, "centerZone"), Rectangle<int> (500, 50, 149, 269));
        EXPECT_EQ (areaOf (*narrow, "playerB"), Rectangle<int> (649, 50, 500, 269));
        EXPECT_EQ (narrow->findSlot ("quantize"), nullptr);
    }
    auto deck = sized (builder.buildPlayerWithController (true, true, false, 8), 600, 300);
    for (auto* name : { "headerSection", "pitchSlider", "sync", "match", "waveform", "zoomIn", "clearAnalyzeBeatGrid",
                        "snapButton", "playPauseSlot", "autoLoop8", "loopOnOff", "locator8", "delocator8", "playerControlA" })
        EXPECT_NE (deck->findSlot (name), nullptr) << name;
    EXPECT_EQ (deck->findSlot ("locator9"), nullptr);
    EXPECT_NE (sized (builder.buildPlayer (false, false), 600, 222)->findSlot ("absoluteCtrl"), nullptr);

    auto top = sized (builder.buildTopBar (true, true), 1200, 98);
    EXPECT_EQ (areaOf (*top, "beatMatcher"), Rectangle<int> (283, 0, 1200 - 566, 98));
    EXPECT_EQ (areaOf (*top, "systemMonitor"), Rectangle<int> (1099, 0, 101, 98));
    EXPECT_NE (top->findSlot ("bDeckR"), nullptr);
    EXPECT_EQ (sized (builder.buildTopBar (false, false), 1200, 98)->findSlot ("aDeckL"), nullptr);

    auto column = sized (builder.buildDeviceColumn ({}, "Deck"), 300, 300);
    auto* label = dynamic_cast<druvo::DeviceLabelComponent*> (column->findFirstChild ("labelSlot"));
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->isVertical());
    for (auto* name : { "customSlot", "contentSlot" })
        EXPECT_NE (column->findSlot (name), nullptr) << name;
    auto frame = sized (builder.buildDeviceFrame ({}, "Frame"), 300, 300);
    ASSERT_NE (dynamic_cast<druvo::DeviceLabelComponent*> (frame->findFirstChild ("labelSlot")), nullptr);
    EXPECT_EQ (areaOf (*frame, "focusIndicatorSlot"), Rectangle<int> (237, 8, 40, 19));

    for (auto* box : { builder.buildAutoPlayBar(), builder.buildTrackInfo(), builder.buildMiniFx (false),
                       builder.buildFxSlot (true), builder.buildSyncSection (false), builder.buildVinylDisplay (false) })
        EXPECT_NE (sized (box, 500, 300), nullptr);
    auto info = sized (builder.buildTrackInfo(), 500, 300);
    EXPECT_NE (info->findSlot ("counterV"), nullptr);
    EXPECT_NE (sized (builder.buildFxSlot (true), 500, 300)->findSlot ("minifxDepth"), nullptr);
    EXPECT_EQ (sized (builder.buildFxSlot (false), 500, 300)->findSlot ("minifxDepth"), nullptr);
}

TEST (LayoutBuilder, LocatorsComeInFourCountsAndSparesAnswerNone)
{
    druvo::LayoutBuilder builder;
    const struct
    {
        int count;
        const char* lastShown;
        int hidden;
    } cases[] = { { 3, "delocator3", 12 }, { 6, "delocator6", 6 }, { 8, "delocator8", 0 }, { 9, "locator9", 9 } };
    for (const auto& c : cases)
    {
        auto root = sized (builder.buildLocatorSection (c.count), 320, 45);
        ASSERT_NE (root, nullptr) << c.count;
        EXPECT_TRUE (root->findSlot (c.lastShown)->isVisible()) << c.count;
        int hidden = 0;
        for (auto* child : root->getChildren())
            hidden += child->isVisible() ? 0 : 1;
        EXPECT_EQ (hidden, c.hidden) << c.count;
    }
    auto three = sized (builder.buildLocatorSection (3), 320, 45);
    // A rocked column: three locators above each other.
    EXPECT_EQ (areaOf (*three, "locator2"), Rectangle<int> (0, 16, 63, 13));
    for (int count : { 0, 5, 7, 10 })
        EXPECT_EQ (builder.buildLocatorSection (count), nullptr) << count;
    EXPECT_EQ (builder.spareLayoutOne(), nullptr);
    EXPECT_EQ (builder.spareLayoutTwo(), nullptr);
    EXPECT_EQ (builder.spareLayoutThree(), nullptr);
    EXPECT_EQ (builder.spareLayoutFour (1, 2), nullptr);
    EXPECT_EQ (builder.spareLayoutFive (1, 2), nullptr);
    EXPECT_EQ (builder.spareLayoutSix (1), nullptr);
    EXPECT_EQ (builder.spareLayoutSeven (1, 2, 3, 4), nullptr);
    EXPECT_EQ (builder.spareLayoutEight(), nullptr);
}

TEST (LayoutLayers, ColourImageAndLabelLayersPaint)
{
    druvo::ColorLayer colour (juce::Colours::blue);
    colour.setSize (10, 10);
    EXPECT_EQ (colour.createComponentSnapshot ({ 0, 0, 10, 10 }, false).getPixelAt (5, 5), juce::Colours::blue);

    // An opaque image layer shows red through the image's transparent pixels.
    juce::Image half (juce::Image::ARGB, 10, 10, true);
    half.clear ({ 0, 0, 5, 10 }, juce::Colours::green);
    druvo::SlicedImageLayer layer (half, -1, -1);
    layer.setOpaque (true);
    layer.setSize (20, 10);
    const auto shot = layer.createComponentSnapshot ({ 0, 0, 20, 10 }, false);
    EXPECT_EQ (shot.getPixelAt (2, 5), juce::Colours::green);
    EXPECT_EQ (shot.getPixelAt (15, 5), juce::Colour (255, 0, 0));
    bool self = true, children = false;
    layer.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    // Labels: orange text, running upwards when vertical, almost level otherwise.
    druvo::DeviceLabelComponent vertical ("Deck Label", true), horizontal ("Deck Label", false);
    vertical.setSize (30, 120);
    horizontal.setSize (120, 30);
    const auto up = paintedArea (vertical), across = paintedArea (horizontal);
    EXPECT_GT (up.getHeight(), 2 * up.getWidth());
    EXPECT_GT (across.getWidth(), 2 * across.getHeight());
    EXPECT_NEAR (up.getCentreY(), 60, 4);
    EXPECT_NEAR (across.getCentreX(), 60, 4);
    const auto snapshot = horizontal.createComponentSnapshot (horizontal.getLocalBounds(), false);
    bool orange = false;
    for (int x = 0; x < 120 && ! orange; ++x)
        for (int y = 0; y < 30 && ! orange; ++y)
            orange = snapshot.getPixelAt (x, y) == juce::Colour (240, 135, 48);
    EXPECT_TRUE (orange);

    // An empty slot in a vertical box writes its name turned by 279 degrees.
    druvo::ComponentSlot slot ("name");
    slot.invert();
    slot.setSize (30, 120);
    const auto name = paintedArea (slot).reduced (1);
    EXPECT_EQ (slot.createComponentSnapshot (slot.getLocalBounds(), false).getPixelAt (0, 60), juce::Colour (211, 211, 211));
    EXPECT_GT (name.getHeight(), name.getWidth());
}
