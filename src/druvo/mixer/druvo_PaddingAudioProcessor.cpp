#include <druvo/mixer/druvo_PaddingAudioProcessor.h>

#include <cmath>

namespace druvo
{
float PaddingAudioProcessor::linearGain (float gain, bool gainInDecibels) noexcept
{
    return gainInDecibels ? (float) std::pow (10.0, (double) gain / 20.0) : gain;
}

PaddingAudioProcessor::PaddingAudioProcessor (float gainToUse, int numChannels, bool gainInDecibels)
    : GainStageAudioProcessor (numChannels, linearGain (gainToUse, gainInDecibels), 0.0f)
{
    setNormalizedGain (1.0f);
}

void PaddingAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (isEnabled())
        setNormalizedGain (1.0f);
    else
        resetGain();
    GainStageAudioProcessor::processBlock (buffer, midi);
}
} // namespace druvo
