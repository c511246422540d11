#include <druvo/media/druvo_LoopingAudioSource.h>

namespace druvo
{
LoopingAudioSource::LoopingAudioSource (ReversibleAudioSource* s, bool owns) : source (s), ownsSource (owns)
{
    if (source != nullptr)
        loopEnd = juce::jmax ((juce::int64) 0, source->getTotalLength() - 1);
}

LoopingAudioSource::~LoopingAudioSource()
{
    if (ownsSource)
        delete source;
}

void LoopingAudioSource::enableLooping() noexcept
{
    if (! looping)
        justEnabled = true;
    looping = true;
    inLoop = false;
}

void LoopingAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    if (source != nullptr)
        source->prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void LoopingAudioSource::releaseResources()
{
    if (source != nullptr)
        source->releaseResources();
}

void LoopingAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    if (source != nullptr)
        source->setNextReadPosition (newPosition);
    inLoop = false;
    straightPass = false;
}

juce::int64 LoopingAudioSource::getNextReadPosition() const
{
    return source != nullptr ? source->getNextReadPosition() : 0;
}

juce::int64 LoopingAudioSource::getTotalLength() const
{
    return source != nullptr ? source->getTotalLength() : 0;
}

bool LoopingAudioSource::isReversed() const
{
    return source != nullptr && source->isReversed();
}

void LoopingAudioSource::setReversed (bool shouldPlayBackwards)
{
    if (source != nullptr)
        source->setReversed (shouldPlayBackwards);
}

void LoopingAudioSource::readSegment (const juce::AudioSourceChannelInfo& info, int offset, int count, juce::int64 position)
{
    const juce::AudioSourceChannelInfo part (info.buffer, info.startSample + offset, count);
    source->getNextAudioBlock (part);
    if (justEnabled || straightPass)
        fader.suppressNextFadeIn();
    auto* buffer = info.buffer;
    float* left = buffer->getNumChannels() > 0 ? buffer->getWritePointer (0, part.startSample) : nullptr;
    float* right = buffer->getNumChannels() > 1 ? buffer->getWritePointer (1, part.startSample) : nullptr;
    fader.process (left, right, count, position);
}

void LoopingAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const int n = info.numSamples;
    if (source == nullptr)
    {
        info.clearActiveBufferRegion();
        justEnabled = false;
        return;
    }

    const auto length = loopEnd - loopStart;
    const auto p = source->getNextReadPosition();
    const bool rev = source->isReversed();

    if (looping && length == 0 && (inLoop || p == loopStart))
    {
        source->setNextReadPosition (loopStart);
        inLoop = true;
        info.clearActiveBufferRegion();
        justEnabled = false;
        return;
    }

    if (! inLoop)
    {
        if (! (looping && loopStart - n <= p && p <= loopEnd + n))
        {
            source->getNextAudioBlock (info);
            justEnabled = false;
            return;
        }
    }

    if (! inLoop && (rev ? p > loopEnd : p < loopStart))
        straightPass = true;
    if (justEnabled)
        straightPass = true;
    inLoop = true;
    if (length <= 0)
    {
        info.clearActiveBufferRegion();
        justEnabled = false;
        return;
    }

    juce::int64 mapped = p;
    if (! rev && p >= loopStart)
        mapped = loopStart + (p - loopStart) % length;
    else if (rev && p <= loopEnd)
        mapped = loopEnd - (loopEnd - p) % length;
    source->setNextReadPosition (mapped);
    if (mapped != p)
        straightPass = false; // the read wrapped to the entry

    fader.setStart (loopStart);
    fader.setEnd (loopEnd);
    fader.setReversed (rev);

    // A position outside the loop but within one block of it reads its whole
    // block straight on (the loop is entered without a wrap).
    const auto toExit = rev ? mapped - loopStart : loopEnd - mapped;
    int done = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, toExit);
    if (done == 0 && toExit < 0)
        done = n;
    readSegment (info, 0, done, mapped);

    while (done < n)
    {
        const auto entry = rev ? loopEnd : loopStart;
        source->setNextReadPosition (entry);
        straightPass = false;
        const int count = (int) juce::jmin ((juce::int64) (n - done), length);
        readSegment (info, done, count, entry);
        done += count;
    }
    justEnabled = false;
}
} // namespace druvo
