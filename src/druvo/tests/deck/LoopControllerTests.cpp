// The loop controller's rules, through a controller that records its
// requests instead of handing them to a processor.

#include <druvo/deck/druvo_LoopController.h>

#include <gtest/gtest.h>

#include <vector>

namespace druvo
{
namespace
{
struct RecordingController : LoopController
{
    RecordingController() { trackLength = 10000.0; }

    bool requestLoop (const LoopRequest& request) override
    {
        requests.push_back (request);
        return request.range.isActive();
    }
    bool isReversed() const override { return reversed; }
    bool isEngaged() const override { return engaged; }
    double getPosition() const override { return position; }
    void getLeadInOut (double& in, double& out) const override { in = leadIn; out = leadOut; }

    /** An engaged loop the source plays. */
    void engage (double start, double length)
    {
        LoopRange range;
        range.set (start, length);
        takeRange (range);
        engaged = true;
    }

    std::vector<LoopRequest> requests;
    bool reversed = false, engaged = false;
    double position = 0.0, leadIn = 0.0, leadOut = 0.0;
};

TEST (LoopController, TheShortestLoopIsThePowerOfTwoPartOfABeatAboveTenMilliseconds)
{
    struct Case { double bpm, minimum; };
    for (auto c : { Case { 120.0, 15.625 }, Case { 0.0, 15.625 }, Case { -5.0, 15.625 }, Case { 60.0, 15.625 },
                    Case { 100.0, 18.75 }, Case { 174.0, 60000.0 / 174.0 / 32.0 } })
    {
        SCOPED_TRACE (c.bpm);
        RecordingController loops;
        loops.setLoopTempo (c.bpm);
        loops.tempoChanged();
        EXPECT_DOUBLE_EQ (loops.getMinimumLoopLength(), c.minimum);
    }

    // A loop shorter than the new minimum is lengthened and asked for.
    RecordingController loops;
    loops.engage (1000.0, 12.0);
    loops.setLoopTempo (120.0);
    loops.tempoChanged();
    EXPECT_DOUBLE_EQ (loops.currentRange().range.length, 15.625);
    ASSERT_EQ (loops.requests.size(), 1u);
    EXPECT_TRUE (loops.requests[0].engage);
}

TEST (LoopController, RangesStayWithinTheLeadInAndLeadOut)
{
    RecordingController loops;
    loops.leadIn = 2000.0;
    loops.leadOut = 500.0;
    struct Case { double start, length, expectedStart, expectedLength; };
    for (auto c : { Case { -5000.0, 4000.0, -2000.0, 1000.0 }, Case { 9000.0, 3000.0, 9000.0, 1500.0 },
                    Case { 4000.0, 10.0, 4000.0, 10.0 }, Case { -1500.0, 700.0, -1500.0, 700.0 } })
    {
        SCOPED_TRACE (c.start);
        LoopRange range;
        range.set (c.start, c.length);
        loops.clampRange (range);
        EXPECT_DOUBLE_EQ (range.range.start, c.expectedStart);
        EXPECT_DOUBLE_EQ (range.range.length, c.expectedLength);
    }
    // An in point alone is no range to clamp.
    LoopRange bare;
    bare.setEntryPosition (-9000.0);
    loops.clampRange (bare);
    EXPECT_DOUBLE_EQ (bare.range.start, -9000.0);
}

TEST (LoopController, InAndOutPoints)
{
    RecordingController loops;
    EXPECT_TRUE (loops.setLoopIn (1000.0, true));
    EXPECT_TRUE (loops.hasLoopIn());
    EXPECT_FALSE (loops.hasLoopOut());
    ASSERT_EQ (loops.requests.size(), 1u);
    EXPECT_FALSE (loops.requests[0].range.isActive()); // not handed over

    // An out point at the loop's own entry is refused and changes nothing.
    EXPECT_FALSE (loops.setLoopOut (1000.0, true));
    EXPECT_FALSE (loops.hasLoopOut());
    EXPECT_EQ (loops.requests.size(), 1u);

    EXPECT_TRUE (loops.setLoopOut (1500.0, true));
    EXPECT_DOUBLE_EQ (loops.currentRange().range.length, 500.0);
    ASSERT_EQ (loops.requests.size(), 2u);
    EXPECT_FALSE (loops.requests[1].engage);
    EXPECT_EQ (loops.requests[1].gridSize, LoopRequest::atOnce);

    // A new in point at the exit of a loop that plays is refused; of one
    // that does not, it starts a new range there.
    loops.engaged = true;
    EXPECT_FALSE (loops.setLoopIn (1500.0, false));
    loops.engaged = false;
    EXPECT_TRUE (loops.setLoopIn (1500.0, false));
    EXPECT_FALSE (loops.hasLoopOut());
    EXPECT_DOUBLE_EQ (loops.currentRange().range.start, 1500.0);

    // Within a 32-bit float's step of the exit counts as at the exit.
    EXPECT_TRUE (loops.setLoopOut (2000.0 + 1.0e-5, false));
}

TEST (LoopController, OutPointsInBeatsAskForTheLoopAsTheCountSays)
{
    struct Case { double beats, offset; bool jump, useBeats; double position, beatLength; };
    for (auto c : { Case { 0.0, 30.0, true, false, 1030.0, 0.0 }, Case { -1.0, 30.0, false, false, 1030.0, 0.0 },
                    Case { 2.0, 0.0, false, true, 0.0, 1000.0 }, Case { 0.5, 0.0, false, true, 0.0, 250.0 } })
    {
        SCOPED_TRACE (c.beats);
        RecordingController loops;
        loops.setLoopTempo (120.0);
        loops.setLoopIn (1000.0, false);
        ASSERT_TRUE (loops.setLoopOutBeats (1500.0, c.beats, c.offset));
        ASSERT_EQ (loops.requests.size(), 1u);
        const auto& r = loops.requests[0];
        EXPECT_TRUE (r.engage);
        EXPECT_EQ (r.jump, c.jump);
        EXPECT_EQ (r.useBeatLength, c.useBeats);
        EXPECT_DOUBLE_EQ (r.position, c.position);
        EXPECT_DOUBLE_EQ (r.beatLength, c.beatLength);
    }
    // Without an in point there is nothing to close.
    RecordingController empty;
    EXPECT_FALSE (empty.setLoopOutBeats (1500.0, 1.0, 0.0));
}

TEST (LoopController, HalvingAndDoublingKeepTheEntryAndTheBounds)
{
    RecordingController loops;
    loops.engage (1000.0, 1000.0);
    loops.position = 1700.0;
    loops.halveLoop();
    EXPECT_DOUBLE_EQ (loops.currentRange().range.start, 1000.0);
    EXPECT_DOUBLE_EQ (loops.currentRange().range.length, 500.0);
    ASSERT_EQ (loops.requests.size(), 1u);
    EXPECT_TRUE (loops.requests[0].useBeatLength);
    EXPECT_DOUBLE_EQ (loops.requests[0].beatLength, 500.0);
    EXPECT_TRUE (loops.requests[0].jump); // the position lay in the loop: it folds into the half

    loops.doubleLoop();
    EXPECT_DOUBLE_EQ (loops.currentRange().range.length, 1000.0);

    // Reversed, the exit (the start) moves and the entry stays.
    loops.reversed = true;
    loops.halveLoop();
    EXPECT_DOUBLE_EQ (loops.currentRange().range.start, 1500.0);
    EXPECT_DOUBLE_EQ (loops.currentRange().range.getEnd(), 2000.0);
    loops.reversed = false;

    // No loop is shorter than 10 ms.
    RecordingController tiny;
    tiny.engage (1000.0, 10.0);
    tiny.halveLoop();
    EXPECT_DOUBLE_EQ (tiny.currentRange().range.length, 10.0);

    // A double that would pass the track's end plus the lead-out changes nothing.
    RecordingController late;
    late.leadOut = 500.0;
    late.engage (8000.0, 1500.0);
    late.doubleLoop();
    EXPECT_DOUBLE_EQ (late.currentRange().range.length, 1500.0);
    EXPECT_TRUE (late.requests.empty());

    // A loop that does not play is not resized.
    RecordingController idle;
    LoopRange range;
    range.set (1000.0, 1000.0);
    idle.takeRange (range);
    idle.halveLoop();
    EXPECT_DOUBLE_EQ (idle.currentRange().range.length, 1000.0);
}

TEST (LoopController, EngagingEndingAndJumpingToTheEntry)
{
    RecordingController loops;
    LoopRange range;
    range.set (2000.0, 500.0);
    loops.setRange (range, true);
    ASSERT_EQ (loops.requests.size(), 1u);
    EXPECT_FALSE (loops.requests[0].engage);

    EXPECT_TRUE (loops.setEngaged (true, true));
    EXPECT_TRUE (loops.requests.back().engage);
    EXPECT_TRUE (loops.setEngaged (true, false));
    EXPECT_FALSE (loops.setEngaged (false, true));
    EXPECT_FALSE (loops.requests.back().engage);

    loops.jumpToEntry (3, true);
    const auto& r = loops.requests.back();
    EXPECT_TRUE (r.engage);
    EXPECT_TRUE (r.jump);
    EXPECT_DOUBLE_EQ (r.position, 2000.0);
    EXPECT_EQ (r.gridSize, 3);
    EXPECT_TRUE (r.last);
}
} // namespace
} // namespace druvo
