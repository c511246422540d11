#include <druvo/session/druvo_SessionRoutingAudioProcessor.h>

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/base/druvo_SettingIds.h>

namespace druvo
{
SessionRoutingAudioProcessor::SessionRoutingAudioProcessor (settings::SettingsManager* settings)
    : DruvoAudioProcessor ("SessionRouting", 12, 6), settingsManager (settings)
{
    routingPresetIndex = parameters.add ("Routing Preset", 0.0f);
    monoTrim.setVolume (0.5f);
    monoTrim.getStage().settle();
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

SessionRoutingAudioProcessor::~SessionRoutingAudioProcessor()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

void SessionRoutingAudioProcessor::setParameter (int index, float value)
{
    DruvoAudioProcessor::setParameter (index, value);
    if (index == routingPresetIndex)
        presetChanged.store (true, std::memory_order_release);
}

int SessionRoutingAudioProcessor::getPreset() const noexcept
{
    // The parameter holds sevenths; the small offset keeps a float product
    // such as 3/7 × 7 = 2.9999998 from truncating to the number below.
    return static_cast<int> (parameters.getValue (routingPresetIndex) * 7.0f + 1.0e-4f);
}

void SessionRoutingAudioProcessor::applyPreset (int number) noexcept
{
    if (number >= 0 && number < RoutingPresets::numPresets)
        router.applyTableNow (RoutingPresets::table (number));
    else if (number == RoutingPresets::silence)
        router.applyTableNow (RoutingPresets::silentTable());
    else if (number == RoutingPresets::identity)
        router.applyTableNow (RoutingPresets::table (-1));
}

void SessionRoutingAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    router.prepareToPlay (sampleRate, maximumBlockSize);
    monoTrim.prepareToPlay (sampleRate, maximumBlockSize);
}

void SessionRoutingAudioProcessor::releaseResources()
{
    router.releaseResources();
    monoTrim.releaseResources();
}

void SessionRoutingAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (presetChanged.exchange (false, std::memory_order_acq_rel))
        applyPreset (getPreset());

    router.processBlock (buffer, midi);

    if (getPreset() == RoutingPresets::splitMono && buffer.getNumChannels() >= 2)
    {
        pairView.setDataToReferTo (buffer.getArrayOfWritePointers(), 2, buffer.getNumSamples());
        monoTrim.processBlock (pairView, midi);
    }
}

void SessionRoutingAudioProcessor::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::routingMode)
        return;
    const int v = manager.getValue (id).getInt();
    const int d = AudioIO::firstAvailableOutputConfiguration (juce::jlimit (0, 4, v));
    if (d != v)
        manager.setValue (id, settings::PropertyValue ((int32_t) d));
    setParameter (routingPresetIndex, (float) d / 7.0f);
}
} // namespace druvo
