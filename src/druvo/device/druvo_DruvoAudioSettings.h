#pragma once

// The audio device group of the settings for the program's device manager:
// the state is saved without "audioDeviceName" and restored through the
// manager's own open path (validators, channel checks, default device).

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>

#include <settings/settings_AudioSettings.h>

namespace druvo
{
class DruvoAudioSettings : public settings::AudioSettings
{
public:
    DruvoAudioSettings (DruvoAudioDeviceManager& manager, settings::SettingsManager& settings, int32_t numInputChannels = 6,
                        int32_t numOutputChannels = 6);

    void saveTo (juce::PropertySet& set) override;
    juce::Result loadFrom (juce::PropertySet& set) override;

private:
    DruvoAudioDeviceManager& druvoManager;
};
} // namespace druvo
