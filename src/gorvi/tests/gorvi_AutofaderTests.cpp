// The mixer interface's notifications, the mixer listener's hold on one mixer,
// and the autofader's ramp, arrival and finished trigger.

#include <gorvi/gorvi_Autofader.h>
#include <gorvi/gorvi_Mixer.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FaderTestMixer : public gorvi::Mixer
{
public:
    double getCrossfader() override { return position; }
    void setCrossfader (double p) override
    {
        position = p;
        notifyChanged();
    }
    double position = 0.5;
};

struct FaderTestListener : gorvi::MixerListener
{
    void mixerChanged (gorvi::Mixer* m) override
    {
        ++heard;
        if (joinOnNotify != nullptr)
        {
            gorvi::MixerListener::addMixer (*m, joinOnNotify);
            joinOnNotify = nullptr;
        }
    }
    int heard = 0;
    gorvi::MixerListener* joinOnNotify = nullptr;
};

struct FaderTriggerCounter : pipes::ConnectionPortBaseListener
{
    explicit FaderTriggerCounter (pipes::ConnectionPortBase& p) : port (p) { port.addListener (this); }
    ~FaderTriggerCounter() override { port.removeListener (this); }
    void portChanged (pipes::ConnectionPortBase*) override { ++count; }
    pipes::ConnectionPortBase& port;
    int count = 0;
};

TEST (MixerInterface, SetCrossfaderTellsEveryListenerOncePerCall)
{
    core::Ref<FaderTestMixer> mixer (new FaderTestMixer());
    FaderTestListener a, b;
    a.setMixer (mixer.get());
    b.setMixer (mixer.get());
    mixer->setCrossfader (0.25);
    mixer->setCrossfader (0.75);
    EXPECT_EQ (a.heard, 2);
    EXPECT_EQ (b.heard, 2);
    EXPECT_DOUBLE_EQ (mixer->getCrossfader(), 0.75);
}

TEST (MixerInterface, AListenerAddedDuringANotificationHearsOnlyTheNextOne)
{
    core::Ref<FaderTestMixer> mixer (new FaderTestMixer());
    FaderTestListener first, late;
    first.setMixer (mixer.get());
    first.joinOnNotify = &late;
    mixer->notifyChanged();
    EXPECT_EQ (late.heard, 0);
    mixer->notifyChanged();
    EXPECT_EQ (late.heard, 1);
    gorvi::MixerListener::removeMixer (*mixer, &late);
    EXPECT_EQ (mixer->getNumListeners(), 1);
}

TEST (MixerInterface, SetMixerHoldsOneMixerAndLetsGoOfIt)
{
    core::Ref<FaderTestMixer> one (new FaderTestMixer()), two (new FaderTestMixer());
    gorvi::MixerController controller;
    EXPECT_EQ (controller.getMixer(), nullptr);
    controller.setMixer (one.get());
    controller.setMixer (one.get());
    EXPECT_EQ (one->getNumListeners(), 1) << "the same mixer again changes nothing";
    EXPECT_EQ (one->getReferenceCount(), 2);
    controller.setMixer (two.get());
    EXPECT_EQ (one->getNumListeners(), 0);
    EXPECT_EQ (one->getReferenceCount(), 1);
    EXPECT_EQ (two->getNumListeners(), 1);
    controller.setMixer (nullptr);
    EXPECT_EQ (two->getNumListeners(), 0);
    EXPECT_EQ (two->getReferenceCount(), 1);
}

/** Runs one fade and records the ramp. */
struct Fade
{
    Fade (float start, bool towardsOne, int durationMs)
    {
        fader.getTowardsOnePort().setValue (towardsOne);
        fader.getStartValuePort().setValue (start);
        fader.getDurationPort().setValue (durationMs);
        ramp.port.addListener (&ramp);
        ramp.values = &values;
        ramp.input.connect (&fader.getValuePort(), false);
        startedAt = juce::Time::getMillisecondCounterHiRes();
        fader.getStartTrigger().trigger();
    }
    ~Fade() { ramp.port.removeListener (&ramp); }

    bool waitFinished (int timeoutMs = 5000)
    {
        return tandro::test::runMessageLoopUntil ([this] { return finished.count > 0; }, timeoutMs);
    }

    struct Ramp : pipes::ConnectionPortBaseListener
    {
        void portChanged (pipes::ConnectionPortBase*) override { values->push_back (input.getValue()); }
        pipes::Input<pipes::FloatPort> input;
        pipes::ConnectionPortBase& port = input;
        std::vector<float>* values = nullptr;
    };

    gorvi::Autofader fader;
    FaderTriggerCounter finished { fader.getFinishedTrigger() };
    std::vector<float> values;
    Ramp ramp;
    double startedAt = 0;
};

/** Does what the fader's clock does on each tick, a clock period apart from
    now on: the ticks the next while would bring, without waiting for them. */
void tickFaderClock (gorvi::Autofader& fader, int ticks = 4)
{
    auto& clock = fader.getClock();
    for (int i = 1; i <= ticks; ++i)
    {
        clock.tick.fire();
        clock.time.setValue (juce::Time (juce::Time::currentTimeMillis() + i * gorvi::Autofader::clockPeriodMs));
    }
    EXPECT_TRUE (tandro::test::runPendingMessages());
}

TEST (Autofader, StartsIdleWithItsDefaults)
{
    gorvi::Autofader fader;
    EXPECT_FALSE (fader.isFading());
    EXPECT_EQ (fader.getDurationPort().getValue(), 1000);
    EXPECT_EQ (fader.getLfo().period.getValue(), 1000) << "the period follows the duration";
    EXPECT_EQ (fader.getLfo().cycles.getValue(), 1);
    EXPECT_EQ (fader.getClock().interval.getValue(), gorvi::Autofader::clockPeriodMs);
}

TEST (Autofader, RampsToExactlyTheEndValueOnceAndStaysThere)
{
    struct Case
    {
        const char* name;
        float start;
        bool towardsOne;
        float end;
    };
    const Case cases[] { { "0.25 towards 1", 0.25f, true, 1.0f },
                         { "0.25 towards 0", 0.25f, false, 0.0f },
                         { "0.1 towards 1", 0.1f, true, 1.0f },
                         { "0.7 towards 0", 0.7f, false, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fade fade (c.start, c.towardsOne, 400);
        EXPECT_TRUE (fade.fader.isFading());
        ASSERT_TRUE (fade.waitFinished());
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - fade.startedAt, 350.0);
        EXPECT_EQ (fade.fader.getValuePort().getValue(), c.end);
        ASSERT_FALSE (fade.values.empty());
        EXPECT_NEAR (fade.values.front(), c.start, 0.15f);
        for (size_t i = 1; i < fade.values.size(); ++i)
            EXPECT_TRUE (c.towardsOne ? fade.values[i] >= fade.values[i - 1] : fade.values[i] <= fade.values[i - 1]) << i;
        // Sampled by the clock: at least one step between the first and the last
        // value (a busy machine delays the timer, so fewer ticks than 400 ms allow).
        EXPECT_GE (fade.values.size(), 3u) << "sampled by the clock";
        tickFaderClock (fade.fader);
        EXPECT_EQ (fade.finished.count, 1);
        EXPECT_FALSE (fade.fader.isFading());
        EXPECT_EQ (fade.fader.getValuePort().getValue(), c.end) << "stays";
    }
}

TEST (Autofader, AStartAtTheEndOrANonPositiveDurationFinishesAtOnce)
{
    struct Case
    {
        const char* name;
        float start;
        bool towardsOne;
        int duration;
        float end;
    };
    const Case cases[] { { "start 1 towards 1", 1.0f, true, 1000, 1.0f },
                         { "start 0 towards 0", 0.0f, false, 1000, 0.0f },
                         { "duration 0", 0.3f, true, 0, 1.0f },
                         { "duration -5", 0.3f, false, -5, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fade fade (c.start, c.towardsOne, c.duration);
        ASSERT_TRUE (fade.waitFinished (500));
        EXPECT_EQ (fade.fader.getValuePort().getValue(), c.end);
        tickFaderClock (fade.fader);
        EXPECT_EQ (fade.finished.count, 1);
    }
}

TEST (Autofader, ChangesOfTheValueWhileIdleNeverFinish)
{
    gorvi::Autofader fader;
    FaderTriggerCounter finished (fader.getFinishedTrigger());
    for (float v : { 1.0f, 0.0f, 0.5f })
    {
        fader.getTowardsOnePort().setValue (v > 0.5f);
        fader.getValuePort().setValue (v);
    }
    tickFaderClock (fader);
    EXPECT_EQ (finished.count, 0);
}

TEST (Autofader, ARestartWhileFadingRunsTheRampFromItsStart)
{
    Fade fade (0.0f, true, 600);
    // Well into the ramp, a quarter of the way or more.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! fade.values.empty() && fade.values.back() >= 0.25f; }));
    ASSERT_TRUE (fade.fader.isFading());
    const auto restartedAt = juce::Time::getMillisecondCounterHiRes();
    fade.fader.getStartTrigger().trigger();
    ASSERT_TRUE (fade.waitFinished());
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - restartedAt, 500.0);
    EXPECT_EQ (fade.finished.count, 1);
}
}
