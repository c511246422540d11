#pragma once

// A bank of IIR filters run in cascade: every channel passes through the same
// ordered bands, each band one lunet::IIRFilter per channel. All channels of a
// band share one description; each channel's filter keeps its own state. The
// owner designs the bands and hands the finished descriptions over on the
// audio thread (setBand copies the coefficients, allocating nothing).

#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <lunet/lunet_IIRFilter.h>

#include <memory>
#include <vector>

namespace druvo
{
class EqualizerAudioProcessor : public DruvoAudioProcessor
{
public:
    /** n channels of b bands; the filters start from the library's empty description. */
    EqualizerAudioProcessor (int numChannels, int numBands);
    ~EqualizerAudioProcessor() override;

    int getNumBands() const noexcept { return bands; }
    int getNumFilterChannels() const noexcept { return channels; }

    /** Every channel's filter of the band takes the computed description,
        channel 0 first. A band outside the bank is ignored. */
    void setBand (const lunet::IIRFilterDesc& description, int band);

    /** The filter of a channel and band (channel * bands + band); null outside. */
    lunet::IIRFilter* getFilter (int channel, int band) const noexcept;

    /** Clears every filter's state; the rate reaches the filters only through new bands. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    /** Channel by channel, band by band, in place; channels the buffer lacks or
        beyond the bank's are not touched. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    const int channels;
    const int bands;
    std::vector<std::unique_ptr<lunet::IIRFilter>> filters;
};
} // namespace druvo
