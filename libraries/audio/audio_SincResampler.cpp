#include <audio/audio_SincResampler.h>

#include <algorithm>
#include <cmath>
#include <mutex>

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

namespace audio
{
//==============================================================================
struct FixedRatioResampler::Table
{
    double step = 1.0;
    int half = 0, taps = 0;
    std::vector<float> rows;   // (phases + 1) rows of taps: phase k / phases
    std::vector<float> deltas; // phases rows: the next row minus this one
};

std::shared_ptr<const FixedRatioResampler::Table> FixedRatioResampler::tableFor (double stepToUse)
{
    // The few ratios in use are kept: a capture makes two resamplers of one
    // ratio, and the next capture at that pitch finds its table made.
    static std::mutex lock;
    static std::vector<std::shared_ptr<const Table>> recent;
    {
        const std::lock_guard<std::mutex> sl (lock);
        for (const auto& t : recent)
            if (t->step == stepToUse)
                return t;
    }
    auto made = makeFixedTable (stepToUse);
    const std::lock_guard<std::mutex> sl (lock);
    recent.insert (recent.begin(), made);
    if (recent.size() > 4)
        recent.pop_back();
    return made;
}

std::shared_ptr<const FixedRatioResampler::Table> FixedRatioResampler::makeFixedTable (double step)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double beta = 9.0;
        const double i0Beta = besselI0 (beta);
    // Kaiser's estimates: the stop band's attenuation for this beta, and the
    // transition band of a filter this long (in cycles at the lower rate),
    // which ends at that rate's Nyquist frequency.
    const double attenuation = beta / 0.1102 + 8.7;
    const double transition = (attenuation - 7.95) / (2.285 * 2.0 * pi * 2.0 * crossings);
    const double scale = std::max (1.0, step);
    const double cutoff = (0.5 - transition / 2.0) / scale; // cycles per input frame
    const double length = crossings * scale;

    auto t = std::make_shared<Table>();
    t->step = step;
    // A multiple of 8 taps, for the eight-lane sums.
    t->half = ((int) std::ceil (length) + 3) / 4 * 4;
    t->taps = 2 * t->half;
    const int taps = t->taps;
    t->rows.assign ((size_t) (phases + 1) * (size_t) taps, 0.0f);
    t->deltas.assign ((size_t) phases * (size_t) taps, 0.0f);

    std::vector<double> row ((size_t) taps);
    // Phase phases - k is phase k mirrored: only half the rows are computed.
    for (int k = 0; k <= phases / 2; ++k)
    {
        const double phase = (double) k / phases;
        double sum = 0.0;
        // sin (pi x) along the row by rotation, x growing by 2 cutoff a tap:
        // the table is made where a capture's first read waits for it.
        const double first = pi * 2.0 * cutoff * ((double) (1 - t->half) - phase);
        double sine = std::sin (first), cosine = std::cos (first);
        const double stepSine = std::sin (pi * 2.0 * cutoff), stepCosine = std::cos (pi * 2.0 * cutoff);
        for (int j = 0; j < taps; ++j)
        {
            const double d = (double) (j - t->half + 1) - phase;
            const double r = d / length;
            double v = 0.0;
            if (std::abs (r) < 1.0)
            {
                const double x = 2.0 * cutoff * d;
                const double sinc = x == 0.0 ? 1.0 : sine / (pi * x);
                v = 2.0 * cutoff * sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / i0Beta;
            }
            row[(size_t) j] = v;
            sum += v;
            const double nextSine = sine * stepCosine + cosine * stepSine;
            cosine = cosine * stepCosine - sine * stepSine;
            sine = nextSine;
        }
        // Every phase passes a constant as it is.
        auto* forward = t->rows.data() + (size_t) k * (size_t) taps;
        auto* mirrored = t->rows.data() + (size_t) (phases - k) * (size_t) taps;
        for (int j = 0; j < taps; ++j)
        {
            forward[j] = (float) (row[(size_t) j] / sum);
            mirrored[taps - 1 - j] = forward[j];
        }
    }
    for (size_t i = 0; i < t->deltas.size(); ++i)
        t->deltas[i] = t->rows[i + (size_t) taps] - t->rows[i];
    return t;
}

FixedRatioResampler::FixedRatioResampler() = default;
FixedRatioResampler::~FixedRatioResampler() = default;

bool FixedRatioResampler::prepare (double stepToUse, int channelsToUse, int maxOutputFrames)
{
    table.reset();
    channels = 0;
    if (! (stepToUse >= minStep && stepToUse <= maxStep) || channelsToUse < 1 || channelsToUse > SincResampler::maxChannels
        || maxOutputFrames < 1)
        return false;
    step = stepToUse;
    table = tableFor (step);
    half = table->half;
    taps = table->taps;
    channels = channelsToUse;
    maxOutput = maxOutputFrames;
    maxInput = (int) std::ceil (maxOutput * step) + half + 2;
    capacity = maxInput + taps + (int) std::ceil (step) + 8;
    history.assign ((size_t) channels, std::vector<float> ((size_t) capacity, 0.0f));
    coefficients.assign ((size_t) taps, 0.0f);
    reset();
    return true;
}

void FixedRatioResampler::reset() noexcept
{
    // The frames before the start are silence, so the first output frame is
    // centred on the first input frame.
    for (auto& h : history)
        std::fill (h.begin(), h.begin() + std::min ((int) h.size(), half), 0.0f);
    base = filled = half - 1;
    fraction = 0.0;
}

int FixedRatioResampler::getInputNeeded (int outputFrames) const noexcept
{
    if (table == nullptr || outputFrames <= 0)
        return 0;
    const int last = base + (int) std::floor (fraction + (outputFrames - 1) * step);
    return std::max (0, last + half + 1 - filled);
}

void FixedRatioResampler::process (const float* const* input, int inputFrames, float* const* output, int outputFrames) noexcept
{
    const int n = std::min (outputFrames, maxOutput);
    if (table == nullptr || n <= 0)
        return;
    const int needed = getInputNeeded (n);
    const int taken = std::max (0, std::min (inputFrames, capacity - filled));
    for (int c = 0; c < channels; ++c)
        std::copy (input[c], input[c] + taken, history[(size_t) c].data() + filled);
    filled += taken;
    if (taken < needed)
    {
        const int silence = std::min (needed - taken, capacity - filled);
        for (auto& h : history)
            std::fill (h.begin() + filled, h.begin() + filled + silence, 0.0f);
        filled += silence;
    }

    const float* rows = table->rows.data();
    const float* deltas = table->deltas.data();
    float* coefficient = coefficients.data();
    for (int k = 0; k < n; ++k)
    {
        const double x = fraction + k * step;
        const double whole = std::floor (x);
        const double p = (x - whole) * phases;
        const int r = std::min ((int) p, phases - 1);
        const auto w = (float) (p - r);
        const float* row = rows + (size_t) r * (size_t) taps;
        const float* delta = deltas + (size_t) r * (size_t) taps;
        for (int j = 0; j < taps; ++j)
            coefficient[j] = row[j] + w * delta[j];
        const int first = base + (int) whole - half + 1;
        for (int c = 0; c < channels; ++c)
        {
            const float* src = history[(size_t) c].data() + first;
            float lanes[8] {};
            for (int j = 0; j < taps; j += 8)
                for (int l = 0; l < 8; ++l)
                    lanes[l] += coefficient[j + l] * src[j + l];
            output[c][k] = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
        }
    }

    const double advanced = fraction + n * step;
    const double whole = std::floor (advanced);
    base += (int) whole;
    fraction = advanced - whole;
    // Keep what the next output's filter reaches back to.
    const int drop = std::min (filled, base - (half - 1));
    if (drop > 0)
    {
        for (auto& h : history)
            std::copy (h.begin() + drop, h.begin() + filled, h.begin());
        filled -= drop;
        base -= drop;
    }
}
} // namespace audio
