#include <druvo/media/druvo_ReversibleAudioSourceAdapter.h>

#include <lunet/lunet_Primitives.h>

namespace druvo
{
void reverseFrames (const juce::AudioSourceChannelInfo& info) noexcept
{
    if (info.buffer == nullptr || info.numSamples < 2)
        return;
    for (int c = 0; c < info.buffer->getNumChannels(); ++c)
        lunet::reverseFloat (info.buffer->getWritePointer (c, info.startSample), info.numSamples);
}

ReversibleAudioSourceAdapter::ReversibleAudioSourceAdapter (juce::PositionableAudioSource* s, bool owns)
    : source (s), ownsSource (owns)
{
    jassert (source != nullptr);
}

ReversibleAudioSourceAdapter::~ReversibleAudioSourceAdapter()
{
    if (ownsSource)
        delete source;
}

void ReversibleAudioSourceAdapter::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    source->prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void ReversibleAudioSourceAdapter::releaseResources()
{
    source->releaseResources();
}

void ReversibleAudioSourceAdapter::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const int n = info.numSamples;
    if (! reversed)
    {
        if (source->getNextReadPosition() != position)
            source->setNextReadPosition (position);
        source->getNextAudioBlock (info);
        position += n;
        return;
    }
    const auto target = position - n;
    if (source->getNextReadPosition() != target)
        source->setNextReadPosition (target);
    source->getNextAudioBlock (info);
    reverseFrames (info);
    position = target;
}

void ReversibleAudioSourceAdapter::setNextReadPosition (juce::int64 newPosition)
{
    position = newPosition;
    source->setNextReadPosition (newPosition);
}

juce::int64 ReversibleAudioSourceAdapter::getTotalLength() const
{
    return source->getTotalLength();
}

bool ReversibleAudioSourceAdapter::isLooping() const
{
    return source->isLooping();
}
} // namespace druvo
