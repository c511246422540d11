#include <druvo/mixer/druvo_GainStageAudioProcessor.h>

namespace druvo
{
GainStageAudioProcessor::GainStageAudioProcessor (int numChannels, float maximum, float minimum)
    : DruvoAudioProcessor ("Gain", numChannels, numChannels), minimumGain (minimum), maximumGain (maximum)
{
}

void GainStageAudioProcessor::setGain (float newGain)
{
    if (getGain() == newGain)
        return;
    gain.store (newGain, std::memory_order_relaxed);
    announceChange();
}

void GainStageAudioProcessor::setNormalizedGain (float x)
{
    setGain (minimumGain + (maximumGain - minimumGain) * x);
}

void GainStageAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const float target = getGain();
    const int channels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int n = buffer.getNumSamples();

    if (target > 0.0f || previousGain > 0.0f)
    {
        if (! (target == 1.0f && previousGain == 1.0f))
            for (int c = 0; c < channels; ++c)
                buffer.applyGainRamp (c, 0, n, previousGain, target);
        previousGain = target;
    }
    else
    {
        for (int c = 0; c < channels; ++c)
            buffer.clear (c, 0, n);
    }
}

//==============================================================================
VolumeStageAudioProcessor::VolumeStageAudioProcessor (int numChannels)
    : DruvoAudioProcessor ("Volume", numChannels, numChannels), stage (numChannels, 2.0f, 0.0f)
{
}

void VolumeStageAudioProcessor::setVolume (float v)
{
    if (v == stage.getGain())
        return;
    stage.setGain (v);
    announceChange();
}

//==============================================================================
MutingAudioProcessor::MutingAudioProcessor (int numChannels)
    : DruvoAudioProcessor ("Mute", numChannels, numChannels), volume (numChannels)
{
}

void MutingAudioProcessor::setMuted (bool muted)
{
    if (muted == getMuteState())
        return;
    volume.setVolume (muted ? 0.0f : 1.0f);
    announceChange();
}
} // namespace druvo
