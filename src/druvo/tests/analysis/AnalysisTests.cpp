// Track analysis: the gain and peak analysers, the tempo analyser and its
// estimators, the beat tracker, the analysis task with its slots, and the
// analysis task owner with its commands, over generated audio files and a
// collection in a temporary folder.

#include "AnalysisTestSupport.h"
#include "ScopedEngine.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_DecodableLength.h>

#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_SqliteDatabase.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_TrackProperties.h>

#include <TestSupport.h>

#include <AudioFiles.h>
#include <FailingDisk.h>

#include <CaseTable.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

namespace
{
using namespace druvo;
using druvo::test::PatternSpec;
using druvo::test::writePattern;
namespace p = tracks::property;

//==============================================================================
TEST (GainAnalyser, WindowsRatesAndSilence)
{
    {
        ReplayGainProcess stereo (44100.0, 2);
        EXPECT_EQ (stereo.getWindowLength(), 4410);
        EXPECT_TRUE (stereo.isReady());
    }

    struct Case { double rate; bool ready; };
    for (auto c : { Case { 37800.0, false }, Case { 44100.0, true }, Case { 48000.0, true }, Case { 96000.0, true },
                    Case { 192000.0, false } })
    {
        SCOPED_TRACE (c.rate);
        GainAnalyser analyser (1, c.rate, 2);
        EXPECT_EQ (analyser.isReady(), c.ready);
        juce::AudioBuffer<float> loud (2, 4096);
        for (int i = 0; i < 4096; ++i)
            loud.setSample (0, i, std::sin (i * 0.1f)), loud.setSample (1, i, std::sin (i * 0.1f));
        analyser.process (juce::AudioSourceChannelInfo (&loud, 0, 4096));
        if (! c.ready)
        {
            EXPECT_EQ (analyser.getGainDb(), 0.0f);
        }
    }

    // Silence: a long and a short silent track both give 0 (no log of 0).
    for (int seconds : { 0, 2 })
    {
        SCOPED_TRACE (seconds);
        GainAnalyser analyser (1, 44100.0, 2);
        juce::AudioBuffer<float> silence (2, 44100 * seconds + 1000);
        silence.clear();
        analyser.process (juce::AudioSourceChannelInfo (&silence, 0, silence.getNumSamples()));
        EXPECT_EQ (analyser.getGainDb(), 0.0f);
    }

    // The other kinds: silence is the largest float, a 0.5 peak is 6.02 dB.
    for (int kind : { 0, 2, 3 })
    {
        SCOPED_TRACE (kind);
        GainAnalyser silent (kind, 44100.0, 2);
        juce::AudioBuffer<float> zeros (2, 4410);
        zeros.clear();
        silent.process (juce::AudioSourceChannelInfo (&zeros, 0, 4410));
        EXPECT_EQ (silent.getGainDb(), GainAnalyser::silentGain);
    }
    GainAnalyser peak (0, 44100.0, 2);
    juce::AudioBuffer<float> half (2, 10);
    half.clear();
    half.setSample (1, 3, -0.5f);
    peak.process (juce::AudioSourceChannelInfo (&half, 0, 10));
    EXPECT_NEAR (peak.getGainDb(), 6.0206f, 1e-3f);
    EXPECT_FALSE (GainAnalyser (7, 44100.0, 2).isReady());
}

TEST (PeakAnalyser, GrainsBytesAndNormalisation)
{
    PeakAnalyser minutes (180 * 44100, 44100.0, 5.0);
    EXPECT_EQ (minutes.getSamplesPerPeak(), 220);
    EXPECT_EQ (minutes.getPeakCount(), (180 * 44100 + 219) / 220);

    // A length beyond 32 bits is clamped, not wrapped.
    PeakAnalyser huge ((juce::int64) 3000000000LL, 44100.0, 5.0);
    EXPECT_EQ (huge.getPeakCount(), (int) ((INT32_MAX + (juce::int64) 219) / 220));

    struct Byte { float level; int expected; };
    for (auto b : { Byte { 0.0f, 0 }, Byte { 0.5f, 127 }, Byte { 1.0f, 255 }, Byte { 1.5f, 255 }, Byte { 40.0f, 255 },
                    Byte { -0.2f, 0 } })
    {
        SCOPED_TRACE (b.level);
        EXPECT_EQ ((int) PeakAnalyser::toByte (b.level), b.expected);
    }

    PeakAnalyser two (440, 44100.0, 5.0);
    ASSERT_EQ (two.getPeakCount(), 2);
    two.getPeakBuffer().getRow (0)[0] = 255;
    two.getPeakBuffer().getRow (0)[1] = 128;
    two.normalisePeaks();
    EXPECT_EQ ((int) two.getPeakBuffer().getRow (0)[0], 255);
    EXPECT_EQ ((int) two.getPeakBuffer().getRow (0)[1], 206);

    // Silence stays 0; a track shorter than a grain has one grain.
    PeakAnalyser silent (44100, 44100.0, 5.0);
    juce::AudioBuffer<float> zeros (2, 44100);
    zeros.clear();
    silent.process (juce::AudioSourceChannelInfo (&zeros, 0, 44100));
    silent.normalisePeaks();
    EXPECT_EQ (silent.getWrittenPeaks(), silent.getPeakCount());
    for (int i = 0; i < silent.getPeakCount(); ++i)
        ASSERT_EQ ((int) silent.getPeakBuffer().getRow (0)[i], 0);

    PeakAnalyser tiny (100, 44100.0, 5.0);
    juce::AudioBuffer<float> some (1, 100);
    some.clear();
    tiny.process (juce::AudioSourceChannelInfo (&some, 0, 100));
    EXPECT_EQ (tiny.getPeakCount(), 1);
    EXPECT_EQ (tiny.getWrittenPeaks(), 1);
}

// The grain writer as a plain loop over one filtered buffer: the envelope
// starts at the first sample, a grain is written every samples-per-peak
// samples (and the last one as soon as it is reached), before that sample's
// envelope step.
std::vector<uint8_t> modelPeakRows (const juce::AudioBuffer<float>& filtered, int count, int perPeak, double rate)
{
    EnvFollowerRms<float> followers[2];
    for (auto& f : followers)
    {
        f.setSampleRate (rate);
        f.setAttack (0.001);
        f.setRelease (0.25);
    }
    const bool stereo = filtered.getNumChannels() > 1;
    float envelope[2] = { filtered.getSample (0, 0), stereo ? filtered.getSample (1, 0) : 0.0f };
    followers[0].value = envelope[0];
    followers[1].value = envelope[1];
    std::vector<uint8_t> rows (2 * (size_t) count, 0);
    float previous = 0.0f;
    int written = 0;
    for (int i = 0; i < filtered.getNumSamples(); ++i)
    {
        if (written < count && ((i + 1) % perPeak == 0 || written == count - 1))
        {
            const float value = stereo ? (envelope[0] + envelope[1]) * 0.5f : envelope[0];
            rows[(size_t) written] = PeakAnalyser::toByte (value);
            rows[(size_t) (count + written)] = PeakAnalyser::toByte (juce::jmax (value - previous, 0.0f));
            previous = value;
            ++written;
        }
        for (int c = 0; c < (stereo ? 2 : 1); ++c)
            envelope[c] = followers[c].process (std::abs (filtered.getSample (c, i)));
    }
    return rows;
}

// Both channels run through the analysers' filters in one pass: the results
// do not depend on how the audio is cut into blocks, the peaks are those of
// the grain model over the whole track filtered at once, and the gains stay
// within 0.01 dB of the values the channel-by-channel filters gave.
TEST (AnalysisFilters, ResultsMatchChannelByChannelFilteringInAnyBlocks)
{
    struct Case { double rate; int channels; float replayGain, filteredRms; };
    // The gains the channel-by-channel filters gave for this signal.
    const Case cases[] = { { 44100.0, 2, 11.24f, 23.0503f }, { 48000.0, 2, 11.45f, 23.4788f }, { 44100.0, 1, 11.24f, 23.11f } };
    const std::vector<int> blockSizes[] = { { 32768 }, { 1, 219, 220, 4409, 32768, 777, 8192 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        PatternSpec spec;
        spec.seconds = 12.0;
        spec.rate = c.rate;
        spec.channels = c.channels;
        spec.noise = 0.05;
        spec.gapEvery = 5.0;
        const auto audio = druvo::test::makePattern (spec);
        const int length = audio.getNumSamples();

        // Peaks of the whole track filtered at once.
        PeakAnalyser shape (length, c.rate, 5.0);
        auto filtered = audio;
        std::unique_ptr<lunet::IIRFilter> band[2][2];
        for (auto& side : band)
        {
            lunet::IIRBandCutDesc low (c.rate, 6, 500.0, lunet::IIRFilterDesc::butterworthLowPass);
            lunet::IIRBandCutDesc high (c.rate, 6, 100.0, lunet::IIRFilterDesc::butterworthHighPass);
            side[0] = lunet::IIRFilter::create (&low);
            side[1] = lunet::IIRFilter::create (&high);
        }
        if (c.channels == 2)
        {
            lunet::IIRFilter* left[] = { band[0][0].get(), band[0][1].get() };
            lunet::IIRFilter* right[] = { band[1][0].get(), band[1][1].get() };
            lunet::IIRFilter::processStereoChain (left, right, 2, filtered.getWritePointer (0), filtered.getWritePointer (1),
                                                  length);
        }
        else
        {
            band[0][0]->process (filtered.getWritePointer (0), length);
            band[0][1]->process (filtered.getWritePointer (0), length);
        }
        const auto expectedRows = modelPeakRows (filtered, shape.getPeakCount(), shape.getSamplesPerPeak(), c.rate);

        for (const auto& sizes : blockSizes)
        {
            SCOPED_TRACE ((int) sizes.size());
            GainAnalyser replayGain (1, c.rate, c.channels), filteredRms (4, c.rate, c.channels);
            PeakAnalyser peaks (length, c.rate, 5.0);
            juce::AudioBuffer<float> block (c.channels, 32768);
            for (int done = 0, k = 0; done < length; ++k)
            {
                const int n = juce::jmin (sizes[(size_t) k % sizes.size()], length - done);
                for (int ch = 0; ch < c.channels; ++ch)
                    block.copyFrom (ch, 0, audio, ch, done, n);
                const juce::AudioSourceChannelInfo info (&block, 0, n);
                replayGain.process (info);
                filteredRms.process (info);
                peaks.process (info);
                done += n;
            }
            EXPECT_NEAR (replayGain.getGainDb(), c.replayGain, 0.011f); // one step of its 0.01 dB histogram
            EXPECT_NEAR (filteredRms.getGainDb(), c.filteredRms, 0.01f);
            ASSERT_EQ (peaks.getWrittenPeaks(), peaks.getPeakCount());
            const auto& buffer = peaks.getPeakBuffer();
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < peaks.getPeakCount(); ++i)
                    ASSERT_EQ ((int) buffer.getRow (row)[i], (int) expectedRows[(size_t) (row * peaks.getPeakCount() + i)])
                        << "row " << row << " grain " << i;
        }
    }
}

//==============================================================================
struct RangeScope
{
    RangeScope (int low, int high) { BpmSettingsListener::record (low, high); }
    ~RangeScope() { BpmSettingsListener::forget(); }
};

TEST (BpmAnalyser, ShortTracksTakeTheirTempoFromTheLength)
{
    struct Case { int low, high; double expected; };
    for (auto c : { Case { 75, 150, 120.0 }, Case { 50, 100, 60.0 }, Case { 100, 200, 120.0 },
                    Case { 100, 150, 120.0 } /* narrower than an octave: 75-150 */, Case { 0, 100, 120.0 } })
    {
        SCOPED_TRACE (juce::String (c.low) + "-" + juce::String (c.high));
        RangeScope range (c.low, c.high);
        BpmAnalyser analyser (4 * 44100, 2, 44100.0, 8192);
        ASSERT_NE (dynamic_cast<ShortTrackBpmEstimator*> (analyser.getEstimator()), nullptr);
        ASSERT_TRUE (analyser.canEstimate());
        analyser.computeTempo();
        EXPECT_DOUBLE_EQ (analyser.getTempo(), c.expected);
        ASSERT_TRUE (analyser.hasBeatGrid());
        EXPECT_DOUBLE_EQ (analyser.getBeatGrid().getFirstBeatPosition(), 0.0);
    }
}

TEST (BpmAnalyser, TheEstimatorFollowsLengthAndRate)
{
    struct Case { juce::int64 samples; double rate; const char* kind; };
    for (auto c : { Case { 436590, 44100.0, "short" }, Case { 441000, 44100.0, "beat" }, Case { 20 * 8000, 8000.0, "none" },
                    Case { 20 * 192000, 192000.0, "beat" }, Case { 20 * 200000, 200000.0, "none" }, Case { 0, 44100.0, "short" } })
    {
        SCOPED_TRACE (juce::String (c.samples) + " at " + juce::String (c.rate));
        BpmAnalyser analyser (c.samples, 2, c.rate, 8192);
        auto* estimator = analyser.getEstimator();
        const juce::String kind = dynamic_cast<ShortTrackBpmEstimator*> (estimator) != nullptr       ? "short"
                                  : dynamic_cast<BeatTrackingBpmEstimator*> (estimator) != nullptr ? "beat"
                                                                                                   : "none";
        EXPECT_EQ (kind, juce::String (c.kind));
        if (kind == "none" || c.samples == 0)
        {
            EXPECT_FALSE (analyser.canEstimate());
            analyser.computeTempo();
            EXPECT_EQ (analyser.getTempo(), 0.0);
        }
    }
}

TEST (BpmAnalyser, BlocksAreCutIntoWholePaddedBlocksOfAtMostTwoChannels)
{
    BpmAnalyser analyser (20 * 44100, 6, 44100.0, 8192);
    EXPECT_EQ (analyser.getChannels(), 2);
    juce::AudioBuffer<float> mono (1, 20000);
    mono.clear();
    EXPECT_EQ (analyser.process (juce::AudioSourceChannelInfo (&mono, 0, 20000)), 20000);
    EXPECT_EQ (analyser.getFedChunks(), (std::vector<int> { 8192, 8192, 3616 }));
}

TEST (BpmAnalyser, SettingsListenerRecordsTheRangeWithTheFallback)
{
    struct Case { const char* text; int low, high; };
    for (auto c : { Case { "75 150", 75, 150 }, Case { "50-100", 50, 100 }, Case { "100 200", 100, 200 },
                    Case { "100 150", 75, 150 }, Case { "0 0", 75, 150 }, Case { "garbage", 75, 150 } })
    {
        SCOPED_TRACE (c.text);
        int low = 0, high = 0;
        if (BpmSettingsListener::parsePair (c.text, low, high))
            BpmSettingsListener::record (low, high);
        else
            BpmSettingsListener::record (-1, -1);
        EXPECT_EQ (BpmSettingsListener::getRecordedMinimum(), c.low);
        EXPECT_EQ (BpmSettingsListener::getRecordedMaximum(), c.high);
    }
    BpmSettingsListener::forget();
}

//==============================================================================
TEST (BeatTracker, FoldingAndSetUp)
{
    struct Fold { double tempo, low, high, expected; };
    for (auto f : { Fold { 230.0, 50, 100, 57.5 }, Fold { 0.0, 50, 100, 0.0 }, Fold { 87.32, 100, 200, 174.64 },
                    Fold { 87.32, 50, 100, 87.32 }, Fold { -3.0, 50, 100, 0.0 } })
    {
        SCOPED_TRACE (f.tempo);
        EXPECT_NEAR (foldTempo (f.tempo, f.low, f.high), f.expected, 1e-9);
    }

    struct SetUp { int rate; bool stereo; int factor, analysisRate, block; bool valid; };
    for (auto s : { SetUp { 96000, true, 4, 48000, 4096, true }, SetUp { 96000, false, 2, 48000, 4096, true },
                    SetUp { 192000, true, 8, 48000, 2048, true }, SetUp { 88200, true, 2, 88200, 8192, true },
                    SetUp { 44100, true, 2, 44100, 8192, true }, SetUp { 22050, true, 2, 22050, 8192, true },
                    SetUp { 16000, false, 1, 16000, 8192, false } })
    {
        SCOPED_TRACE (s.rate);
        const int channels = s.stereo ? 2 : 1;
        BeatTracker engine ((int64_t) channels * 20 * s.rate, s.rate, channels * 8192, s.stereo);
        EXPECT_EQ (engine.getFoldFactor(), s.factor);
        EXPECT_EQ (engine.getAnalysisRate(), s.analysisRate);
        EXPECT_EQ (engine.getBlock(), s.block);
        EXPECT_EQ (engine.isValid(), s.valid);
    }
}

TEST (BeatTracker, OnsetWindowsOfLongTracks)
{
    // A 5-minute track is analysed only from 10 s to 130 s and 200 s to 290 s.
    const int rate = 44100;
    BeatTracker engine ((int64_t) 2 * 300 * rate, rate, 2 * 8192, true);
    ASSERT_TRUE (engine.isValid());
    std::vector<float> block (2 * 8192, 0.0f);
    int64_t firstIn = -1, lastIn = -1, secondStart = -1;
    bool wasIn = false;
    while (engine.getProcessed() < (int64_t) 300 * rate)
    {
        const auto before = engine.getProcessed();
        std::fill (block.begin(), block.end(), 0.0f);
        const bool in = engine.feed (block.data());
        if (in && firstIn < 0)
            firstIn = before;
        if (in && ! wasIn && before > 150 * rate)
            secondStart = before;
        if (in)
            lastIn = before;
        wasIn = in;
    }
    EXPECT_GT (firstIn, 10 * rate);
    EXPECT_LE (firstIn, 10 * rate + 8192);
    EXPECT_GT (secondStart, 200 * rate);
    EXPECT_LE (secondStart, 200 * rate + 8192);
    EXPECT_LT (lastIn, 290 * rate);
    EXPECT_GE (lastIn, 290 * rate - 8192);
}

// The tempo the analyser gives for the buffer, read in blocks as a file is.
double bufferTempo (const juce::AudioBuffer<float>& audio, double rate, int low = 75, int high = 150)
{
    RangeScope range (low, high);
    BpmAnalyser analyser (audio.getNumSamples(), audio.getNumChannels(), rate, 8192);
    for (int start = 0; start < audio.getNumSamples(); start += 32768)
    {
        juce::AudioBuffer<float> copy (audio.getNumChannels(), 32768);
        const int n = juce::jmin (32768, audio.getNumSamples() - start);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            copy.copyFrom (c, 0, audio, c, start, n);
        analyser.process (juce::AudioSourceChannelInfo (&copy, 0, n));
    }
    analyser.computeTempo();
    return analyser.getTempo();
}

double trackTempo (const PatternSpec& spec, int low = 75, int high = 150)
{
    return bufferTempo (druvo::test::makePattern (spec), spec.rate, low, high);
}

TEST (BeatTracker, FindsTheTempoOfGeneratedPatterns)
{
    initialiseMagnitudeTable();
    struct Case { double bpm; double rate; bool swing; double noise; int low, high; };
    for (auto c : { Case { 120.0, 44100.0, false, 0.0, 75, 150 }, Case { 128.0, 48000.0, false, 0.02, 75, 150 },
                    Case { 90.0, 44100.0, true, 0.0, 75, 150 }, Case { 174.0, 44100.0, false, 0.0, 100, 200 },
                    Case { 100.0, 96000.0, false, 0.0, 75, 150 } })
    {
        SCOPED_TRACE (c.bpm);
        PatternSpec spec;
        spec.bpm = c.bpm;
        spec.rate = c.rate;
        spec.swing = c.swing;
        spec.noise = c.noise;
        spec.seconds = 40.0;
        const double tempo = trackTempo (spec, c.low, c.high);
        EXPECT_NEAR (tempo, c.bpm, c.bpm * 0.04);
    }
}

TEST (BeatTracker, KicksUnderALouderSteadyToneGiveTheirTempo)
{
    // The mixer's app check plays such a track: 60 Hz kicks of 50 ms, peak
    // 0.4, on every beat under a 440 Hz tone of peak 0.25. At 126 BPM, so that
    // the answer for no beat found (120) cannot pass for it.
    initialiseMagnitudeTable();
    constexpr double rate = 44100.0;
    const double pi = juce::MathConstants<double>::pi;
    const int frames = (int) (40.0 * rate);
    const double beat = rate * 60.0 / 126.0;
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double phase = std::fmod ((double) i, beat);
        const double kick = phase < 0.05 * rate ? 0.4 * std::sin (2.0 * pi * 60.0 * phase / rate) * (1.0 - phase / (0.05 * rate)) : 0.0;
        const auto v = (float) (kick + 0.25 * std::sin (2.0 * pi * 440.0 * i / rate));
        audio.setSample (0, i, v);
        audio.setSample (1, i, v);
    }
    EXPECT_NEAR (bufferTempo (audio, rate), 126.0, 1.0);
}

TEST (BeatTracker, NoTempoWhereThereIsNoBeat)
{
    initialiseMagnitudeTable();
    constexpr double rate = 44100.0;
    const double pi = juce::MathConstants<double>::pi;
    enum class Kind { silence, tone, clicks, noise, toneSteps, pulsedTone };
    struct Case { const char* name; Kind kind; double expected; };
    for (auto c : { Case { "digital silence", Kind::silence, 0.0 }, Case { "a steady 440 Hz tone", Kind::tone, 0.0 },
                    Case { "clicks at 120 BPM", Kind::clicks, 120.0 }, Case { "white noise", Kind::noise, 0.0 },
                    Case { "a tone changing every 10 s", Kind::toneSteps, 0.0 },
                    Case { "a tone pulsed at 126 BPM", Kind::pulsedTone, 126.0 } })
    {
        SCOPED_TRACE (c.name);
        const int frames = (int) (40.0 * rate);
        juce::AudioBuffer<float> audio (2, frames);
        audio.clear();
        std::mt19937 random (7);
        std::uniform_real_distribution<float> white (-1.0f, 1.0f);
        for (int i = 0; i < frames; ++i)
        {
            double v = 0.0;
            switch (c.kind)
            {
                case Kind::silence: break;
                case Kind::tone: v = 0.25 * std::sin (2.0 * pi * 440.0 * i / rate); break;
                case Kind::clicks: v = std::fmod ((double) i, rate / 2.0) < 0.002 * rate ? 0.8 * white (random) : 0.0; break;
                case Kind::noise: v = 0.3 * white (random); break;
                case Kind::toneSteps: v = 0.3 * std::sin (2.0 * pi * (220.0 * (1 + i / (int) (10 * rate))) * i / rate); break;
                case Kind::pulsedTone:
                {
                    const double t = std::fmod ((double) i, rate * 60.0 / 126.0) / rate;
                    v = 0.25 * std::sin (2.0 * pi * 440.0 * i / rate) * (t < 0.1 ? 1.0 : 0.2);
                    break;
                }
            }
            audio.setSample (0, i, (float) v);
            audio.setSample (1, i, (float) v);
        }
        const double tempo = bufferTempo (audio, rate);
        if (c.expected == 0.0)
            EXPECT_EQ (tempo, 0.0);
        else
            EXPECT_NEAR (tempo, c.expected, 1.0);
    }
}

TEST (BeatTracker, NoOnsetInQuietHops)
{
    OnsetDetector detector (44100 * 20, 44100, 128, 1);
    std::vector<float> hop (128);
    std::mt19937 random (3);
    for (int i = 0; i < 2000; ++i)
    {
        for (auto& v : hop)
            v = (float) ((int) (random() % 2001) - 1000) * 0.004f / 1000.0f; // below 0.005
        detector.analyseFrame (hop.data(), true);
    }
    for (int i = 0; i < 2000; ++i)
        ASSERT_FALSE (detector.flag (i));
}

//==============================================================================
// A collection in a temporary folder with tracks for generated files.
struct AnalysisFixture : ::testing::Test
{
    AnalysisFixture()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        tracks_db::analysisTaskProperties::allocate();
        initialiseMagnitudeTable();
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
        rows->setPeakFilesDirectory (folder.getChildFile ("Peak"));
        owner.setDatabase (&rows->getDatabase());
        owner.setTaskManager (&manager);
        BpmSettingsListener::record (75, 150);
    }

    ~AnalysisFixture() override
    {
        owner.cancelAll();
        BpmSettingsListener::forget();
        tandro::test::runPendingMessages();
        collection->close();
    }

    tracks_db::CollectionTrack* add (const juce::String& path)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (path);
        source->values[p::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Song"));
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return dynamic_cast<tracks_db::CollectionTrack*> (rows->getRowById (result.rowId).get());
    }

    juce::File pattern (const juce::String& name, PatternSpec spec)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (writePattern (file, spec));
        return file;
    }

    /** A track of a two-second pattern of its own. */
    tracks_db::CollectionTrack* shortTrack (const juce::String& name)
    {
        PatternSpec spec;
        spec.seconds = 2.0;
        return add (pattern (name, spec).getFullPathName());
    }

    juce::String column (tracks_db::CollectionTrack* track, const juce::String& name)
    {
        auto& db = rows->getDatabase();
        auto held = db.lockConnection();
        sqlite_wrapper::Statement s (db, "SELECT id, " + name + " FROM Music WHERE id=?;");
        if (! db.prepare (s))
            return "<error>";
        s.bindInt64 (track->getRowId());
        if (! s.step() || ! s.hasRow())
            return "<none>";
        if (s.peekColumnType() == SQLITE_NULL)
            return "NULL";
        return s.columnText();
    }

    bool runTask (tracks_db::CollectionTrack* track, uint32_t parts = AnalyseAll)
    {
        return task::Task::runSynchronously (new AnalysisTask (&rows->getDatabase(), track, parts), &manager);
    }

    // The engine's format lists, reader threads and refresh, before what uses them.
    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
    task::TaskManager manager { 2 };
    AnalysisTaskOwner owner;
};

TEST_F (AnalysisFixture, AnAnalysisWritesTempoGainStatusAndPeaks)
{
    PatternSpec spec;
    spec.seconds = 20.0;
    spec.level = 1.0;
    auto* track = add (pattern ("Loud Song.wav", spec).getFullPathName());
    ASSERT_NE (track, nullptr);

    AnalysisTask probe (&rows->getDatabase(), track, AnalyseAll);
    EXPECT_EQ (probe.getStatus(), "Analysis 'Loud Song'");

    EXPECT_TRUE (runTask (track));
    EXPECT_EQ (column (track, "analysisStatus"), "EX");
    EXPECT_NEAR (column (track, "bpm").getDoubleValue(), 120.0, 120.0 * 0.04);
    const auto gain = column (track, "gainDb").getDoubleValue();
    EXPECT_TRUE (gain > -12.0 && gain < 12.0) << gain;

    struct Limit { float measured, stored; };
    for (auto l : { Limit { -15.0f, -12.0f }, Limit { 13.0f, 12.0f }, Limit { 5.5f, 5.5f }, Limit { -12.0f, -12.0f } })
        EXPECT_EQ (AnalysisTask::limitGain (l.measured), l.stored) << l.measured;

    // A full-scale square wave is much louder than the pattern.
    juce::AudioBuffer<float> square (2, 44100 * 3);
    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            square.setSample (c, i, (i / 22) % 2 == 0 ? 0.99f : -0.99f);
    auto squareFile = folder.getChildFile ("square.wav");
    ASSERT_TRUE (druvo::test::writeWav (squareFile, square, 44100.0));
    auto* loud = add (squareFile.getFullPathName());
    EXPECT_TRUE (runTask (loud));
    EXPECT_LT (column (loud, "gainDb").getDoubleValue(), gain - 10.0);
    EXPECT_GE (column (loud, "gainDb").getDoubleValue(), -12.0);

    ASSERT_TRUE (track->getAnalysisFile().existsAsFile());
    tracks_db::AnalysisResult stored;
    EXPECT_EQ (tracks_db::analysisDocument::load (track->getAnalysisFile(), stored), "");
    EXPECT_TRUE (stored.hasPeaks());
    EXPECT_TRUE (stored.hasBeatGrid());
    EXPECT_NEAR (stored.getLengthSeconds(), 20.0, 1e-6);
}

// The tempo and gain an analysis stores are marked as waiting for their tag
// writes in the same transaction: a program stopped before the track heard
// of the result (and queued the writes) finds them at its next start. With
// tag writing off nothing is marked.
TEST_F (AnalysisFixture, AnAnalysisMarksTheTagWritesOfWhatItStores)
{
    PatternSpec spec;
    spec.seconds = 12.0;
    spec.level = 1.0;
    const auto both = juce::String ((juce::int64) p::bpm) + "," + juce::String ((juce::int64) p::gainDb);
    const struct { bool writeTags; juce::String marks; } cases[] = {
        { true, both },
        { false, {} },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tracks_db::CollectionTrackTagger::setWriteTagsEnabled (c.writeTags);
        auto* track = add (pattern (juce::String ("Song ") + (c.writeTags ? "tagged" : "untagged") + ".wav", spec).getFullPathName());
        ASSERT_NE (track, nullptr);
        EXPECT_TRUE (runTask (track));
        EXPECT_EQ (column (track, "analysisStatus"), "EX");
        auto& db = rows->getDatabase();
        juce::StringArray marks;
        {
            auto held = db.lockConnection();
            sqlite_wrapper::Statement s (db, "SELECT property FROM PendingTagWrites WHERE trackID=? ORDER BY property;");
            if (db.prepare (s))
            {
                s.bindInt64 (track->getRowId());
                while (s.step() && s.hasRow())
                    marks.add (juce::String (s.firstColumnInt64()));
            }
        }
        EXPECT_EQ (marks.joinIntoString (","), c.marks);
    }
    tracks_db::CollectionTrackTagger::setWriteTagsEnabled (true);
}

// The analysis thread never reads the track's path, which the message thread
// may change meanwhile: the result goes to the document of the file the task
// was queued for and read.
TEST_F (AnalysisFixture, TheResultGoesToTheDocumentOfThePathTheTaskWasQueuedFor)
{
    PatternSpec spec;
    spec.seconds = 4.0;
    const auto analysed = pattern ("Queued.wav", spec);
    const auto moved = pattern ("Moved.wav", spec);
    auto* track = add (analysed.getFullPathName());
    ASSERT_NE (track, nullptr);

    core::Ref<task::Task> queued (new AnalysisTask (&rows->getDatabase(), track, AnalyseAll));
    track->setValue (lube::Id (p::fullpath), lube::Value::of<lube::StringType> (moved.getFullPathName()));
    ASSERT_EQ (track->getFilePath(), moved.getFullPathName());
    EXPECT_TRUE (task::Task::runSynchronously (queued.get(), &manager));

    const auto peaks = folder.getChildFile ("Peak");
    EXPECT_EQ (tracks_db::AnalysisDocument::readAudioPath (peaks.getChildFile ("Queued.wav.analysis")), analysed.getFullPathName());
    EXPECT_FALSE (peaks.getChildFile ("Moved.wav.analysis").existsAsFile());
}

// Edits still waiting for the record thread when the analysis writes its
// result (an older status, a tempo) must not land afterwards: the collection
// would read them, not the analysis, at the next start.
TEST_F (AnalysisFixture, AWaitingStatusEditDoesNotOverwriteTheResult)
{
    PatternSpec spec;
    spec.seconds = 12.0;
    auto* track = add (pattern ("Waiting.wav", spec).getFullPathName());
    ASSERT_NE (track, nullptr);
    {
        // Holding the connection keeps the record thread's pass waiting.
        auto held = rows->getDatabase().lockConnection();
        track->setAnalysisStatusKind (tracks_db::AnalysisStatus::crashing);
        track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (99.0));
        EXPECT_TRUE (runTask (track));
    }
    rows->stopRecordUpdates();
    EXPECT_EQ (column (track, "analysisStatus"), "EX");
    EXPECT_NEAR (column (track, "bpm").getDoubleValue(), 120.0, 120.0 * 0.04);
}

TEST_F (AnalysisFixture, AnAttachedPluginAnalysesFirstOverItsShareOrAlone)
{
    // The plug-in's hooks as the video host sets them, put back after.
    const auto kept = getAnalysisPluginHooks();
    struct Restore { AnalysisPluginHooks hooks; ~Restore() { setAnalysisPluginHooks (hooks); } } restore { kept };
    bool attached = true;
    double reached = -1.0;
    juce::StringArray given;
    AnalysisPluginHooks hooks;
    hooks.isLoaded = [&attached] { return attached; };
    hooks.forwardAnalysis = [&] (const juce::String& path, task::Task& task, double start, double end)
    {
        given.add (juce::File (path).getFileName() + " " + juce::String (start) + " " + juce::String (end));
        if (reached >= 0.0)
            task.setProgress ((float) reached, true);
    };
    setAnalysisPluginHooks (hooks);

    struct Case { const char* name; uint32_t parts; bool attached; double reached; const char* given; bool ends; const char* status; };
    const Case cases[] = {
        // Everything: its share is the first 20 %, then the program's own.
        { "all.wav", AnalyseAll | AnalysePlugin, true, 20.0, "all.wav 0 20", true, "EX" },
        // The plug-in alone: the whole progress is its.
        { "alone.wav", AnalysePlugin, true, 100.0, "alone.wav 0 100", true, "ST" },
        // Left below its share: the task ends there, before the program's own.
        { "short.wav", AnalyseAll | AnalysePlugin, true, 10.0, "short.wav 0 20", false, "ST" },
        // Not asked, or none attached: not given.
        { "none.wav", AnalyseAll, true, 20.0, "", true, "EX" },
        { "detached.wav", AnalyseAll | AnalysePlugin, false, 20.0, "", true, "EX" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        attached = c.attached;
        reached = c.reached;
        given.clear();
        PatternSpec spec;
        spec.seconds = 4.0;
        auto* track = add (pattern (c.name, spec).getFullPathName());
        EXPECT_EQ (runTask (track, c.parts), c.ends);
        EXPECT_EQ (given.joinIntoString ("|"), juce::String (c.given));
        EXPECT_EQ (column (track, "analysisStatus"), c.status);
    }
}

TEST_F (AnalysisFixture, ResultsWithoutTempoOrGainWriteNeitherColumn)
{
    // 20 s at 8000 Hz: no tempo estimator; 37800 Hz: no gain tables.
    struct Case { double rate; bool tempo, gain; };
    for (auto c : { Case { 8000.0, false, true }, Case { 37800.0, true, false } })
    {
        SCOPED_TRACE (c.rate);
        PatternSpec spec;
        spec.seconds = 12.0;
        spec.rate = c.rate;
        auto* track = add (pattern ("rate" + juce::String ((int) c.rate) + ".wav", spec).getFullPathName());
        // A column the result does not hold keeps what it had.
        auto& db = rows->getDatabase();
        {
            auto held = db.lockConnection();
            db.execute ("UPDATE Music SET bpm = -1, gainDb = -99 WHERE id = " + juce::String (track->getRowId()) + ";");
        }
        EXPECT_TRUE (runTask (track));
        EXPECT_EQ (column (track, "analysisStatus"), "EX");
        EXPECT_EQ (column (track, "bpm").getDoubleValue() != -1.0, c.tempo) << column (track, "bpm");
        EXPECT_EQ (column (track, "gainDb").getDoubleValue() != -99.0, c.gain) << column (track, "gainDb");
    }
}

TEST_F (AnalysisFixture, BadFilesGetAStatusAndNothingCrashes)
{
    auto cut = folder.getChildFile ("cut.wav");
    {
        PatternSpec spec;
        spec.seconds = 3.0;
        writePattern (cut, spec);
        juce::MemoryBlock bytes;
        cut.loadFileAsData (bytes);
        cut.replaceWithData (bytes.getData(), 200);
    }
    auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    auto text = folder.getChildFile ("text.mp3");
    text.replaceWithText ("this is not audio at all");
    auto headerOnly = folder.getChildFile ("header.wav");
    {
        juce::AudioBuffer<float> none (2, 1);
        druvo::test::writeWav (headerOnly, none, 44100.0);
        juce::MemoryBlock bytes;
        headerOnly.loadFileAsData (bytes);
        headerOnly.replaceWithData (bytes.getData(), 44);
    }
    auto folderLikeATrack = folder.getChildFile ("folder.wav");
    folderLikeATrack.createDirectory();
    auto missing = folder.getChildFile ("missing.wav");

    struct Case { juce::File file; juce::StringArray statuses; };
    for (auto& c : { Case { cut, { "EX", "CR" } }, Case { empty, { "CR" } }, Case { text, { "CR", "EX" } },
                     Case { headerOnly, { "EX", "CR" } }, Case { folderLikeATrack, { "CR" } }, Case { missing, { "MI" } } })
    {
        SCOPED_TRACE (c.file.getFileName());
        auto* track = add (c.file.getFullPathName());
        EXPECT_TRUE (runTask (track));
        EXPECT_TRUE (c.statuses.contains (column (track, "analysisStatus"))) << column (track, "analysisStatus");
    }
}

TEST_F (AnalysisFixture, CancellingKeepsStartedAndFreesTheSlot)
{
    PatternSpec spec;
    spec.seconds = 30.0;
    auto* track = add (pattern ("long.wav", spec).getFullPathName());

    struct Canceller : task::TaskListener
    {
        void taskCancelled (task::Task*) override {}
        void taskFinished (task::Task*) override {}
        void taskProgressChanged (task::Task* t, float) override { t->requestCancel(); }
    } canceller;

    core::Ref<AnalysisTask> analysis (new AnalysisTask (&rows->getDatabase(), track, AnalyseAll));
    analysis->addListener (&canceller);
    EXPECT_FALSE (analysis->execute (&manager));
    analysis->removeListener (&canceller);
    EXPECT_EQ (column (track, "analysisStatus"), "ST");
    EXPECT_EQ (analysis->getSlot(), nullptr);

    const juce::ScopedLock held (getAnalysisQueueLock());
    for (auto* slot : getAnalysisQueue())
        EXPECT_EQ (slot->getOwner(), nullptr);
}

TEST_F (AnalysisFixture, TwoTasksUseTwoSlotsAndAFreedSlotIsReused)
{
    PatternSpec spec;
    spec.seconds = 2.0;
    auto file = pattern ("short.wav", spec);
    auto* track = add (file.getFullPathName());
    AnalysisTask first (nullptr, track, AnalyseLength), second (nullptr, track, AnalyseLength),
        third (nullptr, track, AnalyseLength);

    const juce::ScopedLock held (getAnalysisQueueLock());
    auto* a = acquireAnalysisSlot();
    ASSERT_TRUE (a->prepare (first));
    auto* b = acquireAnalysisSlot();
    ASSERT_TRUE (b->prepare (second));
    EXPECT_NE (a, b);
    a->release();
    EXPECT_EQ (first.getSlot(), nullptr);
    auto* c = acquireAnalysisSlot();
    EXPECT_EQ (c, a);
    EXPECT_EQ (getAnalysisQueue().back(), a);
    b->release();
}

TEST_F (AnalysisFixture, AHeaderClaimingMoreThanTheFileHoldsIsAnalysedOnlyAsFarAsItCan)
{
    // Two seconds of FLAC whose header claims 2^36 - 1 samples (18 days).
    const auto file = folder.getChildFile ("claims.flac");
    {
        juce::AudioBuffer<float> sine (1, 88200);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 44100.0f));
        juce::FlacAudioFormat flac;
        ASSERT_TRUE (tandro::test::writeAudioFile (flac, file, sine, 44100.0, 16, 0));
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    b[21] = (juce::uint8) (b[21] | 0x0f);
    for (int i = 22; i < 26; ++i)
        b[i] = 0xff;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    auto* track = add (file.getFullPathName());
    AnalysisTask task (nullptr, track, AnalyseLength | AnalysePeaks);
    const juce::ScopedLock held (getAnalysisQueueLock());
    auto* slot = acquireAnalysisSlot();
    ASSERT_TRUE (slot->prepare (task));
    ASSERT_NE (slot->getReader(), nullptr);
    const auto longest = tracks::longestPlausibleSeconds (file);
    EXPECT_EQ (slot->getReader()->lengthInSamples, 88200) << "the reader takes the length the frames hold, not the header's";
    EXPECT_LE (slot->length, (int32_t) (longest * 44100.0) + 1);
    EXPECT_GE (slot->length, 88200) << "the sound itself is analysed";
    slot->release();
}

TEST_F (AnalysisFixture, ADeckLoadOfAnUnanalysedTrackAnalysesItAtOnce)
{
    PatternSpec spec;
    spec.seconds = 12.0;
    auto* track = add (pattern ("load.wav", spec).getFullPathName());
    EXPECT_FALSE (track->getAnalysisFile().existsAsFile());

    owner.analyzeForLoad (track, AnalyseAll);
    EXPECT_EQ (column (track, "analysisStatus"), "EX");
    EXPECT_GT (column (track, "bpm").getDoubleValue(), 0.0);
    EXPECT_NE (column (track, "gainDb"), "NULL");
    ASSERT_TRUE (track->getAnalysisFile().existsAsFile());
    EXPECT_TRUE (track->getAnalysisResult()->hasPeaks());
    EXPECT_EQ (track->getAnalysisStatusKind(), tracks_db::AnalysisStatus::existing);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return owner.getNumTasks() == 0; }));

    // A missing file is not analysed: its status is refreshed.
    auto* gone = add (folder.getChildFile ("gone.wav").getFullPathName());
    owner.analyzeForLoad (gone, AnalyseAll);
    EXPECT_TRUE (gone->isSourceMissing());
    EXPECT_EQ (owner.getNumTasks(), 0);
}

// A grid another program gave the track (an import stores it as a grid
// edit does) is the track's grid until the DJ analyses the track again or
// edits the grid. A load asks only for what the track lacks (peaks and
// length): its result holds no grid, and neither it nor the copies the task
// publishes as it goes may take the imported one away; nor may an analysis
// that finds no tempo at all.
TEST_F (AnalysisFixture, AnImportedGridStaysUntilTheTrackIsAnalysedAgainOrItsGridEdited)
{
    struct GridWatch final : tracks_db::AnalysisResultListener
    {
        void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t) override
        {
            if (result != nullptr && ! result->hasBeatGrid())
                lost = true;
        }
        bool lost = false;
    };
    struct Grid { double tempo, firstBeat; };
    const auto gridOf = [] (tracks_db::AnalysisResult& result)
    {
        auto& grid = result.lockBeatGrid();
        const Grid found { grid.isEmpty() ? 0.0 : grid.getTempoAt (0.0), grid.isEmpty() ? -1.0 : grid.getFirstBeatPosition (0.0) };
        result.unlockBeatGrid();
        return found;
    };

    enum Step { load, analysisWithoutTempo, analysisAgain, gridEdit };
    struct Case { const char* name; Step step; double rate; double tempo, firstBeat; bool peaks; };
    const Case cases[] = {
        { "the load's analysis of peaks and length keeps it", load, 44100.0, 125.0, 240.0, true },
        { "an analysis finding no tempo keeps it", analysisWithoutTempo, 8000.0, 125.0, 240.0, true },
        { "the DJ's analysis replaces it with the grid it finds", analysisAgain, 44100.0, 120.0, -2.0, true },
        { "a grid edit replaces it", gridEdit, 44100.0, 130.0, 100.0, false },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PatternSpec spec;
        spec.seconds = 12.0;
        spec.rate = c.rate;
        auto* track = add (pattern ("imported" + juce::String (++n) + ".wav", spec).getFullPathName());
        ASSERT_NE (track, nullptr);
        // As the library import stores it.
        track->setBeatGrid (tracks::StraightBeatGrid (125.0, 240.0, 12000.0, 240.0));
        ASSERT_TRUE (track->getAnalysisFile().existsAsFile());

        GridWatch watch;
        track->addAnalysisResultListener (&watch);
        switch (c.step)
        {
            case load: owner.analyzeForLoad (track, AnalyseLength | AnalysePeaks); break;
            case analysisWithoutTempo:
            case analysisAgain: EXPECT_TRUE (runTask (track)); break;
            case gridEdit: track->setBeatGrid (tracks::StraightBeatGrid (130.0, 100.0, 12000.0, 100.0)); break;
        }
        tandro::test::runPendingMessages();
        track->removeAnalysisResultListener (&watch);
        EXPECT_FALSE (watch.lost) << "the deck's result went without a grid on the way";

        tracks_db::AnalysisResult stored;
        ASSERT_EQ (tracks_db::analysisDocument::load (track->getAnalysisFile(), stored), "");
        for (auto* result : { &stored, track->getAnalysisResult().get() })
        {
            const auto grid = gridOf (*result);
            if (c.firstBeat < -1.0)
            {
                // What the analysis found in the 120 BPM pattern.
                EXPECT_NEAR (grid.tempo, c.tempo, c.tempo * 0.04);
                EXPECT_NEAR (result->getTempo(), grid.tempo, 0.01);
            }
            else
            {
                EXPECT_DOUBLE_EQ (grid.tempo, c.tempo);
                EXPECT_DOUBLE_EQ (grid.firstBeat, c.firstBeat);
                EXPECT_DOUBLE_EQ (result->getTempo(), c.tempo);
            }
            EXPECT_EQ (result->hasPeaks(), c.peaks);
        }
        if (c.step != gridEdit)
        {
            EXPECT_EQ (column (track, "analysisStatus"), "EX");
        }
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return owner.getNumTasks() == 0; }));
    }
}

TEST_F (AnalysisFixture, CancelAllMarksTheTracksMissingInOneTransaction)
{
    PatternSpec spec;
    spec.seconds = 2.0;
    auto file = pattern ("batch.wav", spec);
    std::vector<tracks_db::CollectionTrack*> tracks;
    for (int i = 0; i < 3; ++i)
    {
        auto copy = folder.getChildFile ("batch" + juce::String (i) + ".wav");
        file.copyFileTo (copy);
        tracks.push_back (add (copy.getFullPathName()));
    }

    manager.deferNewJobs(); // the jobs wait
    for (auto* t : tracks)
        owner.queueAnalysis (t, AnalyseAll);
    owner.queueAnalysis (tracks[0], AnalyseAll); // one task per track
    EXPECT_EQ (owner.getNumTasks(), 3);

    owner.cancelAll();
    manager.releaseDeferredJobs();
    EXPECT_EQ (owner.getNumTasks(), 0);
    for (auto* t : tracks)
    {
        EXPECT_EQ (column (t, "analysisStatus"), "MI");
        EXPECT_EQ (t->getAnalysisStatusKind(), tracks_db::AnalysisStatus::missing);
    }
    auto& db = rows->getDatabase();
    sqlite_wrapper::Statement temp (db, "SELECT count(*) FROM sqlite_temp_master WHERE name='AnalysisTaskOwnerIdsTable';");
    ASSERT_TRUE (db.prepare (temp));
    ASSERT_TRUE (temp.step());
    EXPECT_EQ (temp.firstColumnInt(), 0);

    // Without a database the marking is skipped and the tasks still go.
    owner.setDatabase (nullptr);
    manager.deferNewJobs();
    owner.queueAnalysis (tracks[1], AnalyseAll);
    owner.cancelAll();
    manager.releaseDeferredJobs();
    EXPECT_EQ (owner.getNumTasks(), 0);
    owner.setDatabase (&rows->getDatabase());
}

} // namespace

namespace
{
// The disk of a track being analysed stops answering (a share gone, a stick
// that hangs): the quit's calling off and the module's end wait a bounded
// time, the track is marked as cut short, and the analysis keeps its slot
// (reader, analysers, buffer) until its read returns, then lets go of it
// without writing anything.
TEST_F (AnalysisFixture, AnAnalysisWhoseDiskStopsAnsweringHoldsNoWaitAndKeepsWhatItUses)
{
    tandro::test::FailingDisk disk (folder.getChildFile ("files"), folder.getChildFile ("share"), tandro::test::failingDiskToolPath());
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    PatternSpec spec;
    spec.seconds = 60.0;
    ASSERT_TRUE (writePattern (disk.getFilesFolder().getChildFile ("stalled.wav"), spec));
    auto* track = add (disk.getFolder().getChildFile ("stalled.wav").getFullPathName());
    manager.setSuspendWaitMs (500);

    // The analysis reads (every call of the disk a little slow), then the disk stops answering.
    disk.set ("slow 20");
    owner.queueAnalysis (track, AnalyseAll);
    const auto reading = [&]
    {
        const juce::ScopedLock held (getAnalysisQueueLock());
        for (auto* slot : getAnalysisQueue())
            if (slot->getOwner() != nullptr && slot->getReader() != nullptr)
                return true;
        return false;
    };
    ASSERT_TRUE (tandro::test::waitUntil (reading));
    disk.set ("stall");
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return disk.hasStalledCall(); }));

    const auto started = juce::Time::getMillisecondCounter();
    owner.cancelAll();
    EXPECT_EQ (owner.getNumTasks(), 0);
    EXPECT_EQ (column (track, "analysisStatus"), "MI");
    owner.shutdownTasks();
    manager.removeAllJobs();
    const int leftBefore = getNumSlotsLeftToTheirTasks();
    destroyAnalysisQueue();
    EXPECT_EQ (getNumSlotsLeftToTheirTasks(), leftBefore + 1);
    // One bounded wait at most (the first), however busy the machine.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u);
    EXPECT_EQ (manager.getPool().getGivenUpJobNames(), juce::StringArray ("Analysis"));
    EXPECT_TRUE (disk.hasStalledCall());

    // The disk answers again: the analysis, called off, ends at once and writes nothing.
    disk.set ("ok");
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return manager.getPool().getNumJobs() == 0; }));
    tandro::test::runPendingMessages();
    EXPECT_EQ (column (track, "analysisStatus"), "MI");
    EXPECT_EQ (track->getAnalysisStatusKind(), tracks_db::AnalysisStatus::missing);
    // It let go of its slot: the slot can go now.
    EXPECT_EQ (releaseSlotsLeftToTheirTasks(), 0);
}

TEST_F (AnalysisFixture, CancellingAllSparesAnAnalysisThatWroteItsResult)
{
    auto* done = shortTrack ("done.wav");
    auto* waiting = shortTrack ("waiting.wav");

    // The first analysis ran to its end on the pool; its end is not yet heard
    // here (no message has run) when everything is called off.
    owner.queueAnalysis (done, AnalyseAll);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return column (done, "analysisStatus") == "EX"; }));
    manager.deferNewJobs();
    owner.queueAnalysis (waiting, AnalyseAll);
    EXPECT_EQ (owner.getNumTasks(), 2);
    owner.cancelAll();
    manager.releaseDeferredJobs();

    EXPECT_EQ (column (done, "analysisStatus"), "EX");
    EXPECT_EQ (column (waiting, "analysisStatus"), "MI");
    EXPECT_EQ (waiting->getAnalysisStatusKind(), tracks_db::AnalysisStatus::missing);
}

TEST_F (AnalysisFixture, CrashedTracksAreQueuedOnlyWhenConfirmed)
{
    auto* track = shortTrack ("crashed.wav");
    track->setAnalysisStatusKind (tracks_db::AnalysisStatus::crashing);
    // The edit is written by the record thread; written now, so that it cannot
    // land after the bulk "QU" below.
    rows->getRecordUpdateThread().runPass();
    auto* instance = AnalysisTaskOwner::getInstance();
    instance->setDatabase (&rows->getDatabase());
    instance->setTaskManager (&manager);

    int asked = 0;
    druvo::test::ScopedBehaviour behaviour;
    behaviour->confirmAnalysis = [&] { ++asked; return false; };
    auto declined = AnalysisCommand::confirmAndRun ({ track }, AnalyseAll);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (declined->getCode(), 0);
    EXPECT_EQ (declined->getMessage(), lube::Status::abortedText);
    EXPECT_EQ (instance->getNumTasks(), 0);

    behaviour->confirmAnalysis = [&] { ++asked; return true; };
    manager.deferNewJobs();
    auto accepted = AnalysisCommand::confirmAndRun ({ track }, AnalyseAll);
    EXPECT_EQ (accepted->getCode(), 0);
    EXPECT_EQ (instance->getNumTasks(), 1);
    EXPECT_EQ (column (track, "analysisStatus"), "QU");
    instance->cancelAll();
    manager.releaseDeferredJobs();
    behaviour->confirmAnalysis = {};

    // Nothing selected: code 11.
    AnalysisCommand nothing (stuff::Uri(), AnalyseAll);
    auto result = nothing.execute();
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getCode(), 11);
    CancelAnalysisCommand cancelNothing ((stuff::Uri()));
    EXPECT_EQ (cancelNothing.execute()->getCode(), 11);
    EXPECT_FALSE (hasCollectionTrack ({}));
    EXPECT_TRUE (hasCollectionTrack ({ track }));
    instance->setTaskManager (nullptr);
    instance->setDatabase (nullptr);
}

TEST_F (AnalysisFixture, QueuedBatchesRunOnThePool)
{
    PatternSpec spec;
    spec.seconds = 11.0;
    std::vector<tracks_db::CollectionTrack*> tracks;
    for (int i = 0; i < 3; ++i)
        tracks.push_back (add (pattern ("pool" + juce::String (i) + ".wav", spec).getFullPathName()));
    for (auto* t : tracks)
        owner.queueAnalysis (t, AnalyseAll);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return owner.getNumTasks() == 0; }, 120000));
    for (auto* t : tracks)
        EXPECT_EQ (column (t, "analysisStatus"), "EX");
}
} // namespace
