#pragma once

// Synthetic readers and sources for the playback-chain tests: every frame
// carries its own index, so a test can tell which frame it got and with
// which gain.

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace druvo::test
{
/** The value of a frame in channel 0 (channel 1 carries its negative); exact in floats. */
inline float frameValue (juce::int64 frame)
{
    return (float) ((double) (frame + 1) / 1048576.0);
}

/** The frame whose value v is (gain 1). */
inline juce::int64 frameOf (float v)
{
    return (juce::int64) std::llround ((double) std::abs (v) * 1048576.0) - 1;
}

/** A float reader of length frames whose frames carry frameValue; zeros outside. */
class RampReader : public juce::AudioFormatReader
{
public:
    explicit RampReader (juce::int64 length, double rate = 44100.0, float constant = 0.0f)
        : juce::AudioFormatReader (nullptr, "Ramp"), constantValue (constant)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = length;
        numChannels = 2;
        usesFloatingPointData = true;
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
                const float v = f < 0 || f >= lengthInSamples ? 0.0f : (constantValue != 0.0f ? constantValue : frameValue (f));
                out[i] = c == 0 ? v : -v;
            }
        }
        reads.fetch_add (1);
        return true;
    }

    std::atomic<int> reads { 0 };

private:
    float constantValue;
};

/** A positionable source over a reader whose reads can be held up by the test
    (a closed gate blocks the reading thread until it opens); it records the
    ranges it was asked for. */
class GatedSource : public juce::PositionableAudioSource
{
public:
    explicit GatedSource (juce::AudioFormatReader* reader) : inner (reader, true) {}

    void prepareToPlay (int block, double rate) override { inner.prepareToPlay (block, rate); }
    void releaseResources() override { inner.releaseResources(); }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        {
            std::unique_lock<std::mutex> sl (mutex);
            reads.push_back ({ inner.getNextReadPosition(), inner.getNextReadPosition() + info.numSamples });
            opened.wait (sl, [this] { return open; });
        }
        inner.getNextAudioBlock (info);
    }
    void setNextReadPosition (juce::int64 p) override { inner.setNextReadPosition (p); }
    juce::int64 getNextReadPosition() const override { return inner.getNextReadPosition(); }
    juce::int64 getTotalLength() const override { return inner.getTotalLength(); }
    bool isLooping() const override { return false; }

    void setOpen (bool shouldBeOpen)
    {
        {
            const std::lock_guard<std::mutex> sl (mutex);
            open = shouldBeOpen;
        }
        opened.notify_all();
    }
    std::vector<juce::Range<juce::int64>> takeReads()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        auto result = reads;
        reads.clear();
        return result;
    }
    size_t numReadsAsked()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return reads.size();
    }

private:
    juce::AudioFormatReaderSource inner;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    std::vector<juce::Range<juce::int64>> reads;
};
/** A gate that holds reads (a stalled disk) until the test opens it, and
    the record of the deletion of what reads through it: both outlive the
    reader or source that waits on it (shared with it). */
struct ReadGate
{
    void setOpen (bool shouldBeOpen)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            open = shouldBeOpen;
        }
        changed.notify_all();
    }
    /** Reads waiting at the gate now. */
    int waiting()
    {
        const std::lock_guard<std::mutex> sl (lock);
        return readsWaiting;
    }
    /** One read's wait while the gate is shut. */
    void pass()
    {
        std::unique_lock<std::mutex> sl (lock);
        ++readsWaiting;
        changed.wait (sl, [this] { return open; });
        --readsWaiting;
    }

    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    int readsWaiting = 0;
    std::atomic<bool> gone { false };
};
} // namespace druvo::test
