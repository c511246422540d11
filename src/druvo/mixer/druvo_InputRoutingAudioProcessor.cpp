#include <druvo/mixer/druvo_InputRoutingAudioProcessor.h>

#include <druvo/base/druvo_SettingIds.h>

#include <services/services_Services.h>

#include <array>

namespace druvo
{
namespace
{
// Source channel to destination channel, per preset.
constexpr int presetRoutes[InputRoutingAudioProcessor::numPresets][6] = {
    { 0, 1, 2, 3, 4, 5 }, // pairs 1→1, 2→2, 3→3
    { 2, 3, 0, 1, 4, 5 }, // 1→2, 2→1, 3→3
    { 0, 1, 4, 5, 2, 3 }, // 1→1, 2→3, 3→2
    { 2, 3, 4, 5, 0, 1 }, // 1→2, 2→3, 3→1
    { 4, 5, 0, 1, 2, 3 }, // 1→3, 2→1, 3→2
    { 4, 5, 2, 3, 0, 1 }, // 1→3, 2→2, 3→1
};

struct Presets
{
    Presets()
    {
        for (int p = 0; p < InputRoutingAudioProcessor::numPresets; ++p)
        {
            core::IndexMapping::Map pairs;
            for (int s = 0; s < 6; ++s)
                pairs[s] = presetRoutes[p][s];
            maps[(size_t) p] = core::IndexMapping (pairs);
            tables[(size_t) p] = RoutingAudioProcessor::RouteTable::fromMapping (maps[(size_t) p]);
        }
    }
    std::array<core::IndexMapping, InputRoutingAudioProcessor::numPresets> maps;
    std::array<RoutingAudioProcessor::RouteTable, InputRoutingAudioProcessor::numPresets> tables;
    core::IndexMapping identity { 6, 6, true };
};

// Built at start-up, so the audio thread never builds them.
const Presets& presets()
{
    static const Presets built;
    return built;
}
[[maybe_unused]] const Presets& builtAtStart = presets();
} // namespace

InputRoutingAudioProcessor::InputRoutingAudioProcessor (settings::SettingsManager* manager)
    : DruvoAudioProcessor ("SessionRouting", 6, 6), settingsManager (manager != nullptr ? manager : program::getSettings())
{
    presetIndex = parameters.add ("Routing Preset", 0.0f);
    router.setMapping (presets().maps[0]);
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

InputRoutingAudioProcessor::~InputRoutingAudioProcessor()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

const core::IndexMapping& InputRoutingAudioProcessor::presetMapping (int preset)
{
    if (preset < 0 || preset >= numPresets)
        return presets().identity;
    return presets().maps[(size_t) preset];
}

void InputRoutingAudioProcessor::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == SettingIds::inputRoutingMode)
        setParameter (presetIndex, (float) manager.getValue (id).getInt() / 5.0f);
}

void InputRoutingAudioProcessor::setParameter (int index, float value)
{
    DruvoAudioProcessor::setParameter (index, value);
    if (index == presetIndex)
        presetPending.store (true, std::memory_order_release);
}

int InputRoutingAudioProcessor::getPresetNumber() const noexcept
{
    const float product = parameters.getValue (presetIndex) * 5.0f;
    return (int) product;
}

void InputRoutingAudioProcessor::selectPreset (int preset) noexcept
{
    if (preset < 0 || preset >= numPresets)
        return;
    router.applyTableNow (presets().tables[(size_t) preset]);
}

void InputRoutingAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (presetPending.exchange (false, std::memory_order_acq_rel))
        selectPreset (getPresetNumber());
    router.processBlock (buffer, midi);
}

//==============================================================================
PhonoPreampAudioProcessor::PhonoPreampAudioProcessor (int numChannels)
    : DruvoAudioProcessor ("PhonoPreampAudioProcessor", numChannels, numChannels),
      channels (juce::jmax (0, numChannels)), gainStage (preampGainDb, numChannels, true)
{
    for (int c = 0; c < channels; ++c)
        filters.push_back (lunet::IIRFilter::create (nullptr));
}

PhonoPreampAudioProcessor::~PhonoPreampAudioProcessor()
{
    for (auto& f : filters)
        f->release();
}

lunet::IIRFilter* PhonoPreampAudioProcessor::getFilter (int channel) const noexcept
{
    return channel >= 0 && channel < channels ? filters[(size_t) channel].get() : nullptr;
}

void PhonoPreampAudioProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    if (rate == designRate)
    {
        for (auto& f : filters)
            f->reset();
    }
    else
    {
        designRate = rate;
        lunet::RiaaFilterDesc description (rate, 2, 1);
        // A rate that cannot be designed passes the input unfiltered rather than silencing it.
        const bool designed = description.computeCoefficients();
        for (auto& f : filters)
        {
            if (designed)
                f->setDescription (description);
            f->setBypass (! designed);
            f->reset();
        }
    }
    gainStage.prepareToPlay (rate, maximumBlockSize);
}

void PhonoPreampAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    gainStage.processBlock (buffer, midi);
    if (! isRiaaEnabled())
        return;
    const int n = buffer.getNumSamples();
    const int c = juce::jmin (channels, buffer.getNumChannels());
    for (int i = 0; i < c; ++i)
        filters[(size_t) i]->process (buffer.getWritePointer (i), n);
}
} // namespace druvo
