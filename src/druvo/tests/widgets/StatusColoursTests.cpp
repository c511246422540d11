#include <druvo/widgets/druvo_StatusColours.h>

#include <gtest/gtest.h>

TEST (StatusColours, TypesGiveAmberRedOrNothing)
{
    struct Case { int type; juce::uint32 argb; };
    const Case cases[] = {
        { 0, 0x00000000 }, { 1, 0xFFF0C830 }, { 2, 0xFFF04630 }, { 3, 0x00000000 }, { 255, 0x00000000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (druvo::statusColour ((juce::uint8) c.type).getARGB(), c.argb) << c.type;
}

TEST (StatusColours, TransparentTypesDrawNothing)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (image);
        g.setColour (druvo::statusColour (0));
        g.fillAll();
        g.setColour (druvo::statusColour (7));
        g.fillRect (0, 0, 4, 4);
    }
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0u);
}

TEST (StatusColours, NestedKeepersRestoreInReverseOrder)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    const auto full = g.getClipBounds();
    ASSERT_EQ (full, juce::Rectangle<int> (0, 0, 100, 100));

    {
        druvo::ScopedGraphicsState outer (g);
        g.reduceClipRegion (10, 10, 50, 50);
        g.setColour (juce::Colours::red);
        const auto outerClip = g.getClipBounds();

        {
            druvo::ScopedGraphicsState inner (g);
            g.setOrigin (5, 5);
            g.reduceClipRegion (0, 0, 10, 10);
            g.setColour (juce::Colours::blue);
            EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (5, 5, 5, 5));
        }

        // Back to the outer state: its clip, origin and colour.
        EXPECT_EQ (g.getClipBounds(), outerClip);
        g.fillRect (20, 20, 1, 1);
        EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::red);
    }

    EXPECT_EQ (g.getClipBounds(), full);
    g.setColour (juce::Colours::green);
    g.fillRect (80, 80, 1, 1);
    EXPECT_EQ (image.getPixelAt (80, 80), juce::Colours::green);
}
