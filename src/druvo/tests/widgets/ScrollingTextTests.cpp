#include "GuiTestSupport.h"
#include "ScopedEngine.h"

#include <druvo/widgets/druvo_ScrollingTextDisplay.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
/** A display of 100 × 20 pixels on a clock the test moves. */
struct ScrollingStrip
{
    explicit ScrollingStrip (int mode)
        : display (mode, juce::Justification::centredLeft)
    {
        display.setClock ([this] { return time; });
        display.setColour (Coloured::backgroundColour, juce::Colours::black);
        display.setColour (Coloured::mainColour, juce::Colours::white);
        display.setSize (100, 20);
    }

    void advance (double ms)
    {
        time += ms;
        display.refresh (ms);
    }

    double time = 10000.0;
    ScrollingTextDisplay display;
};

const char* const longText = "A title that is far wider than the strip that shows it";
}

TEST (ScrollingTextDisplay, AShortTextNeverScrolls)
{
    druvo::test::ScopedEngine engine;
    ScrollingStrip strip (ScrollingTextDisplay::wrap);
    strip.display.setText ("Hi");
    EXPECT_FALSE (strip.display.isScrollable());
    EXPECT_FALSE (strip.display.isRefreshing());
    strip.advance (5000.0);
    EXPECT_EQ (strip.display.getOffset(), 0);
}

TEST (ScrollingTextDisplay, WrapStartsAfterTheDelayAndRunsAtItsSpeed)
{
    druvo::test::ScopedEngine engine;
    ScrollingStrip strip (ScrollingTextDisplay::wrap);
    strip.display.setText (longText);
    ASSERT_TRUE (strip.display.isScrollable());
    EXPECT_TRUE (strip.display.isRefreshing());
    strip.advance (1400.0);
    EXPECT_EQ (strip.display.getOffset(), 0);
    strip.advance (100.0 + 1000.0); // one second of scrolling at 40 px/s
    EXPECT_EQ (strip.display.getOffset(), 40);

    // Near the end of a cycle the start of the text shows again behind its end.
    const int width = strip.display.getImage().getWidth();
    strip.advance ((width - 40 - 30) * 1000.0 / 40.0);
    EXPECT_EQ (strip.display.getOffset(), width - 30);
    auto shot = tandro::test::paintToImage (strip.display);
    EXPECT_EQ (shot.getPixelAt (50, 10), strip.display.getImage().getPixelAt (20, 10)); // drawn a second time
}

TEST (ScrollingTextDisplay, BounceStaysWithinTheEnds)
{
    druvo::test::ScopedEngine engine;
    ScrollingStrip strip (ScrollingTextDisplay::bounce);
    strip.display.setText (longText);
    strip.advance (1500.0);
    const int travel = strip.display.getImage().getWidth() - 100;
    int lowest = 1 << 30, highest = -1;
    for (int i = 0; i < 400; ++i)
    {
        strip.advance (50.0);
        lowest = std::min (lowest, strip.display.getOffset());
        highest = std::max (highest, strip.display.getOffset());
    }
    EXPECT_EQ (lowest, 0);
    EXPECT_EQ (highest, travel);
}

TEST (ScrollingTextDisplay, PauseResumesWithoutAJump)
{
    druvo::test::ScopedEngine engine;
    ScrollingStrip strip (ScrollingTextDisplay::wrap);
    strip.display.setText (longText);
    strip.advance (2500.0);
    const int before = strip.display.getOffset();
    ASSERT_GT (before, 0);
    strip.display.togglePause();
    EXPECT_TRUE (strip.display.isPaused());
    strip.advance (3000.0);
    EXPECT_EQ (strip.display.getOffset(), before);
    strip.display.togglePause();
    strip.advance (0.0);
    EXPECT_NEAR (strip.display.getOffset(), before, 1);
    strip.advance (500.0);
    EXPECT_NEAR (strip.display.getOffset(), before + 20, 1);
}

TEST (ScrollingTextDisplay, WheelLimitsAndModeSwitch)
{
    druvo::test::ScopedEngine engine;
    ScrollingStrip strip (ScrollingTextDisplay::wrap);
    strip.display.setText (longText);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &strip.display, &strip.display, juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 2, false);
    struct Case { float delta; double start, expected; };
    const Case cases[] = { { 1.0f, 40.0, 50.0 }, { 0.01f, 40.0, 41.0 }, { -0.01f, 40.0, 39.0 }, { -1.0f, 5.0, 1.0 },
                           { 1.0f, 995.0, 1000.0 }, { 0.0f, 40.0, 41.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delta);
        strip.display.setSpeed (c.start);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.delta;
        strip.display.mouseWheelMove (click, wheel);
        EXPECT_EQ (strip.display.getSpeed(), c.expected);
    }
    strip.display.mouseDoubleClick (click);
    EXPECT_EQ (strip.display.getMode(), ScrollingTextDisplay::bounce);
}
