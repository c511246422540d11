#include "GuiTestSupport.h"
#include "ScopedEngine.h"

#include <druvo/widgets/druvo_DigitalClock.h>
#include <druvo/widgets/druvo_RefreshManager.h>
#include <skarn/skarn_GraphicsHelpers.h>

#include <gtest/gtest.h>

namespace
{
// Frames until the clock has shown a text (the first frame of a process has
// no elapsed time and refreshes nothing).
void runFramesUntilShown (druvo::DigitalClock& clock)
{
    auto* manager = druvo::RefreshManager::getInstance();
    ASSERT_NE (manager, nullptr);
    for (int i = 0; i < 1000 && clock.getText().isEmpty(); ++i)
        manager->runFrame();
}
}

TEST (DigitalClock, KeepsTheUsersHourHabit)
{
    druvo::test::ScopedEngine engine;
    struct Case { int hours, minutes; const char* format; const char* text; };
    const Case cases[] = {
        { 13, 5, "%H:%M:%S", "13:05" },
        { 13, 5, "%k:%M", "13:05" },
        { 13, 5, "%T", "13:05" },
        { 13, 5, "%I:%M:%S %p", "1:05pm" },
        { 13, 5, "%r", "1:05pm" },
        { 0, 0, "%H:%M:%S", "0:00" },
        { 0, 0, "%l:%M %p", "12:00am" },
        { 12, 30, "%I:%M %p", "12:30pm" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        druvo::DigitalClock clock;
        EXPECT_TRUE (clock.getText().isEmpty());
        const juce::Time fixed (2024, 2, 15, c.hours, c.minutes, 42);
        clock.setTimeSource ([fixed] { return fixed; });
        const juce::String format (c.format);
        clock.setTimeFormatSource ([format] { return format; });
        clock.refreshNow(); // what the display refresh does every 500 ms
        runFramesUntilShown (clock);
        EXPECT_EQ (clock.getText(), juce::String (c.text));
    }
}

TEST (DigitalClock, Appearance)
{
    druvo::test::ScopedEngine engine;
    druvo::DigitalClock clock;
    EXPECT_EQ (clock.getRefreshableName(), juce::String ("DigitalClock"));
    EXPECT_EQ (druvo::DigitalClock::refreshIntervalMs, 500);
    // One display clock drives it: it is the engine's refresh manager's, every 500 ms.
    EXPECT_TRUE (engine->getRefreshManager().isRegistered (&clock));
    EXPECT_EQ (clock.getRefreshInterval(), 500);
    EXPECT_EQ (clock.findColour (juce::Label::textColourId), juce::Colour (204, 204, 204));
    EXPECT_TRUE (clock.isOpaque());
    EXPECT_TRUE (clock.getFont().isBold());
    EXPECT_FLOAT_EQ (clock.getFont().getHeight(), 16.0f);
    EXPECT_EQ (clock.getFont().getTypefaceName(), skarn::getArialTypefaceName());
    EXPECT_EQ (clock.getJustificationType(), juce::Justification (juce::Justification::centred));

    const juce::Time fixed (2024, 2, 15, 21, 7, 0);
    clock.setTimeSource ([fixed] { return fixed; });
    clock.setTimeFormatSource ([] { return juce::String ("%H:%M"); });
    clock.setSize (80, 24);
    clock.refresh (0.0);
    tandro::test::saveSnapshot (clock);
}

namespace
{
struct CountingText : druvo::RenderedText
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        druvo::RenderedText::paint (g);
    }
    int paints = 0;
};
}

TEST (RenderedText, ALinePerSeparatorAndFittedHeight)
{
    druvo::test::ScopedEngine engine;
    struct Case { const char* text; int lines; };
    const Case cases[] = { { "", 1 }, { "a", 1 }, { "a\r\nb", 3 }, { "a\nb", 2 }, { "a\rb\rc", 3 } };
    druvo::RenderedText text;
    text.setFont (0, juce::Font (14.0f));
    text.setSize (100, 5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        text.setText (c.text);
        EXPECT_EQ (text.getNumLines(), c.lines);
        EXPECT_EQ (text.getHeight(), 14 * c.lines);
        EXPECT_EQ (text.getWidth(), 100);
    }
    text.setText ("a\r\nb");
    EXPECT_EQ (text.getHeight(), 42);

    // A resize is fitted back; font 1 leaves the height, font 0 refits it.
    text.setSize (120, 10);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (0, 0, 120, 42));
    text.setFont (1, juce::Font (30.0f));
    EXPECT_EQ (text.getHeight(), 42);
    text.setFont (0, juce::Font (10.5f));
    EXPECT_EQ (text.getHeight(), 33);

    text.setAutoHeight (false);
    text.setSize (120, 10);
    EXPECT_EQ (text.getHeight(), 10);
}

TEST (RenderedText, TheSameTextDoesNotRepaint)
{
    druvo::test::ScopedEngine engine;
    // Painted through a parent, so that the buffered picture is used.
    juce::Component holder;
    CountingText text;
    holder.setSize (100, 40);
    holder.addAndMakeVisible (text);
    text.setFont (0, juce::Font (14.0f));
    text.setSize (100, 14);
    text.setText ("credits\nmore");
    (void) tandro::test::paintToImage (holder);
    const int afterFirst = text.paints;
    EXPECT_GE (afterFirst, 1);
    (void) tandro::test::paintToImage (holder); // the buffered picture is still good
    EXPECT_EQ (text.paints, afterFirst);
    text.setText ("credits\nmore");
    (void) tandro::test::paintToImage (holder);
    EXPECT_EQ (text.paints, afterFirst);
    text.setText ("other");
    (void) tandro::test::paintToImage (holder);
    EXPECT_EQ (text.paints, afterFirst + 1);
}

TEST (RenderedText, RowsAreCentredBlackText)
{
    druvo::test::ScopedEngine engine;
    druvo::RenderedText text;
    text.setFont (0, juce::Font (14.0f));
    text.setSize (120, 14);
    text.setText ("Tandro\n\nDeck");
    tandro::test::TestWindow window (text, juce::Colours::white);
    const auto image = tandro::test::paintToImage (text);
    tandro::test::saveSnapshot (text);
    // Ink in the first and third rows, none in the empty middle row.
    auto inkIn = [&image] (int top, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    ++count;
        return count;
    };
    EXPECT_GT (inkIn (0, 14), 0);
    EXPECT_EQ (inkIn (15, 27), 0);
    EXPECT_GT (inkIn (28, 42), 0);
    // Centred: no ink at the far left of the first row.
    EXPECT_EQ (image.getClippedImage ({ 0, 0, 30, 14 }).getPixelAt (0, 7).getAlpha(), 0);
}
