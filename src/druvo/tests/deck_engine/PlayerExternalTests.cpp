// The deck under a control deck: mode transitions, restarts and the return
// after a loss of signal, driven by synthetic control frames.

#include "PlayerTestSupport.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using druvo::ControlFrame;
using druvo::PlayerAudioProcessor;
using P = druvo::PlayerAudioProcessor;
using druvo::test::DeckFixture;
using druvo::test::makeClickSource;

namespace
{
constexpr double blockMs = druvo::test::deckBlock * 1000.0 / druvo::test::deckRate;

/** A deck with a 60 s track that gets one control frame per block. */
struct ControlledDeck : DeckFixture
{
    ControlledDeck()
    {
        loaded = load (makeClickSource (60000.0), 60000.0);
        frame.speed = 1.0;
        frame.state = 1;
        frame.positionReliable = true;
        frame.frames = blockFrames;
    }

    /** One block under control; the control position advances by the block at its speed. */
    void controlBlock()
    {
        deck.setExternalFrames (&frame, 1, true);
        render();
        deck.setExternalFrames (nullptr, 0, false);
        frame.positionMs += frame.speed * blockMs;
    }

    bool loaded = false;
    ControlFrame frame;
};
} // namespace

TEST (PlayerExternal, TheTransitionTable)
{
    const int expected[4][4] = { { 0, 2, 1, 0 }, { 9, 0, 10, 0 }, { 3, 4, 0, 7 }, { 5, 6, 8, 0 } };
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            SCOPED_TRACE (testing::Message() << from << " → " << to);
            EXPECT_EQ (PlayerAudioProcessor::updateControlModeTransition (from, to), expected[from][to]);
        }
}

TEST (PlayerExternal, RequestsStartFromThePendingTransition)
{
    ControlledDeck f;
    ASSERT_TRUE (f.loaded);
    f.controlBlock();
    EXPECT_TRUE (f.deck.isExternallyControlled());
    f.set (P::externalControlModeParam, 0.0f); // relative → absolute
    EXPECT_EQ (f.deck.getPendingTransition(), 9);
    f.controlBlock();
    EXPECT_EQ (f.deck.getModeInUse(), P::absoluteMode);
    EXPECT_EQ (f.deck.getExternalControlMode(), P::absoluteMode);

    f.set (P::externalControlModeParam, 1.0f / 3.0f);
    EXPECT_EQ (f.deck.getPendingTransition(), 2);
    f.set (P::externalControlModeParam, 2.0f / 3.0f); // still from absolute
    EXPECT_EQ (f.deck.getPendingTransition(), 1);
    f.controlBlock();
    EXPECT_EQ (f.deck.getModeInUse(), P::flexibleMode);
    EXPECT_FLOAT_EQ (f.get (P::externalControlModeParam), 2.0f / 3.0f);
    EXPECT_EQ (f.realtimeViolations, 0);
}

TEST (PlayerExternal, ARestartPlacesTheDeckInRelativeMode)
{
    struct Case { double controlMs; double deckMs; };
    const Case cases[] = { { 3000.0, 3000.0 }, { 12000.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.controlMs);
        ControlledDeck f;
        ASSERT_TRUE (f.loaded);
        f.frame.positionMs = 40000.0;
        f.controlBlock();
        ASSERT_EQ (f.deck.getModeInUse(), P::relativeMode);
        f.frame.state = 3;
        f.frame.positionMs = c.controlMs;
        f.frame.speed = 0.0;
        f.deck.setExternalFrames (&f.frame, 1, true);
        f.render();
        f.deck.setExternalFrames (nullptr, 0, false);
        // placed there; the standing control's rate glides to 0 within the block
        EXPECT_NEAR (f.deck.getElapsedPosition(), c.deckMs, blockMs);
        EXPECT_EQ (f.realtimeViolations, 0);
    }
}

TEST (PlayerExternal, AfterALossOfSignalTheSavedModeReturnsWithin80Ms)
{
    struct Case { double offsetMs; bool tracking; int mode; };
    const Case cases[] = {
        { 50.0, true, P::absoluteMode }, { 120.0, true, P::relativeMode }, { 90.0, false, P::absoluteMode }, { 90.0, true, P::relativeMode },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.offsetMs << (c.tracking ? " tracking" : ""));
        ControlledDeck f;
        ASSERT_TRUE (f.loaded);
        f.deck.setSavedExternalMode (P::absoluteMode);
        f.deck.setPositionTracking (c.tracking);
        f.frame.positionMs = 10000.0;
        f.controlBlock();
        f.set (P::externalControlModeParam, 2.0f / 3.0f); // relative → flexible
        f.controlBlock();
        ASSERT_EQ (f.deck.getModeInUse(), P::flexibleMode);

        f.frame.noSignal = true;
        f.controlBlock();
        f.frame.noSignal = false;
        // The deck plays on by itself; the control comes back offset from it.
        f.frame.positionMs = f.deck.getElapsedPosition() + c.offsetMs;
        int blocks = 0;
        while (f.deck.getModeInUse() == P::flexibleMode && blocks < 400)
        {
            const double before = f.frame.positionMs;
            f.controlBlock();
            f.frame.positionMs = before + blockMs;
            ++blocks;
        }
        EXPECT_EQ (f.deck.getSavedExternalMode(), P::absoluteMode);
        EXPECT_EQ (f.deck.getModeInUse(), c.mode);
        EXPECT_NEAR (blocks * blockMs, 1000.0, blockMs * 2.0);
        EXPECT_EQ (f.realtimeViolations, 0);
    }
}

TEST (PlayerExternal, OutputsFollowTheFrames)
{
    ControlledDeck f;
    ASSERT_TRUE (f.loaded);
    f.controlBlock();
    EXPECT_FLOAT_EQ (f.get (P::externallyControlledParam), 1.0f);
    EXPECT_FLOAT_EQ (f.get (P::relativeModeOutOfSyncParam), 0.0f);
    f.deck.setTempo (0.0);
    f.controlBlock();
    EXPECT_FLOAT_EQ (f.get (P::relativeModeOutOfSyncParam), 1.0f);
    f.render();
    EXPECT_FLOAT_EQ (f.get (P::externallyControlledParam), 0.0f);
}

TEST (PlayerExternal, InAbsoluteModeTheDeckFollowsTheNeedle)
{
    ControlledDeck f;
    ASSERT_TRUE (f.loaded);
    f.frame.positionMs = 5000.0;
    f.controlBlock();
    f.set (P::externalControlModeParam, 0.0f);
    f.controlBlock();
    ASSERT_EQ (f.deck.getModeInUse(), P::absoluteMode);

    struct Step { double needleMs; double speed; };
    const Step steps[] = { { -1.0, 1.0 }, { -1.0, 1.5 }, { 30000.0, 1.0 }, { 2000.0, 0.8 } };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (testing::Message() << s.needleMs << " at " << s.speed);
        if (s.needleMs >= 0.0)
            f.frame.positionMs = s.needleMs; // the needle is dropped elsewhere on the record
        f.frame.speed = s.speed;
        for (int i = 0; i < 40; ++i)
            f.controlBlock();
        EXPECT_EQ (f.deck.getModeInUse(), P::absoluteMode);
        EXPECT_NEAR (f.deck.getElapsedPosition(), f.frame.positionMs, 2.0 * blockMs);
    }
    EXPECT_EQ (f.realtimeViolations, 0);
}
