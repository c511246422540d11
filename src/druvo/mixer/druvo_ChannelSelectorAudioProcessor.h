#pragma once

// The mixer channel's input selector: copies chosen host channels into its
// own output channels of the host buffer. A new input map crossfades in over
// the first 256 samples of the next block; a new output map applies at once.
// Maps are staged on the message thread and adopted whole by the next block.

#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/base/druvo_ValueExchange.h>

#include <array>
#include <vector>

namespace druvo
{
class ChannelSelectorAudioProcessor : public DruvoAudioProcessor
{
public:
    static constexpr int maxChannels = 16;
    static constexpr int crossfadeLength = 256;

    /** Entries are host channel indices; -1 is the channel of the entry's own index. */
    using Map = std::array<int, maxChannels>;

    explicit ChannelSelectorAudioProcessor (int numChannels);

    /** Message thread: stages the list (first numChannels entries) for the next block. */
    void setInputMap (const std::vector<int>& map);
    void setOutputMap (const std::vector<int>& map);

    /** The maps the audio thread uses (read on the audio thread or while it is idle). */
    const Map& getCurrentInputMap() const noexcept { return currentInput; }
    const Map& getCurrentOutputMap() const noexcept { return currentOutput; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    static Map identity() noexcept;
    Map toMap (const std::vector<int>& list) const noexcept;

    const int channels;
    Map currentInput, currentOutput;
    ValueExchange<Map> pendingInput, pendingOutput;
    juce::AudioSampleBuffer work;
};
} // namespace druvo
