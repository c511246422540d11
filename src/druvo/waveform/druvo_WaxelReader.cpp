#include <druvo/waveform/druvo_WaxelReader.h>

#include <druvo/media/druvo_MediaSource.h>

#include <cmath>
#include <limits>

namespace druvo
{
namespace
{
constexpr double waxelEpsilon = 2.220446e-16;

using WaxelsChanged = core::UnaryNotification<WaxelReader, WaxelReaderListener, &WaxelReaderListener::waxelsChanged,
                                              const core::TimeRange&>;
} // namespace

WaxelReader::WaxelReader() = default;

WaxelReader::~WaxelReader()
{
    if (source != nullptr)
        source->cancelAsyncReads (this);
}

void WaxelReader::tellChanged (const core::TimeRange& range)
{
    notify (this, WaxelsChanged (range));
}

juce::int64 WaxelReader::trackLength() const noexcept
{
    return source != nullptr ? std::max ((juce::int64) 0, source->getTotalLengthInSamples()) : 0;
}

int WaxelReader::windowSamplesFor (double lengthMs) const noexcept
{
    const double samples = std::ceil (source->msToSamplesClamped (lengthMs));
    return (int) std::clamp (samples, 0.0, (double) std::numeric_limits<int>::max() / 2);
}

double WaxelReader::getLengthMs() const noexcept
{
    return source != nullptr ? source->getLengthMs() : 0.0;
}

int WaxelReader::computeSamplesPerWaxel() const noexcept
{
    if (source == nullptr)
        return 1;

    const double p = std::floor (source->msToSamples (resolution));
    if (! (p >= 2.0) || p > (double) std::numeric_limits<int32_t>::max())
        return 1;

    int power = 1;
    while ((double) power * 10.0 <= p && power < 100000)
        power *= 10;
    return std::clamp (power, 1, 65535);
}

void WaxelReader::setMediaSource (MediaSource* newSource, double windowLengthMs)
{
    if (newSource == source)
        return;

    if (source != nullptr)
        source->cancelAsyncReads (this);
    reading = false;
    source = newSource;

    if (source == nullptr)
    {
        missing.clear();
        windowLength = 0.0;
        start = 0;
        windowSamples = 0;
        return;
    }

    startTime = 0.0;
    start = 0;
    windowLength = windowLengthMs;
    windowSamples = windowSamplesFor (windowLength);
    buffer.clear (computeSamplesPerWaxel());
    buffer.setNumSamples (windowSamples);
    windowSamples = buffer.getNumSamples();
    missing.reset (0, std::min ((juce::int64) windowSamples, trackLength()));
    tellChanged ({});
    requestNextRead();
}

void WaxelReader::setStart (double timeMs)
{
    const double newStartTime = timeMs - windowLength / 3.0;
    if (std::abs (newStartTime - startTime) <= waxelEpsilon)
        return;
    startTime = newStartTime;

    if (source == nullptr)
        return;

    const auto newStart = source->msToSampleIndex (startTime);
    if (newStart == start)
        return;

    DBG ("setStart( " << timeMs << " ) ( newStart: " << (int) newStart << ", delta: " << (int) (newStart - start) << " )");
    buffer.setStart (newStart);
    start = buffer.getStart();
    updateMissingRanges();
    requestNextRead();
}

void WaxelReader::setVisibleLength (double lengthMs)
{
    const double newLength = lengthMs * 3.0;
    if (std::abs (newLength - windowLength) <= waxelEpsilon)
        return;
    windowLength = newLength;

    if (source == nullptr)
        return;

    const int samples = windowSamplesFor (windowLength);
    if (samples == windowSamples)
        return;

    buffer.setNumSamples (samples);
    windowSamples = buffer.getNumSamples();
    updateMissingRanges();
    requestNextRead();
}

void WaxelReader::setResolution (double msPerPixel)
{
    if (std::abs (msPerPixel - resolution) <= waxelEpsilon)
        return;
    resolution = msPerPixel;

    if (source == nullptr)
        return;

    const int size = computeSamplesPerWaxel();
    if (size == buffer.getSamplesPerWaxel())
        return;

    buffer.clear (size);
    buffer.setStart (start);
    start = buffer.getStart();
    buffer.setNumSamples (windowSamples);
    windowSamples = buffer.getNumSamples();
    resetMissingRanges();
    requestNextRead();
}

void WaxelReader::updateMissingRanges()
{
    const auto end = std::min (start + windowSamples, std::max (start, trackLength()));
    missing.setWindow (start, end);
}

void WaxelReader::resetMissingRanges()
{
    const auto end = std::min (start + windowSamples, std::max (start, trackLength()));
    missing.reset (start, end);
}

void WaxelReader::sendRequest (juce::int64 startSample, int numSamples)
{
    source->requestAsyncRead (this, startSample, numSamples);
}

void WaxelReader::requestNextRead()
{
    if (reading || source == nullptr)
        return;

    if (missing.isEmpty())
    {
        reading = false;
        tellChanged ({});
        return;
    }

    reading = true;
    const auto mid = start + windowSamples / 2;
    const auto n = (juce::int64) maxRequestSamples;

    if (! isReversed())
    {
        if (missing.isWithinOneRange (mid, mid + n))
            sendRequest (mid, maxRequestSamples);
        else
        {
            const auto r = missing.nearestAtOrAfter (mid);
            sendRequest (r.getStart(), (int) std::min (r.getLength(), n));
        }
    }
    else
    {
        if (missing.isWithinOneRange (mid - n, mid))
            sendRequest (mid - n, maxRequestSamples);
        else
        {
            const auto r = missing.nearestAtOrBefore (mid);
            const auto length = std::min (r.getLength(), n);
            sendRequest (r.getEnd() - length, (int) length);
        }
    }
}

void WaxelReader::samplesRead (const juce::AudioBuffer<float>& delivered, int bufferOffset, int offsetInRequest, int count,
                               juce::int64 requestStart, int)
{
    DBG ("WaxelReader: handlePartialRead( " << offsetInRequest << ", " << count << ")\t of ( " << (int) requestStart << ", "
                                            << (int) missing.getWindow().getLength() << " )");
    if (count <= 0 || delivered.getNumChannels() == 0)
        return;

    const auto fragmentStart = requestStart + offsetInRequest;
    const auto window = missing.getWindow();
    const auto s = std::clamp (fragmentStart, window.getStart(), window.getEnd());
    const auto e = std::clamp (fragmentStart + count, window.getStart(), window.getEnd());

    if (s == e)
    {
        DBG ("Received buffer is completely outdated.");
        return;
    }

    if (! missing.isWithinOneRange (s, e))
    {
        DBG ("Fragment has already been read.");
        return;
    }

    // The fragment must lie inside the delivered buffer; anything else is a
    // broken delivery and is dropped rather than read past the buffer's end.
    const auto first = (juce::int64) bufferOffset + (s - fragmentStart);
    const int n = (int) (e - s);
    if (first < 0 || first + n > delivered.getNumSamples())
        return;

    DBG ("WaxelReader: adding( " << (int) s << ", " << n << " )");
    if (mono.getNumSamples() < n)
        mono.setSize (1, std::max (n, maxRequestSamples), false, false, true);

    const int channels = delivered.getNumChannels();
    const float gain = 1.0f / (float) channels;
    mono.copyFrom (0, 0, delivered.getReadPointer (0, (int) first), n, gain);
    for (int c = 1; c < channels; ++c)
        mono.addFrom (0, 0, delivered, c, (int) first, n, gain);

    buffer.addSamples (mono, 0, n, s);
    missing.remove (s, e);

    const double rate = source != nullptr ? source->getSampleRate() : 0.0;
    if (rate > 0.0)
        tellChanged ({ (double) s / rate * 1000.0, (double) (e - s) / rate * 1000.0 });
    else
        tellChanged ({ 0.0, 0.0 });
}

void WaxelReader::readFinished (juce::int64, int)
{
    tellChanged ({});
    reading = false;
    requestNextRead();
}
} // namespace druvo
