// The captures' time-stretching engine: a phase vocoder of one fixed ratio
// over FFTW's real transforms.
//
// A transposed capture stretches by one ratio from its start to its end, so
// the engine is built for one. Its synthesis hop is fixed: a quarter of the
// window when lengthening, an eighth or a sixteenth when shortening, so that
// the analysis hop never exceeds a quarter of the window and every bin's
// frequency is found from its phase change without ambiguity. The analysis
// frames sit at the rounded multiples of hop ÷ ratio: the input taken per
// output frame is the tempo exactly, with no drift. The magnitude peaks
// advance by the frequency their phase change shows, and the bins around
// each peak keep their phase relation to it (identity phase locking), which
// keeps a steady tone at its pitch and level and a click at least as short
// as Rubber Band's engine keeps it. Output is aligned with the input, output
// frame t being input frame t ÷ ratio, without start delay. Everything is
// allocated when the engine is made (the transforms' plans once per size for
// the whole program); the processing takes no lock and allocates nothing.

#include <druvo/deck_engine/druvo_TimeStretcher.h>

#include <druvo/base/druvo_FftwPlanner.h>

#include <lunet/lunet_Primitives.h>

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

namespace druvo
{
namespace
{
constexpr float vocoderPi = 3.14159265358979f;
constexpr float vocoderTwoPi = 6.28318530717959f;

// Rounds to the nearest integer in float arithmetic (|x| < 2^22), in a form
// the compiler vectorises.
inline float roundNearest (float x) noexcept
{
    constexpr float magic = 12582912.0f; // 1.5 × 2^23
    return (x + magic) - magic;
}

inline float wrapPhase (float x) noexcept
{
    return x - vocoderTwoPi * roundNearest (x * (1.0f / vocoderTwoPi));
}

// a where c holds, else b, by bits: the compiler keeps both operands
// computed, so that a loop holding it vectorises.
inline float pick (bool c, float a, float b) noexcept
{
    const std::uint32_t m = 0u - (std::uint32_t) c;
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (a) & m) | (std::bit_cast<std::uint32_t> (b) & ~m));
}

// atan2 within about 3e-7 rad: the octant's reduction and a polynomial on
// [-tan(pi/8), tan(pi/8)].
inline float fastAtan2 (float y, float x) noexcept
{
    const float ax = std::abs (x), ay = std::abs (y);
    const float hi = std::max (ax, ay), lo = std::min (ax, ay);
    const float a = lo / std::max (hi, 1.0e-30f);
    const bool upper = a > 0.414213562f;
    const float t = pick (upper, (a - 1.0f) / (a + 1.0f), a);
    const float z = t * t;
    float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    r = pick (upper, r + 0.785398163f, r);
    r = pick (ay > ax, 1.570796327f - r, r);
    r = pick (x < 0.0f, vocoderPi - r, r);
    return pick (y < 0.0f, -r, r);
}

// sin and cos within about 1e-7, for |x| up to a few pi: reduction to a
// quarter turn around 0 and the two minimax polynomials there.
inline void fastSinCos (float x, float& s, float& c) noexcept
{
    const float q = roundNearest (x * 0.636619772f);
    const int quadrant = (int) q;
    const float y = ((x - q * 1.5703125f) - q * 4.837512969970703125e-4f) - q * 7.54978995489188216e-8f;
    const float z = y * y;
    const float sy = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * y + y;
    const float cy = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
    const bool swap = (quadrant & 1) != 0;
    const float sa = swap ? cy : sy, ca = swap ? sy : cy;
    s = (quadrant & 2) != 0 ? -sa : sa;
    c = ((quadrant + 1) & 2) != 0 ? -ca : ca;
}

/** One size's forward and inverse plans, made once and kept for the program's life. */
struct Plans
{
    fftwf_plan forward = nullptr, inverse = nullptr;
};

Plans plansFor (int size)
{
    const std::lock_guard<std::mutex> held (fftwPlannerLock());
    static auto* made = new std::map<int, Plans>();
    auto& plans = (*made)[size];
    if (plans.forward == nullptr)
    {
        // Planned on arrays of fftwf_malloc's alignment, which every frame's arrays share.
        auto* real = fftwf_alloc_real ((size_t) size);
        auto* complex = fftwf_alloc_complex ((size_t) size / 2 + 1);
        plans.forward = fftwf_plan_dft_r2c_1d (size, real, complex, FFTW_ESTIMATE);
        plans.inverse = fftwf_plan_dft_c2r_1d (size, complex, real, FFTW_ESTIMATE);
        fftwf_free (real);
        fftwf_free (complex);
    }
    return plans;
}

template <class T>
struct FftwArray
{
    explicit FftwArray (size_t n) : data (static_cast<T*> (fftwf_malloc (sizeof (T) * n)))
    {
        if (data == nullptr)
            throw std::bad_alloc();
        std::fill (data, data + n, T {});
    }
    ~FftwArray() { fftwf_free (data); }
    FftwArray (const FftwArray&) = delete;
    FftwArray& operator= (const FftwArray&) = delete;
    T* data;
};

int windowFor (float rate) noexcept { return rate > 50000.0f ? 4096 : 2048; }

class PhaseVocoderEngine final : public StretchEngine
{
public:
    PhaseVocoderEngine (int blockSizeToUse, int channelsToUse, float rate)
        : blockSize (std::max (1, blockSizeToUse)), channels (std::clamp (channelsToUse, 1, 2)),
          size (windowFor (rate)), bins (size / 2 + 1), plans (plansFor (size)),
          frame ((size_t) size), spectrum ((size_t) bins * 2)
    {
        if (plans.forward == nullptr || plans.inverse == nullptr)
            throw std::bad_alloc();
        window.resize ((size_t) size);
        for (int i = 0; i < size; ++i)
            window[(size_t) i] = 0.5f - 0.5f * std::cos (vocoderTwoPi * (float) i / (float) size);
        synthesis.resize ((size_t) size);
        synthesisAdvance.resize ((size_t) bins);
        peaks.resize ((size_t) bins);
        // The input one call may bring at the lowest ratio, the frames' span
        // and the silence before the start.
        inputCapacity = (int) std::ceil ((blockSize + size) / minRatio) + 3 * size;
        for (int c = 0; c < channels; ++c)
        {
            auto& ch = state[c];
            ch.input.assign ((size_t) inputCapacity, 0.0f);
            ch.output.assign ((size_t) size, 0.0f);
            ch.magnitude.assign ((size_t) bins, 0.0f);
            ch.inputPhase.assign ((size_t) bins, 0.0f);
            ch.previousPhase.assign ((size_t) bins, 0.0f);
            ch.outputPhase.assign ((size_t) bins, 0.0f);
        }
        setRatio (1.0);
        reset();
    }

    int process (const float* const* in, int inputFrames, float* const* out) override
    {
        // Input before the next frame's window is no longer needed.
        const int drop = (int) std::clamp<long long> (analysisCentre (nextFrame) - size / 2 - inputStart, 0, inputFill);
        if (drop > 0)
        {
            for (int c = 0; c < channels; ++c)
                std::move (state[c].input.begin() + drop, state[c].input.begin() + inputFill, state[c].input.begin());
            inputFill -= drop;
            inputStart += drop;
        }
        inputFrames = std::max (0, std::min (inputFrames, inputCapacity - inputFill));
        for (int c = 0; c < channels; ++c)
            lunet::copyFloat (state[c].input.data() + inputFill, in[c], inputFrames);
        inputFill += inputFrames;
        consumed += inputFrames;

        const int wanted = pendingOutput;
        int delivered = 0;
        while (delivered < wanted)
        {
            // Output before the next frame's start has all its frames.
            const long long ready = (long long) nextFrame * hop - size / 2 - outputStart;
            if (ready > 0)
            {
                const int n = (int) std::min<long long> (ready, wanted - delivered);
                for (int c = 0; c < channels; ++c)
                {
                    auto& acc = state[c].output;
                    lunet::copyFloat (out[c] + delivered, acc.data(), n);
                    std::move (acc.begin() + n, acc.end(), acc.begin());
                    std::fill (acc.end() - n, acc.end(), 0.0f);
                }
                delivered += n;
                outputStart += n;
                continue;
            }
            if (! analyseNextFrame())
                break;
        }
        if (delivered < wanted)
            for (int c = 0; c < channels; ++c)
                lunet::zeroFloat (out[c] + delivered, wanted - delivered);
        heardPosition += wanted / ratio;
        pendingOutput = 0;
        return 0;
    }

    int getFramesNeeded (int outputFrames) override
    {
        pendingOutput = std::max (0, outputFrames);
        if (pendingOutput == 0)
            return 0;
        // Every frame that reaches into the output asked for.
        const long long end = outputStart + pendingOutput;
        const long long lastFrame = floorDiv (end - 1 + size / 2, hop);
        const long long inputEnd = analysisCentre (lastFrame) + size / 2;
        return (int) std::max (0LL, inputEnd - consumed);
    }

    int getFramesNeededAt (float stretch, float) const override
    {
        const double r = std::max ((double) stretch, minRatio);
        return (int) std::ceil ((blockSize + size) / r) + size;
    }

    // A new ratio starts the stream again; the pitch stays 1.
    void setFactors (float stretch, float& pitch, bool) override
    {
        pitch = 1.0f;
        if (stretch > 0.0f && stretch != givenStretch)
        {
            givenStretch = stretch;
            setRatio ((double) stretch);
            reset();
        }
    }

    void reset() override
    {
        outputStart = 0;
        consumed = 0;
        heardPosition = 0.0;
        pendingOutput = 0;
        // The first frame whose window reaches output frame 0, and the
        // silence before input frame 0 that it and the next ones read.
        nextFrame = -(size / hop) / 2 + 1;
        inputStart = analysisCentre (nextFrame) - size / 2;
        inputFill = (int) std::min<long long> (-inputStart, inputCapacity);
        for (int c = 0; c < channels; ++c)
        {
            auto& ch = state[c];
            std::fill (ch.input.begin(), ch.input.begin() + inputFill, 0.0f);
            std::fill (ch.output.begin(), ch.output.end(), 0.0f);
        }
        first = true;
    }

    int getPosition() const override { return (int) std::llround (heardPosition); }

private:
    struct Channel
    {
        std::vector<float> input, output, magnitude, inputPhase, previousPhase, outputPhase;
    };

    static long long floorDiv (long long a, long long b) noexcept { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    long long analysisCentre (long long m) const noexcept { return std::llround ((double) m * hop / ratio); }

    void setRatio (double r)
    {
        ratio = std::max (r, minRatio);
        hop = size / 4;
        while (hop > 1 && hop / ratio > size / 4 + 0.5)
            hop /= 2;
        // Hann windows overlapping size ÷ hop times sum to 3/8 of that, and
        // the inverse transform scales by the size.
        const float scale = 1.0f / ((float) size * 0.375f * (float) size / (float) hop);
        for (int i = 0; i < size; ++i)
            synthesis[(size_t) i] = window[(size_t) i] * scale;
        for (int k = 0; k < bins; ++k)
            synthesisAdvance[(size_t) k] = (float) ((k * hop) % size) * vocoderTwoPi / (float) size;
    }

    // Only the magnitude peaks advance by their own frequency; every other
    // bin keeps the phase relation to its nearest peak that the input frame
    // has, so the frames of a steady tone stay the shape of a windowed sine
    // and overlap without cancelling (also where the first frame after a
    // reset saw only the tone's start).
    void lockToPeaks (const float* mag, const float* phase, float* out) noexcept
    {
        int count = 0;
        for (int k = 0; k < bins; ++k)
            if ((k == 0 || mag[k] > mag[k - 1]) && (k == bins - 1 || mag[k] >= mag[k + 1]))
                peaks[(size_t) count++] = k;
        int from = 0;
        for (int i = 0; i < count; ++i)
        {
            const int p = peaks[(size_t) i];
            const int to = i + 1 < count ? (p + peaks[(size_t) i + 1] + 1) / 2 : bins;
            const float peakOut = out[p], peakIn = phase[p];
            for (int k = from; k < to; ++k)
                out[k] = wrapPhase (peakOut + phase[k] - peakIn);
            from = to;
        }
    }

    // Analyses, advances and adds the next frame; false without its input.
    bool analyseNextFrame()
    {
        const long long centre = analysisCentre (nextFrame);
        const long long from = centre - size / 2;
        if (from + size > inputStart + inputFill)
            return false;
        const int analysisHop = (int) (centre - analysisCentre (nextFrame - 1));
        const float hopRatio = (float) hop / (float) std::max (1, analysisHop);
        const int offset = (int) (from - inputStart);
        const int outputOffset = (int) std::max<long long> (nextFrame * hop - size / 2 - outputStart, -size);

        for (int c = 0; c < channels; ++c)
        {
            auto& ch = state[c];
            const float* x = ch.input.data() + offset;
            float* f = frame.data;
            for (int i = 0; i < size; ++i)
                f[i] = x[i] * window[(size_t) i];
            fftwf_execute_dft_r2c (plans.forward, frame.data, reinterpret_cast<fftwf_complex*> (spectrum.data));
            const float* s = spectrum.data;
            float* mag = ch.magnitude.data();
            float* phase = ch.inputPhase.data();
            for (int k = 0; k < bins; ++k)
            {
                const float re = s[2 * k], im = s[2 * k + 1];
                mag[k] = re * re + im * im;
                phase[k] = fastAtan2 (im, re);
            }
            for (int k = 0; k < bins; ++k)
                mag[k] = std::sqrt (mag[k]);
        }

        for (int c = 0; c < channels; ++c)
        {
            auto& ch = state[c];
            const float* mag = ch.magnitude.data();
            const float* phase = ch.inputPhase.data();
            float* previous = ch.previousPhase.data();
            float* out = ch.outputPhase.data();
            float* s = spectrum.data;
            if (first)
                std::copy (phase, phase + bins, out);
            else
            {
                for (int k = 0; k < bins; ++k)
                {
                    // The bin's frequency from its phase change over the
                    // analysis hop, then that change over the synthesis hop.
                    const float expected = (float) ((k * analysisHop) & (size - 1)) * (vocoderTwoPi / (float) size);
                    const float deviation = wrapPhase (phase[k] - previous[k] - expected);
                    out[k] = wrapPhase (out[k] + synthesisAdvance[(size_t) k] + deviation * hopRatio);
                }
                lockToPeaks (mag, phase, out);
            }
            for (int k = 0; k < bins; ++k)
            {
                float sn, cs;
                fastSinCos (out[k], sn, cs);
                s[2 * k] = mag[k] * cs;
                s[2 * k + 1] = mag[k] * sn;
            }
            std::copy (phase, phase + bins, previous);
            fftwf_execute_dft_c2r (plans.inverse, reinterpret_cast<fftwf_complex*> (spectrum.data), frame.data);
            // The frame starts at the output not yet delivered, or (the
            // first frames after a reset) before output frame 0.
            float* acc = ch.output.data();
            const float* f = frame.data;
            for (int i = -outputOffset; i < size; ++i)
                acc[i + outputOffset] += f[i] * synthesis[(size_t) i];
        }
        first = false;
        ++nextFrame;
        return true;
    }

    static constexpr double minRatio = 0.25;
    const int blockSize, channels, size, bins;
    const Plans plans;
    FftwArray<float> frame, spectrum;
    std::vector<float> window, synthesis, synthesisAdvance;
    std::vector<int> peaks;
    Channel state[2];
    double ratio = 1.0;
    float givenStretch = 1.0f;
    int hop = 512;
    int inputCapacity = 0, inputFill = 0;
    long long inputStart = 0, consumed = 0, outputStart = 0, nextFrame = 0;
    int pendingOutput = 0;
    double heardPosition = 0.0;
    bool first = true;
};
} // namespace

void preparePhaseVocoderEngines (float sampleRate)
{
    plansFor (windowFor (sampleRate));
}

int createPhaseVocoderEngine (int blockSize, int channels, float sampleRate, int, std::unique_ptr<StretchEngine>& engine)
{
    engine.reset();
    if (channels < 1 || channels > 2 || sampleRate <= 0.0f || blockSize <= 0)
        return 1;
    try
    {
        engine = std::make_unique<PhaseVocoderEngine> (blockSize, channels, sampleRate);
    }
    catch (...)
    {
        engine.reset();
        return 2;
    }
    return 0;
}
} // namespace druvo
