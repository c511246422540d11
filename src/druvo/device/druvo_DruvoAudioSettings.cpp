#include <druvo/device/druvo_DruvoAudioSettings.h>

namespace druvo
{
DruvoAudioSettings::DruvoAudioSettings (DruvoAudioDeviceManager& m, settings::SettingsManager& settings, int32_t inputs,
                                        int32_t outputs)
    : settings::AudioSettings (m, settings, inputs, outputs), druvoManager (m)
{
}

void DruvoAudioSettings::saveTo (juce::PropertySet& set)
{
    if (auto state = druvoManager.createStateXml())
        set.setValue (stateKey, state.get());
}

juce::Result DruvoAudioSettings::loadFrom (juce::PropertySet& set)
{
    auto result = juce::Result::ok();
    auto state = set.getXmlValue (stateKey);
    if (state == nullptr)
        return result;

    loading = true;
    const auto error = druvoManager.initialiseDevice (numInputChannels, numOutputChannels, state.get(), false);
    if (error.isNotEmpty())
    {
        result = juce::Result::fail ("The stored audio device set-up could not be restored: " + error);
        const auto fallback = druvoManager.initialiseDevice (numInputChannels, numOutputChannels, nullptr, true);
        if (fallback.isNotEmpty())
            result = juce::Result::fail (result.getErrorMessage() + "; the default device could not be opened either: " + fallback);
    }
    druvoManager.dispatchPendingMessages();
    loading = false;
    return result;
}
} // namespace druvo
