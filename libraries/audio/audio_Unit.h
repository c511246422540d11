#pragma once

// The smallest processing block of the effect chain. A unit declares its
// buses, is prepared for a sample rate and a largest block size, processes
// blocks of float audio in place on the audio thread, and releases its buffers.
//
// process() runs on the sound device's callback thread and neither allocates
// nor locks; prepare() and release() run while that thread does not process
// the unit. Parameter setters store plain values between blocks.

#include <audio/audio_BusLayout.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace audio
{
/** Passed to prepare(). */
struct ProcessSetup
{
    double sampleRate = 0.0;
    int maxBlockSize = 0;
};

/** Passed to process(): the block to process in place. */
struct ProcessContext
{
    juce::AudioSampleBuffer* buffer = nullptr;
};

class Unit
{
public:
    virtual ~Unit() = default;

    /** Declares the unit's buses. */
    virtual void configureBuses (BusLayout& layout) = 0;

    /** Takes the sample rate and largest block size; allocates what the unit needs. */
    virtual void prepare (const ProcessSetup& setup) = 0;

    /** Processes the context's block in place. */
    virtual void process (ProcessContext& context) = 0;

    /** Frees the buffers of prepare() and clears the running state. */
    virtual void release() = 0;
};

/** A unit of a fixed number of channels, with one input and one output bus per
    channel ("Input0", "Output0", "Input1", ...). */
class BusUnit : public Unit
{
public:
    explicit BusUnit (int channelCount) noexcept : channels (channelCount) {}

    void configureBuses (BusLayout& layout) override;

    int getChannelCount() const noexcept { return channels; }

protected:
    /** The number of channels of the block that this unit processes. */
    int channelsToProcess (const juce::AudioSampleBuffer& buffer) const noexcept
    {
        return juce::jmin (channels, buffer.getNumChannels());
    }

    const int channels;
};
}
