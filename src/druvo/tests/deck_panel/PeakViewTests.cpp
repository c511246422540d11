// The deck overview: an empty deck, peaks taken from an analysis result
// (partly valid while it runs) and the end-of-track blink. Clicks on it are
// the app check's (deck_overview.sh).

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_panel/druvo_PeakView.h>

#include "ScopedEngine.h"

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
struct PeakViewFixture : ::testing::Test
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck { new Player (2) };
    PeakView view { *deck, juce::Colours::red };
};
} // namespace

TEST_F (PeakViewFixture, AnEmptyDeckShowsNothing)
{
    view.setSize (200, 40);
    EXPECT_EQ (view.getPeakTimeLine().getPeaks(), nullptr);
    EXPECT_FALSE (view.isAnalyzing());
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
}

TEST_F (PeakViewFixture, AnAnalysisAtFortyPercentShowsFortyPercentOfThePeaks)
{
    tracks_db::AnalysisResult result;
    const std::vector<std::uint8_t> left (1000, 100), right (1000, 50);
    result.setPeaks (left.data(), right.data(), 1000, 5.0);
    view.loadPeaks (&result, 0.4);
    ASSERT_NE (view.getPeakTimeLine().getPeaks(), nullptr);
    EXPECT_EQ (view.getPeakTimeLine().getAppliedPeakCount(), 400);
    EXPECT_TRUE (view.getRemotePeaks().empty()); // not complete: nothing for the remote control

    tracks_db::AnalysisResult empty;
    view.loadPeaks (&empty, 1.0);
    EXPECT_EQ (view.getPeakTimeLine().getPeaks(), nullptr);
}

TEST_F (PeakViewFixture, TheEndOfTrackWarningBlinksUntilItEnds)
{
    view.endOfTrackAlarmChanged (deck.get(), true);
    EXPECT_TRUE (view.isEndOfTrackShown());
    EXPECT_NE (view.getBlinker(), nullptr);
    view.endOfTrackAlarmChanged (deck.get(), false);
    EXPECT_FALSE (view.isEndOfTrackShown());
    EXPECT_EQ (view.getBlinker(), nullptr);
    // Another deck's warning is not this view's.
    core::Ref<Player> other (new Player (1));
    view.endOfTrackAlarmChanged (other.get(), true);
    EXPECT_FALSE (view.isEndOfTrackShown());
}
