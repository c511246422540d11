// The peak timeline's bars, columns and repaint rule, and the beat matcher's
// timeline over an analysis result, drawn into images and read pixel by pixel.

#include <druvo/deck/druvo_Player.h>
#include <druvo/waveform/druvo_PeakTimeLine.h>

#include "ScopedEngine.h"

#include <CaseTable.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
/** Counts the repaints a timeline asks for. */
struct RepaintCounter : TimeLineListener
{
    void timeLineChanged (TimeLine*, const core::TimeRange&) override { ++count; }
    int count = 0;
};

/** A buffer of two rows from the two lists (the second may be empty: zeros). */
AudioPeakSampleBuffer* peakRows (const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second = {})
{
    auto* buffer = new AudioPeakSampleBuffer (2, (std::int32_t) first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        buffer->getRow (0)[i] = first[i];
        buffer->getRow (1)[i] = i < second.size() ? second[i] : 0;
    }
    return buffer;
}

/** One peak per column: step 5 ms, scale 5 ms per pixel, as many columns as peaks. */
void oneToOne (PeakTimeLine& line, AudioPeakSampleBuffer* buffer)
{
    const int n = buffer->getLength();
    line.setMediaLength (5.0 * n);
    line.setPeakStep (5.0);
    line.setTimeScale (5.0);
    line.setPeaks (buffer, n);
}

juce::Image drawn (TimeLine& line, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    line.draw (g, { 0, 0, width, height }, 0.0, 5.0 * width);
    return image;
}

/** The rows of the column that hold some colour. */
int paintedRows (const juce::Image& image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        rows += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return rows;
}
} // namespace

TEST (PeakTimeLine, NothingIsDrawnWithoutAMediaLength)
{
    for (bool cached : { false, true })
    {
        PeakTimeLine line (cached);
        oneToOne (line, peakRows (std::vector<std::uint8_t> (40, 200)));
        line.setMediaLength (0.0);
        const auto image = drawn (line, 40, 20);
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ (paintedRows (image, x), 0);
    }
}

TEST (PeakTimeLine, AnchoredBarsGrowFromTheirEdgeAndAZeroStillShowsOnePixel)
{
    for (bool cached : { false, true })
        for (bool top : { false, true })
        {
            SCOPED_TRACE (juce::String (cached ? "cached " : "direct ") + (top ? "top" : "bottom"));
            PeakTimeLine line (cached);
            line.setTopAnchored (top);
            oneToOne (line, peakRows ({ 0, 255, 255, 255, 255, 255, 255, 255 }));
            const auto image = drawn (line, 8, 40);
            EXPECT_EQ (paintedRows (image, 0), 1);
            EXPECT_GT (image.getPixelAt (0, top ? 0 : 39).getAlpha(), 0);
            EXPECT_EQ (paintedRows (image, 4), 40);
            // No controller: every column is outside the segment, grey at 0.7.
            const auto pixel = image.getPixelAt (4, 20);
            EXPECT_NEAR (pixel.getAlpha(), 178, 2);
            EXPECT_EQ (pixel.getRed(), pixel.getGreen());
        }
}

TEST (PeakTimeLine, CentredBarsAreSymmetric)
{
    PeakTimeLine line (false);
    line.setAnchored (false);
    oneToOne (line, peakRows ({ 255, 128, 255, 255 }));
    const auto image = drawn (line, 4, 40);
    EXPECT_EQ (paintedRows (image, 0), 40);
    EXPECT_NEAR (paintedRows (image, 1), 20, 1);
    EXPECT_EQ (image.getPixelAt (1, 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (1, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 35).getAlpha(), 0);
}

TEST (PeakTimeLine, WithTwoChannelsTheFirstIsHalfAsHighAndLighter)
{
    PeakTimeLine line (false);
    line.setChannelsShown (true, true);
    oneToOne (line, peakRows (std::vector<std::uint8_t> (8, 255), { 20, 100, 100, 100, 100, 100, 100, 100 }));
    const auto image = drawn (line, 8, 40);
    // Column 0: the first channel fills the lower half, the second 20 % of it.
    EXPECT_EQ (paintedRows (image, 0), 20);
    const auto colours = PeakTimeLine::barColours (line.getColour());
    const auto light = image.getPixelAt (0, 25); // first channel only
    EXPECT_NEAR (light.getAlpha(), colours[3].getAlpha(), 2);
    EXPECT_NEAR (light.getRed(), colours[3].getRed(), 2);
    EXPECT_EQ (colours[3].getRed(), juce::roundToInt (255.0 - (255.0 - 137.0) / 1.4));
    EXPECT_EQ (image.getPixelAt (0, 15).getAlpha(), 0);
    // Column 1: the second channel at its maximum covers the whole height.
    EXPECT_EQ (paintedRows (image, 1), 40);
}

TEST (PeakTimeLine, TheBarColoursOfAColour)
{
    const auto colours = PeakTimeLine::barColours (juce::Colour (255, 0, 100));
    EXPECT_EQ (colours[0], juce::Colour (255, 0, 100).withAlpha (0.7f));
    EXPECT_EQ (colours[1], juce::Colour (255, 73, 144).withAlpha (0.4f));
    EXPECT_EQ (colours[2], juce::Colour (137, 137, 137).withAlpha (0.7f));
    EXPECT_EQ (colours[3], juce::Colour (171, 171, 171).withAlpha (0.4f));
}

TEST (PeakTimeLine, NewPeaksRepaintOnlyOnceTheyCoverTheRefreshPixels)
{
    // 5 ms a peak, 10 ms a pixel, 5 pixels: 10 peaks.
    PeakTimeLine line;
    RepaintCounter counter;
    line.addListener (&counter);
    line.setPeakStep (5.0);
    line.setTimeScale (10.0);
    line.setRefreshPixels (5);
    auto* buffer = peakRows (std::vector<std::uint8_t> (100, 9));

    line.setPeaks (buffer, 5); // a new buffer repaints
    EXPECT_EQ (counter.count, 1);
    struct Case { int count, repaints, applied; };
    const Case cases[] = { { 9, 1, 5 }, { 14, 1, 5 }, { 15, 2, 15 }, { 24, 2, 15 }, { 25, 3, 25 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        line.setPeaks (buffer, c.count);
        EXPECT_EQ (counter.count, c.repaints);
        EXPECT_EQ (line.getAppliedPeakCount(), c.applied);
    }
    line.setPeaks (nullptr, 0);
    EXPECT_EQ (line.getPeaks(), nullptr);
    line.removeListener (&counter);
}

TEST (PeakTimeLine, ColumnsAreRecomputedOnlyWhenTheVisiblePeaksMove)
{
    PeakTimeLine line;
    EXPECT_EQ (line.prepareColumns (0, 10, 100, false), -1); // no peaks
    std::vector<std::uint8_t> ramp (200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (std::uint8_t) i;
    line.setPeaks (peakRows (ramp), 200);
    EXPECT_EQ (line.prepareColumns (0, 0, 100, false), -1);
    EXPECT_EQ (line.prepareColumns (0, 10, 0, false), -1);

    EXPECT_EQ (line.prepareColumns (10, 20, 200, false), 1);
    ASSERT_EQ (line.getColumnValues (0).size(), 20u);
    EXPECT_NEAR (line.getColumnValues (0)[5], 15.0f, 1.0f);
    EXPECT_TRUE (line.getColumnValues (1).empty()); // not shown
    EXPECT_EQ (line.prepareColumns (10, 20, 200, false), 0);
    EXPECT_EQ (line.prepareColumns (10, 20, 200, true), 1);
    EXPECT_EQ (line.prepareColumns (11, 20, 200, false), 1);
    // Scrolling only grows the maximum; the whole track resets it.
    const float scrolled = line.getChannelMaximum (0);
    line.prepareColumns (0, 20, 200, false);
    EXPECT_EQ (line.getChannelMaximum (0), scrolled);
    line.prepareColumns (0, 200, 200, false);
    EXPECT_NEAR (line.getChannelMaximum (0), 199.0f, 1.0f);
}

TEST (MatcherTimeLine, ShowsBothChannelsOfTheResultsPeaksAnchored)
{
    druvo::test::ScopedEngine engine;
    MatcherTimeLine matcher (true);
    auto& line = matcher.getPeakTimeLine();
    EXPECT_TRUE (line.isAnchored());
    EXPECT_TRUE (line.isTopAnchored());
    EXPECT_TRUE (line.isChannelShown (0));
    EXPECT_TRUE (line.isChannelShown (1));
    EXPECT_EQ (line.getRefreshPixels(), 5);
    ASSERT_EQ (matcher.getChildren().size(), 1u);

    tracks_db::AnalysisResult result;
    const std::vector<std::uint8_t> left (300, 100), right (300, 50);
    result.setPeaks (left.data(), right.data(), 300, 5.0);
    matcher.loadPeaks (&result);
    ASSERT_NE (line.getPeaks(), nullptr);
    EXPECT_EQ (line.getPeaks()->getLength(), 300);
    EXPECT_EQ (line.getPeaks()->getRow (1)[299], 50);
    EXPECT_EQ (line.getAppliedPeakCount(), 300);

    // No track kept: an analysis change is not followed.
    tracks_db::AnalysisResult empty;
    matcher.analysisResultChanged (&empty, tracks_db::AnalysisResult::peaksPart);
    EXPECT_NE (line.getPeaks(), nullptr);
    matcher.loadPeaks (&empty);
    EXPECT_EQ (line.getPeaks(), nullptr);
}

TEST (MatcherTimeLine, FollowsADeckWithoutATrackAsEmpty)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    MatcherTimeLine matcher (false);
    matcher.setDeck (deck.get());
    EXPECT_EQ (matcher.getTrack(), nullptr);
    EXPECT_EQ (matcher.getPeakTimeLine().getPeaks(), nullptr);
    matcher.setTimeScale (10.0);
    const auto image = drawn (matcher, 100, 20);
    for (int x = 0; x < 100; x += 10)
        EXPECT_EQ (paintedRows (image, x), 0);
    EXPECT_EQ (matcher.getVisibleSpan().length, 100);
    matcher.setDeck (nullptr);
}
