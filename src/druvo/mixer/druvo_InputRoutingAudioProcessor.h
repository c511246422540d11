#pragma once

// The entrance of the session graph. The input router permutes the three
// stereo pairs of the device input by the "inputRoutingMode" setting (six
// presets); the phono preamp turns a turntable's signal into line level with
// a RIAA playback filter per channel and a switchable 41.42 dB gain stage.
//
// The router's six route tables are built once, off the audio thread; a new
// preset is adopted at the start of the next block without allocating.

#include <druvo/mixer/druvo_PaddingAudioProcessor.h>
#include <druvo/device/druvo_RoutingAudioProcessor.h>

#include <lunet/lunet_IIRFilter.h>

#include <settings/settings_SettingsManager.h>

#include <atomic>
#include <memory>
#include <vector>

namespace druvo
{
class InputRoutingAudioProcessor : public DruvoAudioProcessor, public settings::SettingsListener
{
public:
    static constexpr int numPresets = 6;

    /** Registers with the manager (the program's when null) and takes the stored preset at once. */
    explicit InputRoutingAudioProcessor (settings::SettingsManager* manager = nullptr);
    ~InputRoutingAudioProcessor() override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    /** Raises the pending flag when "Routing Preset" is written. */
    void setParameter (int index, float value) override;

    /** Audio thread (or while the graph does not run): 0 to 5 take that
        preset's routes; other numbers change nothing. */
    void selectPreset (int preset) noexcept;
    /** The parameter times 5, truncated in single precision. */
    int getPresetNumber() const noexcept;

    /** Preset p's map (0 to 5); the identity for other numbers. */
    static const core::IndexMapping& presetMapping (int preset);

    void prepareToPlay (double sampleRate, int blockSizeToUse) override { router.prepareToPlay (sampleRate, blockSizeToUse); }
    void releaseResources() override { router.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    RoutingAudioProcessor& getRouter() noexcept { return router; }

private:
    RoutingAudioProcessor router { 6, 6 };
    int presetIndex;
    std::atomic<bool> presetPending { false };
    settings::SettingsManager* settingsManager;
};

class PhonoPreampAudioProcessor : public DruvoAudioProcessor
{
public:
    static constexpr float preampGainDb = 41.42f;

    explicit PhonoPreampAudioProcessor (int numChannels);
    ~PhonoPreampAudioProcessor() override;

    void setGainEnabled (bool enabled) noexcept { gainStage.setEnabled (enabled); }
    void setRiaaEnabled (bool enabled) noexcept { riaaEnabled.store (enabled, std::memory_order_relaxed); }
    bool isRiaaEnabled() const noexcept { return riaaEnabled.load (std::memory_order_relaxed); }

    /** A new rate designs the filters anew; the same rate only clears their state. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override { gainStage.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getDesignRate() const noexcept { return designRate; }
    lunet::IIRFilter* getFilter (int channel) const noexcept;
    PaddingAudioProcessor& getGainStage() noexcept { return gainStage; }

private:
    const int channels;
    PaddingAudioProcessor gainStage;
    std::vector<std::unique_ptr<lunet::IIRFilter>> filters;
    double designRate = 0.0;
    std::atomic<bool> riaaEnabled { true };
};
} // namespace druvo
