#include <druvo/analysis/druvo_BeatTracker.h>

#include <druvo/base/druvo_FftwPlanner.h>

#include <juce_core/juce_core.h>

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace druvo
{
namespace
{
constexpr int tableSize = 200000;
std::atomic<float*> magnitudeTable { nullptr };

// To the nearest integer, halves up.
inline int64_t roundHalfUp (double x) noexcept { return (int64_t) std::floor (x + 0.5); }

void vectorMagnitudes (const float* packed, float* out, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four at a time: the same products, sum and correctly rounded root as
    // the loop below.
    for (; i + 4 <= count; i += 4)
    {
        const __m128 first = _mm_loadu_ps (packed + 2 * (size_t) i), second = _mm_loadu_ps (packed + 2 * (size_t) i + 4);
        const __m128 re = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (out + i, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))));
    }
#endif
    for (; i < count; ++i)
    {
        const float re = packed[2 * (size_t) i], im = packed[2 * (size_t) i + 1];
        out[i] = std::sqrt (re * re + im * im);
    }
}

// out[i] = (in[2i] + in[2i + 1]) * 0.5 for count values; out may be in
// itself (each step reads its pairs before it writes below them).
void averagePairs (const float* in, float* out, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps (0.5f);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 first = _mm_loadu_ps (in + 2 * (size_t) i), second = _mm_loadu_ps (in + 2 * (size_t) i + 4);
        const __m128 even = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (out + i, _mm_mul_ps (_mm_add_ps (even, odd), half));
    }
#endif
    for (; i < count; ++i)
        out[i] = (in[2 * (size_t) i] + in[2 * (size_t) i + 1]) * 0.5f;
}

void tableMagnitudes (const float* packed, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = magnitudeFromTable (packed[2 * i], packed[2 * i + 1]);
}

// Sorts seven values with a fixed network of 16 exchanges (no branches).
void sortSeven (float* v) noexcept
{
    static constexpr int pairs[16][2] = { { 0, 6 }, { 2, 3 }, { 4, 5 }, { 0, 2 }, { 1, 4 }, { 3, 6 }, { 0, 1 }, { 2, 5 },
                                          { 3, 4 }, { 1, 2 }, { 4, 6 }, { 2, 3 }, { 4, 5 }, { 1, 2 }, { 3, 4 }, { 5, 6 } };
    for (const auto& p : pairs)
    {
        const float a = v[p[0]], b = v[p[1]];
        v[p[0]] = std::min (a, b);
        v[p[1]] = std::max (a, b);
    }
}

// The large per-track stores outlive their engine: the next engine (the next
// track) fills them again instead of taking fresh memory, whose first touch
// costs a page fault per page. At most keptStores of each element type wait.
constexpr size_t keptStores = 16;

template <typename T>
struct SpareStores
{
    std::mutex lock;
    std::vector<std::vector<T>> kept;

    // Never destroyed: an engine that a process-wide object still holds may
    // give its stores back while the program's statics are being destroyed.
    static SpareStores& get()
    {
        static auto* spares = new SpareStores();
        return *spares;
    }
};

// n zeros in store, in a kept store's memory when one holds n.
template <typename T>
void takeStore (std::vector<T>& store, size_t n)
{
    auto& spares = SpareStores<T>::get();
    {
        const std::lock_guard<std::mutex> held (spares.lock);
        auto& kept = spares.kept;
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->capacity() >= n && (best == kept.end() || it->capacity() < best->capacity()))
                best = it;
        if (best != kept.end())
        {
            store.swap (*best);
            kept.erase (best);
        }
    }
    store.assign (n, T {});
}

// Keeps the store's memory for a later takeStore (the smallest goes when full).
template <typename T>
void keepStore (std::vector<T>& store)
{
    if (store.capacity() == 0)
        return;
    auto& spares = SpareStores<T>::get();
    const std::lock_guard<std::mutex> held (spares.lock);
    auto& kept = spares.kept;
    if (kept.size() >= keptStores)
    {
        auto smallest = std::min_element (kept.begin(), kept.end(),
                                          [] (const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() >= store.capacity())
            return;
        kept.erase (smallest);
    }
    kept.push_back (std::move (store));
}

template <typename T>
void releaseStores()
{
    auto& spares = SpareStores<T>::get();
    const std::lock_guard<std::mutex> held (spares.lock);
    spares.kept.clear();
    spares.kept.shrink_to_fit();
}
} // namespace

void releaseSpareStores()
{
    releaseStores<uint8_t>();
    releaseStores<float>();
    releaseStores<double>();
}

double foldTempo (double tempo, double low, double high)
{
    if (! (tempo > 0.0) || ! std::isfinite (tempo) || ! (low > 0.0) || ! (high > low))
        return tempo > 0.0 && std::isfinite (tempo) ? tempo : 0.0;
    while (tempo < low)
        tempo *= 2.0;
    while (tempo >= high)
        tempo *= 0.5;
    return tempo;
}

void initialiseMagnitudeTable()
{
    if (magnitudeTable.load() != nullptr)
        return;
    auto* table = new float[tableSize];
    for (int i = 0; i < tableSize; ++i)
        table[i] = (float) std::sqrt ((double) i / 4000.0);
    float* expected = nullptr;
    if (! magnitudeTable.compare_exchange_strong (expected, table))
        delete[] table;
}

void freeMagnitudeTable()
{
    delete[] magnitudeTable.exchange (nullptr);
}

float magnitudeFromTable (float re, float im) noexcept
{
    const float s = re * re + im * im;
    const float* table = magnitudeTable.load (std::memory_order_acquire);
    if (table != nullptr && s < 50.0f)
        return table[std::min (tableSize - 1, (int) (s * 4000.0f))];
    return std::sqrt (s);
}

bool chooseMagnitudeRoutine()
{
    if (magnitudeTable.load() == nullptr)
        return true;

    std::mt19937 random (12345);
    float packed[512];
    for (auto& v : packed)
        v = (float) (random() % 5000) / 1000.0f;
    float out[256];

    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    for (int pass = 0; pass < 100; ++pass)
        tableMagnitudes (packed, out, 256);
    const auto t1 = clock::now();
    vectorMagnitudes (packed, out, 256);
    const auto t2 = clock::now();
    for (int pass = 0; pass < 100; ++pass)
        vectorMagnitudes (packed, out, 256);
    const auto t3 = clock::now();
    return (t3 - t2) < (t1 - t0);
}

//==============================================================================
struct MagnitudeSpectrum::Plan
{
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;
};

MagnitudeSpectrum::MagnitudeSpectrum (int fftOrder) : order (fftOrder), length (1 << fftOrder), plan (std::make_unique<Plan>())
{
    useVector = chooseMagnitudeRoutine();
    const std::lock_guard<std::mutex> held (fftwPlannerLock());
    plan->input = fftwf_alloc_real ((size_t) length);
    plan->output = fftwf_alloc_complex ((size_t) length / 2 + 1);
    plan->plan = fftwf_plan_dft_r2c_1d (length, plan->input, plan->output, FFTW_ESTIMATE);
}

MagnitudeSpectrum::~MagnitudeSpectrum()
{
    const std::lock_guard<std::mutex> held (fftwPlannerLock());
    fftwf_destroy_plan (plan->plan);
    fftwf_free (plan->input);
    fftwf_free (plan->output);
}

void MagnitudeSpectrum::analyse (const float* input, float* magnitudes)
{
    std::copy (input, input + length, plan->input);
    analyseInput (magnitudes, length / 2);
}

float* MagnitudeSpectrum::getInput() noexcept { return plan->input; }

void MagnitudeSpectrum::analyseInput (float* magnitudes, int count)
{
    fftwf_execute (plan->plan);
    const auto* packed = reinterpret_cast<const float*> (plan->output);
    count = juce::jlimit (0, length / 2, count);
    if (useVector)
        vectorMagnitudes (packed, magnitudes, count);
    else
        tableMagnitudes (packed, magnitudes, count);
}

//==============================================================================
static int orderOf (int length)
{
    int order = 0;
    while ((1 << order) < length)
        ++order;
    return order;
}

SpectrumFrame::SpectrumFrame (int frameLength, int frameHop)
    : length (frameLength), hop (frameHop), window ((size_t) frameLength),
      overlap ((size_t) (frameLength - frameHop), 0.0f), spectrum (orderOf (frameLength))
{
    for (int n = 0; n < length; ++n)
        window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / (length - 1)));
}

void SpectrumFrame::analyse (const float* hopValues, float* magnitudes, int count)
{
    // The frame is the kept overlap followed by the hop's values, windowed and
    // rotated by half its length (value n goes to (n + length / 2) % length),
    // written straight into the transform's input.
    const int keep = length - hop, half = length / 2;
    float* input = spectrum.getInput();
    const float* w = window.data();
    // Frame values from..to (values[n - first] each), to input index n + shift.
    auto place = [&] (const float* values, int first, int from, int to, int shift)
    {
        for (int n = from; n < to; ++n)
            input[n + shift] = values[n - first] * w[n];
    };
    place (overlap.data(), 0, 0, juce::jmin (keep, half), length - half);
    place (hopValues, keep, keep, half, length - half);
    place (overlap.data(), 0, half, keep, -half);
    place (hopValues, keep, juce::jmax (keep, half), length, -half);

    // The last keep values of the frame are the next frame's overlap.
    if (keep <= hop)
        std::copy (hopValues + hop - keep, hopValues + hop, overlap.begin());
    else
    {
        std::copy (overlap.begin() + hop, overlap.end(), overlap.begin());
        std::copy (hopValues, hopValues + hop, overlap.end() - hop);
    }

    spectrum.analyseInput (magnitudes, count);
    magnitudes[0] = 0.0f;
}

//==============================================================================
double Biquad::step (double x) noexcept
{
    const double y = b0 * x + b1 * in1 + b2 * in2 - a1 * out1 - a2 * out2;
    in2 = in1;
    in1 = x;
    out2 = out1;
    out1 = y;
    return y;
}

PeakPicker::PeakPicker (float thresholdFactor)
    : factor (thresholdFactor >= 0.0f && thresholdFactor <= 10.0f ? thresholdFactor : 0.1f)
{
}

bool PeakPicker::push (float x, float& thresholded)
{
    std::copy (raw + 1, raw + 7, raw);
    raw[6] = x;
    std::copy (raw, raw + 7, smoothed);

    // Zero-phase: forward, then backward, each pass primed from its first values.
    filter.setInputs (2.0 * smoothed[0] - smoothed[2], 2.0 * smoothed[0] - smoothed[1]);
    for (int i = 0; i < 7; ++i)
        smoothed[i] = (float) filter.step (smoothed[i]);
    filter.setInputs (2.0 * smoothed[6] - smoothed[4], 2.0 * smoothed[6] - smoothed[5]);
    for (int i = 6; i >= 0; --i)
        smoothed[i] = (float) filter.step (smoothed[i]);

    float mean = 0.0f;
    for (auto v : smoothed)
        mean += v;
    mean /= 7.0f;
    std::copy (smoothed, smoothed + 7, sorting);
    sortSeven (sorting);
    const float median = sorting[3];

    thresholdedWindow[0] = thresholdedWindow[1];
    thresholdedWindow[1] = thresholdedWindow[2];
    thresholdedWindow[2] = smoothed[5] - median - factor * mean;

    thresholded = thresholdedWindow[1];
    return thresholdedWindow[1] > thresholdedWindow[0] && thresholdedWindow[1] > thresholdedWindow[2]
           && thresholdedWindow[1] > 0.0f;
}

//==============================================================================
BandEnergyAnalyser::BandEnergyAnalyser (int sampleCount, int analysisRate, int frameHop)
    : samples (juce::jmax (0, sampleCount)), rate (analysisRate), hop (frameHop),
      capacity (juce::jmax (0, sampleCount) / frameHop), storage (capacity + 1000),
      magnitudes ((size_t) frameHop), spectrum (2 * frameHop, frameHop)
{
    static constexpr double edges[4][3] = { { 160, 320, 2 }, { 4000, 10000, 2 }, { 2000, 6000, 2 }, { 80, 400, 1 } };
    const double d = rate / 2048.0;
    for (int b = 0; b < 4; ++b)
    {
        low[b] = (int) std::floor (edges[b][0] / d);
        high[b] = juce::jmin (1024, (int) std::ceil (edges[b][1] / d));
        exponent[b] = (int) std::floor (edges[b][2]);
        takeStore (bands[b], (size_t) storage);
        usedBins = juce::jmax (usedBins, juce::jmin (high[b], hop));
    }
    takeStore (levels, (size_t) storage);
}

BandEnergyAnalyser::~BandEnergyAnalyser()
{
    for (auto& b : bands)
        keepStore (b);
    keepStore (levels);
}

void BandEnergyAnalyser::analyseFrame (const float* values)
{
    if (framesDone >= capacity)
        return;

    float level = 0.0f;
    int count = 0;
    for (int i = 0; i < hop; i += 4, ++count)
        level += std::abs (values[i]);
    levels[(size_t) framesDone] = count > 0 ? level / (float) count : 0.0f;

    spectrum.analyse (values, magnitudes.data(), usedBins);
    for (int b = 0; b < 4; ++b)
    {
        double sum = 0.0;
        for (int k = low[b]; k < high[b] && k < hop; ++k)
            sum += magnitudes[(size_t) k];
        bands[b][(size_t) framesDone] = (float) std::pow (sum, exponent[b]);
    }
    ++framesDone;
}

float BandEnergyAnalyser::band (int b, int64_t frame) const noexcept
{
    return frame >= 0 && frame < storage ? bands[b - 1][(size_t) frame] : 0.0f;
}

//==============================================================================
OnsetDetector::OnsetDetector (int analysedSpan, int analysisRate, int frameHop, int detectorKind)
    : span (analysedSpan), rate (analysisRate), hop (frameHop), kind (detectorKind),
      frames (analysedSpan / frameHop), storage (analysedSpan / frameHop + 1000),
      magnitudes ((size_t) frameHop), spectrum (2 * frameHop, frameHop), picker (0.2f)
{
    takeStore (flags, (size_t) storage);
    takeStore (values, (size_t) storage);
    takeStore (hist, (size_t) storage);
}

OnsetDetector::~OnsetDetector()
{
    keepStore (flags);
    keepStore (values);
    keepStore (hist);
}

void OnsetDetector::analyseFrame (const float* hopValues, bool inWindow)
{
    // Frames past the store (a padded last block) only count.
    if (inWindow && frameIndex < storage)
    {
        float level = 0.0f;
        int count = 0;
        for (int i = 0; i < hop; i += 4, ++count)
            level += std::abs (hopValues[i]);
        level = count > 0 ? level / (float) count : 0.0f;

        // The low-band detector reads the first 25 magnitudes only.
        spectrum.analyse (hopValues, magnitudes.data(), kind == 1 ? hop : juce::jmin (25, hop));

        double detection = 0.0;
        if (kind == 1)
        {
            for (int i = 0; i < hop; ++i)
                detection += (i + 1) * (double) magnitudes[(size_t) i];
        }
        else
        {
            // The fourth power as the square of a square: it may differ from
            // std::pow (x, 4.0) in the last bits of the double, which the
            // float the sum is kept as does not hold.
            for (int k = 0; k <= 24 && k < hop; ++k)
            {
                const double weighted = (25 - k) * (double) magnitudes[(size_t) k] / 350.0;
                const double square = weighted * weighted;
                detection += square * square;
            }
        }

        // The picker names a peak two hops after the hop it belongs to: a
        // short click on silence is over by then, so the quiet test looks at
        // the hops since the peak's, not at the current one alone.
        levels[0] = levels[1];
        levels[1] = levels[2];
        levels[2] = level;
        float t = 0.0f;
        bool onset = picker.push ((float) detection, t);
        if (juce::jmax (levels[0], levels[1], levels[2]) <= 0.005f)
            onset = false;
        flags[(size_t) frameIndex] = onset ? 1 : 0;
        values[(size_t) frameIndex] = juce::jmax (t, 0.0f);
    }
    ++frameIndex;
}

void OnsetDetector::buildHistogram()
{
    struct Candidate
    {
        int frame;
        float before, at, after;
    };

    std::vector<Candidate> candidates;
    const int last = juce::jmin (frames, storage);
    for (int i = 0; i < last && candidates.size() < 20000; ++i)
        if (flags[(size_t) i] != 0)
            candidates.push_back ({ i, value (i - 1), value (i), value (i + 1) });

    float threshold = 0.0f;
    if (candidates.size() > 1000)
    {
        std::vector<float> sorted;
        sorted.reserve (candidates.size());
        for (auto& c : candidates)
            sorted.push_back (c.at);
        std::nth_element (sorted.begin(), sorted.begin() + 1000, sorted.end(), std::greater<float>());
        threshold = sorted[1000];
    }

    std::vector<const Candidate*> strong;
    for (auto& c : candidates)
        if (c.at >= threshold)
            strong.push_back (&c);

    for (size_t a = 0; a < strong.size(); ++a)
    {
        const auto& ca = *strong[a];
        const float va[3] = { ca.before, ca.at, ca.after };
        for (size_t b = a + 1; b < strong.size(); ++b)
        {
            const auto& cb = *strong[b];
            const int distance = cb.frame - ca.frame;
            if (distance <= 20)
                continue;
            const float vb[3] = { cb.before, cb.at, cb.after };
            for (int n = -1; n <= 1; ++n)
                for (int m = -1; m <= 1; ++m)
                {
                    const int bin = distance + m - n;
                    if (bin >= 0 && bin < storage)
                        hist[(size_t) bin] += (double) va[n + 1] * (double) vb[m + 1];
                }
        }
    }

    for (int k = 0; k < frames && k < storage; ++k)
        hist[(size_t) k] *= juce::jmin (30.0, (double) frames / (double) (frames - k));
}

//==============================================================================
BeatTracker::BeatTracker (int64_t inputValues, int rate, int blockValues, bool stereo)
{
    factor = stereo ? 2 : 1;
    r = rate;
    if (rate == 96000)
    {
        factor = stereo ? 4 : 2;
        r = 48000;
    }
    else if (rate == 192000)
    {
        factor = stereo ? 8 : 4;
        r = 48000;
    }

    block = blockValues / factor;
    total = inputValues / factor;
    valid = block > 0 && block % 2048 == 0 && total >= 10 * (int64_t) r && r > 22049;
    framesPerSecond = r / 128.0;
    secondsPerFrame = r > 0 ? 128.0 / r : 0.0;
    if (! valid)
        return;

    processed = 0;
    span = juce::jmin (total, (int64_t) 26460000);
    halfRate.assign ((size_t) block / 2, 0.0f);
    bands = std::make_unique<BandEnergyAnalyser> ((int) juce::jmin (total / 2, (int64_t) INT32_MAX), r, 1024);
    fine = std::make_unique<OnsetDetector> ((int) span, r, 128, 1);
    coarse = std::make_unique<OnsetDetector> ((int) span, r, 256, 2);
}

BeatTracker::~BeatTracker() = default;

void BeatTracker::mixDown (float* v) const
{
    switch (factor)
    {
        case 2: averagePairs (v, v, block); break;
        case 4:
            for (int i = 0; i < block; ++i)
                v[i] = (v[4 * i] + v[4 * i + 1] + v[4 * i + 2] + v[4 * i + 3]) * 0.25f;
            break;
        case 8:
            for (int i = 0; i < block; ++i)
                v[i] = (v[8 * i] + v[8 * i + 1] + v[8 * i + 4] + v[8 * i + 5]) * 0.25f;
            break;
        default: break;
    }
}

bool BeatTracker::feed (float* interleaved)
{
    if (! valid || processed > total)
        return false;

    mixDown (interleaved);
    averagePairs (interleaved, halfRate.data(), block / 2);
    for (int i = 0; i + 1024 <= block / 2; i += 1024)
        bands->analyseFrame (halfRate.data() + i);

    const int64_t rr = r;
    bool inWindow;
    if (total < 210 * rr)
        inWindow = true;
    else
        inWindow = (processed > 10 * rr && processed < 130 * rr) || (processed > span - 100 * rr && processed < span - 10 * rr);

    for (int i = 0; i + 128 <= block; i += 128)
        fine->analyseFrame (interleaved + i, inWindow);
    for (int i = 0; i + 256 <= block; i += 256)
        coarse->analyseFrame (interleaved + i, inWindow);

    processed += block;
    return inWindow;
}

double BeatTracker::searchTempo (double from, double to, double step, int mode) const
{
    const int64_t frameCount = fine->getFrames();
    double best = -std::numeric_limits<double>::infinity(), lowest = std::numeric_limits<double>::infinity();
    double answer = 0.0;
    bool anyPositive = false;

    for (int64_t i = 0;; ++i)
    {
        const double g = from + (double) i * step;
        if (! (g < to) || step <= 0.0)
            break;
        const double lag = 60.0 / g * framesPerSecond;
        if (! (lag > 0.0))
            continue;

        double a = 0.0, b = 0.0;
        int n = 0;
        if (mode == 1)
        {
            const double limit = (double) juce::jmin (frameCount, (int64_t) 5000);
            for (double v = lag; v < limit; v += lag)
            {
                const int64_t k = roundHalfUp (v), j = roundHalfUp (v / 2.0);
                a += (fine->histogram (k - 1) + fine->histogram (k) + fine->histogram (k + 1)) / v;
                b += (coarse->histogram (j - 1) + coarse->histogram (j) + coarse->histogram (j + 1)) / v;
                ++n;
            }
        }
        else
        {
            const double half = frameCount / 2.0;
            const double first = std::floor (half / lag) * lag;
            for (double v = juce::jmax (lag, first); v < (double) frameCount; v += lag)
            {
                if (! (v > half))
                    continue;
                a += fine->histogram (roundHalfUp (v)) * v;
                b += coarse->histogram (roundHalfUp (v / 2.0)) * v;
                ++n;
            }
        }

        if (n == 0)
            continue;
        const double score = (a / n) * (b / n);
        if (! std::isfinite (score))
            continue;
        if (score > best)
        {
            best = score;
            if (score > 0.0)
            {
                answer = g;
                anyPositive = true;
            }
        }
        lowest = juce::jmin (lowest, score);
    }

    // No lag scored above zero: the histograms are empty because no two
    // onsets were found (silence, a steady tone, noise under the onset
    // level). That is no tempo, not the slowest one searched.
    if (! anyPositive)
        return 0.0;

    if (mode == 2 && (! anyPositive || std::log10 ((best + 0.001) / (lowest + 0.001)) < 1.5))
        return 0.0;
    return answer;
}

void BeatTracker::estimatePhase (double tempo, double& phase, double& ratio) const
{
    phase = 0.0;
    ratio = 0.0;
    if (! (tempo > 0.0))
        return;

    const double c = 60.0 / tempo * framesPerSecond;
    const int64_t frameCount = fine->getFrames();
    // Sized from the beat period, so slow tempos at high rates fit.
    const size_t eightBeats = (size_t) std::ceil (8.0 * c) + 2;
    const size_t twoBeats = (size_t) std::ceil (2.0 * c) + 2;
    const size_t oneBeat = (size_t) std::ceil (c) + 2;

    struct Sums
    {
        double v[4] {};
    };
    std::vector<Sums> e (eightBeats), t (twoBeats), o (oneBeat);

    const int64_t eightEnd = (int64_t) std::ceil (8.0 * c);
    for (int64_t i = 0; i < eightEnd; ++i)
    {
        auto& entry = e[(size_t) i];
        for (double s = 0.0; s < (double) frameCount - 8.0 * c; s += 8.0 * c)
        {
            entry.v[0] += fine->value (roundHalfUp ((double) i + s));
            const double u = ((double) i + s) / 16.0;
            const int64_t h = (int64_t) std::floor (u), k = (int64_t) std::ceil (u);
            const double w = (1.0 - std::cos (juce::MathConstants<double>::pi * (u - std::floor (u)))) / 2.0;
            for (int b = 1; b <= 3; ++b)
                entry.v[b] += bands->band (b, h) * (1.0 - w) + bands->band (b, k) * w;
        }
    }

    const int64_t twoEnd = (int64_t) std::ceil (2.0 * c);
    for (int64_t i = 0; i < twoEnd; ++i)
    {
        auto& entry = t[(size_t) i];
        for (int m = 0; m < 4; ++m)
        {
            const auto p = (size_t) std::floor (m * 2.0 * c + (double) i);
            if (p >= e.size())
                continue;
            entry.v[0] += e[p].v[0];
            entry.v[1] = juce::jmax (entry.v[1], e[p].v[1]);
            entry.v[2] += e[p].v[2] * e[p].v[3];
        }
    }
    for (int64_t i = 0; i < twoEnd; ++i)
    {
        const auto later = (size_t) std::floor (std::fmod ((double) i + c, 2.0 * c));
        const auto now = (size_t) std::floor (std::fmod ((double) i, 2.0 * c));
        t[(size_t) i].v[3] = (later < t.size() ? t[later].v[2] : 0.0) * (now < t.size() ? t[now].v[1] : 0.0);
    }

    const int64_t oneEnd = (int64_t) std::ceil (c);
    for (int64_t i = 0; i < oneEnd; ++i)
    {
        auto& entry = o[(size_t) i];
        for (int m = 0; m < 2; ++m)
        {
            const auto p = (size_t) std::floor (m * c + (double) i);
            if (p >= t.size())
                continue;
            entry.v[0] += t[p].v[0];
            for (int b = 1; b < 4; ++b)
                entry.v[b] = juce::jmax (entry.v[b], t[p].v[b]);
        }
    }

    const int w = (int) (r * 18 / 44100);
    double best = -std::numeric_limits<double>::infinity();
    int64_t patternPosition = 0, beatPosition = 0;
    for (int64_t i = 0; i < oneEnd; ++i)
    {
        if (! (o[(size_t) i].v[3] > best))
            continue;
        best = o[(size_t) i].v[3];
        patternPosition = i;
        double strongest = -std::numeric_limits<double>::infinity();
        for (int k = -w; k <= w; ++k)
        {
            const int64_t q = roundHalfUp (std::fmod ((double) (k + i) + c, c));
            const double v = q >= 0 && (size_t) q < o.size() ? o[(size_t) q].v[0] : 0.0;
            if (v > strongest)
            {
                strongest = v;
                beatPosition = q;
            }
        }
    }

    const double period = 60.0 / tempo;
    phase = std::fmod ((double) beatPosition * secondsPerFrame - 0.008 + period, period);
    if (phase < 0.0)
        phase += period;

    const int64_t first = roundHalfUp ((double) patternPosition);
    const int64_t second = roundHalfUp (std::fmod ((double) patternPosition + c, 2.0 * c));
    const double top = first >= 0 && (size_t) first < t.size() ? t[(size_t) first].v[3] : 0.0;
    const double bottom = second >= 0 && (size_t) second < t.size() ? t[(size_t) second].v[3] : 0.0;
    ratio = bottom > 0.0 ? top / bottom : (top > 0.0 ? 1.0e10 : 1.0);
    const double at = phase * framesPerSecond;
    if (std::abs ((double) second - at) < std::abs ((double) first - at))
        ratio = ratio > 0.0 ? 1.0 / ratio : 1.0e10;
}

void BeatTracker::placeBeats (BeatTrackingResult& result) const
{
    result.beats.clear();
    result.beatCount = 0;
    if (! (result.tempo > 0.0))
        return;
    const double count = std::ceil (result.duration * result.tempo / 60.0);
    result.beatCount = (int) juce::jlimit (0.0, 10000000.0, count);
    result.beats.resize ((size_t) result.beatCount);
    for (int k = 0; k < result.beatCount; ++k)
        result.beats[(size_t) k].time = k * 60.0 / result.tempo + result.phase;
}

void BeatTracker::rateBeats (BeatTrackingResult& result) const
{
    if (result.beats.empty())
        return;
    const double period = 60.0 / result.tempo * framesPerSecond;
    double largest = 0.0;
    for (auto& beat : result.beats)
    {
        const double p = (beat.time + 0.008) * framesPerSecond;
        double s = 0.0;
        if (result.beatsComputed)
        {
            const auto start = (int64_t) std::floor (p / 16.0);
            for (int j = 0; j < 7; ++j)
                s += bands->band (4, start + j);
        }
        else
        {
            const auto end = (int64_t) std::ceil (period);
            for (int64_t m = 0; m < end; ++m)
                s += bands->band (4, roundHalfUp (((double) m + p) / 16.0));
        }
        beat.strength = s;
        largest = juce::jmax (largest, s);
    }
    for (auto& beat : result.beats)
    {
        beat.strength /= largest + 1e-10;
        if (beat.strength > 0.5)
            beat.strength = 0.5 + 0.7 * std::sqrt (beat.strength - 0.5);
    }
}

void BeatTracker::findDownbeat (BeatTrackingResult& result)
{
    double s[4] {};
    for (size_t k = 0; k < result.beats.size(); ++k)
        s[k % 4] += result.beats[k].strength;
    if (result.patternRatio > 5.0)
        s[1] = s[3] = 0.0;
    if (result.patternRatio < 0.2)
        s[0] = s[2] = 0.0;
    const double largest = *std::max_element (s, s + 4);
    for (auto& v : s)
        v /= largest + 1e-10;

    int chosen = -1;
    for (size_t u = 0; u + 1 < result.beats.size(); ++u)
        if (s[u % 4] > 0.6 && result.beats[u].strength >= 0.5)
        {
            chosen = (int) u;
            break;
        }
    if (! result.beats.empty() && result.beats[0].strength > 0.4 && s[0] > 0.6)
        chosen = 0;
    result.downbeat = chosen >= 0 ? chosen % 4 : 0;
}

void BeatTracker::analyse()
{
    if (! valid)
        return;

    fine->buildHistogram();
    coarse->buildHistogram();
    coarseTempo = searchTempo (12.5, 600.0, 0.1, 1);
    fineTempo = coarseTempo > 0.0
                    ? searchTempo (coarseTempo - 0.2, coarseTempo + 0.2, 0.0005 * coarseTempo / 150.0, 2)
                    : 0.0;
    const double tempo = fineTempo != 0.0 ? fineTempo : coarseTempo;

    for (int i = 0; i < 2; ++i)
    {
        auto& result = results[i];
        result.beatsComputed = fineTempo != 0.0 && r >= 44100 ? 1 : 0;
        result.duration = (double) total / r;
        result.minimumTempo = i == 0 ? 50.0 : 100.0;
        result.maximumTempo = i == 0 ? 100.0 : 200.0;
        result.tempo = foldTempo (tempo, result.minimumTempo, result.maximumTempo);
        result.phase = 0.0;
        result.patternRatio = 0.0;
        if (result.beatsComputed)
            estimatePhase (result.tempo, result.phase, result.patternRatio);
        placeBeats (result);
        rateBeats (result);
        findDownbeat (result);
    }
}
} // namespace druvo
