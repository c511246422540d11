#include <audio/audio_SincResampler.h>

#include <cmath>

namespace audio
{
namespace
{
// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0 (double x) noexcept
{
    const double half = x / 2.0;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= (half / k) * (half / k);
        sum += term;
        if (term < sum * 1.0e-17)
            break;
    }
    return sum;
}

SincTable makeTable()
{
    constexpr double beta = 8.0;
    constexpr double pi = 3.14159265358979323846;
    const double i0Beta = besselI0 (beta);

    SincTable t;
    for (int i = 0; i <= SincTable::lastPoint; ++i)
    {
        const double x = static_cast<double> (i) / SincTable::pointsPerCrossing;
        const double sinc = i == 0 ? 1.0 : std::sin (pi * x) / (pi * x);
        const double r = static_cast<double> (i) / SincTable::lastPoint;
        const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        t.value[(size_t) i] = static_cast<float> (sinc * window);
    }
    t.value[SincTable::size - 1] = 0.0f;

    for (int i = 0; i + 1 < SincTable::size; ++i)
        t.delta[(size_t) i] = t.value[(size_t) i + 1] - t.value[(size_t) i];
    t.delta[SincTable::size - 1] = 0.0f;
    return t;
}
} // namespace

const SincTable& SincTable::get()
{
    static const SincTable table = makeTable();
    return table;
}

SincResampler::SincResampler() noexcept : table (SincTable::get()) {}

void SincResampler::reset() noexcept
{
    step = 0.0;
    channels = 0;
    lastOutput.fill (0.0f);
}

void SincResampler::setChannels (int n) noexcept
{
    channels = n < 0 ? 0 : (n > maxChannels ? maxChannels : n);
    lastOutput.fill (0.0f);
}

void SincResampler::hold (const float* frame) noexcept
{
    for (int c = 0; c < channels; ++c)
        lastOutput[(size_t) c] = frame[c];
}

template <typename Reader, typename Writer>
void SincResampler::renderFrames (Reader read, Writer write, int n, double position) noexcept
{
    constexpr double points = SincTable::pointsPerCrossing;
    constexpr double end = SincTable::lastPoint;
    std::array<double, maxChannels> sums {};

    if (n <= 0 || channels == 0)
        return;

    if (step == 0.0)
    {
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < channels; ++c)
                write (c, k, lastOutput[(size_t) c]);
        return;
    }

    // A unit step on whole frames reads each frame at its own place: the
    // kernel is 1 there and its other taps sit on the zero crossings, where
    // the table holds only the rounding left of sin (k pi). The frames are
    // copied, which is what the sum gives up to that residue.
    if (step == 1.0 && position == std::floor (position))
    {
        const auto first = static_cast<long> (position);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < channels; ++c)
                write (c, k, static_cast<float> (read (c, first + k)));
        for (int c = 0; c < channels; ++c)
            lastOutput[(size_t) c] = static_cast<float> (read (c, first + n - 1));
        return;
    }

    double x = position;
    for (int k = 0; k < n; ++k, x += step)
    {
        const double floorX = std::floor (x);
        const long i = static_cast<long> (floorX);
        const double phase = x - floorX;
        sums.fill (0.0);

        if (step <= 1.0)
        {
            for (int tap = 0; tap < SincTable::crossings; ++tap)
            {
                const double left = table.at ((phase + tap) * points);
                const double right = table.at ((1.0 - phase + tap) * points);
                for (int c = 0; c < channels; ++c)
                    sums[(size_t) c] += left * read (c, i - tap) + right * read (c, i + 1 + tap);
            }
            for (int c = 0; c < channels; ++c)
                write (c, k, static_cast<float> (sums[(size_t) c]));
        }
        else
        {
            const double increment = points / step;
            long tap = 0;
            for (double p = phase / step * points; p < end; p += increment, ++tap)
            {
                const double w = table.at (p);
                for (int c = 0; c < channels; ++c)
                    sums[(size_t) c] += w * read (c, i - tap);
            }
            tap = 0;
            for (double p = (1.0 - phase) / step * points; p < end; p += increment, ++tap)
            {
                const double w = table.at (p);
                for (int c = 0; c < channels; ++c)
                    sums[(size_t) c] += w * read (c, i + 1 + tap);
            }
            for (int c = 0; c < channels; ++c)
                write (c, k, static_cast<float> (sums[(size_t) c] / step));
        }
    }

    for (int c = 0; c < channels; ++c)
        lastOutput[(size_t) c] = static_cast<float> (sums[(size_t) c] / (step > 1.0 ? step : 1.0));
}

void SincResampler::render (float* const* destination, const float* const* source, int n, double position) noexcept
{
    renderFrames ([source] (int c, long frame) { return static_cast<double> (source[c][frame]); },
                  [destination] (int c, int k, float v) { destination[c][k] = v; },
                  n, position);
}

void SincResampler::renderInterleaved (float* destination, const float* source, int n, double position) noexcept
{
    const long stride = channels;
    renderFrames ([source, stride] (int c, long frame) { return static_cast<double> (source[frame * stride + c]); },
                  [destination, stride] (int c, int k, float v) { destination[k * stride + c] = v; },
                  n, position);
}
} // namespace audio
