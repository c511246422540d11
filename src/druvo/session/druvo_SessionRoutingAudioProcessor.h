#pragma once

// The output routing preset of the session graph: routes the mixer's twelve
// outputs onto the three output pairs as the "routingMode" setting chooses.
// The preset is a parameter ("Routing Preset" = number / 7); a change raises a
// flag that the audio thread takes at the start of its next block, where it
// copies the preset's prebuilt route table whole.

#include <druvo/mixer/druvo_GainStageAudioProcessor.h>
#include <druvo/device/druvo_RoutingAudioProcessor.h>
#include <druvo/device/druvo_RoutingPresets.h>

#include <settings/settings_SettingsManager.h>

namespace druvo
{
class SessionRoutingAudioProcessor : public DruvoAudioProcessor, public settings::SettingsListener
{
public:
    /** Registers with the settings manager (when one is given) and has it replay every setting. */
    explicit SessionRoutingAudioProcessor (settings::SettingsManager* settings);
    ~SessionRoutingAudioProcessor() override;

    void setParameter (int index, float value) override;

    /** The "Routing Preset" value × 7, truncated. */
    int getPreset() const noexcept;
    /** Audio thread (or before the graph runs): 0 to 4 set that preset's
        routes, 6 clears them, 7 sets the identity; other numbers change nothing. */
    void applyPreset (int number) noexcept;
    static const core::IndexMapping& presetMapping (int number) { return RoutingPresets::mapping (number); }
    const core::IndexMapping& currentPresetMapping() const { return presetMapping (getPreset()); }
    /** The current preset's routes, internal channel to device channel.
        Message thread; a preset change sends a change message (setParameter),
        after which this answers the new routes. */
    core::IndexMapping::Map getRouting() const { return currentPresetMapping().getPairs(); }

    int getRoutingPresetIndex() const noexcept { return routingPresetIndex; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

private:
    RoutingAudioProcessor router { RoutingPresets::numSources, RoutingPresets::numDestinations };
    VolumeStageAudioProcessor monoTrim { 2 };
    std::atomic<bool> presetChanged { false };
    int routingPresetIndex;
    settings::SettingsManager* settingsManager;
    juce::AudioBuffer<float> pairView;
};
} // namespace druvo
