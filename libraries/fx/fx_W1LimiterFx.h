#pragma once

// The brick-wall peak limiter of the master outputs: stereo, 64 samples of
// look-ahead, a 64-sample peak hold, instant attack, exponential release,
// two box filters (38 and 27 samples) smoothing the gain, then make-up gain
// to the ceiling. "LimitAmount" is a read-only meter, the lowest gain of the
// last block, announced on the message thread every 10 ms of audio.

#include <fx/fx_Fx.h>

#include <array>

namespace fx
{
/** The sample-by-sample core. Targets may be set from the control side while
    the audio thread processes (relaxed atomics). */
class W1LimiterCore
{
public:
    static constexpr int delayLength = 64;
    static constexpr double boxLength = 38.0 * 27.0; // 1026

    W1LimiterCore();

    void setParameters (double threshold, double ceiling, double release, double sampleRate) noexcept;
    void reset() noexcept;

    /** Limits count frames of two channels (in and out may be the same
        memory); returns the lowest smoothed gain of the block. */
    float process (const float* inL, const float* inR, float* outL, float* outR, int count, int stride) noexcept;

    double getReleaseCoefficient() const noexcept;
    double getInputGainTarget() const noexcept;
    double getOutputGainTarget() const noexcept;

private:
    double hold = 1.0;
    std::array<double, 2> hold2 {};
    std::array<double, 4> hold4 {};
    std::array<double, 8> hold8 {};
    std::array<double, 16> hold16 {};
    std::array<double, 32> hold32 {};
    std::array<double, delayLength> ring1 {}, ring2 {}, delayL {}, delayR {};
    double sum1 = 0.0, sum2 = 0.0, gain = 1.0;
    double releaseCoef = 0.0, inputGainTarget = 1.0, outputGainTarget = 1.0 / boxLength;
    double acc1 = 0.0, acc2 = 0.0;
    int index = 0;
    float inputGain = 1.0f, outputGain = 1.0f;
};

class W1LimiterFx : public Fx
{
public:
    enum Parameter { threshold = 0, ceiling, release, limitAmount, parameterCount };

    W1LimiterFx();
    ~W1LimiterFx() override;

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;
    core::Ref<CombinableTweak::Combinator> createCombinator (int index) override;

    /** The parameter's value in its own unit (linear gain or seconds). */
    double getValue (int index) const noexcept;
    float getLimitAmount() const noexcept { return loadRelaxed (limitAmountValue); }
    const W1LimiterCore& getCore() const noexcept { return core; }

protected:
    void configureBusesImpl (audio::BusLayout& layout) override;
    void prepareImpl (const audio::ProcessSetup& setup) override;
    void processImpl (audio::ProcessContext& context) override;
    void releaseImpl() override {}

private:
    struct Range
    {
        double minimum, maximum, value;
    };

    void applyParameters() noexcept;

    W1LimiterCore core;
    std::array<Range, 3> ranges;
    float limitAmountValue = 0.0f;
    double sampleRate = 44100.0;
    std::array<MultiTweak<1>, parameterCount> tweaks;
};
}
