#include <druvo/media/druvo_MediaSource.h>

#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_LoopingAudioSource.h>
#include <druvo/media/druvo_PositionableResamplingAudioSource.h>
#include <druvo/media/druvo_ReversibleAudioSourceAdapter.h>
#include <druvo/media/druvo_SmoothingAudioFormatReaderSource.h>
#include <druvo/media/druvo_StutteringAudioSource.h>

#include <cmath>

namespace druvo
{
MediaSource::MediaSource (ExtendedAudioFormatReader* r, MediaFormatManager* m) : reader (r), manager (m)
{
    jassert (reader != nullptr);

    smoothing = new SmoothingAudioFormatReaderSource (reader, false);
    if (reader->isMemoryResident())
        adapter = new ReversibleAudioSourceAdapter (smoothing, true);
    else
    {
        buffering = new BidirectionalBufferingAudioSource (smoothing, true, streamedChannels, streamedWindowFrames);
        if (auto* streamed = dynamic_cast<ExtendedStreamedAudioFormatReader*> (reader))
            buffering->setStreamHealth (streamed->getStreamHealth());
        // The window's filling thread reads the file through the reader: the
        // reader's reference goes back when the window's last step has ended
        // (a read on a stalled disk keeps it), never while one is under way.
        // A streamed reader is in no cache: it goes without the manager.
        buffering->setOnEnd ([r = reader]
                             {
                                 if (r->releaseReference())
                                     delete r;
                             });
        adapter = new ReversibleAudioSourceAdapter (buffering, true);
    }
    looping = new LoopingAudioSource (adapter, true);
    stuttering = new StutteringAudioSource (looping, true);
    stuttering->resetStutterLength();
    stutterLengthMs = stuttering->getStutterLengthMs();
    resampling = new PositionableResamplingAudioSource (stuttering, true, reader->sampleRate);
}

MediaSource::~MediaSource()
{
    const bool readerGoesWithWindow = buffering != nullptr;
    delete resampling;
    resampling = nullptr;
    auto* r = reader;
    reader = nullptr;
    if (readerGoesWithWindow)
        return;
    if (manager != nullptr)
        manager->releaseReader (r);
    else if (r != nullptr && r->releaseReference())
        delete r;
}

void MediaSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    outputSampleRate = sampleRate;
    resampling->prepareToPlay (samplesPerBlockExpected, sampleRate);
    stutterLengthMs = stuttering->getStutterLengthMs();
    takePlayedEnd();
    nextReadPosition = resampling->getNextReadPosition();
}

void MediaSource::releaseResources()
{
    resampling->releaseResources();
}

void MediaSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto p = nextReadPosition;
    resampling->getNextAudioBlock (info);

    const auto n = (juce::int64) info.numSamples;
    const bool backwards = adapter->isReversed();
    const bool repeating = stuttering->isStuttering();
    const auto blockLength = repeating ? 0 : (backwards ? -n : n);

    bool split = false;
    if (looping->isLooping() && ! repeating && n > 0)
    {
        const auto ls = resampling->sourceToOutputFrames (loopStart);
        const auto ll = resampling->sourceToOutputFrames (loopLength);
        const auto le = ls + ll;
        // The last read ended exactly at the loop's edge: the looping stage
        // has wrapped this one to the entry, and so must the played segments
        // (else the position would run on past the loop from here).
        if (ll > 0 && (backwards ? p == ls : p == le))
            p = backwards ? le : ls;
        const auto lo = backwards ? p - n : p;
        const auto hi = backwards ? p : p + n;
        const bool intersects = lo < le && hi > ls;
        const bool contained = lo >= ls && hi <= le;
        // A loop of no length cannot be wrapped around.
        if (ll > 0 && intersects && ! contained)
        {
            split = true;
            if (! backwards)
            {
                const auto rest = p + n - le;
                if (rest < 0)
                    playedSegments.append (p, n);
                else
                {
                    if (le - p != 0)
                        playedSegments.append (p, le - p);
                    for (juce::int64 i = 0; i < rest / ll; ++i)
                        playedSegments.append (ls, ll);
                    if (rest % ll != 0)
                        playedSegments.append (ls, rest % ll);
                }
            }
            else
            {
                const auto rest = n - (p - ls);
                if (rest < 0)
                    playedSegments.append (p, -n);
                else
                {
                    if (ls - p != 0)
                        playedSegments.append (p, ls - p);
                    for (juce::int64 i = 0; i < rest / ll; ++i)
                        playedSegments.append (le, -ll);
                    if (rest % ll != 0)
                        playedSegments.append (le, -(rest % ll));
                }
            }
        }
    }
    if (! split)
        playedSegments.append (p, blockLength);

    nextReadPosition = playedSegments.get().back().getEnd();
    currentPositionMs = juce::jlimit (0.0, getLengthMs(), resampling->getNextReadPositionSeconds() * 1000.0);
}

void MediaSource::setNextReadPosition (juce::int64 newPosition)
{
    resampling->setNextReadPosition (newPosition);
    nextReadPosition = resampling->getNextReadPosition();
}

juce::int64 MediaSource::getTotalLength() const
{
    return resampling->getTotalLength();
}

bool MediaSource::isLooping() const
{
    return looping->isLooping();
}

bool MediaSource::isReversed() const
{
    return adapter->isReversed();
}

void MediaSource::setReversed (bool shouldPlayBackwards)
{
    adapter->setReversed (shouldPlayBackwards);
}

juce::int64 MediaSource::getTotalLengthInSamples() const noexcept
{
    return reader != nullptr && reader->sampleRate > 0.0 ? reader->lengthInSamples : 0;
}

double MediaSource::getSampleRate() const noexcept
{
    return reader != nullptr ? reader->sampleRate : 0.0;
}

double MediaSource::getLengthMs() const noexcept
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? (double) getTotalLengthInSamples() / rate * 1000.0 : 0.0;
}

double MediaSource::msToSamples (double ms) const noexcept
{
    return reader != nullptr ? ms / 1000.0 * reader->sampleRate : 0.0;
}

double MediaSource::msToSamplesClamped (double ms) const noexcept
{
    const double length = reader != nullptr ? (double) reader->lengthInSamples : 0.0;
    return juce::jlimit (0.0, juce::jmax (0.0, length), msToSamples (ms));
}

juce::int64 MediaSource::msToSampleIndex (double ms) const noexcept
{
    return (juce::int64) (msToSamplesClamped (ms) + 0.5);
}

bool MediaSource::setBpm (float newBpm) noexcept
{
    if (newBpm >= 0.0f && newBpm <= 999.99f && newBpm != bpm)
        bpm = newBpm;
    return true;
}

bool MediaSource::setLoopRange (const core::TimeRange& range)
{
    const auto rate = getSampleRate();
    const auto start = (juce::int64) std::llround (rate * range.start / 1000.0);
    const auto end = (juce::int64) std::llround ((range.start + range.length) * rate / 1000.0);
    loopStart = (int32_t) start;
    loopLength = (int32_t) juce::jmax ((juce::int64) 0, end - start);
    looping->setLoopStart (loopStart);
    looping->setLoopEnd ((juce::int64) loopStart + loopLength);
    if (range.start == loopRange.start && range.length == loopRange.length)
        return false;
    loopRange = range;
    return true;
}

void MediaSource::enableLooping()
{
    looping->enableLooping();
}

void MediaSource::disableLooping()
{
    looping->disableLooping();
}

void MediaSource::leaveLoop()
{
    looping->disableLooping();
    looping->leaveLoop();
}

void MediaSource::setStutterActive (bool shouldStutter)
{
    stutterActive = shouldStutter;
    if (shouldStutter)
        stuttering->startStutter();
    else
        stuttering->stopStutter();
}

LoadedRange MediaSource::getLoadedRange()
{
    if (buffering != nullptr)
    {
        const auto range = buffering->getBufferedRange();
        return { range.start, range.length };
    }
    return reader != nullptr ? reader->getLoadedRange() : LoadedRange {};
}

void MediaSource::requestAsyncRead (AsyncReadCallback* callback, juce::int64 startSample, int numSamples)
{
    if (reader != nullptr)
        reader->getAsynchronousReader()->addRequest (callback, startSample, numSamples);
}

void MediaSource::cancelAsyncReads (AsyncReadCallback* callback)
{
    if (reader != nullptr)
        reader->getAsynchronousReader()->cancelRequests (callback);
}

juce::int64 MediaSource::takePlayedEnd()
{
    return playedSegments.takePlayedEnd();
}
} // namespace druvo
