#pragma once

// A deck processor with a click track on a known grid, rendered offline, and
// a test driver that plays the deck object's part on the message thread: the
// load hand-shake and the reset step after a change of source.

#include "ScopedEngine.h"
#include "SourceChainTestSupport.h"

#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <lunet/lunet_Library.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>

namespace druvo::test
{
constexpr double deckRate = 44100.0;
constexpr int deckBlock = 256;
constexpr double clickBpm = 120.0; // a beat every 500 ms = 22050 frames
constexpr int clickFrames = 64;

/** Channel 0: a click of clickFrames frames on every beat at 120 BPM (first
    beat at 0). Channel 1: the frame's own index modulo 65536 (indexValue), so
    a render tells which source frame each output frame came from. */
class ClickReader : public juce::AudioFormatReader
{
public:
    explicit ClickReader (juce::int64 length) : juce::AudioFormatReader (nullptr, "Click")
    {
        sampleRate = deckRate;
        bitsPerSample = 32;
        lengthInSamples = length;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    /** The frame index modulo 65536, exact in 16 bits (memory-resident audio is kept in 16 bits). */
    static float indexValue (juce::int64 f) noexcept { return (float) ((double) (f & 0xffff) - 32768.0) / 32768.0f; }

    static float click (juce::int64 f) noexcept
    {
        const auto inBeat = f % 22050;
        return inBeat < clickFrames ? 0.8f * (1.0f - (float) inBeat / clickFrames) : 0.0f;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
        {
            if (dest[c] == nullptr)
                continue;
            auto* out = reinterpret_cast<float*> (dest[c]) + offset;
            for (int i = 0; i < n; ++i)
            {
                const auto f = start + i;
                out[i] = f < 0 || f >= lengthInSamples ? 0.0f : (c == 0 ? click (f) : indexValue (f));
            }
        }
        return true;
    }
};

/** A loaded click track of the given length (ms) at 120 BPM, decoded into
    memory by the running engine's loading thread. */
inline MediaSource* makeClickSource (double lengthMs)
{
    auto* reader = new ExtendedCachedAudioFormatReader (new ClickReader ((juce::int64) std::llround (lengthMs * deckRate / 1000.0)));
    auto* source = new MediaSource (reader, nullptr);
    source->setBpm ((float) clickBpm);
    tandro::test::waitUntil ([source] { return source->getLoadedRange().length >= 1.0; }, 20000);
    return source;
}

/** A grid of 120 BPM with its first beat at 0. */
inline std::unique_ptr<tracks::BeatGridBase> clickGrid (double lengthMs)
{
    return std::make_unique<tracks::StraightBeatGrid> (clickBpm, 0.0, lengthMs, 0.0);
}

/** The deck object's change of source: lowers both hand-shake bytes, hands the
    source over and polls up to 1000 times (waiting between polls) until it is
    current; gives up with clearPendingMediaSource. */
template <class Wait>
bool handOverSource (PlayerAudioProcessor& deck, MediaSource* source, Wait wait)
{
    deck.loadConfirmed.store (0);
    deck.sourceAdopted.store (0);
    deck.setPendingMediaSource (source);
    for (int poll = 0; poll < 1000; ++poll)
    {
        if (deck.getMediaSource() == source)
        {
            deck.loadConfirmed.store (1);
            return true;
        }
        wait();
    }
    deck.clearPendingMediaSource();
    deck.loadConfirmed.store (1);
    return false;
}

/** A deck processor prepared at 44.1 kHz, rendered in blocks on this thread,
    with the deck object's load hand-shake, and the engine that decodes its
    sources. */
struct DeckFixture
{
    explicit DeckFixture (int blockToUse = deckBlock) : blockFrames (blockToUse)
    {
        lunet::Library::initialise();
        deck.prepareToPlay (deckRate, blockToUse);
        deck.setParameter (PlayerAudioProcessor::pitchModeParam, 0.0f); // resample: exact positions
    }

    ~DeckFixture()
    {
        unload();
        MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    }

    /** Renders one block; with check, under the real-time guard (failures are counted). */
    juce::AudioBuffer<float>& render (int frames = 0, bool check = true)
    {
        const int n = frames > 0 ? frames : blockFrames;
        block.setSize (2, n, false, false, true);
        juce::MidiBuffer midi;
        if (check)
        {
            tandro::test::ScopedRealtimeCheck guard;
            deck.processBlock (block, midi);
            // Nothing allocated, freed, locked or read (the track's rate is the device's).
            if (! guard.allocationFree() || guard.ioCalls() != 0 || guard.lockWaits() != 0)
            {
                if (realtimeViolations++ == 0)
                    ADD_FAILURE() << guard.summary();
            }
        }
        else
        {
            deck.processBlock (block, midi);
        }
        framesRendered += n;
        return block;
    }

    /** Renders blocks until the total reaches frames, appending them to `out` when given. */
    void renderFrames (long long frames, juce::AudioBuffer<float>* out = nullptr)
    {
        while (frames > 0)
        {
            const int n = (int) std::min<long long> (frames, blockFrames);
            auto& b = render (n);
            if (out != nullptr)
                append (*out, b);
            frames -= n;
        }
    }

    static void append (juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& b)
    {
        const int at = out.getNumChannels() == 2 ? out.getNumSamples() : 0;
        juce::AudioBuffer<float> longer (2, at + b.getNumSamples());
        for (int c = 0; c < 2; ++c)
        {
            if (at > 0)
                longer.copyFrom (c, 0, out, c, 0, at);
            longer.copyFrom (c, at, b, c, 0, b.getNumSamples());
        }
        out = std::move (longer);
    }

    /** The deck object's change of source: hands over and polls (one block per poll) until it is current. */
    bool handOver (MediaSource* source)
    {
        return handOverSource (deck, source, [this] { render(); });
    }

    /** The reset step after a change of source. */
    void resetStep (bool resetPitch)
    {
        deck.setPendingBeatGrid (PlayerAudioProcessor::sharedEmptyGrid());
        deck.endHold();
        deck.resetForLoad (true, true, resetPitch);
    }

    bool load (MediaSource* source, double gridLengthMs = 0.0)
    {
        if (deck.getMediaSource() != nullptr && deck.getMediaSource() != source)
            unload();
        if (! handOver (source))
            return false;
        resetStep (false);
        if (gridLengthMs > 0.0)
            deck.setPendingBeatGrid (*clickGrid (gridLengthMs));
        render();
        return true;
    }

    bool unload()
    {
        auto* old = deck.getMediaSource();
        if (old == nullptr)
            return true;
        if (! handOver (nullptr))
            return false;
        resetStep (false);
        old->releaseResources();
        delete old;
        return true;
    }

    /** Channel 1 carries the source frame index (modulo 65536) of each output frame. */
    static juce::int64 sourceFrameAt (const juce::AudioBuffer<float>& b, int frame)
    {
        return (juce::int64) std::llround ((double) b.getSample (1, frame) * 32768.0 + 32768.0);
    }

    /** The distance of two frame indices modulo 65536, in -32768 ... 32767. */
    static double frameDistance (juce::int64 a, juce::int64 b)
    {
        auto d = (a - b) & 0xffff;
        return (double) (d >= 32768 ? d - 65536 : d);
    }

    void set (int index, float value) { deck.setParameter (index, value); }
    float get (int index) const { return deck.getValue (index); }

    ScopedEngine engine;
    PlayerAudioProcessor deck;
    int blockFrames;
    juce::AudioBuffer<float> block;
    long realtimeViolations = 0;
    long long framesRendered = 0;
};

/** Counts the parameter-change messages a deck sends (message thread). */
struct ParameterLog : juce::AudioProcessorListener
{
    explicit ParameterLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ParameterLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count (int index) const
    {
        int n = 0;
        for (const auto& c : changes)
            n += c.first == index ? 1 : 0;
        return n;
    }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> changes;
};
} // namespace druvo::test
