#include "fx_TestEffects.h"

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <stdexcept>
#include <thread>

using namespace fx;
using fxtest::TestFx;

namespace
{
constexpr int firstOption = 3; // after the three own parameters of TestFx

struct TimeOptions : ::testing::Test
{
    void set (int option, double value) { effect.setTweak (firstOption + option, MultiTweak<1> (value)); }
    TimeTweaks& times() { return *effect.getTimeTweaks(); }

    TestFx effect;
};
}

TEST_F (TimeOptions, OptionDescriptions)
{
    ASSERT_NE (effect.getTimeTweaks(), nullptr);
    EXPECT_EQ (times().getNumTweaks(), 4);
    struct Case { int option; const char* name; int kind; };
    const Case cases[] = {
        { 0, "RateSyncOnBeat", 0 },
        { 1, "RateDiscardOddBeats", 0 },
        { 2, "RateBeatDivisions", 1 },
        { 3, "RateSyncOnBeatContinuous", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& d = effect.getTweakInfo (firstOption + c.option);
        EXPECT_EQ (d.name, c.name);
        EXPECT_EQ (d.kind, c.kind);
        EXPECT_EQ (d.flag, 1);
        EXPECT_EQ (d.access, 3);
        EXPECT_EQ (d.defaultValue, 0.25);
        EXPECT_EQ (d.channels, 0);
    }
    EXPECT_EQ (effect.getTweakText (firstOption + 3, 0), "On"); // continuous is on at first
    EXPECT_EQ (effect.getTweakText (firstOption + 0, 0), "Off");
    EXPECT_EQ (&times().getTweak (0), &InvalidTweak::instance); // below the options
    EXPECT_THROW (times().getTweakInfo (0), std::out_of_range);
    EXPECT_EQ (effect.getTimeTweakValue (false), 500.0);
    EXPECT_EQ (effect.getTimeTweakValue (true), 500.0);
}

TEST_F (TimeOptions, DivisionLabelsAndIndexes)
{
    struct Case { double value; bool discardOdd; int index; const char* label; };
    const Case cases[] = {
        { 1.0, false, 13, "16" },
        { 0.5, false, 6, "2" },
        { 0.5, true, 4, "1/2" },
        { 0.0, false, 0, "1/32" },
        { 1.0, true, 9, "16" },
        { 7.0, false, 13, "16" },  // beyond the table: clamped
        { -2.0, true, 0, "1/32" }, // below it
        { 12.0 / 13.0, false, 12, "8" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.value) + (c.discardOdd ? " even" : " full"));
        set (TimeTweaks::discardOddOption, c.discardOdd ? 1.0 : 0.0);
        set (TimeTweaks::divisionOption, c.value);
        EXPECT_EQ (TimeTweaks::divisionIndex (c.value, c.discardOdd), c.index);
        EXPECT_EQ (effect.getTweakText (firstOption + TimeTweaks::divisionOption, 0), c.label);
    }
}

TEST_F (TimeOptions, TimesAreFittedIntoTheRangeThenClamped)
{
    struct Case { double beatMs; double division; double expectedMs; };
    const Case cases[] = {
        { 500.0, 0.0, 31.25 },         // 1/32 = 15.625 ms is below 20: one step longer
        { 500.0, 5.0 / 13.0, 500.0 },  // "1"
        { 500.0, 1.0, 2000.0 },        // 16 beats = 8000 ms: down to 4 beats, the maximum
        { 300.0, 1.0, 1800.0 },        // 4800 ms: down to 6 beats
        { 100000.0, 0.0, 2000.0 },     // even the shortest is too long: clamped
        { 0.01, 1.0, 20.0 },           // even the longest is too short: clamped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beatMs);
        effect.setBeatLength (c.beatMs, false);
        set (TimeTweaks::divisionOption, c.division);
        EXPECT_DOUBLE_EQ (times().timeForParameter (0, false), c.expectedMs);
    }
}

TEST_F (TimeOptions, SyncDrivesTheParameterAndOffRestoresTheFreeValue)
{
    auto& w = effect.wrapper();
    effect.setTweak (0, MultiTweak<1> (0.7)); // the user's value
    EXPECT_DOUBLE_EQ (times().getFreeValue (0), 0.7);
    set (TimeTweaks::divisionOption, 5.0 / 13.0); // not synced yet: nothing driven
    EXPECT_TRUE (w.takeCalls().empty());

    set (TimeTweaks::syncOption, 1.0);
    auto calls = w.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].index, 0);
    EXPECT_DOUBLE_EQ (calls[0].value, 500.0);
    EXPECT_FALSE (calls[0].normalised);

    set (TimeTweaks::syncOption, 1.0); // unchanged: ignored
    EXPECT_TRUE (w.takeCalls().empty());

    effect.setBeatLength (250.0, false); // a synced time since
    calls = w.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_DOUBLE_EQ (calls[0].value, 250.0);

    set (TimeTweaks::syncOption, 0.0);
    calls = w.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_DOUBLE_EQ (calls[0].value, 0.7);
    EXPECT_TRUE (calls[0].normalised);

    set (TimeTweaks::discardOddOption, 1.0); // recomputed by the (off) sync: restore again
    calls = w.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_TRUE (calls[0].normalised);
}

TEST_F (TimeOptions, BeatLengths)
{
    auto& w = effect.wrapper();
    set (TimeTweaks::syncOption, 1.0);
    set (TimeTweaks::divisionOption, 5.0 / 13.0);
    w.takeCalls();

    struct Step { double ms; bool continuous; int calls; double discrete, continuousLength; };
    const Step steps[] = {
        { 0.0, false, 0, 500.0, 500.0 },        // 0 counts as 500: no change
        { 500.0009, false, 0, 500.0, 500.0009 }, // within 0.001 ms: nothing
        { 300.0, false, 1, 300.0, 300.0 },
        { 310.0, true, 1, 300.0, 310.0 },
        { -5.0, true, 1, 300.0, 500.0 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.ms);
        effect.setBeatLength (s.ms, s.continuous);
        EXPECT_EQ (static_cast<int> (w.takeCalls().size()), s.calls);
        EXPECT_DOUBLE_EQ (effect.getTimeTweakValue (false), s.discrete);
        EXPECT_DOUBLE_EQ (effect.getTimeTweakValue (true), s.continuousLength);
    }

    // With the continuous option off, tempo changes wait for a discrete update.
    set (TimeTweaks::continuousOption, 0.0);
    effect.setBeatLength (200.0, true);
    EXPECT_TRUE (w.takeCalls().empty());
    effect.updateTimeParameters (false);
    auto calls = w.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_DOUBLE_EQ (calls[0].value, 300.0);
}

TEST_F (TimeOptions, UpdatesNotifyOnTheMessageThreadOnly)
{
    fxtest::CountingListener listener;
    effect.addListener (&listener);
    set (TimeTweaks::syncOption, 1.0);
    ASSERT_EQ (listener.calls.load(), 1);

    effect.setBeatLength (400.0, false); // message thread: at once
    EXPECT_EQ (listener.calls.load(), 2);

    std::thread audio ([&] {
        tandro::test::ScopedRealtimeCheck check;
        effect.setBeatLength (300.0, true);
        EXPECT_TRUE (check.allocationFree());
    });
    audio.join();
    EXPECT_EQ (listener.calls.load(), 2); // not on the feeding thread
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return listener.calls.load() == 3; }));
    EXPECT_TRUE (listener.onMessageThread.load());
    effect.removeListener (&listener);
}

TEST (TweakPolling, EveryTenMillisecondsOfAudio)
{
    auto w = std::make_unique<fxtest::TestWrapper>();
    w->polling = true;
    TestFx effect (std::move (w));
    effect.setIdle (false);
    auto* poller = effect.getTweakPoller();
    ASSERT_NE (poller, nullptr);
    effect.addPolledTweak (1, 10.0);
    ASSERT_EQ (poller->getNumPolledTweaks(), 1);

    auto block = fxtest::noiseBlock (2, 256);
    audio::ProcessContext context { &block };
    effect.process (context); // not prepared: not polling
    EXPECT_FALSE (poller->isUpdatePending());

    effect.prepare ({ 44100.0, 256 });
    // 256 frames are 5.8 ms: a tick on every second block at first, and in
    // all one tick per 10 ms of audio.
    std::vector<int> pattern;
    int ticks = 0;
    const int blocks = 1000;
    for (int i = 0; i < blocks; ++i)
    {
        effect.process (context);
        if (i < 6)
            pattern.push_back (poller->isUpdatePending() ? 1 : 0);
        ticks += poller->isUpdatePending() ? 1 : 0;
        poller->cancelPendingUpdate();
    }
    EXPECT_EQ (pattern, (std::vector<int> { 0, 1, 0, 1, 0, 1 }));
    EXPECT_EQ (ticks, static_cast<int> (blocks * 256 / 441.0)); // 10 ms = 441 frames

    effect.release();
    effect.process (context);
    EXPECT_FALSE (poller->isUpdatePending());

    // A triggered poll reaches the listeners on the message thread.
    fxtest::CountingListener listener;
    effect.addListener (&listener);
    effect.prepare ({ 44100.0, 256 });
    effect.process (context);
    effect.process (context);
    EXPECT_TRUE (poller->isUpdatePending());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return listener.calls.load() == 1; }));
    EXPECT_TRUE (listener.onMessageThread.load());
    effect.removeListener (&listener);
}
