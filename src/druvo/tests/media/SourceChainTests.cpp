// The stages of the playback chain: edge fades of the file and of a loop,
// backward play, looping, the stutter repeat and the rate conversion.

#include <druvo/media/druvo_LoopingAudioSource.h>
#include <druvo/media/druvo_PositionableResamplingAudioSource.h>
#include <druvo/media/druvo_RangeEdgeFader.h>
#include <druvo/media/druvo_ReversibleAudioSourceAdapter.h>
#include <druvo/media/druvo_SmoothingAudioFormatReaderSource.h>
#include <druvo/media/druvo_StutteringAudioSource.h>

#include "SourceChainTestSupport.h"

#include <RealtimeCheck.h>

#include <gtest/gtest.h>

using druvo::test::frameValue;
using druvo::test::RampReader;

namespace
{
constexpr float tolerance = 1.0e-6f;

/** ramp reader → reader source → reversible adapter → looping stage. */
struct LoopChain
{
    explicit LoopChain (juce::int64 length = 100000)
        : looping (new druvo::ReversibleAudioSourceAdapter (new juce::AudioFormatReaderSource (new RampReader (length), true), true),
                   true)
    {
        looping.prepareToPlay (512, 44100.0);
    }

    /** Sets the loop [start, end) and the direction; looping stays as it was. */
    void setLoop (juce::int64 start, juce::int64 end, bool reversed)
    {
        looping.setLoopStart (start);
        looping.setLoopEnd (end);
        looping.setReversed (reversed);
    }

    juce::AudioBuffer<float> read (int n)
    {
        juce::AudioBuffer<float> block (2, n);
        block.clear();
        looping.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, n));
        return block;
    }

    druvo::LoopingAudioSource looping;
};

/** Expects frame i of the block to hold frameOf (i) with gain gainOf (i), both channels. */
template <typename FrameFn, typename GainFn>
void expectFrames (const juce::AudioBuffer<float>& block, FrameFn frameOf, GainFn gainOf)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto v = frameValue (frameOf (i)) * (float) gainOf (i);
        ASSERT_NEAR (block.getSample (0, i), v, tolerance) << "frame " << i;
        ASSERT_NEAR (block.getSample (1, i), -v, tolerance) << "frame " << i;
    }
}
} // namespace

TEST (RangeEdgeFader, FadesBothEdgesInEitherDirection)
{
    struct Case
    {
        const char* name;
        bool reversed;
        int n;
        juce::int64 at;
        std::function<double (int)> gain;
    };
    // Range [1000, 2000), F = 100.
    const std::vector<Case> cases {
        { "forward entry", false, 150, 1000, [] (int i) { return i < 100 ? i / 100.0 : 1.0; } },
        { "forward inside the entry ramp", false, 50, 1030, [] (int i) { return (30 + i) / 100.0; } },
        { "forward middle", false, 200, 1400, [] (int) { return 1.0; } },
        { "forward exit", false, 150, 1850, [] (int i) { return i < 50 ? 1.0 : 1.0 - (i - 50) / 100.0; } },
        { "forward before the range", false, 150, 900, [] (int) { return 1.0; } },
        { "forward past the range", false, 50, 2000, [] (int) { return 1.0; } },
        { "reversed entry", true, 150, 2000, [] (int i) { return i < 100 ? i / 100.0 : 1.0; } },
        { "reversed exit", true, 150, 1150, [] (int i) { return i < 50 ? 1.0 : 1.0 - (i - 50) / 100.0; } },
        { "reversed above the range", true, 50, 2100, [] (int) { return 1.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        druvo::RangeEdgeFader fader (100);
        fader.setStart (1000);
        fader.setEnd (2000);
        fader.setReversed (c.reversed);
        std::vector<float> left ((size_t) c.n, 1.0f), right ((size_t) c.n, 2.0f);
        fader.process (left.data(), right.data(), c.n, c.at);
        for (int i = 0; i < c.n; ++i)
        {
            ASSERT_NEAR (left[(size_t) i], c.gain (i), 1.0e-6) << i;
            ASSERT_NEAR (right[(size_t) i], 2.0 * c.gain (i), 2.0e-6) << i;
        }
    }

    druvo::RangeEdgeFader fader (100);
    fader.setStart (1000);
    fader.setEnd (2000);
    fader.suppressNextFadeIn();
    std::vector<float> once (50, 1.0f), again (50, 1.0f);
    fader.process (once.data(), nullptr, 50, 1000);
    fader.process (again.data(), nullptr, 50, 1000);
    EXPECT_EQ (once[0], 1.0f);
    EXPECT_EQ (again[0], 0.0f);
}

TEST (SmoothingAudioFormatReaderSource, FadesTheFirstAndLast256FramesOfTheFile)
{
    RampReader reader (1000, 44100.0, 0.5f);
    druvo::SmoothingAudioFormatReaderSource source (&reader, false);
    source.setNextReadPosition (0);
    juce::AudioBuffer<float> all (2, 1100);
    for (int at = 0; at < 1100; at += 100)
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&all, at, 100));
    for (int f = 0; f < 1100; ++f)
    {
        const double gain = f >= 1000 ? 0.0 : f < 256 ? f / 256.0 : f >= 744 ? 1.0 - (f - 744) / 256.0 : 1.0;
        ASSERT_NEAR (all.getSample (0, f), 0.5 * gain, 1.0e-6) << f;
        ASSERT_NEAR (all.getSample (1, f), -0.5 * gain, 1.0e-6) << f;
    }
    EXPECT_NEAR (all.getSample (0, 255), 0.5 * 255 / 256.0, 1.0e-7);
    EXPECT_NEAR (all.getSample (0, 999), 0.5 / 256.0, 1.0e-7);
    EXPECT_EQ (source.getNextReadPosition(), 1100);
}

TEST (ReversibleAudioSourceAdapter, ReadsBackwardsBelowThePosition)
{
    druvo::ReversibleAudioSourceAdapter adapter (new juce::AudioFormatReaderSource (new RampReader (5000), true), true);
    adapter.prepareToPlay (512, 44100.0);
    adapter.setNextReadPosition (1000);
    adapter.setReversed (true);
    EXPECT_TRUE (adapter.isReversed());
    juce::AudioBuffer<float> block (2, 512);
    adapter.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    expectFrames (block, [] (int i) { return 999 - i; }, [] (int) { return 1.0; });
    EXPECT_EQ (adapter.getNextReadPosition(), 488);

    adapter.setReversed (false);
    adapter.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    expectFrames (block, [] (int i) { return 488 + i; }, [] (int) { return 1.0; });
    EXPECT_EQ (adapter.getNextReadPosition(), 1000);
}

TEST (LoopingAudioSource, PlaysTheLoopSeamlesslyWithFadedEdges)
{
    struct Case
    {
        const char* name;
        bool reversed;
        bool enableJustBefore; // looping switched on right before the block
        juce::int64 at;
        juce::int64 nextPosition;
        std::function<juce::int64 (int)> frame;
        std::function<double (int)> gain;
    };
    // Loop [10000, 20000), blocks of 512 frames.
    const std::vector<Case> cases {
        { "wrap at 19800", false, false, 19800, 10312, [] (int i) { return i < 200 ? 19800 + i : 10000 + i - 200; },
          [] (int i) { return i < 200 ? (200 - i) / 220.0 : (i - 200 < 220 ? (i - 200) / 220.0 : 1.0); } },
        { "switched on 100 frames into the loop", false, true, 10100, 10612, [] (int i) { return 10100 + i; },
          [] (int) { return 1.0; } },
        { "100 frames into the loop", false, false, 10100, 10612, [] (int i) { return 10100 + i; },
          [] (int i) { return i < 120 ? (100 + i) / 220.0 : 1.0; } },
        { "running into the loop", false, false, 9900, 10412, [] (int i) { return 9900 + i; }, [] (int) { return 1.0; } },
        { "far outside", false, false, 50000, 50512, [] (int i) { return 50000 + i; }, [] (int) { return 1.0; } },
        { "reversed wrap at 10100", true, false, 10100, 19588,
          [] (int i) { return i < 100 ? 10099 - i : 19999 - (i - 100); },
          [] (int i) { return i < 100 ? (10099 - i - 9999) / 220.0 : (i - 100 < 220 ? (i - 100) / 220.0 : 1.0); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopChain chain;
        chain.setLoop (10000, 20000, c.reversed);
        if (! c.enableJustBefore)
        {
            chain.looping.enableLooping();
            chain.looping.setNextReadPosition (15000);
            chain.read (64);
        }
        chain.looping.setNextReadPosition (c.at);
        if (c.enableJustBefore)
            chain.looping.enableLooping();
        expectFrames (chain.read (512), c.frame, c.gain);
        EXPECT_EQ (chain.looping.getNextReadPosition(), c.nextPosition);
    }
}

TEST (LoopingAudioSource, SmallReadsEnterTheLoopWithoutADipAndTheWrapStillFadesIn)
{
    // Loop [10000, 10600), read 8 frames at a time (as the scratch stage reads).
    struct Case
    {
        const char* name;
        bool reversed, enableAtStart;
        juce::int64 at;
    };
    const Case cases[] = {
        { "running into the loop", false, false, 9900 },
        { "switched on 100 frames into the loop", false, true, 10100 },
        { "running into the reversed loop", true, false, 10700 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopChain chain;
        chain.setLoop (10000, 10600, c.reversed);
        if (! c.enableAtStart)
            chain.looping.enableLooping();
        chain.looping.setNextReadPosition (c.at);
        if (c.enableAtStart)
            chain.looping.enableLooping();

        // Up to the fade-out before the exit, every frame plays at full gain.
        const auto exit = c.reversed ? 10000 : 10600;
        const auto untilFadeOut = std::abs ((int) (exit - c.at)) - 220;
        juce::AudioBuffer<float> played (2, untilFadeOut);
        for (int done = 0; done < untilFadeOut; done += 8)
        {
            const auto block = chain.read (juce::jmin (8, untilFadeOut - done));
            for (int ch = 0; ch < 2; ++ch)
                played.copyFrom (ch, done, block, ch, 0, block.getNumSamples());
        }
        expectFrames (played, [&] (int i) { return c.reversed ? c.at - 1 - i : c.at + i; }, [] (int) { return 1.0; });

        // After the wrap the pass starts on a fade-in.
        chain.read (220);
        const auto wrapped = chain.read (8);
        const auto entry = c.reversed ? 10599 : 10000;
        expectFrames (wrapped, [&] (int i) { return c.reversed ? entry - i : entry + i; }, [] (int i) { return i / 220.0; });
    }
}

TEST (LoopingAudioSource, ReversedLoopEndsOnOneStepAtTheStart)
{
    LoopChain chain;
    chain.looping.setLoopStart (10000);
    chain.looping.setLoopEnd (20000);
    chain.looping.setReversed (true);
    chain.looping.enableLooping();
    chain.looping.setNextReadPosition (10050);
    chain.read (16);
    const auto block = chain.read (34);
    EXPECT_NEAR (block.getSample (0, 33), frameValue (10000) / 220.0f, tolerance);
}

TEST (LoopingAudioSource, SwitchedOffInsideTheLoopWrapsUntilTheNextSeek)
{
    LoopChain chain;
    chain.looping.setLoopStart (10000);
    chain.looping.setLoopEnd (20000);
    chain.looping.enableLooping();
    chain.looping.setNextReadPosition (19900);
    chain.read (16);
    chain.looping.disableLooping();
    EXPECT_FALSE (chain.looping.isLooping());
    auto block = chain.read (512);
    EXPECT_NEAR (block.getSample (0, 83), frameValue (19999) / 220.0f, tolerance);
    EXPECT_NEAR (block.getSample (0, 84), 0.0f, tolerance); // frame 10000 at gain 0
    EXPECT_EQ (chain.looping.getNextReadPosition(), 10428);

    chain.looping.setNextReadPosition (19900);
    block = chain.read (512);
    expectFrames (block, [] (int i) { return 19900 + i; }, [] (int) { return 1.0; });
}

TEST (LoopingAudioSource, WithoutASourceOrLengthIsSilent)
{
    druvo::LoopingAudioSource empty (nullptr, false);
    juce::AudioBuffer<float> block (2, 64);
    block.applyGain (0.0f);
    block.setSample (0, 3, 1.0f);
    empty.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 64));
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (empty.getTotalLength(), 0);
    EXPECT_EQ (empty.getNextReadPosition(), 0);

    LoopChain chain (5000);
    EXPECT_EQ (chain.looping.getLoopStart(), 0);
    EXPECT_EQ (chain.looping.getLoopEnd(), 4999);
    chain.looping.setLoopStart (3000);
    chain.looping.setLoopEnd (3000);
    chain.looping.enableLooping();
    chain.looping.setNextReadPosition (3000);
    EXPECT_EQ (chain.read (64).getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (chain.looping.getNextReadPosition(), 3000);
}

TEST (StutteringAudioSource, RepeatsSeventyMillisecondsWithShortFades)
{
    auto* loop = new druvo::LoopingAudioSource (
        new druvo::ReversibleAudioSourceAdapter (new juce::AudioFormatReaderSource (new RampReader (100000), true), true), true);
    druvo::StutteringAudioSource stutter (loop, true);
    stutter.resetStutterLength();
    EXPECT_EQ (stutter.getStutterLength(), 3087);
    EXPECT_NEAR (stutter.getStutterLengthMs(), 70.0, 1.0e-9);
    stutter.prepareToPlay (512, 44100.0);

    stutter.setNextReadPosition (5000);
    stutter.startStutter();
    EXPECT_TRUE (stutter.isLooping());
    const int fade = 3087 / 20;
    EXPECT_EQ (fade, 154);
    auto expected = [fade] (int j) {
        const double g = j < fade ? (double) j / fade : j >= 3087 - fade ? 1.0 - (double) (j - (3087 - fade)) / fade : 1.0;
        return frameValue (5000 + j) * (float) g;
    };
    juce::AudioBuffer<float> block (2, 2048);
    for (int b = 0; b < 4; ++b)
    {
        stutter.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 2048));
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (block.getSample (0, i), expected ((b * 2048 + i) % 3087), tolerance) << b << " " << i;
        EXPECT_EQ (stutter.getNextReadPosition(), 5000);
    }

    // A restart at the same position carries on where the repeat was.
    stutter.stopStutter();
    stutter.startStutter();
    stutter.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 16));
    EXPECT_NEAR (block.getSample (0, 0), expected ((4 * 2048) % 3087), tolerance);

    // Stopped, play goes on from the captured position.
    stutter.stopStutter();
    stutter.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    EXPECT_NEAR (block.getSample (0, 0), frameValue (5000), tolerance);
    EXPECT_EQ (stutter.getNextReadPosition(), 5512);

    stutter.prepareToPlay (512, 96000.0);
    EXPECT_EQ (stutter.getStutterLength(), (int) (3087 * 96000.0 / 44100.0));
}

TEST (PositionableResamplingAudioSource, SpeaksFramesOfTheOutputRate)
{
    auto* loop = new druvo::LoopingAudioSource (
        new druvo::ReversibleAudioSourceAdapter (new juce::AudioFormatReaderSource (new RampReader (441000, 44100.0, 0.25f), true),
                                                 true),
        true);
    druvo::PositionableResamplingAudioSource resampling (new druvo::StutteringAudioSource (loop, true), true, 44100.0);
    EXPECT_EQ (resampling.getRatio(), 1.0);
    EXPECT_EQ (resampling.getNextReadPositionSeconds(), 0.0);
    resampling.prepareToPlay (480, 48000.0);
    EXPECT_DOUBLE_EQ (resampling.getRatio(), 44100.0 / 48000.0);
    EXPECT_EQ (resampling.getTotalLength(), 480000);
    EXPECT_EQ (resampling.sourceToOutputFrames (44100), 48000);
    resampling.setNextReadPosition (48000);
    EXPECT_EQ (loop->getNextReadPosition(), 44100);
    EXPECT_EQ (resampling.getNextReadPosition(), 48000);
    EXPECT_DOUBLE_EQ (resampling.getNextReadPositionSeconds(), 1.0);

    juce::AudioBuffer<float> block (2, 480);
    for (int b = 0; b < 10; ++b)
        resampling.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 480));
    // A constant signal stays constant through the converter.
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (block.getSample (0, i), 0.25f, 1.0e-3f) << i;
    EXPECT_NEAR ((double) resampling.getNextReadPosition(), 48000.0 + 4800.0, 8.0);
}

TEST (PositionableResamplingAudioSource, ConvertsLikeTheFrameworkWithoutLockOrAllocation)
{
    // Blocks of the prepared size, tiny ones and ones longer than any buffer
    // was sized for (done in pieces).
    const int blocks[] = { 480, 1, 7, 4000, 480, 3000, 33, 480 };
    for (const double fileRate : { 44100.0, 96000.0, 22050.0 })
    {
        SCOPED_TRACE (fileRate);
        druvo::PositionableResamplingAudioSource ours (new juce::AudioFormatReaderSource (new RampReader (400000, fileRate), true), true,
                                                       fileRate);
        juce::AudioFormatReaderSource file (new RampReader (400000, fileRate), true);
        juce::ResamplingAudioSource framework (&file, false, 2);
        framework.setResamplingRatio (fileRate / 48000.0);
        ours.prepareToPlay (480, 48000.0);
        framework.prepareToPlay (480, 48000.0);

        for (int round = 0; round < 20; ++round)
            for (const int n : blocks)
            {
                juce::AudioBuffer<float> a (2, n), b (2, n);
                a.clear();
                b.clear();
                {
                    tandro::test::ScopedRealtimeCheck check;
                    ours.getNextAudioBlock (juce::AudioSourceChannelInfo (&a, 0, n));
                    ASSERT_TRUE (check.realtimeSafe()) << n;
                }
                framework.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, n));
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << round << " " << n << " " << c << " " << i;
            }
        EXPECT_GT (ours.getNextReadPosition(), 0);
    }
}
