#include <druvo/waveform/druvo_PeakColumns.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace druvo
{
namespace
{
bool isUsableRatio (double ratio) noexcept
{
    return std::isfinite (ratio) && ratio > 0.0;
}

/** The largest of 0 and the n values, as m = max (m, v) from m = 0 would
    find it: a value that is no number is passed over. */
float largestOrZero (const float* values, int n) noexcept
{
    float m = 0.0f;
    int k = 0;
#if defined(__SSE2__)
    // maxps (v, m) keeps m where v is no number, as the comparison does.
    __m128 lanes = _mm_setzero_ps();
    for (; k + 4 <= n; k += 4)
        lanes = _mm_max_ps (_mm_loadu_ps (values + k), lanes);
    alignas (16) float four[4];
    _mm_store_ps (four, lanes);
    for (float v : four)
        m = std::max (m, v);
#endif
    for (; k < n; ++k)
        m = std::max (m, values[k]);
    return m;
}

/** The running position of the column maxima: 0, then the step added again
    and again in double precision, each sum rounded to nearest, ties to even.
    Inside one binade [2^e, 2^(e + 1)) every such sum lies on the grid of
    2^(e - 52), and adding the step moves it by a whole number of grid
    steps that depends only on the part of the step below the grid (and, when
    that part is exactly half a step, on the parity of the position): the
    position is kept as its count of grid steps, which takes the same values
    as the double additions would, and whether it has just passed a whole
    number is read from the count's low bits. An addition that leaves the
    binade, and a position outside 2^-11 to 2^52, is done in double. */
class RunningColumnPosition
{
public:
    explicit RunningColumnPosition (double s) noexcept : step (s) {}

    /** Adds the step once. */
    void advance() noexcept
    {
        if (onGrid)
        {
            const std::uint64_t next = tie ? ticks + whole + ((ticks + whole) & 1u) : ticks + increment;
            if (next < top)
            {
                ticks = next;
                return;
            }
            position = std::ldexp ((double) ticks, -shift);
        }
        position += step;
        enterBinade();
    }

    /** Whether the position is not 0 and lies less than one step past a
        whole number. */
    bool hasJustPassedWholeNumber() const noexcept
    {
        if (onGrid)
            return (ticks & mask) < ceilingOfStep;
        return position != 0.0 && position - (double) (long long) position < step;
    }

    /** Adds the step as often as it certainly does not make the position
        pass a whole number, at most limit times; answers how often. Only the
        additions up to the next whole number are skipped: until the low bits
        wrap, each addition takes them at least one step further from the
        whole number they passed. */
    int advanceQuietly (int limit) noexcept
    {
        if (! onGrid || tie || limit <= 0)
            return 0;
        const std::uint64_t fraction = ticks & mask;
        if (fraction + increment < ceilingOfStep)
            return 0; // the next addition may still count as just past
        const std::uint64_t toWhole = (mask - fraction) / increment + 1; // additions until the bits wrap
        std::uint64_t quiet = toWhole - 1;
        quiet = std::min (quiet, (top - 1 - ticks) / increment); // the binade is not left
        quiet = std::min<std::uint64_t> (quiet, (std::uint64_t) limit);
        ticks += quiet * increment;
        return (int) quiet;
    }

private:
    void enterBinade() noexcept
    {
        onGrid = false;
        if (! (position > 0.0) || ! std::isfinite (position))
            return;
        const int e = std::ilogb (position);
        if (e < -11 || e > 52)
            return;
        shift = 52 - e;
        ticks = (std::uint64_t) std::ldexp (position, shift);
        mask = (std::uint64_t { 1 } << shift) - 1u;
        const double scaled = std::ldexp (step, shift); // exact: a power of two apart
        const double below = std::floor (scaled);
        const double part = scaled - below;
        whole = (std::uint64_t) below;
        tie = part == 0.5;
        increment = whole + (part > 0.5 ? 1u : 0u);
        ceilingOfStep = (std::uint64_t) std::ceil (scaled);
        onGrid = increment >= 2;
    }

    static constexpr std::uint64_t top = std::uint64_t { 1 } << 53;
    const double step;
    double position = 0.0;
    bool onGrid = false, tie = false;
    int shift = 0;
    std::uint64_t ticks = 0, mask = 0, whole = 0, increment = 0, ceilingOfStep = 0;
};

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
    // Value j opens a column when the position after j additions of the
    // step has just passed a whole number; each column takes the largest of
    // 0 and its values.
    RunningColumnPosition position (1.0 / (double) ratio);
    int i = 0, start = 0;
    for (int j = 1; j < n;)
    {
        position.advance();
        if (position.hasJustPassedWholeNumber())
        {
            columns[i++] = largestOrZero (values + start, j - start);
            start = j;
            if (i >= count)
                return;
        }
        ++j;
        j += position.advanceQuietly (n - j);
    }
    std::fill (columns + i, columns + count, largestOrZero (values + start, n - start));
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

    // Left uninitialised: the conversion writes every element.
    const std::unique_ptr<float[]> values (new float[(size_t) used]);
    lunet::convertUInt8ToFloat (values.get(), bytes, used);
    antiAlias (filter, ratio, values.get(), used);
    if (keepMaxima)
        pickColumnMaxima (values.get(), used, columns, count, ratio);
    else
        resampleFloats (values.get(), used, columns, count, (double) ratio);
}
void resampleBytes (const std::uint8_t* source, int sourceCount, std::uint8_t* destination, int count, double step)
{
    if (count <= 0)
        return;
    if (source == nullptr || sourceCount <= 0)
    {
        std::fill (destination, destination + count, std::uint8_t (0));
        return;
    }
    const int last = sourceCount - 1;
    destination[0] = source[0];
    for (int i = 1; i < count; ++i)
    {
        const float a = (float) step * (float) i;
        const int p = std::min ((int) a, last);
        const float here = source[p], next = source[std::min (p + 1, last)];
        destination[i] = (std::uint8_t) std::clamp (here + (next - here) * (a - (float) p), 0.0f, 255.0f);
    }
}

void overviewBytes (const std::uint8_t* source, int sourceCount, std::uint8_t* destination, int count)
{
    if (count <= 0)
        return;
    resampleBytes (source, sourceCount, destination, count, (double) ((float) sourceCount / (float) count));
    const int largest = *std::max_element (destination, destination + count);
    if (largest == 0)
        return;
    const float factor = 255.0f / (float) largest;
    for (int i = 0; i < count; ++i)
        destination[i] = (std::uint8_t) std::min (255.0f, std::nearbyint ((float) destination[i] * factor));
}
} // namespace druvo
