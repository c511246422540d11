#include <audio/audio_MelRange.h>
#include <audio/audio_ModulatedUnits.h>

#include <lunet/lunet_Library.h>

#include <GoldenBuffer.h>
#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <cmath>
#include <cstring>

using namespace audio;

namespace
{
struct ModulatedUnits : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

juce::AudioSampleBuffer sine (int channels, int frames, double hz, double amplitude = 0.25)
{
    juce::AudioSampleBuffer b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0)));
    return b;
}
}

TEST_F (ModulatedUnits, TremoloClockAdvancesTenMillisecondsPer441Frames)
{
    TremoloUnit unit (2);
    unit.setRate (1.0);
    unit.prepare ({ 44100.0, 441 });
    auto block = tandro::test::constantBlock (2, 441, 1.0f);
    ProcessContext context { &block };
    for (int k = 1; k <= 5; ++k)
    {
        unit.process (context);
        EXPECT_NEAR (unit.getClock(), 10.0 * k, 1e-9) << k;
    }
}

TEST_F (ModulatedUnits, TremoloGains)
{
    struct Case { const char* name; double depth; bool inverted; float firstHalf, secondHalf; };
    const Case cases[] = {
        { "depth 0", 0.0, false, 1.0f, 1.0f },
        { "square, full", 1.0, false, 0.0f, 1.0f },
        { "square, inverted", 1.0, true, 1.0f, 0.0f },
        { "square, half", 0.5, false, 0.5f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TremoloUnit unit (2);
        unit.setShape (LfoBank::square);
        unit.setRate (1.0);
        unit.setDepth (c.depth);
        unit.setInverted (c.inverted);
        unit.prepare ({ 44100.0, 441 });
        std::vector<float> gains;
        gains.reserve (100);
        auto block = tandro::test::constantBlock (2, 441, 1.0f);
        ProcessContext context { &block };
        for (int k = 0; k < 100; ++k) // one second, 10 ms blocks
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, 441);
            tandro::test::ScopedRealtimeCheck check;
            unit.process (context);
            ASSERT_TRUE (check.allocationFree());
            gains.push_back (block.getSample (1, 440));
        }
        // Away from the ramps at the edges of the halves.
        for (int k = 5; k < 45; ++k)
            ASSERT_NEAR (gains[static_cast<std::size_t> (k)], c.firstHalf, 1e-6) << k;
        for (int k = 55; k < 95; ++k)
            ASSERT_NEAR (gains[static_cast<std::size_t> (k)], c.secondHalf, 1e-6) << k;
    }
}

TEST_F (ModulatedUnits, TremoloRateChangesKeepThePhase)
{
    TremoloUnit unit (1);
    unit.setShape (LfoBank::sawtooth);
    unit.setRate (1.0);
    unit.setDepth (1.0);
    unit.prepare ({ 44100.0, 441 });
    auto block = tandro::test::constantBlock (1, 441, 1.0f);
    ProcessContext context { &block };
    for (int k = 0; k < 30; ++k)
        unit.process (context);
    const double before = unit.getLastGain();
    unit.setRate (3.0);
    unit.setShape (LfoBank::sawtooth);
    block = tandro::test::constantBlock (1, 32, 1.0f);
    unit.process (context); // 0.73 ms later
    EXPECT_NEAR (unit.getLastGain(), before + 3.0 * 32.0 / 44100.0, 1e-6);
    unit.setShape (42); // outside the table: plays as square, no fault
    unit.process (context);
}

TEST_F (ModulatedUnits, PhaserRestartsItsSweepWhenSwitchedOn)
{
    PhaserUnit unit (2);
    unit.prepare ({ 44100.0, 256 });
    auto block = sine (2, 256, 440.0);
    const juce::AudioSampleBuffer original (block);
    ProcessContext context { &block };
    unit.process (context); // off: untouched
    EXPECT_EQ (std::memcmp (block.getReadPointer (0), original.getReadPointer (0), 256 * sizeof (float)), 0);

    unit.switchOn();
    {
        tandro::test::ScopedRealtimeCheck check;
        unit.process (context);
        EXPECT_TRUE (check.allocationFree());
    }
    EXPECT_TRUE (unit.isRunning());
    const auto phaseAfterOne = unit.getChannel (0).sweepPhase;
    EXPECT_NEAR (phaseAfterOne, 256 * static_cast<float> (0.5 / 44100.0) * 6.2831855f, 1e-6);
    EXPECT_FLOAT_EQ (unit.getChannel (0).minimum, 80.0f / 22050.0f);
    unit.switchOff();
    unit.process (context);
    EXPECT_FALSE (unit.isRunning());
    unit.switchOn();
    block = sine (2, 256, 440.0);
    unit.process (context);
    EXPECT_FLOAT_EQ (unit.getChannel (0).sweepPhase, phaseAfterOne); // from 0 again
}

TEST_F (ModulatedUnits, PhaserChangeMask)
{
    PhaserUnit unit (2);
    unit.prepare ({ 44100.0, 64 });
    unit.switchOn();
    auto block = sine (2, 64, 440.0);
    ProcessContext context { &block };
    unit.process (context);
    EXPECT_EQ (unit.getChangeMask(), 0);

    unit.setMinimumFrequency (200.0);
    unit.setMaximumFrequency (12000.0); // unchanged: the mask keeps the minimum's bit
    EXPECT_EQ (unit.getChangeMask(), PhaserUnit::rangeChanged);
    unit.setDepth (0.5); // equal: no bit
    EXPECT_EQ (unit.getChangeMask(), PhaserUnit::rangeChanged);
    unit.process (context);
    EXPECT_FLOAT_EQ (unit.getChannel (1).minimum, 200.0f / 22050.0f);
    EXPECT_FLOAT_EQ (unit.getChannel (1).range, 12000.0f / 22050.0f - 200.0f / 22050.0f);
}

TEST_F (ModulatedUnits, AutoFilterDefaultsTripleTheInput)
{
    AutoFilterUnit unit (2);
    unit.prepare ({ 44100.0, 256 });
    auto block = sine (2, 256, 1000.0);
    const juce::AudioSampleBuffer original (block);
    ProcessContext context { &block };
    {
        tandro::test::ScopedRealtimeCheck check;
        unit.process (context);
        EXPECT_TRUE (check.allocationFree());
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (block.getSample (0, i), 3.0f * original.getSample (0, i), 1e-5) << i;
    // Depth 0: both shelves at rest, 500 Hz each.
    EXPECT_NEAR (unit.getLowShelf().frequency, 500.0, 1e-9);
    EXPECT_NEAR (unit.getHighShelf().frequency, 500.0, 1e-9);
    EXPECT_EQ (unit.getLastModulation(), 0.0);
}

TEST_F (ModulatedUnits, AutoFilterFollowsItsLfoOnTheMelScale)
{
    AutoFilterUnit unit (2);
    unit.setDepth (1.0);
    unit.setShape (LfoBank::square);
    unit.setRate (1.0);
    unit.prepare ({ 44100.0, 441 });
    auto block = sine (2, 441, 1000.0);
    ProcessContext context { &block };
    for (int k = 0; k < 60; ++k) // into the square's second half
        unit.process (context);
    EXPECT_EQ (unit.getLastModulation(), 1.0);
    EXPECT_NEAR (unit.getLowShelf().frequency, 50.0, 1e-6);
    EXPECT_NEAR (unit.getHighShelf().frequency, 5000.0, 1e-6);

    unit.setDepth (0.5);
    unit.process (context);
    EXPECT_NEAR (unit.getHighShelf().frequency, melToHertz ((hertzToMel (500.0) + hertzToMel (5000.0)) / 2.0), 1e-6);

    unit.setShape (9); // not a shape: no modulation
    unit.process (context);
    EXPECT_EQ (unit.getLastModulation(), 0.0);
}
