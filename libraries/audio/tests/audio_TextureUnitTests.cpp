#include <audio/audio_BiFilterUnit.h>
#include <audio/audio_BitCrusherUnit.h>
#include <audio/audio_NoiseUnit.h>

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace audio;

namespace
{
struct TextureUnits : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

juce::AudioSampleBuffer sineBlock (int channels, int frames, double hz, double amplitude = 0.5, double rate = 44100.0)
{
    juce::AudioSampleBuffer b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    return b;
}

bool identical (const juce::AudioSampleBuffer& a, const juce::AudioSampleBuffer& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

double rms (const juce::AudioSampleBuffer& b, int channel, int from)
{
    double sum = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
        sum += b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / (b.getNumSamples() - from));
}
}

TEST_F (TextureUnits, CrusherQuantisesOneBitToHalves)
{
    struct Case { float x, expected; };
    for (const Case c : { Case { 0.3f, 0.5f }, Case { -0.3f, 0.0f }, Case { -0.8f, -0.5f }, Case { 0.0f, 0.0f } })
    {
        SCOPED_TRACE (c.x);
        EXPECT_EQ (BitCrusherUnit::quantise (c.x, 1), c.expected);
    }
    // 31 and 32 bits: n beyond 32 bits neither overflows nor changes a loud sample much.
    for (int bits : { 30, 31, 32 })
    {
        SCOPED_TRACE (bits);
        EXPECT_NEAR (BitCrusherUnit::quantise (0.99f, bits), 0.99f, 1e-6);
        EXPECT_NEAR (BitCrusherUnit::quantise (-1.0f, bits), -1.0f, 1e-6);
    }
}

TEST_F (TextureUnits, CrusherAtTheSampleRateHoldsZeroFirstThenTakesEverySample)
{
    BitCrusherUnit unit (2);
    unit.setBits (1);
    unit.setRate (44100.0); // h = 1
    unit.setMix (1.0);
    unit.prepare ({ 44100.0, 64 });
    juce::AudioSampleBuffer block (2, 64);
    const float pattern[] = { 0.3f, -0.3f, -0.8f };
    const float expected[] = { 0.5f, 0.0f, -0.5f };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            block.setSample (c, i, pattern[i % 3]);
    ProcessContext context { &block };
    {
        tandro::test::ScopedRealtimeCheck check;
        unit.process (context);
        EXPECT_TRUE (check.allocationFree());
    }
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (block.getSample (c, 0), 0.0f);
        for (int i = 1; i < 64; ++i)
            ASSERT_EQ (block.getSample (c, i), expected[i % 3]) << c << " " << i;
    }
}

TEST_F (TextureUnits, CrusherWithMixZeroGivesTheDryInput)
{
    BitCrusherUnit unit (2);
    unit.setMix (0.0);
    unit.setShelfGain (0.3);
    unit.prepare ({ 44100.0, 256 });
    auto block = sineBlock (2, 256, 440.0);
    const juce::AudioSampleBuffer original (block);
    ProcessContext context { &block };
    unit.process (context);
    EXPECT_TRUE (identical (block, original));
}

TEST_F (TextureUnits, CrusherSettersAndBadValues)
{
    BitCrusherUnit unit (2);
    EXPECT_EQ (unit.getBits(), 8);
    EXPECT_EQ (unit.getRate(), 4000.0);
    EXPECT_EQ (unit.getMix(), 0.5);
    unit.setBits (0);
    EXPECT_EQ (unit.getBits(), 1);
    unit.setBits (99);
    EXPECT_EQ (unit.getBits(), 32);
    unit.setRate (std::numeric_limits<double>::quiet_NaN());
    unit.prepare ({ 44100.0, 128 });
    auto block = sineBlock (2, 300, 440.0); // longer than prepared
    ProcessContext context { &block };
    unit.process (context);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << "a NaN rate holds the last value";
    juce::AudioSampleBuffer mono (1, 64);
    mono.clear();
    ProcessContext monoContext { &mono };
    unit.process (monoContext);

    // At 31 and 32 bits a loud sample's n exceeds 32 bits; it is rounded in 64.
    for (const int bits : { 31, 32 })
        for (const float x : { 1.0f, -1.0f, 0.9f, -0.9f, 0.5f })
        {
            SCOPED_TRACE (bits);
            EXPECT_NEAR (BitCrusherUnit::quantise (x, bits), x, 1e-6f) << x;
        }
}

TEST_F (TextureUnits, NoiseLevels)
{
    struct Case { double dry, mix; bool silent, dryOnly; };
    const Case cases[] = {
        { 0.0, 0.0, true, false },
        { 1.0, 0.0, false, true },
        { 0.0, 1.0, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dry * 10 + c.mix);
        NoiseUnit unit (2);
        unit.setDryLevel (c.dry);
        unit.setMixLevel (c.mix);
        unit.setFilterFrequency (1000.0);
        unit.prepare ({ 44100.0, 256 });
        auto block = sineBlock (2, 256, 440.0);
        const juce::AudioSampleBuffer original (block);
        ProcessContext context { &block };
        {
            tandro::test::ScopedRealtimeCheck check;
            unit.process (context);
            EXPECT_TRUE (check.allocationFree());
        }
        if (c.silent)
            EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
        else if (c.dryOnly)
            EXPECT_TRUE (identical (block, original));
        else if (unit.hasGenerators())
        {
            EXPECT_GT (block.getMagnitude (0, 256), 0.0f);
            EXPECT_LT (block.getMagnitude (0, 256), 2.0f);
        }
    }
    EXPECT_EQ (NoiseUnit (1).getFilterFrequency(), 50.0);
    EXPECT_EQ (NoiseUnit (1).getFilterQ(), 0.5);
}

TEST_F (TextureUnits, BiFilterFadesOver11025FramesInWholeBlocks)
{
    BiFilterUnit unit (2);
    unit.prepare ({ 44100.0, 512 });
    EXPECT_EQ (unit.getFadeFrames(), 11025);
    unit.setMix (1.0);
    unit.setActiveSection (BiFilterUnit::lowPass);
    auto block = sineBlock (2, 512, 440.0);
    ProcessContext context { &block };
    for (int k = 1; k <= 21; ++k)
    {
        unit.process (context);
        ASSERT_EQ (unit.getSectionState (0), BiFilterUnit::fadingIn) << k;
        ASSERT_EQ (unit.getSectionCounter (0), 512 * k);
        ASSERT_EQ (unit.getSectionState (1), BiFilterUnit::sectionOff);
    }
    unit.process (context);
    EXPECT_EQ (unit.getSectionState (0), BiFilterUnit::sectionOn);
    EXPECT_EQ (unit.getSectionCounter (0), 11264);

    // Switching over: the high-pass section fades in while the low-pass one fades out.
    unit.setActiveSection (BiFilterUnit::highPass);
    unit.process (context);
    EXPECT_EQ (unit.getSectionState (0), BiFilterUnit::fadingOut);
    EXPECT_EQ (unit.getSectionState (1), BiFilterUnit::fadingIn);
    for (int k = 0; k < 22; ++k)
        unit.process (context);
    EXPECT_EQ (unit.getSectionState (0), BiFilterUnit::sectionOff);
    EXPECT_EQ (unit.getSectionState (1), BiFilterUnit::sectionOn);
    unit.setActiveSection (BiFilterUnit::none);
    unit.process (context);
    EXPECT_EQ (unit.getSectionState (1), BiFilterUnit::fadingOut);
}

TEST_F (TextureUnits, BiFilterLowPassSectionCutsHighs)
{
    struct Case { double hz; double minRatio, maxRatio; };
    const Case cases[] = { { 8000.0, 0.0, 0.2 }, { 40.0, 0.9, 1.1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        BiFilterUnit unit (2);
        unit.prepare ({ 44100.0, 4096 });
        unit.setMix (1.0);
        unit.setLowPassGain (0.1);
        unit.setActiveSection (BiFilterUnit::lowPass);
        auto block = sineBlock (2, 4096, c.hz);
        ProcessContext context { &block };
        for (int k = 0; k < 5; ++k) // through the fade
        {
            block = sineBlock (2, 4096, c.hz);
            unit.process (context);
        }
        ASSERT_EQ (unit.getSectionState (0), BiFilterUnit::sectionOn);
        block = sineBlock (2, 4096, c.hz);
        const double in = rms (block, 0, 1024);
        {
            tandro::test::ScopedRealtimeCheck check;
            unit.process (context);
            EXPECT_TRUE (check.allocationFree());
        }
        const double ratio = rms (block, 0, 1024) / in;
        EXPECT_GE (ratio, c.minRatio);
        EXPECT_LE (ratio, c.maxRatio);
    }
}

TEST_F (TextureUnits, BiFilterMixZeroPassesAndFrequenciesStayBelowNyquist)
{
    BiFilterUnit unit (2);
    unit.prepare ({ 44100.0, 256 });
    unit.setMix (0.0);
    unit.setLowPassFrequency (30000.0);
    unit.setActiveSection (BiFilterUnit::lowPass);
    auto block = sineBlock (2, 256, 440.0);
    const juce::AudioSampleBuffer original (block);
    ProcessContext context { &block };
    unit.process (context);
    EXPECT_TRUE (identical (block, original));
    EXPECT_EQ (unit.getSectionDescription (0).frequency, 22049.0);

    unit.setActiveSection (7); // not a section: as none
    auto longBlock = sineBlock (2, 700, 440.0); // longer than prepared
    ProcessContext longContext { &longBlock };
    unit.process (longContext);
}
