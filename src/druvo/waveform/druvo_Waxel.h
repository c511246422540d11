#pragma once

// Waveform statistics computed from the audio: a waxel summarises a run of
// consecutive samples (extremes as coded bytes, the negative and positive
// sums and the sum of squares), the waxel buffer holds a window of them, and
// the sample range set tracks which samples of that window are still unread.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace druvo
{
/** The channels of the section mixed into the first one (their mean), in place. */
void mixToFirstChannel (juce::AudioBuffer<float>& buffer, int index, int count) noexcept;

/** √(sum ÷ count) × scale, 0 when count ≤ 0. */
float rmsOf (float sum, int count, float scale) noexcept;
/** sum × scale ÷ count, 0 when count ≤ 0. */
float averageOf (float sum, int count, float scale) noexcept;

class Waxel
{
public:
    Waxel() = default;

    /** A sample value coded as round(value × 127 + 128) within 0 … 255, halves to even. */
    static uint8_t code (float value) noexcept;

    /** Adds the section's samples (the channels are first mixed into channel 0,
        in place). The section must lie inside the buffer. */
    void accumulate (juce::AudioBuffer<float>& buffer, int index, int count) noexcept;

    float getMin (float scale) const noexcept;
    float getMax (float scale) const noexcept;
    void getMinMax (float scale, float& mn, float& mx) const noexcept;
    /** Positive and negative averages × scale, both 0 when empty. */
    void getAverages (float scale, float& positive, float& negative) const noexcept;
    float getRms (float scale) const noexcept;
    int getSampleCount() const noexcept { return sampleCount; }

    int addSums (float& negative, float& positive) const noexcept
    {
        negative += negativeSum;
        positive += positiveSum;
        return sampleCount;
    }

    int addSquares (float& squares) const noexcept
    {
        squares += squareSum;
        return sampleCount;
    }

    uint8_t getMinByte() const noexcept { return minByte; }
    uint8_t getMaxByte() const noexcept { return maxByte; }
    float getNegativeSum() const noexcept { return negativeSum; }
    float getPositiveSum() const noexcept { return positiveSum; }
    float getSquareSum() const noexcept { return squareSum; }

private:
    uint8_t minByte = 255;
    uint8_t maxByte = 0;
    uint16_t sampleCount = 0;
    float negativeSum = 0.0f;
    float positiveSum = 0.0f;
    float squareSum = 0.0f;
};

/** A window of waxels: waxel i covers the samples from start + i × samplesPerWaxel. */
class WaxelBuffer
{
public:
    WaxelBuffer();

    /** Empties the buffer and takes a new waxel size (at least 1). */
    void clear (int samplesPerWaxel);
    /** Moves the window (the start aligned down to a waxel boundary); waxels
        still inside keep their place in time. */
    void setStart (juce::int64 newStart);
    /** Resizes the window, the count rounded up to whole waxels. */
    void setNumSamples (int count);
    /** Accumulates the part of [startSample, startSample + count) inside the
        window, the samples from buffer index `index` on. */
    void addSamples (juce::AudioBuffer<float>& buffer, int index, int count, juce::int64 startSample);

    int getSamplesPerWaxel() const noexcept { return samplesPerWaxel; }
    juce::int64 getStart() const noexcept { return start; }
    int getNumSamples() const noexcept { return numSamples; }
    juce::int64 getFirstWaxelIndex() const noexcept { return start / samplesPerWaxel; }
    juce::Range<juce::int64> getSampleRange() const noexcept { return { start, start + numSamples }; }
    bool isEmpty() const noexcept { return numSamples == 0; }
    int getNumWaxels() const noexcept { return (int) waxels.size(); }
    const Waxel& operator[] (int i) const noexcept { return waxels[(size_t) i]; }
    bool isConsistent() const noexcept;

private:
    int samplesPerWaxel = 1;
    juce::int64 start = 0;
    int numSamples = 0;
    std::vector<Waxel> waxels;
};

/** The unread sample ranges inside a window, sorted, disjoint and half-open. */
class SampleRangeSet
{
public:
    using Range = juce::Range<juce::int64>;

    /** Window and single missing range become [s, e). */
    void reset (juce::int64 s, juce::int64 e);
    /** Moves the window, adding what it newly covers and cutting what it left. */
    void setWindow (juce::int64 s, juce::int64 e);
    /** Marks [s, e) read. */
    void remove (juce::int64 s, juce::int64 e);
    void clear() noexcept;

    bool isEmpty() const noexcept { return bounds.empty(); }
    int getNumRanges() const noexcept { return (int) bounds.size() / 2; }
    Range getRange (int i) const noexcept { return { bounds[(size_t) i * 2], bounds[(size_t) i * 2 + 1] }; }
    Range getWindow() const noexcept { return window; }

    /** Whether [s, e) lies wholly inside one missing range. */
    bool isWithinOneRange (juce::int64 s, juce::int64 e) const noexcept;
    /** The last missing range starting at or before the position (the first range when none). */
    Range nearestAtOrBefore (juce::int64 position) const noexcept;
    /** The first missing range ending after the position (the first range when none). */
    Range nearestAtOrAfter (juce::int64 position) const noexcept;

private:
    void cutBefore (juce::int64 s);
    void cutAfter (juce::int64 e);
    void addFront (juce::int64 s, juce::int64 e);
    void addBack (juce::int64 s, juce::int64 e);

    Range window;
    std::deque<juce::int64> bounds;
};
} // namespace druvo
