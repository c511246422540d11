#include <druvo/media/druvo_SmoothingAudioFormatReaderSource.h>

namespace druvo
{
SmoothingAudioFormatReaderSource::SmoothingAudioFormatReaderSource (juce::AudioFormatReader* r, bool ownsReader)
    : juce::AudioFormatReaderSource (r, ownsReader)
{
    fader.setStart (0);
    fader.setEnd (r != nullptr ? r->lengthInSamples : 0);
    fader.setReversed (false);
}

void SmoothingAudioFormatReaderSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.numSamples < 1)
        return;
    const auto p = getNextReadPosition();
    juce::AudioFormatReaderSource::getNextAudioBlock (info);
    if (! smoothing)
        return;
    const auto count = juce::jmin ((juce::int64) info.numSamples, getTotalLength() - p);
    if (count <= 0)
        return;
    auto* buffer = info.buffer;
    float* left = buffer->getNumChannels() > 0 ? buffer->getWritePointer (0, info.startSample) : nullptr;
    float* right = buffer->getNumChannels() > 1 ? buffer->getWritePointer (1, info.startSample) : nullptr;
    fader.process (left, right, (int) count, p);
}
} // namespace druvo
