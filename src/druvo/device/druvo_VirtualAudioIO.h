#pragma once

// The callback between the audio interface and the session graph: it gives
// the graph a 12-channel work buffer whatever the device offers, cuts each
// device block into sub-blocks (256 frames below 88.2 kHz, 512 from there
// on), limits the three stereo output pairs and places them on the device's
// active output pairs in the order of the "outputChannelOrder" setting.
// A pair that no active output takes is not heard: its limiter rests (the
// stereo card's usual case, where two of the three pairs go nowhere) and
// starts afresh when the pair is routed again.
//
// The processor is handed over by the message thread (setProcessor, prepared
// there) and adopted by the audio thread at the start of the next block.
// Limiter switches and the output order come from the settings.

#include <druvo/device/druvo_OutputLimiter.h>
#include <druvo/device/druvo_RoutingAudioProcessor.h>

#include <settings/settings_SettingsManager.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace druvo
{
class VirtualAudioIO : public juce::AudioIODeviceCallback, public settings::SettingsListener
{
public:
    static constexpr int numPairs = 3;

    /** Registers with the settings manager (when given) and has it replay every setting. */
    VirtualAudioIO (settings::SettingsManager* settings, int numInputs = 6, int numOutputs = 12);
    ~VirtualAudioIO() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override {}

    /** Message thread: prepares the processor when a device runs (with the
        device's block size) and makes it the pending processor. */
    void setProcessor (juce::AudioProcessor* processor);

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** Rebuilds the output routes from the current device's active outputs and the order. */
    void updateRouting();

    void setLimiterEnabled (bool enabled) noexcept;
    bool isLimiterEnabled (int pair) const noexcept { return limiterEnabled[(std::size_t) pair].load (std::memory_order_relaxed); }
    void setOutputOrder (int order);
    int getOutputOrder() const noexcept { return outputOrder; }
    OutputLimiter& getLimiter (int pair) noexcept { return limiters[(std::size_t) pair]; }
    /** Audio thread (and tests between blocks): the pair went nowhere in the
        last block, so its limiter did not run. */
    bool isLimiterResting (int pair) const noexcept { return limiterResting[(std::size_t) pair]; }

    int getSubBlockSize() const noexcept { return subBlockSize; }
    int getSplitThreshold() const noexcept { return splitThreshold; }
    bool isPrepared() const noexcept { return prepared; }

    /** The sub-block size for a device rate: 256 at 44100 and 48000 Hz, 512 at
        88200 and 96000 Hz, and for other rates 256 below 88200 Hz, 512 above. */
    static int subBlockSizeFor (double sampleRate) noexcept;

    /** The graph pair (1 to 3) that the n-th active pair (0 to 2) plays in an order row. */
    static int graphPairFor (int order, int activePair) noexcept;

private:
    void renderChunk (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int offset, int n) noexcept;

    juce::AudioBuffer<float> workBuffer;
    int numInputs, numOutputs;
    bool prepared = false;
    int blockSize = 0;
    double sampleRate = 0.0;
    juce::AudioProcessor* currentProcessor = nullptr;          // audio thread
    std::atomic<juce::AudioProcessor*> pendingProcessor { nullptr };
    RoutingAudioProcessor outputRouter { 6, 6 };
    std::array<OutputLimiter, numPairs> limiters;
    std::array<std::atomic<bool>, numPairs> limiterEnabled;
    std::array<bool, numPairs> limiterResting {}; // audio thread: skipped while its pair went nowhere
    juce::AudioIODevice* currentDevice = nullptr;
    int outputOrder = 0;
    int subBlockSize = 0;
    int splitThreshold = 0;
    int capacity = 0; // frames the work buffer holds

    std::array<float*, 16> channelPointers {};
    juce::AudioBuffer<float> view;
    juce::AudioBuffer<float> pairView;
    juce::MidiBuffer midi;

    settings::SettingsManager* settingsManager;

    JUCE_DECLARE_NON_COPYABLE (VirtualAudioIO)
};
} // namespace druvo
