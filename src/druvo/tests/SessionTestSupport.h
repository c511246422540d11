#pragma once

// Pieces of the session graph tests: a deck double (a click track with a beat
// clock, standing in for the deck processor), media sources over generated
// samples, a driver that loads a sample player as its owner does, and a
// recorder sink double.

#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session/druvo_SessionDeck.h>

#include "SourceChainTestSupport.h"

#include <TestSupport.h>

#include <tracks/tracks_BeatGrid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace druvo::test
{
/** A reader of a click track: a 10 ms decaying 1 kHz burst on every beat. */
class ClickTrackReader : public juce::AudioFormatReader
{
public:
    ClickTrackReader (double bpm, double seconds, double rate = 44100.0, float amplitude = 0.5f)
        : juce::AudioFormatReader (nullptr, "Clicks"), beatFrames (rate * 60.0 / bpm), level (amplitude)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = (juce::int64) (seconds * rate);
        numChannels = 2;
        usesFloatingPointData = true;
    }

    static float clickAt (juce::int64 f, double beatFrames, double rate, float level)
    {
        const double phase = std::fmod ((double) f, beatFrames);
        const double burst = rate / 100.0;
        if (phase >= burst)
            return 0.0f;
        return level * (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * phase / rate) * (1.0 - phase / burst));
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                for (int i = 0; i < n; ++i)
                {
                    const auto f = start + i;
                    out[i] = f < 0 || f >= lengthInSamples ? 0.0f : clickAt (f, beatFrames, sampleRate, level) * (c == 0 ? 1.0f : 0.8f);
                }
            }
        return true;
    }

private:
    double beatFrames;
    float level;
};

/** A media source in memory over a reader (waits until it is decoded). */
inline std::unique_ptr<MediaSource> memorySource (juce::AudioFormatReader* reader)
{
    auto source = std::make_unique<MediaSource> (new ExtendedCachedAudioFormatReader (reader), nullptr);
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return source->getLoadedRange().length >= 1.0; }, 20000));
    return source;
}

/** Loads a sample player the way its owner does, and renders one block so that it adopts the source and the grid.
    The player owns an adopted source (it deletes it with itself). */
inline void loadSample (SamplePlayerAudioProcessor& player, MediaSource* source, const tracks::BeatGridBase& grid, int blockFrames = 256)
{
    auto* previous = player.getSource();
    player.processingEnabled = false;
    player.sourceAdopted = false;
    player.clearPendingMediaSource();
    player.setPendingBeatGrid (grid);
    player.setPendingMediaSource (source);
    juce::AudioBuffer<float> block (2, blockFrames);
    juce::MidiBuffer midi;
    player.processBlock (block, midi);
    EXPECT_EQ (player.getSource(), source);
    player.processingEnabled = true;
    if (previous != source)
        delete previous; // the owner deletes the replaced source once it sees the new one adopted
    player.reset();
}

/** A deck double: plays a click track of its tempo from its position, and is its own beat clock. */
class ClickDeck : public DruvoAudioProcessor, public BeatClock, public SessionDeck
{
public:
    explicit ClickDeck (double bpm = 120.0, float amplitude = 0.5f) : DruvoAudioProcessor ("Deck", 0, 2), tempo (bpm), level (amplitude) {}

    // Message thread
    void play (bool on) { playing = on; }
    void setTempo (double bpm) { tempo = bpm; }
    void setPositionMs (double ms) { positionMs = ms; }
    double getPositionMs() const { return positionMs; }

    // DruvoAudioProcessor
    void prepareToPlay (double r, int) override { rate = r; }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
    {
        const int n = b.getNumSamples();
        if (! playing || rate <= 0.0)
        {
            b.clear();
            return;
        }
        const double beatFrames = rate * 60.0 / tempo;
        const double startFrame = positionMs * rate / 1000.0;
        for (int i = 0; i < n; ++i)
        {
            const float v = ClickTrackReader::clickAt ((juce::int64) std::llround (startFrame) + i, beatFrames, rate, level);
            b.setSample (0, i, v);
            b.setSample (1, i, 0.8f * v);
        }
        positionMs += n * 1000.0 / rate;
        ++blocks;
    }

    // BeatClock
    double msToPreviousBeat (int resolution, double offset) const override
    {
        if (! playing)
            return 0.0;
        return -std::fmod (positionMs - offset, beatLengthMs (resolution));
    }
    double msToNextBeat (int resolution, double offset) const override
    {
        if (! playing)
            return 0.0;
        const double len = beatLengthMs (resolution);
        const double phase = std::fmod (positionMs - offset, len);
        return phase == 0.0 ? 0.0 : len - phase;
    }
    double msToNearestBeat (int r, double o) const override
    {
        const double p = msToPreviousBeat (r, o), x = msToNextBeat (r, o);
        return -p < x ? p : x;
    }
    double getTempo (bool) const override { return tempo; }
    bool isRunning() const override { return playing; }
    bool hasTempoChanged() const override { return true; }

    // SessionDeck
    juce::AudioProcessor& getProcessor() override { return *this; }
    BeatClock& getBeatClock() override { return *this; }
    bool isPlaying() const override { return playing; }
    double getElapsedPosition() const override { return positionMs; }
    void copyStateFrom (SessionDeck& other) override
    {
        playing = other.isPlaying();
        tempo = other.getBeatClock().getTempo (false);
        ++copies;
    }
    void seekTo (double ms, int, bool) override { positionMs = ms; ++seeks; }
    void adoptPendingBeatGrid() override { ++gridAdoptions; }
    void setBaseTempo (double bpm) override { baseTempo = bpm; ++baseTempoCalls; }
    BeatClock* getPendingActionClock() const override { return pendingActionClock; }
    bool controlMayScratch() const override { return false; }
    void setExternalFrames (const ControlFrame* frames, int count, bool present, const ControlChannelStatus& s, bool idle) override
    {
        lastFrameCount = count;
        lastFramesPresent = present;
        lastFrame = count > 0 && frames != nullptr ? frames[0] : ControlFrame {};
        lastStatus = s;
        lastIdle = idle;
    }
    bool alignClockTo (BeatClock& source, bool tempoOnly, int, bool) override
    {
        tempo = source.getTempo (false);
        ++alignments;
        lastAlignmentTempoOnly = tempoOnly;
        return false;
    }
    void setControlModeSwitches (bool automatic, bool scratch) override { modeSwitches = { automatic, scratch }; }

    bool playing = false;
    double tempo, rate = 0.0, positionMs = 0.0, baseTempo = -1.0;
    float level;
    BeatClock* pendingActionClock = nullptr;
    int copies = 0, seeks = 0, gridAdoptions = 0, alignments = 0, baseTempoCalls = 0, blocks = 0;
    bool lastAlignmentTempoOnly = false;
    int lastFrameCount = -1;
    bool lastFramesPresent = true, lastIdle = false;
    ControlFrame lastFrame;
    ControlChannelStatus lastStatus;
    std::pair<bool, bool> modeSwitches { false, false };
};

/** A session over two click decks; the decks stay reachable. */
struct ClickSession
{
    explicit ClickSession (settings::SettingsManager* settings, double tempoA = 120.0, double tempoB = 120.0)
        : session ([this, tempoA, tempoB] (int i) {
              auto deck = std::make_unique<ClickDeck> (i == 0 ? tempoA : tempoB);
              (i == 0 ? a : b) = deck.get();
              return deck;
          }, settings)
    {
    }

    ClickDeck* a = nullptr;
    ClickDeck* b = nullptr;
    SessionAudioProcessor session;
};

/** A recorder back end double: keeps the channels it was handed (room made beforehand). */
class RecorderSinkDouble : public RecorderTap
{
public:
    explicit RecorderSinkDouble (int frames) : taken (SessionAudioProcessor::numRecorderChannels, frames) { taken.clear(); }

    bool isRecording() const override { return recording; }
    void audioDeviceIOCallback (const float* const* inputs, int numInputs, float* const*, int numOutputs, int n) override
    {
        lastInputs = numInputs;
        lastOutputs = numOutputs;
        for (int c = 0; c < numInputs && c < taken.getNumChannels(); ++c)
        {
            pointers[(size_t) c] = inputs[c];
            if (written + n <= taken.getNumSamples())
                taken.copyFrom (c, written, inputs[c], n);
        }
        written += n;
        ++calls;
    }

    bool recording = true;
    juce::AudioBuffer<float> taken;
    std::array<const float*, SessionAudioProcessor::numRecorderChannels> pointers {};
    int written = 0, calls = 0, lastInputs = 0, lastOutputs = 0;
};
} // namespace druvo::test
