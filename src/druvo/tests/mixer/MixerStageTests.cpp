#include "EngineTestSupport.h"
#include "MixerTestSupport.h"
#include "TestRates.h"
#include "VuMeterTestDisplay.h"

#include <druvo/mixer/druvo_ChannelFaderWithVuMeterAudioProcessor.h>
#include <druvo/mixer/druvo_ChannelSelectorAudioProcessor.h>
#include <druvo/mixer/druvo_CrossFaderMixerAudioProcessor.h>
#include <druvo/mixer/druvo_CueingAudioProcessor.h>
#include <druvo/mixer/druvo_EQAudioProcessor.h>
#include <druvo/base/druvo_EnvFollowerRms.h>
#include <druvo/mixer/druvo_EqualizerAudioProcessor.h>
#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <CaseTable.h>
#include <GuiTestSupport.h>

#include <lunet/lunet_Library.h>

#include <thread>

using namespace druvo;
using druvo::test::biquadMagnitude;
using druvo::test::cookbook;
using druvo::test::fillSine;
using druvo::test::toDb;

namespace
{
using druvo::test::testRate;

struct MixerStages : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
    juce::MidiBuffer midi;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

/** A display that counts the values it was told. */
struct CountingDisplay : druvo::test::VuMeterTestDisplay
{
    CountingDisplay() : druvo::test::VuMeterTestDisplay (6.0, 2) {}
    void setChannelValues (int channel, float v1, float v2, float v3, bool flag) override
    {
        calls.fetch_add (1);
        skarn::VuMeterDisplayBase::setChannelValues (channel, v1, v2, v3, flag);
    }
    std::atomic<int> calls { 0 };
};

juce::AudioSampleBuffer silence (int channels, int frames)
{
    juce::AudioSampleBuffer b (channels, frames);
    b.clear();
    return b;
}
} // namespace

//==============================================================================
TEST_F (MixerStages, EqualizerRunsEachChannelThroughItsBandsInOrder)
{
    EqualizerAudioProcessor eq (2, 3);
    lunet::IIRPeakingDesc bands[] = { { testRate, 300.0, 0.7, 2.0 }, { testRate, 3000.0, 1.5, 0.5 }, { testRate, 9000.0, 0.9, 1.7 } };
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_TRUE (bands[k].computeCoefficients());
        eq.setBand (bands[k], k);
    }
    eq.prepareToPlay (testRate, 512);

    juce::AudioSampleBuffer b (3, 512);
    juce::Random random (7);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 512; ++i)
            b.setSample (c, i, random.nextFloat() - 0.5f);
    const juce::AudioSampleBuffer input (b);
    eq.processBlock (b, midi);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        juce::AudioSampleBuffer expected (1, 512);
        expected.copyFrom (0, 0, input, c, 0, 512);
        for (int k = 0; k < 3; ++k)
        {
            auto f = lunet::IIRFilter::create (&bands[k]);
            f->process (expected.getWritePointer (0), 512);
        }
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (b.getSample (c, i), expected.getSample (0, i), 1.0e-6f) << i;
    }
    // The third channel is beyond the bank.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (b.getSample (2, i), input.getSample (2, i));
}

TEST_F (MixerStages, EqualizerBandGoesToBothChannelsOnlyAndPrepareClearsState)
{
    EqualizerAudioProcessor eq (2, 3);
    lunet::IIRPeakingDesc d (testRate, 1000.0, 1.0, 2.0);
    ASSERT_TRUE (d.computeCoefficients());
    eq.setBand (d, 1);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE (c * 3 + k);
            EXPECT_EQ (eq.getFilter (c, k)->getOrder() == 2, k == 1);
        }
    EXPECT_EQ (eq.getFilter (2, 0), nullptr);
    eq.setBand (d, 3); // outside: ignored

    // Same input after prepare gives the same output: the state was cleared.
    juce::AudioSampleBuffer impulse = silence (2, 64);
    impulse.setSample (0, 0, 1.0f);
    juce::AudioSampleBuffer first (impulse), second (impulse);
    eq.prepareToPlay (testRate, 64);
    eq.processBlock (first, midi);
    eq.prepareToPlay (testRate, 64);
    eq.processBlock (second, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i));
}

//==============================================================================
TEST_F (MixerStages, MeterHoldsClipTwoSecondsAndHalvesEveryFourTenths)
{
    VuMeterAudioProcessor meter (2, 0.4f, 0.8f, 2.0f);
    meter.prepareToPlay (testRate, 256);
    EXPECT_EQ (meter.getHoldSamples(), 35280);
    EXPECT_EQ (meter.getClipHoldSamples(), 88200);

    juce::AudioSampleBuffer loud (2, 256);
    fillSine (loud, 0, 441.0, testRate, 1.0f);
    loud.copyFrom (1, 0, loud, 0, 0, 256);
    for (int i = 0; i < 256; ++i)
        loud.setSample (0, i, 1.0f); // full scale: clip
    meter.processBlock (loud, midi);
    EXPECT_TRUE (meter.isClipping (0));
    EXPECT_FLOAT_EQ (meter.getLevel (0), 1.0f);

    // 0.4 s of silence (68.9 chunks): check after whole numbers of chunks.
    auto quiet = silence (2, 256);
    const int chunksPerHalfLife = (int) std::lround (0.4 * testRate / 256.0); // 69
    struct Step { int chunks; bool clip; };
    int done = 0;
    for (int block = 1; block <= 400; ++block)
    {
        meter.processBlock (quiet, midi);
        ++done;
        const double seconds = done * 256 / testRate;
        const auto m = meter.getChannelMeter (0);
        const float expectedLevel = std::pow (meter.getDecayPerSample(), 256.0f * (float) done);
        if (expectedLevel >= VuMeterAudioProcessor::silenceFloor)
        {
            ASSERT_NEAR (m.level / expectedLevel, 1.0f, 1.0e-3f) << block;
        }
        if (done == chunksPerHalfLife)
        {
            EXPECT_NEAR (m.level, std::pow (0.5, 69.0 * 256.0 / (0.4 * testRate)), 1.0e-4);
        }
        // The clip flag lasts 2.0 s after the clipping chunk (at offset 0 of its block).
        EXPECT_EQ (m.clip, seconds + 256.0 / testRate < 2.0 + 1.0e-9) << block;
        // The peak stays for 0.8 s, then falls back to the level.
        if (seconds + 256.0 / testRate < 0.8)
            EXPECT_EQ (m.peak, 1.0f) << block;
        else
            EXPECT_EQ (m.peak, m.level) << block;
    }
    EXPECT_FALSE (meter.isClipping (-1));
}

TEST_F (MixerStages, MeterTreatsTinyPeaksAsSilenceAndAveragesChannels)
{
    VuMeterAudioProcessor meter (2, 0.4f, 0.8f, 2.0f);
    meter.prepareToPlay (testRate, 256);
    struct Case { float left, right; };
    juce::AudioSampleBuffer b (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        b.setSample (0, i, i == 10 ? 0.2f : 0.0f);
        b.setSample (1, i, i == 20 ? -0.6f : 0.0f);
    }
    meter.processBlock (b, midi);
    EXPECT_NEAR (meter.getLevel (-1), 0.4f, 1.0e-6f);
    EXPECT_FALSE (meter.isClipping (-1));

    // 0.000009 decays like silence.
    const float before = meter.getLevel (0);
    for (int i = 0; i < 256; ++i)
        b.setSample (0, i, 0.000009f);
    meter.processBlock (b, midi);
    EXPECT_NEAR (meter.getLevel (0), before * std::pow (meter.getDecayPerSample(), 256.0f), 1.0e-6f);
    VuMeterAudioProcessor fresh (1, 0.4f, 0.8f, 2.0f);
    fresh.prepareToPlay (testRate, 256);
    fresh.processBlock (b, midi);
    EXPECT_EQ (fresh.getLevel (0), 0.0f);

    // One clipping channel makes the mean clip.
    for (int i = 0; i < 256; ++i)
        b.setSample (1, i, -1.0f);
    meter.processBlock (b, midi);
    EXPECT_FALSE (meter.isClipping (0));
    EXPECT_TRUE (meter.isClipping (-1));
}

TEST_F (MixerStages, MeterRescalesTheHoldCountWithTheRate)
{
    VuMeterAudioProcessor meter (1, 0.4f, 0.8f, 2.0f);
    meter.prepareToPlay (44100.0, 256);
    juce::AudioSampleBuffer b (1, 256);
    b.clear();
    b.setSample (0, 0, 0.5f);
    meter.processBlock (b, midi);
    const int remaining = meter.getChannelMeter (0).holdCounter;
    EXPECT_EQ (remaining, 35280 - 256);
    meter.prepareToPlay (88200.0, 256);
    EXPECT_EQ (meter.getChannelMeter (0).holdCounter, 2 * remaining);
}

TEST_F (MixerStages, MeterTellsAVisibleDisplayEveryTenMilliseconds)
{
    VuMeterAudioProcessor meter (2, 0.4f, 0.8f, 2.0f);
    auto display = std::make_unique<CountingDisplay>();
    meter.setListener (display.get());

    // Unprepared: metered but never told.
    juce::AudioSampleBuffer b (2, 441);
    fillSine (b, 0, 100.0, testRate, 0.5f);
    fillSine (b, 1, 100.0, testRate, 0.25f);
    display->setVisible (true);
    meter.processBlock (b, midi);
    EXPECT_EQ (display->calls.load(), 0);

    meter.prepareToPlay (testRate, 441);
    // 441 samples are 10 ms: every block fires, both channels told.
    std::thread audio ([&]
    {
        juce::MidiBuffer m;
        tandro::test::ScopedRealtimeCheck check;
        for (int i = 0; i < 10; ++i)
            meter.processBlock (b, m);
        EXPECT_TRUE (check.realtimeSafe()) << check.summary();
    });
    audio.join();
    EXPECT_EQ (display->calls.load(), 20);
    EXPECT_NEAR (display->getChannel (0).value1, meter.getLevel (0), 1.0e-6f);
    EXPECT_NEAR (display->getChannel (1).value2, 0.25f, 1.0e-3f);

    // Blocks of 220 samples (just under 5 ms) fire every third block.
    display->calls = 0;
    juce::AudioSampleBuffer half (2, 220);
    half.clear();
    for (int i = 0; i < 10; ++i)
        meter.processBlock (half, midi);
    EXPECT_EQ (display->calls.load(), 3 * 2);

    // An invisible display hears nothing; the meter still updates.
    display->setVisible (false);
    display->calls = 0;
    meter.processBlock (b, midi);
    EXPECT_EQ (display->calls.load(), 0);
    EXPECT_GT (meter.getLevel (0), 0.4f);

    // Released: the display shows the cleared values.
    display->setVisible (true);
    meter.releaseResources();
    EXPECT_EQ (display->getChannel (0).value1, 0.0f);
    EXPECT_EQ (meter.getLevel (-1), 0.0f);
}

TEST_F (MixerStages, AReplacedDisplayIsNeverCalledAfterTheHandOver)
{
    // The audio thread meters continuously while the message thread swaps
    // displays and deletes the old ones; the sanitizer builds catch any call
    // into a deleted display.
    VuMeterAudioProcessor meter (2, 0.4f, 0.8f, 2.0f);
    meter.prepareToPlay (testRate, 64);
    auto first = std::make_unique<CountingDisplay>();
    first->setVisible (true);
    meter.setListener (first.get());
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::MidiBuffer m;
        juce::AudioSampleBuffer b (2, 441);
        fillSine (b, 0, 100.0, testRate, 0.5f);
        while (! stop.load())
            meter.processBlock (b, m);
    });
    for (int round = 0; round < 200; ++round)
    {
        auto next = std::make_unique<CountingDisplay>();
        next->setVisible (true);
        meter.setListener (next.get());
        const int callsAtHandOver = first->calls.load();
        std::this_thread::yield();
        EXPECT_EQ (first->calls.load(), callsAtHandOver);
        first = std::move (next); // deletes the replaced display
    }
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return first->calls.load() > 0; }, 5000));
    meter.setListener (nullptr);
    first.reset();
    stop = true;
    audio.join();
}

//==============================================================================
TEST_F (MixerStages, SelectorCrossfadesANewInputOverTheFirst256Samples)
{
    struct Case { int frames; };
    const Case cases[] = { { 512 }, { 256 }, { 100 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ChannelSelectorAudioProcessor selector (2);
        selector.prepareToPlay (testRate, c.frames);
        selector.setOutputMap ({ 4, 5 });
        selector.setInputMap ({ 2, 3 });
        juce::AudioSampleBuffer b (6, c.frames);
        for (int ch = 0; ch < 6; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), (float) (ch + 1), c.frames);
        selector.processBlock (b, midi);
        const int m = c.frames > 256 ? 256 : c.frames;
        for (int i = 0; i < c.frames; ++i)
        {
            // From channel 0 (value 1) to channel 2 (value 3) on output 4.
            const float t = i < m ? (float) i / (float) m : 1.0f;
            ASSERT_NEAR (b.getSample (4, i), 1.0f * (1.0f - t) + 3.0f * t, 0.02f) << i;
            ASSERT_NEAR (b.getSample (5, i), 2.0f * (1.0f - t) + 4.0f * t, 0.02f) << i;
        }
        // The next block plays the new source alone.
        for (int ch = 0; ch < 6; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), (float) (ch + 1), c.frames);
        selector.processBlock (b, midi);
        EXPECT_EQ (b.getSample (4, 0), 3.0f);
        EXPECT_EQ (b.getSample (5, c.frames - 1), 4.0f);
    }
}

TEST_F (MixerStages, CrossfaderTakesGainsOnlyInRangeAndMixesWithRamps)
{
    CrossFaderMixerAudioProcessor xf (true);
    ChangeCounter counter;
    xf.addChangeListener (&counter);
    xf.setGains (0.5f, 0.5f, 0.5f);
    tandro::test::runMessageLoopUntil ([&] { return counter.calls > 0; }, 2000);

    struct Case { float left, right, position; float expectLeft, expectRight, expectPosition; bool message; };
    const Case cases[] = {
        { 0.3f, 1.5f, 0.2f, 0.3f, 0.5f, 0.2f, true },
        { 0.3f, 0.5f, 0.9f, 0.3f, 0.5f, 0.2f, false },
        { -0.1f, 0.7f, 0.4f, 0.3f, 0.7f, 0.4f, true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        counter.calls = 0;
        xf.setGains (c.left, c.right, c.position);
        float l = 0, r = 0;
        xf.getGains (l, r);
        EXPECT_EQ (l, c.expectLeft);
        EXPECT_EQ (r, c.expectRight);
        EXPECT_EQ (xf.getPosition(), c.expectPosition);
        ASSERT_TRUE (druvo::test::deliverPendingChanges());
        EXPECT_EQ (counter.calls > 0, c.message);
    }
    xf.removeChangeListener (&counter);

    // Thru passes unscaled; sides are summed with their gains (after a settling block).
    juce::AudioSampleBuffer b (6, 64);
    for (int block = 0; block < 2; ++block)
    {
        for (int ch = 0; ch < 6; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, 64);
        xf.processBlock (b, midi);
    }
    EXPECT_NEAR (b.getSample (0, 10), 1.0f + 0.3f + 0.7f, 1.0e-6f);

    CrossFaderMixerAudioProcessor cueMix (false);
    cueMix.setGains (1.0f, 0.0f, -1.0f);
    juce::AudioSampleBuffer c (4, 64);
    for (int round = 0; round < 2; ++round) // the first block ramps the second source from 1 to 0
    {
        for (int ch = 0; ch < 4; ++ch)
            juce::FloatVectorOperations::fill (c.getWritePointer (ch), 0.5f, 64);
        cueMix.processBlock (c, midi);
    }
    EXPECT_EQ (c.getSample (0, 0), 0.5f);
    EXPECT_EQ (c.getSample (1, 63), 0.5f);
}

TEST_F (MixerStages, CueSendAddsTheChannelOnlyWhenOn)
{
    CueingAudioProcessor cue (2);
    juce::AudioSampleBuffer b (4, 16);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), (float) ch, 16);
    cue.processBlock (b, midi);
    EXPECT_EQ (b.getSample (0, 3), 0.0f);
    cue.setCueOn (true);
    cue.processBlock (b, midi);
    EXPECT_EQ (b.getSample (0, 3), 2.0f);
    EXPECT_EQ (b.getSample (1, 3), 1.0f + 3.0f);
}

TEST_F (MixerStages, ChannelFaderMetersBeforeAfterOrOnly)
{
    struct Case { int position; float expectedSample; float expectedLevel; };
    const Case cases[] = { { 0, 0.25f, 0.5f }, { 1, 0.25f, 0.25f }, { 2, 0.5f, 0.5f } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ChannelFaderWithVuMeterAudioProcessor fader (2, c.position);
        fader.prepareToPlay (testRate, 64);
        fader.setLevel (0.5f, false);
        fader.getFader().getStage().settle();
        juce::AudioSampleBuffer b (2, 64);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.5f, 64);
        juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.5f, 64);
        fader.processBlock (b, midi);
        EXPECT_FLOAT_EQ (b.getSample (0, 10), c.expectedSample);
        EXPECT_FLOAT_EQ (fader.getMeterLevel (0), c.expectedLevel);
    }
    ChannelFaderWithVuMeterAudioProcessor fader (2, 0);
    ChangeCounter counter;
    fader.addChangeListener (&counter);
    fader.setLevel (1.0f, false); // its current level
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (counter.calls, 0);
    fader.setLevel (0.7f, false);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counter.calls > 0; }, 2000));
    EXPECT_FLOAT_EQ (fader.getLevel (true), 0.7f);
    fader.removeChangeListener (&counter);
}

TEST_F (MixerStages, EqualiserControlsMapOntoGainsAndKillsToATenth)
{
    struct Case { int band; float control; float gain; };
    const Case cases[] = {
        { EQAudioProcessor::low, 0.25f, 0.5f },  { EQAudioProcessor::low, 0.75f, 1.2f }, { EQAudioProcessor::low, 0.0f, 0.0f },
        { EQAudioProcessor::low, 1.0f, 1.4f },   { EQAudioProcessor::mid, 0.75f, 1.5f }, { EQAudioProcessor::high, 0.25f, 0.5f },
        { EQAudioProcessor::high, 1.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EQAudioProcessor eq (2);
        if (c.band == EQAudioProcessor::low)
            eq.setLowGain (c.control);
        else if (c.band == EQAudioProcessor::mid)
            eq.setMidGain (c.control);
        else
            eq.setHighGain (c.control);
        EXPECT_NEAR (eq.getGain (c.band), c.gain, 1.0e-6f);
        EXPECT_NEAR (eq.getControl (c.band), c.control, 1.0e-6f);
    }

    EQAudioProcessor eq (2);
    eq.setLowGain (0.0f);   // gain 0 is applied as 0.1
    eq.setMidGain (0.9f);
    eq.setMidKill (true);   // killed whatever its gain
    // Nothing is designed before the first prepare.
    EXPECT_EQ (eq.getDescription (0).sampleRate, 0.0);
    eq.prepareToPlay (testRate, 512);
    EXPECT_DOUBLE_EQ (eq.getDescription (EQAudioProcessor::low).gain, 0.1);
    EXPECT_DOUBLE_EQ (eq.getDescription (EQAudioProcessor::mid).gain, 0.1);
    EXPECT_DOUBLE_EQ (eq.getDescription (EQAudioProcessor::high).gain, 1.0);
    EXPECT_DOUBLE_EQ (eq.getDescription (EQAudioProcessor::mid).q, (double) 0.9999f);
}

TEST_F (MixerStages, EqualiserGainsMeasuredAgainstTheShelfAndPeakingFormulas)
{
    struct Case { const char* name; float low, mid, high; bool killLow, killMid, killHigh; };
    const Case cases[] = {
        { "flat", 0.5f, 0.5f, 0.5f, false, false, false },
        { "boosts", 1.0f, 0.9f, 0.8f, false, false, false },
        { "cuts", 0.2f, 0.2f, 0.1f, false, false, false },
        { "kills", 0.5f, 0.5f, 0.5f, true, true, true },
    };
    const double frequencies[] = { 50.0, 2000.0, 10000.0 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EQAudioProcessor eq (2);
        eq.setLowGain (c.low);
        eq.setMidGain (c.mid);
        eq.setHighGain (c.high);
        eq.setLowKill (c.killLow);
        eq.setMidKill (c.killMid);
        eq.setHighKill (c.killHigh);
        eq.prepareToPlay (testRate, 4096);
        const auto applied = [] (float g, bool kill) { return kill || g <= 0.1f ? 0.1 : (double) g; };
        double lowC[6], midC[6], highC[6];
        cookbook (4, testRate, 200.0, (double) 0.9999f, applied (EQAudioProcessor::lowControlToGain (c.low), c.killLow), lowC);
        cookbook (3, testRate, 2000.0, (double) 0.9999f, applied (2.0f * c.mid, c.killMid), midC);
        cookbook (5, testRate, 5000.0, (double) 0.9999f, applied (2.0f * c.high, c.killHigh), highC);
        for (double f : frequencies)
        {
            SCOPED_TRACE (f);
            const double expected = biquadMagnitude (lowC, f, testRate) * biquadMagnitude (midC, f, testRate) * biquadMagnitude (highC, f, testRate);
            eq.prepareToPlay (testRate, 4096);
            juce::AudioSampleBuffer b (2, 4096 * 4);
            fillSine (b, 0, f, testRate, 0.25f);
            fillSine (b, 1, f, testRate, 0.25f);
            eq.processBlock (b, midi);
            const double measured = b.getMagnitude (0, 4096 * 2, 4096 * 2) / 0.25;
            EXPECT_NEAR (toDb (measured), toDb (expected), 0.1);
        }
    }
}

TEST_F (MixerStages, EnvelopeFollowerRisesWithAttackAndFallsWithRelease)
{
    EnvFollowerRms<float> env;
    env.setSampleRate (testRate);
    env.setAttack (0.002);
    env.setRelease (0.01);
    EXPECT_NEAR (env.attackCoefficient, std::exp (-1.0 / (testRate * 0.002)), 1.0e-12);
    EXPECT_NEAR (env.releaseCoefficient, std::exp (-1.0 / (testRate * 0.01)), 1.0e-12);
    const float up = env.process (1.0f);
    EXPECT_NEAR (up, (float) (1.0 - env.attackCoefficient), 1.0e-6f);
    const float down = env.process (0.0f);
    EXPECT_NEAR (down, (float) (up * env.releaseCoefficient), 1.0e-6f);
    const float same = env.process (down); // equal input takes the release coefficient
    EXPECT_NEAR (same, down, 1.0e-6f);
}
