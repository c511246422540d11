// The deck's composed timeline, its marker layers and the deck waveform view,
// over a stand-in deck; and the screenshot of two deck waveforms.

#include "PlayerTestSupport.h"
#include "ScopedEngine.h"

#include <druvo/media/druvo_MediaSource.h>
#include <druvo/widgets/druvo_Palette.h>
#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include <services/services_Services.h>
#include <tracks/tracks_BeatGrid.h>

#include <CaseTable.h>
#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using druvo::LoopRange;
using druvo::PlayerTimeLine;

namespace
{
/** A deck that answers what the waveform asks and records what it is told. */
struct StandInWaveformDeck : druvo::WaveformDeck
{
    double leadIn = 0.0, leadOut = 0.0, elapsed = 0.0, displayPosition = 0.0;
    std::unique_ptr<tracks::BeatGridBase> grid;
    core::TimeRange segment;
    bool loopAdjust = false, vinyl = false, stutterAccepted = true, stuttering = false, stutterAllowed = true;
    druvo::ScratchOffsetSource* callback = nullptr;
    int scratches = 0, scratchEnds = 0, stutterStarts = 0, stutterStops = 0;
    std::vector<double> positionEvents;

    double getLeadInLength() const override { return leadIn; }
    double getLeadOutLength() const override { return leadOut; }
    double getElapsedPosition() const override { return elapsed; }
    tracks::BeatGridBase* getCurrentBeatGrid() const override { return grid.get(); }
    core::TimeRange getCurrentSegment() const override { return segment; }
    bool isInLoopAdjustMode() const override { return loopAdjust; }
    bool isInVinylMode() const override { return vinyl; }
    druvo::ScratchOffsetSource* getDisplayCallback() const override { return callback; }
    void setDisplayCallback (druvo::ScratchOffsetSource* c) override { callback = c; }
    void startScratch() override { ++scratches; }
    void endScratch() override { ++scratchEnds; }
    bool setStutter (bool) override
    {
        ++stutterStarts;
        stuttering = stutterAccepted;
        return stutterAccepted;
    }
    void stopStutter() override
    {
        ++stutterStops;
        stuttering = false;
    }
    bool isStuttering() const override { return stuttering; }
    bool canStutter() const override { return stutterAllowed; }
    void pushTimedPositionEvent (double delta) override { positionEvents.push_back (delta); }
    double getDisplayPosition() const override { return displayPosition; }
};

juce::Image drawLayer (druvo::TimeLine& layer, int width, int height, double start, double length)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    layer.draw (g, image.getBounds(), start, length);
    return image;
}

/** A coloured layer that fills what it is asked to paint with its colour. */
struct FillingLayer : druvo::ColouredTimeLine
{
    void paint (juce::Graphics& g, juce::Rectangle<int> area, double, double) override
    {
        g.setColour (colour);
        g.fillRect (area);
    }
};

struct ChangeCounter : juce::ChangeListener
{
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
};
} // namespace

TEST (PlayerTimeLine, ComposesItsLayersInDrawingOrder)
{
    PlayerTimeLine timeline;
    const auto& children = timeline.getChildren();
    ASSERT_EQ (children.size(), 13u);
    EXPECT_EQ (children[0], &timeline.getLeadMarker());
    EXPECT_EQ (children[1], &timeline.getEmphasizer());
    EXPECT_EQ (children[2], &timeline.getBeatGrid());
    EXPECT_EQ (children[3], &timeline.getLoopMarker());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (children[(size_t) i + 4], &timeline.getHotCueMarker (i)) << i;
    EXPECT_EQ (children[12], &timeline.getCueMarker());
    EXPECT_TRUE (timeline.isCaching());

    timeline.setColour (juce::Colours::cyan);
    EXPECT_EQ (timeline.getWaveform().getColour(), juce::Colours::cyan);
    EXPECT_EQ (timeline.getLeadMarker().colour, juce::Colours::cyan);

    // A marker change drops the tile cache.
    drawLayer (timeline, 200, 100, 0.0, 2000.0);
    EXPECT_FALSE (timeline.getTiles().empty());
    timeline.cuePointChanged (500.0, false, true);
    EXPECT_TRUE (timeline.getTiles().empty());
    EXPECT_TRUE (timeline.getCueMarker().getMarker().valid);

    // Locator i goes to hot cue i + 1; a negative index gives every marker the direction.
    timeline.locatorChanged (1500.0, 2, false, true);
    EXPECT_TRUE (timeline.getHotCueMarker (2).getMarker().valid);
    EXPECT_DOUBLE_EQ (timeline.getHotCueMarker (2).getMarker().position, 1500.0);
    EXPECT_FALSE (timeline.getHotCueMarker (1).getMarker().valid);
    timeline.locatorChanged (0.0, -1, true, false);
    EXPECT_TRUE (timeline.getCueMarker().getMarker().reversed);
    EXPECT_TRUE (timeline.getHotCueMarker (7).getMarker().reversed);
    EXPECT_TRUE (timeline.getHotCueMarker (2).getMarker().valid);
}

TEST (CueMarker, DrawnJustOutsideItsAreaAndLabelledByRow)
{
    // 100 pixels over 1000 ms: 10 ms a pixel.
    const struct
    {
        double position;
        bool drawn;
    } edges[] = { { -100.0, true }, { -130.0, false }, { 700.0, true }, { 730.0, false } };
    for (const auto& c : edges)
    {
        TANDRO_TRACE_ROW (edges, c);
        druvo::CueMarkerTimeLine cue (0, 0, false);
        cue.cuePointChanged (c.position, false, true);
        auto& marker = cue.getMarker();
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        // Drawn into the middle of a wider image, so that what falls outside the area shows.
        marker.draw (g, { 20, 0, 60, 60 }, 0.0, 600.0);
        juce::ignoreUnused (marker);
        int pixels = 0;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 60; ++y)
                pixels += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (pixels > 0, c.drawn);
    }

    const struct
    {
        int index;
        bool compact;
        int labelTop, labelHeight;
    } labels[] = { { 3, false, 30, 10 }, { 3, true, 14, 4 }, { 0, false, 0, 11 }, { 8, false, 80, 10 } };
    for (const auto& c : labels)
    {
        TANDRO_TRACE_ROW (labels, c);
        druvo::CueMarkerTimeLine cue (c.index, c.index, c.compact);
        if (c.index == 0)
            cue.cuePointChanged (500.0, false, true);
        else
            cue.locatorChanged (500.0, c.index - 1, false, true);
        const auto image = drawLayer (cue, 100, 100, 0.0, 1000.0);
        const int x = 50 + 8; // inside the label box, right of the marker line
        if (c.labelTop > 0)
        {
            EXPECT_EQ (image.getPixelAt (x, c.labelTop - 1).getAlpha(), 0);
        }
        EXPECT_GT (image.getPixelAt (x, c.labelTop).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (x, c.labelTop + c.labelHeight - 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (x, c.labelTop + c.labelHeight).getAlpha(), 0);
        // The line: the hot cue colours darkened by 0.9, the cue point's own.
        const auto line = image.getPixelAt (50, 95);
        const auto colour = druvo::getPaletteColour (c.index);
        EXPECT_EQ (line, c.index == 0 ? colour : druvo::Shade::darken (colour, 0.9f));
    }
}

TEST (LoopMarker, EdgesAndWedgeFills)
{
    const auto loop = [] (bool active, bool engaged, double start, double length) {
        LoopRange r;
        r.valid = true;
        r.active = active;
        r.engaged = engaged;
        r.range = { start, length };
        return r;
    };

    const struct
    {
        LoopRange range;
        int edgeLines;
        int fillAlpha; // at the entry side, in the middle
    } cases[] = {
        { loop (true, true, 200.0, 500.0), 2, 115 },  // engaged: 45 %
        { loop (true, false, 200.0, 500.0), 2, 64 },  // set, not engaged: 25 %
        { loop (false, false, 200.0, 0.0), 1, 0 },    // only its start: one line, no fill
        { loop (true, true, 200.0, 0.0), 1, 0 },      // length 0: its edge lines only (both at 200)
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::ActiveLoopMarker marker;
        marker.activeLoopChanged (c.range);
        const auto image = drawLayer (marker, 100, 40, 0.0, 1000.0);
        int lines = 0;
        for (int x = 0; x < 100; ++x)
            lines += image.getPixelAt (x, 1).getAlpha() == 255 ? 1 : 0;
        EXPECT_EQ (lines, c.edgeLines);
        EXPECT_NEAR (image.getPixelAt (23, 20).getAlpha(), c.fillAlpha, 3);
        if (c.fillAlpha > 0)
        {
            EXPECT_NEAR (image.getPixelAt (23, 2).getAlpha(), c.fillAlpha, 3); // full height at the entry edge
            EXPECT_EQ (image.getPixelAt (66, 2).getAlpha(), 0);                // narrowed near the exit
            EXPECT_GT (image.getPixelAt (66, 20).getAlpha(), 0);
        }
    }

    // Cut at the view's edge: the wedge's height there follows its line.
    druvo::ActiveLoopMarker marker;
    marker.activeLoopChanged (loop (true, true, -500.0, 1000.0));
    const auto image = drawLayer (marker, 100, 40, 0.0, 1000.0);
    EXPECT_GT (image.getPixelAt (1, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 2).getAlpha(), 0); // half-height 10 pixels at t = 0
    EXPECT_GT (image.getPixelAt (1, 12).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (60, 20).getAlpha(), 0); // after the end
}

TEST (LeadInOutMarker, OneSecondStripesAndTheClosingThird)
{
    StandInWaveformDeck deck;
    const struct
    {
        double leadOut;
        std::vector<int> stripes; // x of stripe centres (600 pixels over 6 s from 1 s before the end)
        std::vector<int> gaps;
        bool closing;
    } cases[] = { { 3000.0, { 150, 350 }, { 250 }, false }, { 4000.0, { 150, 350, 490 }, { 250, 450 }, true } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::LeadInOutMarker marker;
        marker.setDeck (&deck);
        deck.leadOut = c.leadOut;
        marker.mediaLength = 60000.0;
        marker.hasMedia = true;
        const auto image = drawLayer (marker, 600, 100, 59000.0, 6000.0);
        const auto alphaAt = [&] (int x) { return (int) image.getPixelAt (x, 30).getAlpha(); };
        const int background = alphaAt (c.gaps[0]);
        EXPECT_NEAR (background, 102, 3);
        for (int x : c.stripes)
            EXPECT_GT (alphaAt (x), background + 20) << x;
        for (int x : c.gaps)
            EXPECT_EQ (alphaAt (x), background) << x;
        const int outer = 100 + (int) (c.leadOut / 10.0);
        int runs = 0;
        for (int x = 100; x < outer; ++x)
            runs += alphaAt (x) > background + 20 && alphaAt (x - 1) <= background + 20 ? 1 : 0;
        EXPECT_EQ (runs, c.closing ? 3 : 2);
        EXPECT_EQ (alphaAt (outer + 10), 0);
        EXPECT_EQ (image.getPixelAt (150, 10).getAlpha(), 0); // the 20-pixel margin
    }

    // Without media, or a lead shorter than a second, nothing.
    druvo::LeadInOutMarker marker;
    marker.setDeck (&deck);
    deck.leadOut = 800.0;
    marker.mediaLength = 60000.0;
    marker.hasMedia = true;
    auto image = drawLayer (marker, 600, 100, 59000.0, 6000.0);
    EXPECT_EQ (image.getPixelAt (105, 30).getAlpha(), 0);
    deck.leadIn = 2000.0; // lead-in: from −2 s to the start
    image = drawLayer (marker, 600, 100, -3000.0, 6000.0);
    EXPECT_GT (image.getPixelAt (250, 30).getAlpha(), image.getPixelAt (150, 30).getAlpha()); // the stripe nearest the start
    marker.hasMedia = false;
    image = drawLayer (marker, 600, 100, -3000.0, 6000.0);
    EXPECT_EQ (image.getPixelAt (250, 30).getAlpha(), 0);
}

TEST (BeatGridTimeLine, DetailFollowsTheScaleAndTheGridCanBeHidden)
{
    const struct
    {
        double scale;
        int level;
    } levels[] = { { 1.0, 7 }, { 9.0, 6 }, { 11.0, 5 }, { 25.0, 4 }, { 44.0, 3 }, { 79.0, 2 }, { 85.0, 1 }, { 90.0, 0 }, { 500.0, 0 } };
    for (const auto& c : levels)
    {
        TANDRO_TRACE_ROW (levels, c);
        EXPECT_EQ (druvo::BeatGridTimeLine::detailLevel (c.scale), c.level);
    }

    StandInWaveformDeck deck;
    deck.grid = druvo::test::clickGrid (60000.0);
    druvo::BeatGridTimeLine grid;
    grid.setDeck (&deck);
    grid.setTimeScale (10.0);
    const auto count = [&] {
        const auto image = drawLayer (grid, 400, 60, 0.0, 4000.0);
        int n = 0;
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 60; ++y)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT (count(), 0);
    grid.setShowGrid (false);
    EXPECT_EQ (count(), 0);
    grid.editorShownChanged (nullptr, true);
    EXPECT_GT (count(), 0);
    grid.editorShownChanged (nullptr, false);
    grid.setDeck (nullptr);
    grid.setShowGrid (true);
    EXPECT_EQ (count(), 0);
}

namespace
{
/** The program's settings with the catalogue registered. */
struct CatalogueSettings
{
    CatalogueSettings() { manager.addProvider (provider); }
    ~CatalogueSettings() { manager.removeProvider (provider); }
    void showBeatGrid (bool on) { manager.setValue (druvo::SettingIds::showBeatGrid, settings::PropertyValue (on)); }

    settings::SettingsManager manager;
    druvo::QuorvelSettingsProvider provider { 1, false };
};

struct LayerChanges : druvo::TimeLineListener
{
    int changes = 0;
    void timeLineChanged (druvo::TimeLine*, const core::TimeRange&) override { ++changes; }
};

int paintedPixels (druvo::TimeLine& layer, double scale)
{
    layer.setTimeScale (scale);
    const auto image = drawLayer (layer, 400, 60, 0.0, 4000.0);
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (BeatGridTimeLine, TheShowBeatGridSettingHidesTheLinesUnlessTheEditorShows)
{
    druvo::test::ScopedEngine engine;
    CatalogueSettings settings;
    StandInWaveformDeck deck;
    deck.grid = druvo::test::clickGrid (60000.0);

    const struct
    {
        bool setting, editor, drawn;
    } cases[] = { { true, false, true }, { false, false, false }, { false, true, true }, { true, true, true } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        settings.showBeatGrid (c.setting);
        druvo::BeatGridTimeLine grid (&settings.manager);
        druvo::SubGridMarkers marks (&settings.manager);
        EXPECT_EQ (grid.showGrid, c.setting);
        EXPECT_EQ (marks.showGrid, c.setting);
        for (druvo::BeatGridLayer* layer : { (druvo::BeatGridLayer*) &grid, (druvo::BeatGridLayer*) &marks })
        {
            layer->setDeck (&deck);
            layer->editorShownChanged (nullptr, c.editor);
        }
        EXPECT_EQ (paintedPixels (grid, 10.0) > 0, c.drawn);
        EXPECT_EQ (paintedPixels (marks, 10.0) > 0, c.drawn);
    }

    // A change of the setting reaches a layer made before it, with a repaint.
    settings.showBeatGrid (true);
    druvo::BeatGridTimeLine grid (&settings.manager);
    grid.setDeck (&deck);
    LayerChanges log;
    grid.addListener (&log);
    settings.showBeatGrid (false);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! grid.showGrid; }, 10000));
    EXPECT_GE (log.changes, 1);
    EXPECT_EQ (paintedPixels (grid, 10.0), 0);
    settings.showBeatGrid (true);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return grid.showGrid; }, 10000));
    EXPECT_GT (paintedPixels (grid, 10.0), 0);
    grid.removeListener (&log);

    // The deck timeline's grid takes the program's settings.
    settings.showBeatGrid (false);
    program::setSettings (&settings.manager);
    {
        PlayerTimeLine timeline;
        EXPECT_FALSE (timeline.getBeatGrid().showGrid);
    }
    program::setSettings (nullptr);
    PlayerTimeLine alone; // without settings the grid shows
    EXPECT_TRUE (alone.getBeatGrid().showGrid);
}

TEST (SubGridMarkers, MarkTheSectionsAndRepaintOnSegmentMovesOnly)
{
    StandInWaveformDeck deck;
    deck.grid = druvo::test::clickGrid (60000.0);
    druvo::SubGridMarkers marks;
    marks.setDeck (&deck);
    EXPECT_GT (paintedPixels (marks, 10.0), 0);

    LayerChanges log;
    marks.addListener (&log);
    marks.trackChanged (false); // the first-deck flag, no repaint
    EXPECT_FALSE (marks.firstDeck);
    EXPECT_EQ (log.changes, 0);
    marks.beatRangeChanged (nullptr);
    EXPECT_EQ (log.changes, 1);
    marks.removeListener (&log);

    druvo::BeatGridTimeLine grid;
    grid.addListener (&log);
    grid.trackChanged (false); // the beat grid repaints on a track change, not on a segment move
    EXPECT_EQ (log.changes, 2);
    grid.beatRangeChanged (nullptr);
    EXPECT_EQ (log.changes, 2);
    grid.removeListener (&log);
}

TEST (SubGridEmphasizer, GreysTheWaveformOutsideTheSegment)
{
    FillingLayer layer;
    layer.setColour (juce::Colours::red);
    druvo::SubGridEmphasizer emphasizer (layer);

    auto image = drawLayer (emphasizer, 100, 10, 0.0, 10000.0);
    EXPECT_EQ (image.getPixelAt (10, 5), juce::Colours::red); // no deck: unchanged

    StandInWaveformDeck deck;
    deck.segment = { 2000.0, 3000.0 };
    emphasizer.setDeck (&deck);
    image = drawLayer (emphasizer, 100, 10, 0.0, 10000.0);
    EXPECT_EQ (image.getPixelAt (10, 5), druvo::SubGridEmphasizer::outsideColour());
    EXPECT_EQ (image.getPixelAt (30, 5), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (70, 5), druvo::SubGridEmphasizer::outsideColour());
    EXPECT_EQ (layer.getColour(), juce::Colours::red);

    deck.segment = { 20000.0, 3000.0 }; // outside the view: the whole area as it is
    image = drawLayer (emphasizer, 100, 10, 0.0, 10000.0);
    EXPECT_EQ (image.getPixelAt (70, 5), juce::Colours::red);
}

//==============================================================================
namespace
{
struct WaveformViewFixture : ::testing::Test
{
    druvo::test::ScopedEngine engine;
    StandInWaveformDeck deck;
    druvo::WaveformView view { &deck, juce::Colours::orange };
    ChangeCounter counter;

    void SetUp() override
    {
        view.setSize (600, 140);
        view.addChangeListener (&counter);
    }
    void TearDown() override { view.removeChangeListener (&counter); }

    /** Whether a change was broadcast since the last call. */
    bool broadcast()
    {
        tandro::test::runPendingMessages();
        const bool any = counter.changes > 0;
        counter.changes = 0;
        return any;
    }

    void wheel (float deltaY, juce::ModifierKeys mods)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent e (source, { 10.0f, 10.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, juce::Time::getCurrentTime(),
                                  { 10.0f, 10.0f }, juce::Time::getCurrentTime(), 0, false);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (e, details);
    }
};
} // namespace

TEST_F (WaveformViewFixture, ZoomStepsRatioAndBroadcasts)
{
    EXPECT_DOUBLE_EQ (view.getZoom(), 10.0);
    EXPECT_DOUBLE_EQ (view.getTimeLinePlayer().getTimeScale(), 10.0);
    view.zoomIn (14);
    EXPECT_DOUBLE_EQ (view.getZoom(), 1.0);
    EXPECT_DOUBLE_EQ (view.getZoomRatio(), 1.0);
    EXPECT_TRUE (broadcast());
    view.resetZoom();
    EXPECT_DOUBLE_EQ (view.getZoom(), 10.0);
    EXPECT_TRUE (broadcast());
    view.setZoom (10.0);
    EXPECT_FALSE (broadcast());
    view.zoomIn (0);
    EXPECT_FALSE (broadcast());
    view.zoomOut (1);
    EXPECT_DOUBLE_EQ (view.getZoom(), 12.0);
    EXPECT_TRUE (broadcast());

    for (double r : { 1.0, 0.5, 0.0, -0.5, -1.0 })
    {
        SCOPED_TRACE (r);
        view.setZoomRatio (r);
        EXPECT_NEAR (view.getZoomRatio(), r, 1.0e-4);
    }
    EXPECT_FALSE (broadcast());

    view.setZoom (10.0);
    broadcast();
    wheel (-1.0f, juce::ModifierKeys::shiftModifier); // a tenth of a step in
    EXPECT_NEAR (view.getZoom(), 10.0 / std::pow (1.2, 0.1), 1.0e-9);
    EXPECT_TRUE (broadcast());
    wheel (0.1f, juce::ModifierKeys::ctrlModifier); // ten times: one step out
    EXPECT_NEAR (view.getZoom(), 10.0 / std::pow (1.2, 0.1) * 1.2, 1.0e-6);
    wheel (0.0f, {});
    EXPECT_TRUE (broadcast());
    view.setWheelZoom (false);
    wheel (-1.0f, {});
    EXPECT_NEAR (view.getZoom(), 10.0 / std::pow (1.2, 0.1) * 1.2, 1.0e-6);
}

TEST_F (WaveformViewFixture, LoopAdjustLocksTheScrollMode)
{
    EXPECT_EQ (view.getTimeLinePlayer().getScrollMode(), 2);
    view.setScrollMode (1);
    EXPECT_TRUE (broadcast());
    EXPECT_EQ (view.getTimeLinePlayer().getScrollMode(), 1);

    view.loopAdjustModeChanged (true);
    EXPECT_EQ (view.getTimeLinePlayer().getScrollMode(), 2);
    EXPECT_EQ (view.getTimeLinePlayer().getPlayHead()->getColour(), druvo::Palette::orange());
    view.setScrollMode (0);
    EXPECT_TRUE (broadcast());
    EXPECT_EQ (view.getScrollMode(), 0);
    EXPECT_EQ (view.getTimeLinePlayer().getScrollMode(), 2);

    // While adjusting, the view follows the deck's display position.
    deck.loopAdjust = true;
    deck.displayPosition = 7000.0;
    view.positionChanged (1000.0);
    EXPECT_DOUBLE_EQ (view.getTimeLinePlayer().getCurrentTime(), 7000.0);
    deck.loopAdjust = false;

    view.loopAdjustModeChanged (false);
    EXPECT_EQ (view.getTimeLinePlayer().getScrollMode(), 0);
    EXPECT_EQ (view.getTimeLinePlayer().getPlayHead()->getColour(), juce::Colours::white);

    view.positionChanged (3000.0);
    EXPECT_DOUBLE_EQ (view.getTimeLinePlayer().getCurrentTime(), 3000.0);
    view.reverseChanged (true);
    EXPECT_TRUE (view.getTimeLinePlayer().isReversed());
    view.playerReset();
    EXPECT_DOUBLE_EQ (view.getTimeLinePlayer().getCurrentTime(), 0.0);
}

TEST_F (WaveformViewFixture, DragsSeekScratchAndAdjustLoops)
{
    tandro::test::TestWindow window (view);
    tandro::test::PeerInput input (view);

    // A seek drag stutters the deck and moves it by the dragged time, reversed in scroll mode 2.
    input.drag ({ 300, 70 }, { 320, 70 }, 2);
    EXPECT_EQ (deck.stutterStarts, 1);
    ASSERT_FALSE (deck.positionEvents.empty());
    double moved = 0.0;
    for (double d : deck.positionEvents)
        moved += d;
    EXPECT_NEAR (moved, -20.0 * 10.0, 1.0e-9);
    EXPECT_EQ (deck.stutterStops, 1);
    EXPECT_FALSE (deck.stuttering);

    // Vinyl mode: the press installs the view as the deck's display callback and starts a scratch.
    deck.vinyl = true;
    input.press ({ 300, 70 });
    EXPECT_EQ (deck.callback, &view);
    EXPECT_EQ (deck.scratches, 1);
    input.release ({ 300, 70 });
    EXPECT_EQ (deck.callback, nullptr);
    EXPECT_EQ (deck.scratchEnds, 1);

    // Another callback installed: the press is ignored.
    struct OtherCallback : druvo::ScratchOffsetSource
    {
        double getScratchOffset() override { return 0.0; }
    } other;
    deck.callback = &other;
    input.press ({ 300, 70 });
    EXPECT_EQ (deck.scratches, 1);
    EXPECT_EQ (deck.stutterStarts, 1);
    input.release ({ 300, 70 });
    deck.callback = nullptr;

    // Loop adjust mode: the callback answers the mouse's moves in time.
    deck.vinyl = false;
    deck.loopAdjust = true;
    input.press ({ 300, 70 });
    EXPECT_EQ (deck.callback, &view);
    input.release ({ 300, 70 });
    EXPECT_EQ (deck.callback, nullptr);
}

//==============================================================================
namespace
{
/** Clicks on both channels, so that the waveform shows them alone. */
class StereoClickReader : public juce::AudioFormatReader
{
public:
    explicit StereoClickReader (juce::int64 length) : juce::AudioFormatReader (nullptr, "StereoClick")
    {
        sampleRate = druvo::test::deckRate;
        bitsPerSample = 32;
        lengthInSamples = length;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < n; ++i)
                {
                    const auto f = start + i;
                    const auto inBeat = f % 22050;
                    // a decaying 1 kHz burst of 40 ms on every beat
                    const float v = f < 0 || f >= lengthInSamples || inBeat >= 1764
                                        ? 0.0f
                                        : 0.9f * (1.0f - (float) inBeat / 1764.0f) * std::sin ((float) inBeat * 0.14247f);
                    reinterpret_cast<float*> (dest[c])[offset + i] = v;
                }
        return true;
    }
};

struct BlackPanel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

TEST (DeckWaveformSnapshot, TwoDecksOfAClickTrack)
{
    druvo::test::ScopedEngine engine;
    auto* reader = new druvo::ExtendedCachedAudioFormatReader (new StereoClickReader ((juce::int64) 60 * 44100));
    std::unique_ptr<druvo::MediaSource> source (new druvo::MediaSource (reader, nullptr));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return source->getLoadedRange().length >= 1.0; }, 20000));

    BlackPanel panel;
    panel.setSize (800, 290);
    StandInWaveformDeck decks[2];
    std::unique_ptr<druvo::WaveformView> views[2];
    const double zooms[2] = { 10.0, 50.0 };
    for (int i = 0; i < 2; ++i)
    {
        decks[i].grid = druvo::test::clickGrid (60000.0);
        decks[i].leadOut = 3000.0;
        views[i] = std::make_unique<druvo::WaveformView> (&decks[i], i == 0 ? juce::Colour (240, 135, 48) : juce::Colour (60, 160, 240));
        views[i]->setBounds (0, i * 150, 800, 140);
        panel.addAndMakeVisible (*views[i]);
        views[i]->setZoom (zooms[i]);

        auto& timeline = views[i]->getTimeLine();
        timeline.mediaChanged (source.get());
        timeline.cuePointChanged (4000.0, false, true);
        for (int h = 0; h < 8; ++h)
            timeline.locatorChanged (2500.0 + h * 1500.0, h, false, true);
        LoopRange loop;
        loop.valid = loop.active = loop.engaged = true;
        loop.range = { 6000.0, 2000.0 };
        timeline.activeLoopChanged (loop);
        views[i]->positionChanged (5000.0);
        views[i]->getTimeLinePlayer().refresh (0.0);
    }

    auto& reader0 = views[0]->getTimeLine().getWaveform().getReader();
    auto& reader1 = views[1]->getTimeLine().getWaveform().getReader();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil (
        [&] { return reader0.getMissingRanges().isEmpty() && reader1.getMissingRanges().isEmpty() && ! reader0.isReading() && ! reader1.isReading(); },
        20000));

    const auto image = tandro::test::paintToImage (panel);
    tandro::test::saveSnapshot (image);

    // Waveform pixels above the middle line, and the play head in the middle.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const int top = i * 150;
        int lit = 0;
        for (int x = 0; x < 800; ++x)
            lit += image.getPixelAt (x, top + 40).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (lit, 0);
        EXPECT_EQ (views[i]->getTimeLinePlayer().getPlayHead()->getX(), 399); // the view slides with the head in the middle
    }
}
