#include "EngineTestSupport.h"
#include "MixerTestSupport.h"
#include "TestRates.h"

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>

#include <CaseTable.h>

#include <lunet/lunet_Library.h>

#include <thread>

using namespace druvo;
using druvo::test::fillSine;

namespace
{
using druvo::test::blockSize;
using druvo::test::testRate;

/** An effect that scales the block by a fixed gain. */
class ScaleFx : public fx::Fx
{
public:
    explicit ScaleFx (float g) : fx::Fx ("Scale", nullptr), gain (g) {}
    int getNumParameters() const override { return 0; }
    const fx::TweakInfo& getParameterInfo (int) const override { throw std::out_of_range ("none"); }
    fx::Tweak& getParameter (int) override { return fx::InvalidTweak::instance; }
    void setParameter (int, const fx::Tweak&) override {}
    int prepares = 0, releases = 0;

protected:
    void configureBusesImpl (audio::BusLayout&) override {}
    void prepareImpl (const audio::ProcessSetup&) override { ++prepares; }
    void processImpl (audio::ProcessContext& c) override { c.buffer->applyGain (gain); }
    void releaseImpl() override { ++releases; }

private:
    float gain;
};

struct SideListener : DJMixerAudioProcessor::Listener
{
    void sideAssignmentChanged (DJMixerAudioProcessor*, int value, int side) override { calls.push_back ({ value, side }); }
    std::vector<std::pair<int, int>> calls;
};

struct Mixer : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }

    Mixer()
    {
        mixer.prepareToPlay (testRate, blockSize);
        // A reads pair 12-13, B 14-15; C and D share the pair 16-17.
        const int pairs[4][2] = { { 12, 13 }, { 14, 15 }, { 16, 17 }, { 16, 17 } };
        for (int ch = 1; ch <= 4; ++ch)
        {
            mixer.setInputPairs (0, { pairs[ch - 1][0], pairs[ch - 1][1] }, ch);
            mixer.setInputMode (0, ch);
        }
    }

    /** The block: 0-1 a monitor tone, 12-13 a tone for A, 14-15 one for B, 16-17 for C. */
    juce::AudioSampleBuffer input (int index = 0) const
    {
        juce::AudioSampleBuffer b (18, blockSize);
        b.clear();
        fillSine (b, 0, 330.0, testRate, 0.3f, index * blockSize);
        fillSine (b, 1, 330.0, testRate, 0.3f, index * blockSize);
        fillSine (b, 12, 440.0, testRate, 0.5f, index * blockSize);
        fillSine (b, 13, 440.0, testRate, 0.4f, index * blockSize);
        fillSine (b, 14, 1000.0, testRate, 0.25f, index * blockSize);
        fillSine (b, 15, 1000.0, testRate, 0.25f, index * blockSize);
        fillSine (b, 16, 150.0, testRate, 0.2f, index * blockSize);
        fillSine (b, 17, 150.0, testRate, 0.2f, index * blockSize);
        return b;
    }

    /** Runs blocks until the ramps and crossfades have settled; returns the last input and output. */
    void settle (juce::AudioSampleBuffer& in, juce::AudioSampleBuffer& out, int blocks = 4)
    {
        for (int i = 0; i < blocks; ++i)
        {
            in = input (counter++);
            out = in;
            mixer.processBlock (out, midi);
        }
    }

    DJMixerAudioProcessor mixer;
    juce::MidiBuffer midi;
    int counter = 0;
};

float maxDifference (const juce::AudioSampleBuffer& a, int ca, const juce::AudioSampleBuffer& b, int cb, float scale = 1.0f)
{
    float d = 0.0f;
    for (int i = 0; i < a.getNumSamples(); ++i)
        d = std::max (d, std::abs (a.getSample (ca, i) - scale * b.getSample (cb, i)));
    return d;
}
} // namespace

TEST (MixerConstruction, ANewMixerPassesTheMonitorSourceToTheHeadphones)
{
    lunet::Library::initialise();
    DJMixerAudioProcessor mixer;
    EXPECT_EQ (mixer.getName(), "DJMixer");
    EXPECT_EQ (mixer.getTotalNumInputChannels(), 18);
    EXPECT_EQ (mixer.getTotalNumOutputChannels(), 12);
    EXPECT_EQ (mixer.getCrossfaderAssignment (1), -1);
    EXPECT_EQ (mixer.getCrossfaderAssignment (2), 1);
    EXPECT_EQ (mixer.getCrossfaderAssignment (3), -1);
    EXPECT_EQ (mixer.getCrossfaderAssignment (4), 1);
    EXPECT_EQ (mixer.getSideAssignment (1), 0);
    EXPECT_EQ (mixer.getSideAssignment (2), 1);
    float l = 0, r = 0;
    mixer.getCrossfaderGains (l, r);
    EXPECT_EQ (l, 0.5f);
    EXPECT_EQ (r, 0.5f);
    for (int ch = 1; ch <= 4; ++ch)
    {
        SCOPED_TRACE (ch);
        EXPECT_FALSE (mixer.isFilterOn (ch));
        EXPECT_DOUBLE_EQ (mixer.getFilterAmount (ch), 0.5);
        EXPECT_FALSE (mixer.getCueing (ch)->isCueOn());
    }

    juce::MidiBuffer midi;
    mixer.prepareToPlay (testRate, blockSize);
    juce::AudioSampleBuffer in (18, blockSize), out;
    juce::Random random (3);
    for (int b = 0; b < 3; ++b)
    {
        for (int c = 0; c < 18; ++c)
            for (int i = 0; i < blockSize; ++i)
                in.setSample (c, i, random.nextFloat() - 0.5f);
        out = in;
        mixer.processBlock (out, midi);
    }
    // The cue mix passes only the monitor bus; the channels carry the monitor source too.
    EXPECT_LT (maxDifference (out, 0, in, 0), 1.0e-6f);
    EXPECT_LT (maxDifference (out, 1, in, 1), 1.0e-6f);
    EXPECT_LT (maxDifference (out, 4, in, 0), 1.0e-4f);
    EXPECT_GT (out.getMagnitude (2, 0, blockSize), 0.1f);
}

TEST_F (Mixer, ThruIgnoresTheCrossfaderAndSidesAreSummedBeforeTheirGain)
{
    mixer.setCrossfaderAssignment (0, 1);
    mixer.setCrossfader (0.0f, 0.0f, 0.5f, 0);
    mixer.setCrossfaderAssignment (1, 3); // C on side B, silenced with it
    juce::AudioSampleBuffer in, out;
    settle (in, out);
    EXPECT_LT (maxDifference (out, 2, in, 12), 1.0e-4f);
    EXPECT_LT (maxDifference (out, 3, in, 13), 1.0e-4f);

    // All four on side B at gain 0.5 (C and D share a pair): summed, then scaled.
    mixer.setCrossfaderAssignment (1, 1);
    mixer.setCrossfader (0.0f, 0.5f, 0.5f, 0);
    settle (in, out);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (out.getSample (2, i), 0.5f * (in.getSample (12, i) + in.getSample (14, i) + 2.0f * in.getSample (16, i)), 1.0e-4f) << i;
}

TEST_F (Mixer, FilterIsOffWithinFiveThousandthsOfTheCentre)
{
    struct Case { double amount; bool on; };
    const Case cases[] = { { 0.5, false }, { 0.504, false }, { 0.506, true }, { 0.4951, false }, { 0.2, true }, { 0.5, false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        mixer.setFilterAmount (c.amount, 2);
        EXPECT_EQ (mixer.isFilterOn (2), c.on);
        EXPECT_DOUBLE_EQ (mixer.getFilterAmount (2), c.amount);
        EXPECT_EQ (mixer.getChannelFilter (2)->getTweak (1).getValue (1), 0.0);
    }
}

TEST_F (Mixer, ExternalMixerModeSilencesTheMasterAndFadesOnlyCAndD)
{
    mixer.setMixingMode (DJMixerAudioProcessor::ExternalMixer);
    const int pairs[2] = { 16, 17 };
    mixer.setInputPairs (0, { 14, 15 }, 3);
    mixer.setInputMode (0, 3);
    (void) pairs;
    mixer.setChannelFader (0.5f, 1);
    mixer.setChannelFader (0.5f, 3);
    mixer.setChannelGain (0.0f, 1);
    mixer.setLowKill (true, 1);
    mixer.setHighKill (true, 1);
    juce::AudioSampleBuffer in, out;
    settle (in, out);
    EXPECT_EQ (out.getMagnitude (2, 0, blockSize), 0.0f);
    EXPECT_EQ (out.getMagnitude (3, 0, blockSize), 0.0f);
    EXPECT_LT (maxDifference (out, 4, in, 12), 1.0e-6f); // A ignores its fader, gain and kills
    EXPECT_LT (maxDifference (out, 8, in, 14, 0.5f), 1.0e-6f); // C follows its fader
    EXPECT_LT (maxDifference (out, 0, in, 0), 1.0e-6f);
    EXPECT_GT (mixer.getMeterLevel (1, 0), 0.45f); // A is still metered
}

TEST_F (Mixer, SimpleStereoPassesTheMonitorWhateverTheCue)
{
    mixer.setMixingMode (DJMixerAudioProcessor::SimpleStereo);
    mixer.getCueing (1)->setCueOn (true);
    mixer.setCueVolume (0.2f);
    juce::AudioSampleBuffer in, out;
    settle (in, out);
    EXPECT_LT (maxDifference (out, 0, in, 0), 1.0e-7f);
    EXPECT_LT (maxDifference (out, 1, in, 1), 1.0e-7f);

    // In cue mix mode the cued channel reaches the headphones.
    mixer.setMixingMode (DJMixerAudioProcessor::CueMix);
    mixer.setCueVolume (1.0f);
    settle (in, out);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i) + in.getSample (12, i), 1.0e-4f) << i;
}

TEST_F (Mixer, DirectOutputsCarryTheChannelsBeforeTheFaderScaledByTheMaster)
{
    mixer.setChannelFader (0.25f, 1);
    mixer.setMasterVolume (0.5f);
    juce::AudioSampleBuffer in, out;
    settle (in, out);
    EXPECT_LT (maxDifference (out, 4, in, 12, 0.5f), 1.0e-4f);
    EXPECT_LT (maxDifference (out, 6, in, 14, 0.5f), 1.0e-4f);
}

TEST_F (Mixer, ChannelNumbersOutsideOneToFourTouchNothing)
{
    for (int ch : { -1, 0, 5, 100 })
    {
        SCOPED_TRACE (ch);
        mixer.setChannelGain (0.1f, ch);
        mixer.setLowGain (0.1f, ch);
        mixer.setMidGain (0.1f, ch);
        mixer.setHighGain (0.1f, ch);
        mixer.setLowKill (true, ch);
        mixer.setMidKill (true, ch);
        mixer.setHighKill (true, ch);
        mixer.setChannelFader (0.1f, ch);
        mixer.setFilterAmount (0.9, ch);
        mixer.setFilterOn (true, ch);
        mixer.setInputPairs (0, { 2, 3 }, ch);
        mixer.setInputMode (1, ch);
        mixer.setCrossfaderAssignment (0, ch);
        mixer.copyChannelSettings (ch, 1);
        mixer.copyChannelSettings (1, ch);
        mixer.setMeterListener (ch == -1 ? 7 : ch, nullptr);
        EXPECT_EQ (mixer.getInputMode (ch), 0);
        EXPECT_EQ (mixer.getCrossfaderAssignment (ch), 0);
        EXPECT_FALSE (mixer.isFilterOn (ch));
        EXPECT_EQ (mixer.getFilterAmount (ch), 0.0);
        EXPECT_EQ (mixer.getGainStage (ch), nullptr);
        EXPECT_EQ (mixer.getEqualizer (ch), nullptr);
        EXPECT_EQ (mixer.getChannelFader (ch), nullptr);
        EXPECT_EQ (mixer.getMeterLevel (ch == -1 ? 9 : ch, 0), 0.0f);
    }
    for (int ch = 1; ch <= 4; ++ch)
    {
        SCOPED_TRACE (ch);
        EXPECT_FLOAT_EQ (mixer.getGainStage (ch)->getGain(), 1.0f);
        EXPECT_FALSE (mixer.getEqualizer (ch)->getKill (0));
        EXPECT_FALSE (mixer.isFilterOn (ch));
        EXPECT_EQ (mixer.getInputMode (ch), 0);
    }
    // Side numbers other than 1 and 2.
    mixer.setSideAssignment (3, 0);
    mixer.setSideAssignment (3, 3);
    EXPECT_EQ (mixer.getSideAssignment (3), 0);
    mixer.setSideEffect (nullptr, 3);
}

TEST_F (Mixer, InputModeTwoIsStoredButLeavesTheSelector)
{
    mixer.setInputPairs (1, { 2, 3 }, 1);
    mixer.setInputMode (2, 1);
    EXPECT_EQ (mixer.getInputMode (1), 2);
    juce::AudioSampleBuffer in, out;
    settle (in, out);
    EXPECT_LT (maxDifference (out, 4, in, 12), 1.0e-6f);
    mixer.setInputMode (1, 1); // the line pair 2-3: the monitor source of this block was there... it is silent
    settle (in, out);
    EXPECT_LT (out.getMagnitude (4, 0, blockSize), 1.0e-20f); // silent but for the filters' denormal guard
}

TEST_F (Mixer, SideAssignmentsTellListenersOnlyOnChange)
{
    SideListener listener;
    mixer.addListener (&listener);
    mixer.setSideAssignment (0, 1); // its present value
    EXPECT_TRUE (listener.calls.empty());
    mixer.setSideAssignment (-1, 1);
    mixer.setSideAssignment (3, 2);
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[0], (std::pair<int, int> { -1, 1 }));
    EXPECT_EQ (listener.calls[1], (std::pair<int, int> { 3, 2 }));
    listener.calls.clear();
    mixer.reportSideAssignments (listener);
    EXPECT_EQ (listener.calls, (std::vector<std::pair<int, int>> { { -1, 1 }, { 3, 2 } }));
    mixer.removeListener (&listener);
    mixer.removeListener (&listener);
    mixer.setSideAssignment (1, 1);
    EXPECT_EQ (listener.calls.size(), 2u);
}

TEST_F (Mixer, MasterSideEffectRunsAfterTheCrossfaderOnlyOutsideExternalMode)
{
    ScaleFx half (0.5f);
    mixer.setSideEffect (&half, 1);
    EXPECT_EQ (half.prepares, 1); // the mixer was prepared
    mixer.setSideAssignment (-1, 1);
    juce::AudioSampleBuffer in, out;
    settle (in, out);
    const float level = mixer.getSideLevel1();
    EXPECT_GT (level, 0.05f);
    // Master = (A + C) x 0.5 + (B + D) x 0.5, halved by the effect.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (out.getSample (2, i), 0.5f * 0.5f * (in.getSample (12, i) + in.getSample (14, i) + 2.0f * in.getSample (16, i)), 1.0e-4f) << i;

    mixer.setMixingMode (DJMixerAudioProcessor::ExternalMixer);
    settle (in, out);
    EXPECT_EQ (mixer.getSideLevel1(), level);

    ScaleFx other (1.0f);
    mixer.setSideEffect (&other, 1);
    EXPECT_EQ (half.releases, 1);
    mixer.setSideEffect (nullptr, 1);
    EXPECT_EQ (other.releases, 1);
}

TEST_F (Mixer, CopyChannelSettingsCopiesGainMuteFaderAndBands)
{
    mixer.setChannelGain (0.3f, 1);
    mixer.getMuting (1)->setMuted (true);
    mixer.setChannelFader (0.6f, 1);
    mixer.setLowGain (0.8f, 1);
    mixer.setMidGain (0.2f, 1);
    mixer.setHighGain (0.7f, 1);
    mixer.setMidKill (true, 1);
    mixer.setFilterAmount (0.9, 1);
    mixer.copyChannelSettings (1, 3);
    EXPECT_NEAR (mixer.getGainStage (3)->getNormalizedGain(), 0.3f, 1.0e-6f);
    EXPECT_TRUE (mixer.getMuting (3)->getMuteState());
    EXPECT_FLOAT_EQ (mixer.getChannelFader (3)->getLevel (true), 0.6f);
    for (int band = 0; band < 3; ++band)
    {
        SCOPED_TRACE (band);
        EXPECT_NEAR (mixer.getEqualizer (3)->getGain (band), mixer.getEqualizer (1)->getGain (band), 1.0e-6f);
        EXPECT_EQ (mixer.getEqualizer (3)->getKill (band), mixer.getEqualizer (1)->getKill (band));
    }
    EXPECT_FALSE (mixer.isFilterOn (3)); // the filter is not copied
}

TEST_F (Mixer, CueMixGainsOutsideTheRangeChangeNothing)
{
    mixer.setCueMixGains (1.5f, -0.5f);
    float a = 0, b = 0;
    mixer.getCueMix().getGains (a, b);
    EXPECT_EQ (a, 1.0f);
    EXPECT_EQ (b, 0.0f);
    mixer.setCueMixGains (0.7f, 0.3f);
    mixer.getCueMix().getGains (a, b);
    EXPECT_EQ (a, 0.7f);
    EXPECT_EQ (b, 0.3f);
    EXPECT_EQ (mixer.getCueMix().getPosition(), 0.3f);
}

TEST_F (Mixer, BlocksAreRealtimeSafeInEveryMode)
{
    ScaleFx half (0.5f);
    mixer.setSideEffect (&half, 2);
    mixer.setFilterAmount (0.2, 1);
    mixer.setFilterAmount (0.8, 2);
    mixer.setLowKill (true, 3);
    auto in = input();
    juce::AudioSampleBuffer out (18, blockSize);
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        mixer.setMixingMode (mode);
        mixer.setInputMode (1, 1); // a staged map crossfades in
        mixer.setMasterVolume (mode == 1 ? 0.5f : 0.8f);
        // Off the message thread, as the device callback runs.
        std::thread audio ([&]
        {
            juce::MidiBuffer m;
            tandro::test::ScopedRealtimeCheck check;
            for (int i = 0; i < 8; ++i)
            {
                for (int c = 0; c < 18; ++c)
                    out.copyFrom (c, 0, in, c, 0, blockSize);
                mixer.processBlock (out, m);
            }
            EXPECT_TRUE (check.realtimeSafe()) << check.summary();
        });
        audio.join();
    }
    mixer.setSideEffect (nullptr, 2);
}

TEST_F (Mixer, ReassigningTheCrossfaderRepeatsItsMessageButAnEqualSideSendsNone)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } changes;
    ASSERT_TRUE (druvo::test::deliverPendingChanges()); // what the set-up announced
    mixer.addChangeListener (&changes);
    mixer.setSideAssignment (0, 1); // its present value
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (changes.calls, 0);
    mixer.setCrossfaderAssignment (-1, 1); // its present value, announced again
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return changes.calls > 0; }, 2000));
    mixer.removeChangeListener (&changes);
}
