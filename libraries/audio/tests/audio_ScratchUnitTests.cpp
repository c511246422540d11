#include <audio/audio_ScratchUnits.h>

#include <lunet/lunet_Library.h>

#include <GoldenBuffer.h>
#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <cmath>
#include <vector>

using namespace audio;

namespace
{
constexpr double scratchRate = 44100.0;

struct ScratchUnits : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

// Renders `blocks` blocks of the input pattern through the unit, appending
// the outputs; the check sees every block.
template <typename Unit, typename Make>
std::vector<float> run (Unit& unit, int blocks, int blockSize, Make makeBlock, bool& realtime)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        auto block = makeBlock (b);
        ProcessContext context { &block };
        {
            tandro::test::ScopedRealtimeCheck check;
            unit.process (context);
            realtime = realtime && check.realtimeSafe();
        }
        for (int i = 0; i < blockSize; ++i)
            out.push_back (block.getSample (0, i));
    }
    return out;
}
} // namespace

TEST_F (ScratchUnits, BrakeFallsLinearlyToSilenceAfterSixteenDryFrames)
{
    BrakeUnit brake (2);
    brake.prepare ({ scratchRate, 256 });
    ASSERT_TRUE (brake.isPrepared());
    brake.setLength (250.0);
    brake.switchOn();
    bool realtime = true;
    const auto out = run (brake, 80, 256, [] (int) { return tandro::test::constantBlock (2, 256, 0.5f); }, realtime);
    EXPECT_TRUE (realtime);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (out[(std::size_t) i], 0.5f) << i;
    // The ramp counts rendered frames; a few 16-frame pieces of the first
    // blocks stay dry while the recording fills, so allow for them.
    for (int t = 16; t < 11000; t += 37)
    {
        SCOPED_TRACE (t);
        const double expected = 0.5 * std::max (0.0, 1.0 - (t - 16) / 11009.0);
        EXPECT_NEAR (out[(std::size_t) t], expected, 0.02);
    }
    for (int t = 11100; t < 80 * 256; ++t)
        ASSERT_EQ (out[(std::size_t) t], 0.0f) << t;
    EXPECT_EQ (brake.getScratchProcessor().getCurrentSpeed(), 0.0);
}

TEST_F (ScratchUnits, BrakeSwitchedOffMidRampPassesTheNextBlockAndRestartsFromSpeedOne)
{
    BrakeUnit brake (2);
    brake.prepare ({ scratchRate, 512 });
    brake.switchOn();
    bool realtime = true;
    run (brake, 8, 512, [] (int) { return tandro::test::constantBlock (2, 512, 0.5f); }, realtime);
    EXPECT_LT (brake.getScratchProcessor().getCurrentSpeed(), 0.8);

    brake.switchOff();
    juce::Random random (7);
    auto block = tandro::test::constantBlock (2, 512, 0.0f);
    for (int i = 0; i < 512; ++i)
        block.setSample (0, i, random.nextFloat() - 0.5f);
    const auto dry = block;
    ProcessContext context { &block };
    brake.process (context);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (block.getSample (0, i), dry.getSample (0, i)) << i;
    EXPECT_FALSE (brake.isRunning());

    brake.switchOn();
    const auto again = run (brake, 2, 512, [] (int) { return tandro::test::constantBlock (2, 512, 0.5f); }, realtime);
    EXPECT_EQ (again[0], 0.5f);
    EXPECT_NEAR (again[200], 0.5 * (1.0 - 184.0 / 11009.0), 0.02);
    EXPECT_TRUE (realtime);
}

TEST_F (ScratchUnits, BrakeOverEightChannelsPassesItsBuffer)
{
    BrakeUnit brake (9);
    brake.prepare ({ scratchRate, 256 });
    EXPECT_FALSE (brake.isPrepared());
    brake.switchOn();
    auto block = tandro::test::constantBlock (9, 256, 0.25f);
    ProcessContext context { &block };
    brake.process (context);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ (block.getSample (c, 100), 0.25f);
}

TEST_F (ScratchUnits, LoopRollRepeatsItsFirstLengthOutsideTheCrossfades)
{
    LoopRollUnit roll (2);
    roll.prepare ({ scratchRate, 512 });
    roll.setLength (250.0);
    roll.switchOn();
    juce::Random random (11);
    std::vector<float> input;
    bool realtime = true;
    const auto out = run (roll, 80, 512, [&] (int) {
        auto b = tandro::test::constantBlock (2, 512, 0.0f);
        for (int i = 0; i < 512; ++i)
        {
            const float v = random.nextFloat() * 2.0f - 1.0f;
            b.setSample (0, i, v);
            b.setSample (1, i, -v);
            input.push_back (v);
        }
        return b;
    }, realtime);
    EXPECT_TRUE (realtime);
    EXPECT_EQ (roll.getPlayer().getLoopLength(), 11025);

    // The first pass is the live input.
    for (int k = 0; k < 11025; ++k)
        ASSERT_EQ (out[(std::size_t) k], input[(std::size_t) k]) << k;
    for (int wrap = 1; wrap < 3; ++wrap)
        for (int k = LoopRollPlayer::fadeFrames; k < 11025; ++k)
            ASSERT_EQ (out[(std::size_t) (k + wrap * 11025)], out[(std::size_t) k]) << wrap << " " << k;
    // In the fade: fadeIn x loop start + fadeOut x what followed the loop's end.
    const float f = roll.getPlayer().fadeIn (128);
    EXPECT_NEAR (f, 0.758, 0.0005);
    EXPECT_EQ (roll.getPlayer().fadeIn (0), 0.0f);
    EXPECT_NEAR (out[11025 + 128], f * input[128] + (1.0f - f) * input[11025 + 128], 1e-6);
}

TEST_F (ScratchUnits, LoopRollWithoutAUsableLoopPassesTheBlock)
{
    struct Case { const char* name; double sampleRate, lengthMs; };
    for (const Case c : { Case { "loop under one frame", scratchRate, 0.01 }, Case { "rate 0", 0.0, 250.0 },
                          Case { "negative length", scratchRate, -5.0 } })
    {
        SCOPED_TRACE (c.name);
        LoopRollUnit roll (2);
        roll.prepare ({ c.sampleRate, 256 });
        roll.setLength (c.lengthMs);
        roll.switchOn();
        for (int b = 0; b < 3; ++b)
        {
            auto block = tandro::test::constantBlock (2, 256, 0.125f + 0.125f * b);
            ProcessContext context { &block };
            roll.process (context);
            EXPECT_EQ (block.getSample (1, 255), 0.125f + 0.125f * b);
        }
    }
}

TEST_F (ScratchUnits, RecordingBufferWrapsAndDropsTheOldest)
{
    RecordingBuffer r;
    ASSERT_TRUE (r.allocate (1, 8));
    float in[12];
    for (int i = 0; i < 12; ++i)
        in[i] = static_cast<float> (i);
    const float* src[] = { in };
    r.writeWrapping (src, 1, 6);
    EXPECT_EQ (r.getFill(), 6);
    r.writeWrapping (src, 1, 6);
    EXPECT_EQ (r.getFill(), 8);
    EXPECT_EQ (r.getReadPosition(), 4);
    float out[8] {};
    float* dst[] = { out };
    r.read (dst, 1, 8, true);
    const float expected[] = { 4, 5, 0, 1, 2, 3, 4, 5 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], expected[i]) << i;
    EXPECT_EQ (r.getFill(), 0);

    r.reset();
    r.writeLinear (src, 1, 12);
    EXPECT_EQ (r.getWritePosition(), 8);
}
