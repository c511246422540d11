// Timelines, their cached composition, the time view and its scroll rules,
// the ruler, range and progress layers, the zoom and the timeline player.

#include <druvo/waveform/druvo_TimeLine.h>
#include <druvo/waveform/druvo_TimeLineLayers.h>
#include <druvo/waveform/druvo_TimeLinePlayer.h>
#include <druvo/waveform/druvo_TimeView.h>

#include <CaseTable.h>
#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScopedEngine.h"

using druvo::ComposedTimeLine;
using druvo::TimeLine;

namespace
{
/** A view whose hooks only count. */
struct CountingTimeView : druvo::TimeView
{
    int starts = 0, lengths = 0, scales = 0, currents = 0, directions = 0;
    void startTimeChanged (double) override { ++starts; }
    void timeLengthChanged (double) override { ++lengths; }
    void timeScaleChanged (double) override { ++scales; }
    void currentTimeChanged (double) override { ++currents; }
    void timeDirectionChanged (bool) override { ++directions; }
};

/** A layer that fills its area and remembers the ranges it was painted for. */
struct RecordingLayer : TimeLine
{
    std::vector<core::TimeRange> painted;
    juce::Colour colour { juce::Colours::red };
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double start, double length) override
    {
        painted.push_back ({ start, length });
        g.setColour (colour);
        g.fillRect (area);
    }
    using TimeLine::notifyChanged;
};

struct ChangeLog : druvo::TimeLineListener
{
    std::vector<core::TimeRange> ranges;
    void timeLineChanged (TimeLine*, const core::TimeRange& r) override { ranges.push_back (r); }
};

/** Publishes the protected paint of a layer type for direct drawing. */
template <class Layer>
struct Drawable : Layer
{
    juce::Image drawn (int width, int height, double start, double length)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        this->draw (g, image.getBounds(), start, length);
        return image;
    }
};
} // namespace

TEST (ScrollFunction, PagedSlidingAndModes)
{
    druvo::PagedScrollFunction paged;
    const struct
    {
        double position;
        bool reversed;
        double start;
    } pages[] = { { 0.0, false, -1000.0 }, { 7999.0, false, -1000.0 }, { 8000.0, false, 7000.0 }, { 8000.0, true, 7000.0 },
                  { -100.0, false, -1000.0 }, { -8100.0, false, -9000.0 } };
    for (const auto& c : pages)
    {
        TANDRO_TRACE_ROW (pages, c);
        EXPECT_DOUBLE_EQ (paged.getStartTime (c.position, 10000.0, 10.0, c.reversed), c.start);
        EXPECT_DOUBLE_EQ (paged.getHeadFraction (c.position, 10000.0, 10.0, c.reversed), (c.position - c.start) / 10000.0);
    }

    druvo::SlidingScrollFunction sliding;
    EXPECT_DOUBLE_EQ (sliding.getHeadFraction (5000.0, 10000.0, 10.0, false), 0.3);
    EXPECT_DOUBLE_EQ (sliding.getHeadFraction (5000.0, 10000.0, 10.0, true), 0.7);
    EXPECT_DOUBLE_EQ (sliding.getStartTime (5000.0, 10000.0, 10.0, false), 2000.0);
    EXPECT_DOUBLE_EQ (sliding.getStartTime (5000.0, 10000.0, 10.0, true), -2000.0);

    druvo::MultiScrollFunction multi;
    const struct
    {
        int mode;
        double start, fraction;
    } modes[] = { { 0, 0.0, 0.5 }, { 1, -1000.0, 0.6 }, { 2, 2000.0, 0.3 }, { 7, 0.0, 0.0 }, { -1, 0.0, 0.0 } };
    for (const auto& c : modes)
    {
        TANDRO_TRACE_ROW (modes, c);
        multi.mode = c.mode;
        EXPECT_DOUBLE_EQ (multi.getStartTime (5000.0, 10000.0, 10.0, false), c.start);
        EXPECT_NEAR (multi.getHeadFraction (5000.0, 10000.0, 10.0, false), c.fraction, 1.0e-12);
    }

    druvo::MoveThreshold threshold;
    EXPECT_TRUE (threshold.passes (100.0, 10.0));
    EXPECT_FALSE (threshold.passes (105.0, 10.0));
    EXPECT_TRUE (threshold.passes (110.0, 10.0));
}

TEST (TimeView, StartSnapsTowardZeroToAPixel)
{
    const struct
    {
        double ruleStart, expected;
    } cases[] = { { 1234.5, 1230.0 }, { -1234.5, -1230.0 }, { 1230.0, 1230.0 }, { 9.99, 0.0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        CountingTimeView view;
        druvo::ScrollFunction identity; // the start is the position itself
        view.setScrollFunction (&identity);
        view.setTimeScale (10.0);
        view.setCurrentTime (c.ruleStart);
        EXPECT_DOUBLE_EQ (view.getStartTime(), c.expected);
    }

    CountingTimeView view;
    view.setTimeScale (5.0); // width 0: the length stays
    EXPECT_DOUBLE_EQ (view.getTimeLength(), 1.0);
    view.setTimeLength (300.0); // width 0: the scale stays
    EXPECT_DOUBLE_EQ (view.getTimeScale(), 5.0);
    view.setWidth (600);
    EXPECT_DOUBLE_EQ (view.getTimeLength(), 3000.0);
    const int scales = view.scales;
    view.setTimeScale (5.0); // unchanged: no hook
    EXPECT_EQ (view.scales, scales);
    view.setTimeLength (6000.0);
    EXPECT_DOUBLE_EQ (view.getTimeScale(), 10.0);
    view.setReversed (true);
    EXPECT_EQ (view.directions, 1);
}

TEST (TimeLine, HiddenLayersPaintNothingAndTellTheChange)
{
    Drawable<RecordingLayer> layer;
    ChangeLog log;
    layer.addListener (&log);
    layer.setHidden (true);
    ASSERT_EQ (log.ranges.size(), 1u);
    EXPECT_EQ (log.ranges[0].length, 0.0);
    layer.drawn (10, 10, 0.0, 100.0);
    EXPECT_TRUE (layer.painted.empty());
    layer.setHidden (true);
    EXPECT_EQ (log.ranges.size(), 1u);
    layer.setHidden (false);
    layer.drawn (10, 10, 0.0, 100.0);
    EXPECT_EQ (layer.painted.size(), 1u);
    layer.removeListener (&log);
}

TEST (ComposedTimeLine, TilesRenderOnlyWhatIsNewlyUncovered)
{
    RecordingLayer child;
    Drawable<ComposedTimeLine> composed;
    composed.addTimeLine (&child);
    composed.setCaching (true, 2);

    // 100 pixels over 1000 ms: tiles of 100 pixels and 1000 ms.
    juce::Image target (juce::Image::ARGB, 100, 20, true);
    const auto paintAt = [&] (double start) {
        juce::Graphics g (target);
        composed.draw (g, target.getBounds(), start, 1000.0);
    };

    paintAt (0.0);
    ASSERT_EQ (child.painted.size(), 1u); // one tile covers the view: it ends at the view's end
    EXPECT_EQ (child.painted[0], core::TimeRange (0.0, 1000.0));

    paintAt (300.0); // forward, within a length: the first tile and one new one
    ASSERT_EQ (child.painted.size(), 2u);
    EXPECT_NEAR (child.painted[1].start, 1000.001, 1.0e-9);
    EXPECT_EQ (composed.getTiles().size(), 2u);

    paintAt (600.0); // both cached: nothing rendered
    EXPECT_EQ (child.painted.size(), 2u);

    paintAt (-2500.0); // back past both: one tile, the others dropped
    ASSERT_EQ (child.painted.size(), 3u);
    EXPECT_EQ (child.painted[2], core::TimeRange (-2500.0, 1000.0));
    EXPECT_EQ (composed.getTiles().size(), 1u);
    EXPECT_DOUBLE_EQ (composed.getTiles().front()->range.start, -2500.0);

    paintAt (-2000.0);
    const auto before = child.painted.size();
    paintAt (-2700.0); // a little back: one tile ending just before the first
    ASSERT_EQ (child.painted.size(), before + 1);
    EXPECT_NEAR (child.painted.back().getEnd(), -2500.001, 1.0e-9);

    // A change inside one tile re-renders that tile only; an empty change drops them all.
    ChangeLog log;
    composed.addListener (&log);
    const auto tiles = composed.getTiles().size();
    const auto rendered = child.painted.size();
    child.notifyChanged ({ -3400.0, 10.0 });
    EXPECT_EQ (child.painted.size(), rendered + 1);
    EXPECT_EQ (composed.getTiles().size(), tiles);
    ASSERT_EQ (log.ranges.size(), 1u);
    child.notifyChanged ({});
    EXPECT_TRUE (composed.getTiles().empty());
    EXPECT_EQ (log.ranges.size(), 2u);
    composed.removeListener (&log);

    // The tiles show their children's pixels.
    paintAt (0.0);
    EXPECT_EQ (target.getPixelAt (50, 10), juce::Colours::red);
    composed.removeTimeLine (&child);
}

TEST (TimeScale, StepsAndLabels)
{
    int factor = 0;
    EXPECT_DOUBLE_EQ (druvo::TimeScale::niceNumber (10000.0, &factor), 10000.0);
    EXPECT_EQ (factor, 1);
    EXPECT_DOUBLE_EQ (druvo::TimeScale::niceNumber (2000.0, &factor), 2000.0);
    EXPECT_EQ (factor, 2);
    EXPECT_DOUBLE_EQ (druvo::TimeScale::niceNumber (3.6, &factor), 5.0);
    EXPECT_DOUBLE_EQ (druvo::TimeScale::niceNumber (7.2, &factor), 10.0);

    const struct
    {
        double time, step;
        const char* text;
    } labels[] = { { 2000.0, 2000.0, "0:02" },       { 200.0, 200.0, "0:00:200" }, { 600000.0, 600000.0, "10:00" },
                   { -2000.0, 2000.0, "-0:02" },     { -1200.0, 200.0, "-0:01:200" }, { 61000.0, 1000.0, "1:01" },
                   { 0.0, 1000.0, "0:00" } };
    for (const auto& c : labels)
    {
        TANDRO_TRACE_ROW (labels, c);
        EXPECT_EQ (druvo::TimeScale::formatLabel (c.time, c.step), juce::String (c.text));
    }

    const struct
    {
        int width;
        double length;
        int divisions;
        double step, minorStep;
    } layouts[] = { { 600, 10000.0, 6, 2000.0, 1000.0 }, { 600, 1000.0, 6, 200.0, 100.0 }, { 600, 3600000.0, 6, 600000.0, 600000.0 } };
    for (const auto& c : layouts)
    {
        TANDRO_TRACE_ROW (layouts, c);
        Drawable<druvo::TimeScale> ruler;
        ruler.drawn (c.width, 20, 0.0, c.length);
        EXPECT_EQ (ruler.getAxis().divisions, c.divisions);
        EXPECT_DOUBLE_EQ (ruler.getAxis().step, c.step);
        EXPECT_DOUBLE_EQ (ruler.getAxis().step / ruler.getAxis().stepFactor, c.minorStep);
    }

    // Ticks every second on 600 pixels over 10 s: x = 0, 60, 120 … in the bottom three rows.
    Drawable<druvo::TimeScale> ruler;
    const auto image = ruler.drawn (600, 20, 0.0, 10000.0);
    for (int x : { 60, 120, 300, 540 })
    {
        SCOPED_TRACE (x);
        EXPECT_GT (image.getPixelAt (x, 18).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (x + 30, 18).getAlpha(), 0);
    }
    int labelPixels = 0;
    for (int x = 110; x < 130; ++x)
        for (int y = 8; y < 17; ++y)
            labelPixels += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (labelPixels, 0); // "0:02" centred on x 120
}

TEST (ActiveRangeTimeLine, ShadesOutsideTheRange)
{
    Drawable<druvo::ActiveRangeTimeLine> layer;
    ChangeLog log;
    layer.addListener (&log);
    layer.setRange ({ 2000.0, 4000.0 });
    EXPECT_EQ (log.ranges.size(), 1u);

    auto image = layer.drawn (100, 10, 0.0, 10000.0); // 100 ms per pixel
    EXPECT_GT (image.getPixelAt (10, 5).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (40, 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (70, 5).getAlpha(), 100);

    layer.setRange ({ 2001.0, 4000.0 }); // under half a pixel (scale 5): no repaint asked
    EXPECT_EQ (log.ranges.size(), 1u);
    layer.setRange ({ 2010.0, 4000.0 });
    EXPECT_EQ (log.ranges.size(), 2u);

    image = layer.drawn (100, 10, 20000.0, 10000.0); // entirely outside: all shaded
    EXPECT_GT (image.getPixelAt (50, 5).getAlpha(), 100);
    layer.removeListener (&log);
}

TEST (LoadingBar, FillsItsProgress)
{
    const struct
    {
        bool vertical;
        double progress;
        juce::Point<int> filled, empty;
    } cases[] = { { false, 0.5, { 45, 5 }, { 55, 5 } }, { true, 0.25, { 5, 20 }, { 5, 30 } }, { false, 1.5, { 99, 9 }, { -1, -1 } },
                  { false, 0.0, { -1, -1 }, { 0, 0 } }, { false, -3.0, { -1, -1 }, { 0, 0 } } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::LoadingBar bar (juce::Colours::green, c.vertical);
        bar.setSize (100, 100);
        bar.setProgress (c.progress);
        EXPECT_GE (bar.getProgress(), 0.0);
        EXPECT_LE (bar.getProgress(), 1.0);
        const auto image = tandro::test::paintToImage (bar);
        if (c.filled.x >= 0)
        {
            EXPECT_EQ (image.getPixelAt (c.filled.x, c.filled.y), juce::Colours::green);
        }
        if (c.empty.x >= 0)
        {
            EXPECT_EQ (image.getPixelAt (c.empty.x, c.empty.y).getAlpha(), 0);
        }
    }
}

TEST (BeatGridControls, ButtonsRunTheirCommands)
{
    std::vector<int> commands;
    druvo::BeatGridControls controls ([&] (int i) { commands.push_back (i); }, nullptr, false);
    for (int i = 0; i < druvo::BeatGridControls::numButtons; ++i)
        ASSERT_NE (controls.getButton (i), nullptr);
    EXPECT_EQ (controls.getButton (11), nullptr);
    EXPECT_EQ (controls.getButton (0)->getTooltip(), "Define Downbeat");
    EXPECT_EQ (controls.getButton (10)->getTooltip(), "Show Beatgrid Editor");

    controls.getButton (7)->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! commands.empty(); }));
    EXPECT_EQ (commands, std::vector<int> { 7 });

    controls.setGrid (false);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (controls.getButton (i)->isVisible()) << i;
    for (int i : { 1, 2, 5, 6 })
        EXPECT_TRUE (druvo::BeatGridControls::repeats (i));
    EXPECT_FALSE (druvo::BeatGridControls::repeats (7));
}

TEST (TimeZoom, StepsAndLimits)
{
    auto zoom = druvo::TimeZoom::standard();
    zoom.zoomIn (2);
    EXPECT_NEAR (zoom.current, 6.4, 1.0e-12);
    zoom.current = 0.12;
    zoom.zoomIn (1);
    EXPECT_DOUBLE_EQ (zoom.current, 0.1);
    zoom.current = 90.0;
    zoom.zoomOut (1);
    EXPECT_DOUBLE_EQ (zoom.current, 100.0);
    zoom.set (1000.0);
    EXPECT_DOUBLE_EQ (zoom.current, 100.0);
    zoom.set (-5.0);
    EXPECT_DOUBLE_EQ (zoom.current, 0.1);
    zoom.reset();
    EXPECT_DOUBLE_EQ (zoom.current, 10.0);

    zoom.setPosition (1.0);
    EXPECT_NEAR (zoom.current, 0.1, 1.0e-4);
    zoom.setPosition (-1.0);
    EXPECT_NEAR (zoom.current, 100.0, 1.0e-4);
}

namespace
{
struct TimeLinePlayerFixture : ::testing::Test
{
    druvo::test::ScopedEngine engine;
    druvo::TimeLinePlayer player { true, druvo::TimeZoom (10.0, 1.0, 100.0, 1.2) };
    RecordingLayer layer;

    void SetUp() override
    {
        player.setTimeLine (&layer);
        player.setBounds (0, 0, 600, 50);
    }
    void TearDown() override { player.setTimeLine (nullptr); }
};
} // namespace

TEST_F (TimeLinePlayerFixture, PlayHeadSitsAtTheRulesFraction)
{
    player.setCurrentTime (20000.0);
    player.refresh (0.0);
    EXPECT_EQ (player.getPlayHead()->getX(), 179);
    EXPECT_EQ (player.getPlayHead()->getWidth(), 3);
    player.setReversed (true);
    player.setCurrentTime (20010.0);
    player.refresh (0.0);
    EXPECT_EQ (player.getPlayHead()->getX(), 419);

    // The inner view starts where the player's window starts.
    EXPECT_DOUBLE_EQ (player.getView().getStartTime(), player.getStartTime());
    EXPECT_DOUBLE_EQ (player.getView().getTimeLength(), 6000.0);
    EXPECT_DOUBLE_EQ (layer.getTimeLength(), 6000.0);

    player.setPlayHead (nullptr);
    EXPECT_EQ (player.getPlayHead(), nullptr);
    player.setCurrentTime (30000.0);
    player.refresh (0.0);
}

TEST_F (TimeLinePlayerFixture, SmallMovesWaitForTheNextFrame)
{
    player.setCurrentTime (5000.0);
    player.refresh (0.0);
    const int x = player.getPlayHead()->getX();
    player.setScrollModeOnly (0); // fixed window: the head moves with the position
    player.refresh (0.0);
    const int fixedX = player.getPlayHead()->getX();
    EXPECT_NE (fixedX, x);

    player.setCurrentTime (5003.0); // less than a pixel's time (10 ms): flagged, no refresh now
    EXPECT_TRUE (player.isSet (druvo::TimeViewDirtyFlags::dirtyCurrentTime));
    player.setCurrentTime (5400.0); // 40 pixels on: a refresh is asked for at once (done, or due)
    EXPECT_TRUE (! player.isSet (druvo::TimeViewDirtyFlags::dirtyCurrentTime) || player.isDue());
    player.refresh (0.0);
    EXPECT_EQ (player.getPlayHead()->getX(), fixedX + 40);
}

TEST_F (TimeLinePlayerFixture, ZoomSetsTheScaleOfViewAndTimeline)
{
    player.zoomIn (14);
    EXPECT_DOUBLE_EQ (player.getZoom(), 1.0);
    player.refresh (0.0);
    EXPECT_DOUBLE_EQ (player.getView().getTimeScale(), 1.0);
    EXPECT_DOUBLE_EQ (layer.getTimeScale(), 1.0);
    player.resetZoom();
    EXPECT_DOUBLE_EQ (player.getZoom(), 10.0);
    player.setZoom (1000.0);
    EXPECT_DOUBLE_EQ (player.getZoom(), 100.0);
    EXPECT_DOUBLE_EQ (player.getTimeLength(), 60000.0);

    // The inner view paints the timeline over its window; nothing without a length or timeline.
    player.refresh (0.0);
    layer.painted.clear();
    tandro::test::paintToImage (player);
    ASSERT_EQ (layer.painted.size(), 1u);
    EXPECT_DOUBLE_EQ (layer.painted[0].length, 60000.0);
    player.setTimeLine (nullptr);
    layer.painted.clear();
    tandro::test::paintToImage (player);
    EXPECT_TRUE (layer.painted.empty());
}
