#include "EngineTestSupport.h"
#include "MixerTestSupport.h"

#include <druvo/mixer/druvo_InputRoutingAudioProcessor.h>
#include <druvo/mixer/druvo_PaddingAudioProcessor.h>

#include <CaseTable.h>

#include <lunet/lunet_Library.h>

using namespace druvo;
using druvo::test::fillSine;
using druvo::test::toDb;

namespace
{
struct InputStages : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
    juce::MidiBuffer midi;
};

juce::AudioSampleBuffer pairValues (int frames)
{
    juce::AudioSampleBuffer b (6, frames);
    for (int c = 0; c < 6; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), (float) (c + 1), frames);
    return b;
}

/** The steady-state gain in dB of a processor at a frequency. */
double measureDb (PhonoPreampAudioProcessor& preamp, double frequency, double rate)
{
    juce::MidiBuffer midi;
    const int frames = (int) rate; // one second; measure the second half
    juce::AudioSampleBuffer b (2, frames);
    fillSine (b, 0, frequency, rate, 0.01f);
    fillSine (b, 1, frequency, rate, 0.01f);
    preamp.processBlock (b, midi);
    return toDb (b.getMagnitude (0, frames / 2, frames / 2) / 0.01);
}
} // namespace

TEST_F (InputStages, PaddingAppliesItsGainWhileEnabled)
{
    PaddingAudioProcessor pad (41.42f, 2, true);
    EXPECT_NEAR (pad.getGain(), 117.8f, 0.1f);
    pad.settle();
    juce::AudioSampleBuffer b (2, 64);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.001f, 64);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.001f, 64);
    pad.processBlock (b, midi);
    EXPECT_NEAR (b.getSample (0, 10), 0.001f * std::pow (10.0f, 41.42f / 20.0f), 1.0e-5f);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } counter;
    pad.addChangeListener (&counter);
    pad.setEnabled (false);
    for (int i = 0; i < 2; ++i)
    {
        juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.001f, 64);
        pad.processBlock (b, midi); // the first block ramps down
    }
    EXPECT_FLOAT_EQ (b.getSample (0, 10), 0.001f);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counter.calls > 0; }, 2000));
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (counter.calls, 1);
    pad.removeChangeListener (&counter);
}

TEST_F (InputStages, RoutingModeThreeRotatesThePairsFromTheNextBlock)
{
    druvo::test::EngineSettings settings;
    InputRoutingAudioProcessor routing (&settings.manager);
    EXPECT_EQ (routing.getName(), "SessionRouting");
    routing.prepareToPlay (44100.0, 64);
    auto b = pairValues (64);
    routing.processBlock (b, midi);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (b.getSample (c, 5), (float) (c + 1));

    struct Case { int mode; float expected[6]; };
    const Case cases[] = {
        { 3, { 5, 6, 1, 2, 3, 4 } }, // pair 1 to 2, 2 to 3, 3 to 1
        { 1, { 3, 4, 1, 2, 5, 6 } },
        { 9, { 3, 4, 1, 2, 5, 6 } }, // no such preset: the map stays
        { 5, { 5, 6, 3, 4, 1, 2 } },
        { 0, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        settings.setInt (SettingIds::inputRoutingMode, c.mode);
        b = pairValues (64);
        tandro::test::ScopedRealtimeCheck check;
        routing.processBlock (b, midi);
        EXPECT_TRUE (check.allocationFree());
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_EQ (b.getSample (ch, 5), c.expected[ch]) << ch;
    }
    // 0.6 x 5 truncates to 3 in single precision.
    routing.setParameter (0, 0.6f);
    EXPECT_EQ (routing.getPresetNumber(), 3);
}

TEST_F (InputStages, RiaaCurveIsZeroAtOneKilohertzWithItsShelves)
{
    PhonoPreampAudioProcessor preamp (2);
    EXPECT_EQ (preamp.getName(), "PhonoPreampAudioProcessor");
    preamp.setGainEnabled (false);
    struct Case { double rate, frequency, db, tolerance; };
    const Case cases[] = {
        { 44100.0, 1000.0, 0.0, 0.1 },  { 44100.0, 20.0, 19.3, 0.2 }, { 44100.0, 10000.0, -15.1, 0.3 },
        { 48000.0, 1000.0, 0.0, 0.1 },
        { 37800.0, 1000.0, 0.0, 0.3 }, // a rate the table lacks still filters, never silences
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        preamp.prepareToPlay (c.rate, 512);
        EXPECT_NEAR (measureDb (preamp, c.frequency, c.rate), c.db, c.tolerance);
    }
}

TEST_F (InputStages, PreampPreparedTwiceKeepsItsDesignAndFiltersItsOwnChannels)
{
    PhonoPreampAudioProcessor preamp (2);
    preamp.setGainEnabled (false);
    preamp.prepareToPlay (44100.0, 256);
    const auto coefficients = preamp.getFilter (0)->getCoefficients();
    juce::AudioSampleBuffer impulse (6, 256);
    impulse.clear();
    for (int c = 0; c < 6; ++c)
        impulse.setSample (c, 0, 1.0f);
    auto first = impulse;
    preamp.processBlock (first, midi);
    preamp.prepareToPlay (44100.0, 256);
    EXPECT_EQ (preamp.getFilter (0)->getCoefficients(), coefficients);
    auto second = impulse;
    preamp.processBlock (second, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i)) << i;
    // Channels 2 and above are left alone.
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ (second.getSample (c, 1), 0.0f);
    EXPECT_NE (second.getSample (0, 1), 0.0f);

    // With RIAA and the gain disabled the block passes.
    preamp.setRiaaEnabled (false);
    preamp.processBlock (second, midi); // the gain ramps to unity here
    auto third = impulse;
    preamp.processBlock (third, midi);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (third.getSample (c, 0), 1.0f);
}
