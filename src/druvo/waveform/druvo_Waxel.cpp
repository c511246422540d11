#include <druvo/waveform/druvo_Waxel.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
void mixToFirstChannel (juce::AudioBuffer<float>& buffer, int index, int count) noexcept
{
    const int channels = buffer.getNumChannels();
    if (channels <= 1 || count <= 0)
        return;

    const float factor = 1.0f / (float) channels;
    auto* first = buffer.getWritePointer (0, index);
    lunet::multiplyScalarFloat (first, factor, count);
    for (int c = 1; c < channels; ++c)
        lunet::addProductScalarFloat (first, buffer.getReadPointer (c, index), factor, count);
}

float rmsOf (float sum, int count, float scale) noexcept
{
    return count > 0 ? std::sqrt (sum / (float) count) * scale : 0.0f;
}

float averageOf (float sum, int count, float scale) noexcept
{
    return count > 0 ? sum * scale / (float) count : 0.0f;
}

uint8_t Waxel::code (float value) noexcept
{
    const float coded = std::nearbyint (value * 127.0f + 128.0f); // the default rounding mode: halves to even
    return (uint8_t) std::clamp (coded, 0.0f, 255.0f);
}

void Waxel::accumulate (juce::AudioBuffer<float>& buffer, int index, int count) noexcept
{
    if (count <= 0)
        return;

    mixToFirstChannel (buffer, index, count);
    const float* x = buffer.getReadPointer (0, index);

    float lowest = x[0], highest = x[0];
    float negative = 0.0f, positive = 0.0f, squares = 0.0f;

    if (count < 5)
    {
        for (int i = 0; i < count; ++i)
        {
            lowest = std::min (lowest, x[i]);
            highest = std::max (highest, x[i]);
            negative += std::min (x[i], 0.0f);
            positive += std::max (x[i], 0.0f);
            squares += x[i] * x[i];
        }
    }
    else
    {
        float temp[512];
        for (int done = 0; done < count;)
        {
            const int n = std::min (512, count - done);
            const float* run = x + done;
            float mn = 0.0f, mx = 0.0f;
            lunet::minMaxFloat (run, n, &mn, &mx);
            lowest = std::min (lowest, mn);
            highest = std::max (highest, mx);
            lunet::negativePartFloat (temp, run, n);
            negative += lunet::sumFloat (temp, n);
            lunet::positivePartFloat (temp, run, n);
            positive += lunet::sumFloat (temp, n);
            lunet::squareFloat (temp, run, n);
            squares += lunet::sumFloat (temp, n);
            done += n;
        }
    }

    minByte = std::min (minByte, code (lowest));
    maxByte = std::max (maxByte, code (highest));
    sampleCount = (uint16_t) std::min (65535, (int) sampleCount + count);
    negativeSum += negative;
    positiveSum += positive;
    squareSum += squares;
}

float Waxel::getMin (float scale) const noexcept
{
    return sampleCount == 0 ? 0.0f : ((float) minByte - 128.0f) / 127.0f * scale;
}

float Waxel::getMax (float scale) const noexcept
{
    return sampleCount == 0 ? 0.0f : ((float) maxByte - 128.0f) / 127.0f * scale;
}

void Waxel::getMinMax (float scale, float& mn, float& mx) const noexcept
{
    mn = getMin (scale);
    mx = getMax (scale);
}

void Waxel::getAverages (float scale, float& positive, float& negative) const noexcept
{
    positive = averageOf (positiveSum, sampleCount, scale);
    negative = averageOf (negativeSum, sampleCount, scale);
}

float Waxel::getRms (float scale) const noexcept
{
    return rmsOf (squareSum, sampleCount, scale);
}

//==============================================================================
WaxelBuffer::WaxelBuffer()
{
    waxels.reserve (1024);
}

void WaxelBuffer::clear (int newSamplesPerWaxel)
{
    DBG ("WaxelBuffer: clear(" << newSamplesPerWaxel << ")");
    samplesPerWaxel = std::max (1, newSamplesPerWaxel);
    start = 0;
    numSamples = 0;
    waxels.clear();
}

void WaxelBuffer::setStart (juce::int64 newStart)
{
    newStart -= ((newStart % samplesPerWaxel) + samplesPerWaxel) % samplesPerWaxel;
    if (newStart == start)
        return;

    if (waxels.empty())
    {
        start = newStart;
        return;
    }

    const auto d = newStart / samplesPerWaxel - start / samplesPerWaxel;
    DBG ("WaxelBuffer: offsetting by " << (int) d << " waxels");
    const auto count = (juce::int64) waxels.size();

    if (d < 0)
    {
        if (-d < count)
        {
            waxels.erase (waxels.end() - (std::ptrdiff_t) -d, waxels.end());
            waxels.insert (waxels.begin(), (size_t) -d, Waxel());
        }
        else
        {
            DBG ("WaxelBuffer: clearing all waxels.");
            std::fill (waxels.begin(), waxels.end(), Waxel());
        }
    }
    else
    {
        if (d < count)
        {
            waxels.erase (waxels.begin(), waxels.begin() + (std::ptrdiff_t) d);
            waxels.resize ((size_t) count);
        }
        else
        {
            DBG ("WaxelBuffer: clearing all waxels.");
            std::fill (waxels.begin(), waxels.end(), Waxel());
        }
    }

    start = newStart;
}

void WaxelBuffer::setNumSamples (int count)
{
    count = std::max (0, count);
    const auto rounded = (int) (((juce::int64) count + samplesPerWaxel - 1) / samplesPerWaxel * samplesPerWaxel);
    if (rounded == numSamples)
        return;

    DBG ("WaxelBuffer: numSamples: " << rounded);
    numSamples = rounded;
    waxels.resize ((size_t) (numSamples / samplesPerWaxel));
}

void WaxelBuffer::addSamples (juce::AudioBuffer<float>& buffer, int index, int count, juce::int64 startSample)
{
    const auto from = std::max (startSample, start);
    const auto to = std::min (startSample + count, start + numSamples);
    if (to <= from)
    {
        DBG ("WaxelBuffer: stale sample range.");
        return;
    }

    const auto w = (juce::int64) samplesPerWaxel;
    const auto r = from;
    auto m = to - from;
    int bufferIndex = index + (int) (from - startSample);
    auto waxel = (size_t) ((r - start) / w);

    auto head = r % w == 0 ? (juce::int64) 0 : std::min (m, w - r % w);
    if (head > 0)
    {
        waxels[waxel++].accumulate (buffer, bufferIndex, (int) head);
        bufferIndex += (int) head;
        m -= head;
    }

    const auto tail = std::min (m, (r + (to - from)) % w);
    for (auto whole = (m - tail) / w; whole > 0; --whole)
    {
        waxels[waxel++].accumulate (buffer, bufferIndex, (int) w);
        bufferIndex += (int) w;
    }

    if (tail > 0)
        waxels[waxel].accumulate (buffer, bufferIndex, (int) tail);
}

bool WaxelBuffer::isConsistent() const noexcept
{
    if (start % samplesPerWaxel != 0 || numSamples % samplesPerWaxel != 0)
        return false;
    if ((int) waxels.size() != numSamples / samplesPerWaxel)
        return false;
    return std::all_of (waxels.begin(), waxels.end(), [this] (const Waxel& w) { return w.getSampleCount() <= samplesPerWaxel; });
}

//==============================================================================
void SampleRangeSet::reset (juce::int64 s, juce::int64 e)
{
    window = { s, std::max (s, e) };
    bounds.clear();
    if (e > s)
    {
        bounds.push_back (s);
        bounds.push_back (e);
    }
}

void SampleRangeSet::clear() noexcept
{
    window = {};
    bounds.clear();
}

void SampleRangeSet::cutBefore (juce::int64 s)
{
    while (! bounds.empty() && bounds[1] <= s)
    {
        bounds.pop_front();
        bounds.pop_front();
    }
    if (! bounds.empty() && bounds[0] < s)
        bounds[0] = s;
}

void SampleRangeSet::cutAfter (juce::int64 e)
{
    while (! bounds.empty() && bounds[bounds.size() - 2] >= e)
    {
        bounds.pop_back();
        bounds.pop_back();
    }
    if (! bounds.empty() && bounds.back() > e)
        bounds.back() = e;
}

void SampleRangeSet::addFront (juce::int64 s, juce::int64 e)
{
    if (e <= s)
        return;
    if (! bounds.empty() && bounds.front() == e)
        bounds.front() = s;
    else
    {
        bounds.push_front (e);
        bounds.push_front (s);
    }
}

void SampleRangeSet::addBack (juce::int64 s, juce::int64 e)
{
    if (e <= s)
        return;
    if (! bounds.empty() && bounds.back() == s)
        bounds.back() = e;
    else
    {
        bounds.push_back (s);
        bounds.push_back (e);
    }
}

void SampleRangeSet::setWindow (juce::int64 a, juce::int64 b)
{
    b = std::max (a, b);
    const auto o = window.getStart();
    const auto p = window.getEnd();

    if (b <= o || a >= p)
        reset (a, b);
    else
    {
        if (a < o)
            addFront (a, o);
        else
            cutBefore (a);

        if (b > p)
            addBack (p, b);
        else
            cutAfter (b);

        window = { a, b };
    }
}

void SampleRangeSet::remove (juce::int64 s, juce::int64 e)
{
    if (e <= s)
        return;

    for (size_t i = 0; i < bounds.size(); i += 2)
    {
        const auto rs = bounds[i], re = bounds[i + 1];
        if (re <= s)
            continue;
        if (rs >= e)
            break;

        const auto cutStart = std::max (rs, s), cutEnd = std::min (re, e);
        if (cutStart == rs && cutEnd == re)
        {
            bounds.erase (bounds.begin() + (std::ptrdiff_t) i, bounds.begin() + (std::ptrdiff_t) i + 2);
            i -= 2;
        }
        else if (cutStart == rs)
            bounds[i] = cutEnd;
        else if (cutEnd == re)
            bounds[i + 1] = cutStart;
        else
        {
            bounds.insert (bounds.begin() + (std::ptrdiff_t) i + 1, { cutStart, cutEnd });
            i += 2;
        }
    }
}

bool SampleRangeSet::isWithinOneRange (juce::int64 s, juce::int64 e) const noexcept
{
    for (size_t i = 0; i < bounds.size(); i += 2)
        if (bounds[i] <= s && e <= bounds[i + 1])
            return true;
    return false;
}

SampleRangeSet::Range SampleRangeSet::nearestAtOrBefore (juce::int64 position) const noexcept
{
    if (bounds.empty())
        return {};
    Range found = getRange (0);
    for (size_t i = 0; i < bounds.size(); i += 2)
        if (bounds[i] < position)
            found = { bounds[i], bounds[i + 1] };
    return found;
}

SampleRangeSet::Range SampleRangeSet::nearestAtOrAfter (juce::int64 position) const noexcept
{
    for (size_t i = 0; i < bounds.size(); i += 2)
        if (bounds[i + 1] > position)
            return { bounds[i], bounds[i + 1] };
    return bounds.empty() ? Range() : getRange (0);
}
} // namespace druvo
