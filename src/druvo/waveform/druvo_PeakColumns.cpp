#include <druvo/waveform/druvo_PeakColumns.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace druvo
{
namespace
{
bool isUsableRatio (double ratio) noexcept
{
    return std::isfinite (ratio) && ratio > 0.0;
}

/** Linear interpolation into columns 1 to count - 1; past the last input
    value the last one stands in for the missing ones. */
template <typename Value>
void interpolateColumns (const Value* x, int len, float* columns, int count, double ratio)
{
    if (x == nullptr || len <= 0 || columns == nullptr || ! isUsableRatio (ratio))
        return;
    const auto last = (double) (len - 1);
    for (int i = 1; i < count; ++i)
    {
        const double p = ratio * (double) i;
        float value;
        if (p >= last)
            value = (float) x[len - 1];
        else
        {
            const int k = (int) p;
            const float f = (float) p - (float) k;
            // For bytes the difference is an integer, exact as a float.
            value = (float) x[k] + f * (float) (x[k + 1] - x[k]);
        }
        columns[i] = value >= -1.0e-8f && value <= 1.0e-8f ? 0.0f : value;
    }
}

/** The anti-aliasing low-pass for the ratio, designed into the filter, which
    then runs over the values in place. */
void antiAlias (lunet::IIRFilter& filter, float ratio, float* values, int n)
{
    lunet::AntiAliasingFilterDesc description ((double) ratio);
    description.order = 2;
    description.sampleRate = 0.0; // the anti-aliasing kind does not read it
    description.computeCoefficients();
    filter.reset();
    filter.setDescription (description);
    filter.process (values, n);
}
} // namespace

void interpolateBytes (const std::uint8_t* bytes, int len, float* columns, int count, double ratio)
{
    interpolateColumns (bytes, len, columns, count, ratio);
}

void resampleFloats (const float* source, int sourceCount, float* destination, int count, double ratio)
{
    interpolateColumns (source, sourceCount, destination, count, ratio);
}

void pickColumnMaxima (const float* values, int n, float* columns, int count, float ratio)
{
    if (columns == nullptr || count <= 0 || ! isUsableRatio (ratio))
        return;
    if (values == nullptr)
        n = 0;
    const double step = 1.0 / (double) ratio;
    double t = 0.0;
    float m = 0.0f;
    int i = 0;
    for (int j = 0; j < n; ++j)
    {
        // The value that takes t past a whole number opens the next column.
        // t is never negative: truncation is its integer part.
        if (t != 0.0 && t - (double) (long long) t < step)
        {
            columns[i++] = m;
            m = 0.0f;
            if (i >= count)
                return;
        }
        m = std::max (m, values[j]);
        t += step;
    }
    std::fill (columns + i, columns + count, m);
}

void resamplePeakColumns (const std::uint8_t* bytes, int len, float* columns, int count, float ratio,
                          lunet::IIRFilter& filter, bool filtered, bool keepMaxima)
{
    if (columns == nullptr || count <= 0 || ! isUsableRatio (ratio))
        return;
    if (bytes == nullptr || len <= 0)
    {
        std::fill (columns, columns + count, 0.0f); // nothing to show
        return;
    }

    const float product = std::ceil ((float) count * ratio);
    const int used = product >= (float) len ? len : (int) product;
    columns[0] = (float) bytes[0];

    if (ratio == 1.0f)
    {
        lunet::convertUInt8ToFloat (columns, bytes, std::min (used, count));
        return;
    }
    if (! filtered)
    {
        interpolateBytes (bytes, len, columns, count, (double) ratio);
        return;
    }
    if (ratio < 1.0f)
    {
        interpolateBytes (bytes, len, columns, count, (double) ratio);
        antiAlias (filter, ratio, columns, count);
        return;
    }

    std::vector<float> values ((size_t) used);
    lunet::convertUInt8ToFloat (values.data(), bytes, used);
    antiAlias (filter, ratio, values.data(), used);
    if (keepMaxima)
        pickColumnMaxima (values.data(), used, columns, count, ratio);
    else
        resampleFloats (values.data(), used, columns, count, (double) ratio);
}
} // namespace druvo
