#include "EngineTestSupport.h"
#include "MixerTestSupport.h"
#include "TestRates.h"

#include <druvo/mixer/druvo_CrossfaderCurves.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/mixer/druvo_MiniFx.h>

#include <fx/fx_ModulationFx.h>

#include <GoldenBuffer.h>

#include <lunet/lunet_Library.h>

using namespace druvo;
using druvo::test::fillSine;

// Golden renders of the mixer: each mixing mode with the equaliser, kills,
// the channel filter and a crossfader sweep through each curve, and an effect
// slot switching on, over to another effect and off, all under the real-time
// guard. The twelve output channels are kept.

namespace
{
using druvo::test::blockSize;
using druvo::test::testRate;
constexpr int renderedBlocks = 32;

class ToneSource
{
public:
    /** Input 0-1 a monitor tone, 12-13, 14-15, 16-17 and 2-3 the four channel sources (noise-like chords). */
    void fill (juce::AudioSampleBuffer& b, int index) const
    {
        b.clear();
        const int start = index * blockSize;
        fillSine (b, 0, 330.0, testRate, 0.2f, start);
        fillSine (b, 1, 331.0, testRate, 0.2f, start);
        const double tones[4] = { 110.0, 1500.0, 5200.0, 60.0 };
        const int pairs[4] = { 12, 14, 16, 2 };
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (double) (start + i) / testRate;
                const double v = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * tones[k] * t)
                               + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * tones[k] * 2.7 * t);
                b.setSample (pairs[k], i, (float) v);
                b.setSample (pairs[k] + 1, i, (float) (0.8 * v));
            }
    }
};

class TremoloCatalogue : public MiniFx::CatalogueSource
{
public:
    std::vector<MiniFx::CatalogueEntry> getCatalogueEntries (int) override
    {
        return { { 0, nullptr, 0, "Transform", true, false, true, 1 }, { 1, nullptr, 0, "Phaser", true, false, true, 1 } };
    }
    core::Ref<fx::MultiMicroFx<2>> createMicroFx (int kind) override
    {
        if (kind == 0)
            return core::Ref<fx::MultiMicroFx<2>> (new fx::MultiMicroFx<2> (*new fx::TremoloFx (std::make_unique<audio::TremoloUnit> (2))));
        return core::Ref<fx::MultiMicroFx<2>> (new fx::MultiMicroFx<2> (*new fx::PhaserFx (std::make_unique<audio::PhaserUnit> (2))));
    }
    bool applyPreset (fx::MultiMicroFx<2>&, const unsigned char*, int) override { return true; }
};

struct MixerGolden : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

void setUpChannels (DJMixerAudioProcessor& mixer)
{
    const int pairs[4] = { 12, 14, 16, 2 };
    for (int ch = 1; ch <= 4; ++ch)
    {
        mixer.setInputPairs (0, { pairs[ch - 1], pairs[ch - 1] + 1 }, ch);
        mixer.setInputMode (0, ch);
    }
    mixer.setLowGain (0.9f, 1);
    mixer.setHighKill (true, 1);
    mixer.setMidGain (0.8f, 2);
    mixer.setLowKill (true, 2);
    mixer.setHighGain (0.1f, 3);
    mixer.setFilterAmount (0.25, 3);
    mixer.setFilterAmount (0.8, 4);
    mixer.setChannelFader (0.7f, 2);
    mixer.setChannelFader (0.4f, 3);
    mixer.setCrossfaderAssignment (0, 4);
    mixer.getCueing (2)->setCueOn (true);
    mixer.setCueMixGains (0.7f, 0.3f);
}

/** Renders the twelve outputs of `renderedBlocks` blocks, calling the controls before
    each block; the blocks run under the real-time guard. */
template <typename Controls>
juce::AudioSampleBuffer render (DJMixerAudioProcessor& mixer, bool& realtime, Controls&& controls)
{
    ToneSource source;
    juce::AudioSampleBuffer io (18, blockSize), rendered (12, blockSize * renderedBlocks);
    juce::MidiBuffer midi;
    for (int b = 0; b < renderedBlocks; ++b)
    {
        controls (b);
        source.fill (io, b);
        {
            tandro::test::ScopedRealtimeCheck check;
            mixer.processBlock (io, midi);
            realtime = realtime && check.allocationFree();
        }
        for (int c = 0; c < 12; ++c)
            rendered.copyFrom (c, b * blockSize, io, c, 0, blockSize);
    }
    return rendered;
}
} // namespace

TEST_F (MixerGolden, EachModeWithEqualiserKillsFilterAndCurves)
{
    const char* names[3] = { "mixer-cue-mix.wav", "mixer-external.wav", "mixer-simple-stereo.wav" };
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        DJMixerAudioProcessor mixer;
        mixer.prepareToPlay (testRate, blockSize);
        mixer.setMixingMode (mode);
        setUpChannels (mixer);
        CrossfaderCurves curves;
        bool realtime = true;
        const auto rendered = render (mixer, realtime, [&] (int b)
        {
            // The crossfader sweeps across, a quarter of the render per curve.
            curves.setSelectedCurve (b / (renderedBlocks / 4));
            double left = 0, right = 0;
            curves.compute ((double) (b % (renderedBlocks / 4)) / (renderedBlocks / 4 - 1), left, right, 0.3);
            mixer.setCrossfader ((float) left, (float) right, (float) b / renderedBlocks, 0);
        });
        EXPECT_TRUE (realtime);
        EXPECT_TRUE (tandro::test::matchesGolden (rendered, testRate, tandro::test::testDataFolder().getChildFile (juce::String ("golden/") + names[mode])));
    }
}

TEST_F (MixerGolden, AnEffectSlotSwitchingOnOverAndOff)
{
    TremoloCatalogue catalogue;
    MiniFx slot (catalogue, 0);
    DJMixerAudioProcessor mixer;
    mixer.prepareToPlay (testRate, blockSize);
    setUpChannels (mixer);
    mixer.setSideEffect (&slot, 1);
    mixer.setSideAssignment (-1, 1);
    bool realtime = true;
    const auto rendered = render (mixer, realtime, [&] (int b)
    {
        if (b == 4)
            slot.setDepth (0.6);
        if (b == 6)
            slot.setOn (true);      // crossfades in
        if (b == 14)
            slot.select (1);        // over to the phaser
        if (b == 22)
            slot.setDepth (0.0);    // to neutral
        if (b == 24)
            slot.setDepth (0.5);
        if (b == 28)
            slot.setOn (false);     // crossfades out
    });
    EXPECT_TRUE (realtime);
    EXPECT_GT (mixer.getSideLevel1(), 0.0f);
    EXPECT_TRUE (tandro::test::matchesGolden (rendered, testRate, tandro::test::testDataFolder().getChildFile ("golden/mixer-effect-slot.wav")));
    mixer.setSideEffect (nullptr, 1);
}
