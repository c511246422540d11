// The time stretcher against a scripted engine, and over Rubber Band.

#include <druvo/deck_engine/druvo_TimeStretcher.h>

#include <CaseTable.h>
#include <RealtimeCheck.h>

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace druvo;

namespace
{
struct Script
{
    int created = 0;
    int destroyed = 0;
    std::vector<float> stretches;
    int resets = 0;
    int position = 0;
    int outputFrames = 0;
    float outputValue = 0.0f;
    int status = 0;
    bool failCreation = false;
};

struct ScriptedEngine : StretchEngine
{
    explicit ScriptedEngine (Script& s) : script (s) { ++script.created; }
    ~ScriptedEngine() override { ++script.destroyed; }

    int process (const float* const*, int inputFrames, float* const* out) override
    {
        for (int c = 0; out[c] != nullptr; ++c)
            for (int i = 0; i < script.outputFrames; ++i)
                out[c][i] = script.outputValue;
        script.position += inputFrames;
        return script.status;
    }
    int getFramesNeeded (int n) override { script.outputFrames = n; return n; }
    int getFramesNeededAt (float stretch, float) const override { return (int) std::ceil (512 / stretch); }
    void setFactors (float stretch, float&, bool) override { script.stretches.push_back (stretch); }
    void reset() override { ++script.resets; }
    int getPosition() const override { return script.position; }
    Script& script;
};

StretchEngineFactory scripted (Script& script)
{
    return [&script] (int, int, float, int, std::unique_ptr<StretchEngine>& e) {
        if (script.failCreation)
            return 1;
        e = std::make_unique<ScriptedEngine> (script);
        return 0;
    };
}

/** Renders frames through the stretcher with a constant dry input of 1. */
void runBlock (TimeStretcher& s, juce::AudioSampleBuffer& in, juce::AudioSampleBuffer& out, int frames)
{
    const int n = s.getFramesNeeded (frames);
    in.setSize (2, std::max (1, n), false, false, true);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (in.getWritePointer (c), 1.0f, n);
    out.setSize (2, frames, false, false, true);
    s.tryLock();
    s.process (juce::AudioSourceChannelInfo (&in, 0, n), juce::AudioSourceChannelInfo (&out, 0, frames));
    s.unlock();
}

struct Lunet : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

using TimeStretcherScripted = Lunet;
using TimeStretcherRubberBand = Lunet;
} // namespace

TEST_F (TimeStretcherScripted, EqualConfiguresKeepTheEngine)
{
    Script script;
    TimeStretcher s (2, scripted (script));
    EXPECT_EQ (s.getFramesNeeded (64), 0);
    s.configure (44100.0, 512);
    s.configure (44100.0, 512);
    EXPECT_EQ (script.created, 1);
    EXPECT_EQ (s.getMaxFramesNeeded(), 5120);
    s.configure (44100.0, 256);
    EXPECT_EQ (script.created, 2);
    EXPECT_EQ (script.destroyed, 1);
    s.configure (48000.0, 256);
    EXPECT_EQ (script.created, 3);
}

TEST_F (TimeStretcherScripted, StartCrossfadesFromTheDryInput)
{
    // Engine output 0, dry input 1: the output is the fading dry copy.
    const struct { int inputFrames, blockFrames, blocks, fadeLength; } cases[] = {
        { 100, 100, 1, 100 },
        { 1000, 1000, 1, 256 },
        { 64, 64, 5, 64 },   // the fade is as long as the first block's input
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        Script script;
        TimeStretcher s (2, scripted (script));
        s.configure (44100.0, c.blockFrames);
        juce::AudioSampleBuffer in, out;
        std::vector<float> rendered;
        for (int b = 0; b < c.blocks; ++b)
        {
            runBlock (s, in, out, c.blockFrames);
            for (int i = 0; i < c.blockFrames; ++i)
                rendered.push_back (out.getSample (1, i));
        }
        for (int i = 0; i < (int) rendered.size(); ++i)
        {
            const float expected = i < c.fadeLength ? 1.0f - (float) i / (float) c.fadeLength : 0.0f;
            ASSERT_NEAR (rendered[(size_t) i], expected, 1e-5f) << "frame " << i;
        }
    }
}

TEST_F (TimeStretcherScripted, LongFadeSpansSmallOutputBlocks)
{
    // 1000 frames of input with the first call, then output in blocks of 64:
    // the 256-frame crossfade spans four blocks.
    Script script;
    TimeStretcher s (2, scripted (script));
    s.configure (44100.0, 64);
    juce::AudioSampleBuffer in (2, 1000), out (2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (in.getWritePointer (c), 1.0f, 1000);
    std::vector<float> rendered;
    for (int b = 0; b < 5; ++b)
    {
        s.getFramesNeeded (64);
        s.tryLock();
        s.process (juce::AudioSourceChannelInfo (&in, 0, b == 0 ? 1000 : 64), juce::AudioSourceChannelInfo (&out, 0, 64));
        s.unlock();
        for (int i = 0; i < 64; ++i)
            rendered.push_back (out.getSample (0, i));
    }
    for (int i = 0; i < 320; ++i)
        ASSERT_NEAR (rendered[(size_t) i], i < 256 ? 1.0f - i / 256.0f : 0.0f, 1e-5f) << i;
}

TEST_F (TimeStretcherScripted, FactorsArePassedOnlyWhenChanged)
{
    Script script;
    TimeStretcher s (2, scripted (script));
    s.configure (44100.0, 256);
    ASSERT_EQ (script.stretches.size(), 1u);
    s.setTempo (2.0f);
    s.getFramesNeeded (256);
    s.setTempo (2.0f);
    s.getFramesNeeded (256);
    ASSERT_EQ (script.stretches.size(), 2u);
    EXPECT_EQ (script.stretches[1], 0.5f);
}

TEST_F (TimeStretcherScripted, SilenceWithoutTheLockOrEngine)
{
    Script script;
    script.outputValue = 0.5f;
    TimeStretcher s (2, scripted (script));
    juce::AudioSampleBuffer in (2, 256), out (2, 256);
    // No engine yet.
    out.applyGain (0.0f);
    s.process (juce::AudioSourceChannelInfo (&in, 0, 256), juce::AudioSourceChannelInfo (&out, 0, 256));
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    s.configure (44100.0, 256);
    runBlock (s, in, out, 256); // the start fade
    runBlock (s, in, out, 256);
    EXPECT_EQ (out.getSample (0, 100), 0.5f);

    // Without tryLock.
    s.getFramesNeeded (256);
    s.process (juce::AudioSourceChannelInfo (&in, 0, 256), juce::AudioSourceChannelInfo (&out, 0, 256));
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    // A failing creation leaves no engine: silence until a later configure.
    script.failCreation = true;
    s.configure (48000.0, 256);
    EXPECT_FALSE (s.hasEngine());
    runBlock (s, in, out, 256);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    script.failCreation = false;
    s.configure (44100.0, 256);
    EXPECT_TRUE (s.hasEngine());

    // An engine error silences its block only.
    runBlock (s, in, out, 256);
    script.status = 3;
    runBlock (s, in, out, 256);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    script.status = 0;
    runBlock (s, in, out, 256);
    EXPECT_EQ (out.getSample (0, 10), 0.5f);
}

TEST_F (TimeStretcherScripted, AdvancedFramesAndResets)
{
    Script script;
    TimeStretcher s (2, scripted (script));
    s.configure (44100.0, 128);
    juce::AudioSampleBuffer in, out;
    runBlock (s, in, out, 128);
    runBlock (s, in, out, 128);
    EXPECT_EQ (s.takeAdvancedFrames(), 256);
    EXPECT_EQ (s.takeAdvancedFrames(), 0);

    // Right after configure the engine is fresh: a reset does not reset it.
    Script fresh;
    TimeStretcher t (2, scripted (fresh));
    t.configure (44100.0, 128);
    t.reset();
    EXPECT_EQ (fresh.resets, 0);
    runBlock (t, in, out, 128);
    t.reset();
    t.reset();
    EXPECT_EQ (fresh.resets, 1);

    // A position that went back is not counted.
    runBlock (s, in, out, 128);
    s.tryLock();
    script.position -= 1000;
    s.unlock();
    EXPECT_EQ (s.takeAdvancedFrames(), 128);
}

TEST (TimeStretcherSemitones, FloatPowersOfTheSemitoneStep)
{
    EXPECT_FLOAT_EQ (TimeStretcher::semitoneStep(), 1.0594631433486938f);
    EXPECT_EQ (TimeStretcher::pitchForSemitones (0), 1.0f);
    EXPECT_NEAR (TimeStretcher::pitchForSemitones (12), 2.0f, 1e-5f);
    EXPECT_NEAR (TimeStretcher::pitchForSemitones (-12), 0.5f, 1e-5f);
    EXPECT_NEAR (TimeStretcher::pitchForSemitones (7), 1.4983071f, 1e-5f);
}

namespace
{
/** A sine source with a running phase. */
struct SineSource : juce::AudioSource
{
    double frequency = 440.0, rate = 44100.0;
    long long frame = 0;
    void prepareToPlay (int, double r) override { rate = r; }
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        for (int i = 0; i < info.numSamples; ++i)
        {
            const float v = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) (frame + i) / rate));
            for (int c = 0; c < info.buffer->getNumChannels(); ++c)
                info.buffer->setSample (c, info.startSample + i, v);
        }
        frame += info.numSamples;
    }
};

/** Frequency from zero crossings over a buffer's channel. */
double estimateFrequency (const std::vector<float>& x, double rate)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = (int) i;
            last = (int) i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}
} // namespace

TEST_F (TimeStretcherRubberBand, ExactFrameCountsOverTheTempoRange)
{
    for (float tempo : { 0.1f, 0.5f, 1.0f, 1.37f, 2.0f })
    {
        SCOPED_TRACE (tempo);
        TimeStretcher s (2);
        s.configure (44100.0, 512);
        ASSERT_TRUE (s.hasEngine());
        s.setTempo (tempo);
        juce::AudioSampleBuffer in (2, s.getMaxFramesNeeded()), out (2, 512);
        SineSource sine;
        long long consumed = 0, advanced = 0;
        int silentRun = 0, longestSilentRun = 0; // an engine short of input would pad with silence
        for (int b = 0; b < 200; ++b)
        {
            const int frames = b % 3 == 0 ? 512 : 300;
            const int n = s.getFramesNeeded (frames);
            ASSERT_LE (n, in.getNumSamples());
            sine.getNextAudioBlock (juce::AudioSourceChannelInfo (&in, 0, n));
            consumed += n;
            s.tryLock();
            s.process (juce::AudioSourceChannelInfo (&in, 0, n), juce::AudioSourceChannelInfo (&out, 0, frames));
            s.unlock();
            advanced += s.takeAdvancedFrames();
            ASSERT_TRUE (out.getMagnitude (0, frames) > 0.0f || b == 0);
            for (int i = 0; i < frames && b > 0; ++i)
            {
                silentRun = out.getSample (0, i) == 0.0f ? silentRun + 1 : 0;
                longestSilentRun = std::max (longestSilentRun, silentRun);
            }
        }
        EXPECT_LT (longestSilentRun, 4);
        // The heard position moves by tempo per output frame, and the input taken
        // stays a bounded look-ahead in front of it.
        const double outputFrames = 200.0 / 3.0 * 512 + 200.0 * 2.0 / 3.0 * 300;
        EXPECT_NEAR ((double) advanced, outputFrames * tempo, 2.0 + 0.01 * outputFrames * tempo);
        EXPECT_GE (consumed, advanced);
        EXPECT_LE (consumed - advanced, 8192 + 512 * 10);
    }
}

TEST_F (TimeStretcherRubberBand, KeyLockKeepsThePitchWhereResamplingWouldNot)
{
    TimeStretcher s (2);
    s.configure (44100.0, 512);
    s.setTempo (1.25f);
    SineSource sine;
    juce::AudioSampleBuffer in (2, s.getMaxFramesNeeded()), out (2, 512);
    std::vector<float> rendered;
    for (int b = 0; b < 100; ++b)
    {
        const int n = s.getFramesNeeded (512);
        sine.getNextAudioBlock (juce::AudioSourceChannelInfo (&in, 0, n));
        s.tryLock();
        s.process (juce::AudioSourceChannelInfo (&in, 0, n), juce::AudioSourceChannelInfo (&out, 0, 512));
        s.unlock();
        if (b >= 10)
            rendered.insert (rendered.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
    }
    EXPECT_NEAR (estimateFrequency (rendered, 44100.0), 440.0, 2.0);
}

TEST_F (TimeStretcherRubberBand, NoDriftOverAMinute)
{
    TimeStretcher s (2);
    s.configure (44100.0, 256);
    s.setTempo (1.1f);
    juce::AudioSampleBuffer in (2, s.getMaxFramesNeeded()), out (2, 256);
    SineSource sine;
    long long advanced = 0;
    const int blocks = 44100 * 60 / 256;
    for (int b = 0; b < blocks; ++b)
    {
        const int n = s.getFramesNeeded (256);
        sine.getNextAudioBlock (juce::AudioSourceChannelInfo (&in, 0, n));
        s.tryLock();
        s.process (juce::AudioSourceChannelInfo (&in, 0, n), juce::AudioSourceChannelInfo (&out, 0, 256));
        s.unlock();
        advanced += s.takeAdvancedFrames();
    }
    EXPECT_NEAR ((double) advanced, blocks * 256.0 * 1.1f, 1.0);
    EXPECT_LE (sine.frame - advanced, 4096 + 256 * 2);
}

TEST_F (TimeStretcherRubberBand, RenderingAndResetsDoNotAllocate)
{
    TimeStretcher s (2);
    s.configure (44100.0, 256);
    juce::AudioSampleBuffer in (2, s.getMaxFramesNeeded()), out (2, 256);
    SineSource sine;
    auto block = [&] {
        const int n = s.getFramesNeeded (256);
        sine.getNextAudioBlock (juce::AudioSourceChannelInfo (&in, 0, n));
        s.tryLock();
        s.process (juce::AudioSourceChannelInfo (&in, 0, n), juce::AudioSourceChannelInfo (&out, 0, 256));
        s.unlock();
    };
    for (int b = 0; b < 20; ++b)
        block();
    tandro::test::ScopedRealtimeCheck check;
    for (int b = 0; b < 400; ++b)
    {
        s.setTempo (0.5f + (float) (b % 150) / 100.0f);
        if (b % 97 == 0)
            s.reset();
        block();
    }
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
}
