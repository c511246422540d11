// The time stretcher against a scripted engine, and over Rubber Band.

#include <druvo/deck_engine/druvo_TimeStretcher.h>

#include <CaseTable.h>
#include <RealtimeCheck.h>

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

//==============================================================================
namespace
{
/** Input frame f of both channels. */
using Signal = std::function<float (long long)>;

Signal sineSignal (double frequency)
{
    return [frequency] (long long f) { return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) f / 44100.0)); };
}

/** What the phase vocoder makes of a signal at a fixed tempo, asked for in
    blocks of the given sizes in turn (at most 512); the input taken too. */
struct Stretched
{
    std::vector<float> left, right;
    long long consumed = 0, advanced = 0;
    int longestNeed = 0, bufferFrames = 0;
};

Stretched stretch (float tempo, const Signal& signal, int outputFrames, const std::vector<int>& blocks = { 512, 300, 300 }, StretchEngineFactory factory = createPhaseVocoderEngine)
{
    TimeStretcher s (2, factory);
    s.setMode (TimeStretcher::fixedRatio);
    s.setTempo (tempo);
    s.configure (44100.0, 512);
    Stretched result;
    result.bufferFrames = s.getMaxFramesNeeded();
    juce::AudioSampleBuffer in (2, juce::jmax (1, s.getMaxFramesNeeded())), out (2, 512);
    for (size_t b = 0; (int) result.left.size() < outputFrames; ++b)
    {
        const int frames = blocks[b % blocks.size()];
        const int n = s.getFramesNeeded (frames);
        result.longestNeed = std::max (result.longestNeed, n);
        for (int i = 0; i < std::min (n, in.getNumSamples()); ++i)
        {
            in.setSample (0, i, signal (result.consumed + i));
            in.setSample (1, i, -signal (result.consumed + i));
        }
        result.consumed += n;
        s.tryLock();
        s.process (juce::AudioSourceChannelInfo (&in, 0, std::min (n, in.getNumSamples())), juce::AudioSourceChannelInfo (&out, 0, frames));
        s.unlock();
        result.advanced += s.takeAdvancedFrames();
        result.left.insert (result.left.end(), out.getReadPointer (0), out.getReadPointer (0) + frames);
        result.right.insert (result.right.end(), out.getReadPointer (1), out.getReadPointer (1) + frames);
    }
    return result;
}

double rmsDb (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) (to - from));
}
} // namespace

TEST (PhaseVocoder, KeepsASteadyToneAtItsPitchAndLevel)
{
    struct Case
    {
        float tempo;
        double hz;
    };
    // Lengthening and shortening by up to two octaves, low and high tones.
    const Case cases[] { { 1.0f, 440.0 }, { 0.6674f, 440.0 }, { 1.4983f, 440.0 }, { 0.5f, 220.0 }, { 2.0f, 1760.0 },
                         { 0.25f, 100.0 }, { 4.0f, 5000.0 }, { 0.8f, 15000.0 }, { 1.2599f, 60.0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto out = stretch (c.tempo, sineSignal (c.hz), 3 * 44100);
        const std::vector<float> middle (out.left.begin() + 44100, out.left.begin() + 2 * 44100);
        EXPECT_NEAR (estimateFrequency (middle, 44100.0), c.hz, c.hz * 0.001);
        // A 0.5 sine is -9.03 dB RMS.
        EXPECT_NEAR (rmsDb (out.left, 44100, 2 * 44100), -9.03, 0.1);
        EXPECT_NEAR (rmsDb (out.right, 44100, 2 * 44100), -9.03, 0.1);
    }
}

TEST (PhaseVocoder, AtTempoOneTheOutputIsTheInputFrameByFrame)
{
    // Past the stretcher's short crossfade from the dry input.
    const auto tone = [] (long long f) { return sineSignal (440.0) (f) * 0.5f + sineSignal (3111.0) (f) * 0.3f; };
    const auto out = stretch (1.0f, tone, 20000);
    for (int i = TimeStretcher::fadeFrames; i < 20000; ++i)
    {
        ASSERT_NEAR (out.left[(size_t) i], tone (i), 2.0e-5f) << i;
        ASSERT_NEAR (out.right[(size_t) i], -tone (i), 2.0e-5f) << i;
    }
}

TEST (PhaseVocoder, TheOutputDoesNotDependOnTheBlockSizes)
{
    juce::Random random (7);
    std::vector<float> noise (200000);
    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;
    const Signal music = [&noise] (long long f) { return noise[(size_t) f] * 0.3f + sineSignal (330.0) (f); };
    for (const float tempo : { 0.7f, 1.3f })
    {
        SCOPED_TRACE (tempo);
        const auto even = stretch (tempo, music, 44100, { 512 });
        const auto ragged = stretch (tempo, music, 44100, { 1, 511, 128, 37, 400 });
        for (size_t i = 0; i < 44100; ++i)
            ASSERT_EQ (even.left[i], ragged.left[i]) << i;
    }
}

TEST (PhaseVocoder, TakesTheTempoTimesItsOutputWithoutDriftOrGaps)
{
    for (const float tempo : { 0.25f, 0.6674f, 1.0f, 1.4983f, 4.0f })
    {
        SCOPED_TRACE (tempo);
        const int frames = 20 * 44100;
        const auto out = stretch (tempo, sineSignal (440.0), frames);
        const auto delivered = (double) out.left.size();
        EXPECT_NEAR ((double) out.advanced, delivered * tempo, 1.0);
        // The input taken stays a bounded look-ahead in front: half a window
        // of input and half a window of output, and a block.
        EXPECT_GE (out.consumed, out.advanced);
        EXPECT_LE (out.consumed - out.advanced, 1024 + (1024 + 512) * tempo + 2);
        EXPECT_LE (out.longestNeed, out.bufferFrames);
        int silentRun = 0, longestSilentRun = 0;
        for (size_t i = 44100; i < out.left.size(); ++i)
        {
            silentRun = std::abs (out.left[i]) < 1.0e-4f ? silentRun + 1 : 0;
            longestSilentRun = std::max (longestSilentRun, silentRun);
        }
        EXPECT_LT (longestSilentRun, 4);
    }
}

TEST (PhaseVocoder, RenderingAndResetsDoNotAllocateOrLock)
{
    TimeStretcher s (2, createPhaseVocoderEngine);
    s.setMode (TimeStretcher::fixedRatio);
    s.setTempo (0.6674f);
    s.configure (44100.0, 512);
    juce::AudioSampleBuffer in (2, s.getMaxFramesNeeded()), out (2, 512);
    SineSource sine;
    auto block = [&] {
        const int n = s.getFramesNeeded (512);
        sine.getNextAudioBlock (juce::AudioSourceChannelInfo (&in, 0, n));
        s.tryLock();
        s.process (juce::AudioSourceChannelInfo (&in, 0, n), juce::AudioSourceChannelInfo (&out, 0, 512));
        s.unlock();
    };
    block();
    tandro::test::ScopedRealtimeCheck check;
    for (int b = 0; b < 300; ++b)
    {
        if (b % 37 == 0)
            s.reset();
        block();
    }
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
}

TEST (PhaseVocoder, AClickStaysAtLeastAsShortAsInRubberBandsEngine)
{
    // Clicks every quarter second over a quiet tone, stretched by 1.5: the
    // share of each click's energy (over the tone's) within 3.4 ms of where
    // it belongs, out of the 90 ms around it. Rubber Band's engine in the
    // fixed-ratio mode keeps 0.09 to 0.41 of it there, the phase vocoder
    // 0.36 to 0.50.
    const Signal clicks = [] (long long f) { return (f % 11025 == 5000 ? 0.9f : 0.0f) + 0.05f * sineSignal (440.0) (f); };
    const float tempo = 1.0f / 1.5f;
    const auto out = stretch (tempo, clicks, 4 * 44100);
    for (int n = 1; n < 8; ++n)
    {
        SCOPED_TRACE (n);
        const auto at = (size_t) std::lround ((5000 + 11025 * n) / tempo);
        double near = 0.0, around = 0.0;
        for (size_t i = at - 2000; i < at + 2000; ++i)
        {
            const double e = std::max (0.0, (double) out.left[i] * out.left[i] - 0.05 * 0.05 / 2.0);
            around += e;
            if (i + 150 >= at && i <= at + 150)
                near += e;
        }
        EXPECT_GT (near / around, 0.3);
    }
}
