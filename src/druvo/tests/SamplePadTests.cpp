// The sample pad's message-thread side: notifications raised off the message
// thread, the values kept before a processor is bound, the loop sizes and
// the play modes over a rendered processor.

#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerBeatClock.h>

#include "ScopedEngine.h"
#include "SessionTestSupport.h"
#include "SourceChainTestSupport.h"
#include "TestRates.h"

#include <gtest/gtest.h>

#include <thread>

using namespace druvo;

namespace
{
struct PadHeard : SamplePlayerListener
{
    void sampleChanged (SamplePlayer*) override {}
    void playPositionChanged (SamplePlayer*, double) override {}
    void playbackStateChanged (SamplePlayer*, int s, bool) override { states.push_back (s); }
    void pitchChanged (SamplePlayer*, float, double) override {}
    void pitchModeChanged (SamplePlayer*, int) override {}
    void loopSwitchedOn (SamplePlayer*) override {}
    void loopSwitchedOff (SamplePlayer*) override {}
    void activeLoopChanged (SamplePlayer*, LoopRange l) override { loop = l; }
    void tempoChanged (SamplePlayer*, double) override {}
    void volumeChanged (SamplePlayer*, float v) override { volumes.push_back (v); }
    void syncChanged (SamplePlayer*, bool on) override { syncs.push_back (on); }
    void loopSizeChanged (SamplePlayer*, int size) override { sizes.push_back (size); }
    std::vector<int> states, sizes;
    std::vector<float> volumes;
    std::vector<bool> syncs;
    LoopRange loop;
};

struct PadFixture : ::testing::Test
{
    PadFixture() { processor.prepareToPlay (druvo::test::testRate, druvo::test::blockSize); }
    ~PadFixture() override
    {
        pad->setAudioProcessor (nullptr);
        processor.releaseResources();
    }
    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
            processor.processBlock (block, midi);
    }
    void loadOneSecond()
    {
        auto* source = druvo::test::memorySource (new druvo::test::RampReader (44100, druvo::test::testRate)).release();
        druvo::test::loadSample (processor, source, tracks::EmptyBeatGrid(), druvo::test::blockSize);
    }

    druvo::test::ScopedEngine engine;
    SamplePlayerAudioProcessor processor;
    int samplerNumber = 1;
    core::Ref<SamplePlayer> pad { new SamplePlayer (samplerNumber, 1) };
    juce::AudioBuffer<float> block { 2, druvo::test::blockSize };
    juce::MidiBuffer midi;
    PadHeard heard;
};
} // namespace

TEST (SampleNotificationSlots, TenPostsOfOneKindWaitOnceWithTheLastArgumentsInFirstPostedOrder)
{
    SampleNotificationSlots slots;
    std::thread other ([&]
    {
        slots.post (SamplePlayer::syncKind, 1.0);
        for (int i = 1; i <= 10; ++i)
            slots.post (SamplePlayer::volumeKind, i / 10.0);
        slots.post (SamplePlayer::loopSizeKind, 4.0);
        slots.post (SamplePlayer::syncKind, 0.0);
    });
    other.join();
    std::array<SampleNotificationSlots::Posted, SampleNotificationSlots::numKinds> taken;
    ASSERT_EQ (slots.take (taken), 3);
    EXPECT_EQ (taken[0].kind, SamplePlayer::syncKind);
    EXPECT_EQ (taken[0].words[0], 0.0);
    EXPECT_EQ (taken[1].kind, SamplePlayer::volumeKind);
    EXPECT_DOUBLE_EQ (taken[1].words[0], 1.0);
    EXPECT_EQ (taken[2].kind, SamplePlayer::loopSizeKind);
    EXPECT_TRUE (slots.isEmpty());
    EXPECT_EQ (slots.take (taken), 0);
}

TEST_F (PadFixture, ValuesSetBeforeBindingReachTheProcessorAndPostedOnesArriveAtTheDrain)
{
    pad->setVolume (0.25f);
    pad->setMute (true);
    pad->setSync (false);
    pad->setGain (std::nanf (""));
    pad->setAudioProcessor (&processor);
    EXPECT_FLOAT_EQ (processor.getVolume(), 0.25f);
    EXPECT_TRUE (processor.isMuted());
    EXPECT_FALSE (processor.isSynced());
    EXPECT_NEAR (processor.getGainDb(), 0.0, 1e-5);

    pad->addListener (&heard);
    std::thread other ([&]
    {
        for (int i = 1; i <= 10; ++i)
            pad->postFromOtherThread (SamplePlayer::volumeKind, i / 10.0);
    });
    other.join();
    EXPECT_TRUE (heard.volumes.empty());
    pad->drainNotifications();
    ASSERT_EQ (heard.volumes.size(), 1u);
    EXPECT_FLOAT_EQ (heard.volumes[0], 1.0f);
    pad->removeListener (&heard);
}

TEST_F (PadFixture, TogglePlaysAndStopsTriggerNeverLoopsHoldStopsOnRelease)
{
    pad->setAudioProcessor (&processor);
    loadOneSecond();
    pad->setLoopSize (SamplePlayer::fullLoop);

    struct Case { int mode; bool loops; bool secondPressStops; bool releaseStops; };
    const Case cases[] = { { SamplePlayer::toggle, true, true, false },
                           { SamplePlayer::trigger, false, false, false },
                           { SamplePlayer::hold, true, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        pad->stop();
        render();
        pad->setPlayMode (c.mode);
        pad->triggerPad();
        render (2);
        EXPECT_TRUE (pad->isPlaying());
        EXPECT_EQ (pad->isSourceLooping(), c.loops);
        pad->releasePad();
        render();
        EXPECT_EQ (pad->isPlaying(), ! c.releaseStops);
        if (! c.releaseStops)
        {
            pad->triggerPad();
            render();
            EXPECT_EQ (pad->isPlaying(), ! c.secondPressStops);
        }
    }
    EXPECT_EQ (pad->getPlayMode(), SamplePlayer::hold);
    pad->setPlayMode (7); // out of range: ignored
    EXPECT_EQ (pad->getPlayMode(), SamplePlayer::hold);
}

TEST_F (PadFixture, LoopSizesFollowTheClockTempoAndFullIsTheWholeSample)
{
    pad->setAudioProcessor (&processor);
    loadOneSecond();
    pad->addListener (&heard);
    druvo::SamplerBeatClock clock;
    clock.setTempo (120.0);
    pad->setSync (false);
    pad->beatClockChanged (clock, 0);

    struct Case { int size; double lengthMs; };
    const Case cases[] = { { 5, 500.0 }, { 4, 250.0 }, { 0, 500.0 / 32 }, { SamplePlayer::fullLoop, 1000.0 }, { -1, 1000.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        pad->setLoopSize (c.size);
        EXPECT_EQ (heard.sizes.back(), c.size);
        EXPECT_NEAR (heard.loop.range.length, c.lengthMs, 1e-6);
    }
    pad->removeListener (&heard);
}
