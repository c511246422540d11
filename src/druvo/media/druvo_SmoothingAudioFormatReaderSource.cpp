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
    // Read here rather than by the framework's source, which drops what the
    // read said: a read the file refused is told to whoever fills from this.
    if (isLooping())
    {
        refused = false;
        juce::AudioFormatReaderSource::getNextAudioBlock (info);
    }
    else
    {
        refused = ! getAudioFormatReader()->read (info.buffer, info.startSample, info.numSamples, p, true, true);
        setNextReadPosition (p + info.numSamples);
    }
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
