#include <druvo/druvo_OutputLimiter.h>

#include <cmath>

namespace druvo
{
OutputLimiter::OutputLimiter()
{
    applyTargets();
    resetCore();
}

void OutputLimiter::setParameters (double newThreshold, double newCeiling, double newRelease)
{
    threshold.store (newThreshold, std::memory_order_relaxed);
    ceiling.store (newCeiling, std::memory_order_relaxed);
    release.store (newRelease, std::memory_order_relaxed);
    targetsChanged.store (true, std::memory_order_release);
}

void OutputLimiter::applyTargets() noexcept
{
    const double t = threshold.load (std::memory_order_relaxed);
    inputGainTarget = 1.0 / t;
    outputGainTarget = ceiling.load (std::memory_order_relaxed) / (t * 1026.0);
    releaseCoef = std::pow (0.1, 1.0 / (release.load (std::memory_order_relaxed) * sampleRate));
}

void OutputLimiter::resetCore() noexcept
{
    sum1 = sum2 = acc1 = acc2 = 0.0;
    index = 0;
    ring1.fill (0.0);
    ring2.fill (0.0);
    delayL.fill (0.0);
    delayR.fill (0.0);
    hold = 1.0;
    hold2.fill (1.0);
    hold4.fill (1.0);
    hold8.fill (1.0);
    hold16.fill (1.0);
    hold32.fill (1.0);
    gain = 1.0;
    inputGain = (float) inputGainTarget;
    outputGain = (float) outputGainTarget;
}

void OutputLimiter::prepare (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    targetsChanged.store (false, std::memory_order_relaxed);
    applyTargets();
    resetCore();
}

void OutputLimiter::process (juce::AudioBuffer<float>& stereo) noexcept
{
    if (stereo.getNumChannels() < 2)
        return;
    if (targetsChanged.exchange (false, std::memory_order_acquire))
        applyTargets();
    limitAmount.store (processCore (stereo.getWritePointer (0), stereo.getWritePointer (1), stereo.getNumSamples()),
                       std::memory_order_relaxed);
}

namespace
{
template <std::size_t size>
inline double holdStage (std::array<double, size>& ring, int index, double m) noexcept
{
    auto& slot = ring[static_cast<std::size_t> (index) & (size - 1)];
    const double old = slot;
    slot = m;
    return std::max (m, old);
}
} // namespace

float OutputLimiter::processCore (float* left, float* right, int count) noexcept
{
    double r = 1.0;
    for (int i = 0; i < count; ++i)
    {
        inputGain += (float) (inputGainTarget - inputGain) * 0.001f;
        outputGain += (float) (outputGainTarget - outputGain) * 0.001f;

        const double inL = left[i], inR = right[i];
        double p = inputGain * std::max (std::abs (inL), std::abs (inR));
        if (p < 1.0)
            p = 1.0;

        double m = std::max (p, hold);
        hold = p;
        m = holdStage (hold2, index, m);
        m = holdStage (hold4, index, m);
        m = holdStage (hold8, index, m);
        m = holdStage (hold16, index, m);
        m = holdStage (hold32, index, m);

        double target = 1.0 / m;
        if (target > gain)
            target = target + releaseCoef * (gain - target);
        gain = target;
        const double g = target;

        if (index == 0)
            acc1 = acc2 = 0.0;

        const double k = outputGain * sum2;

        sum1 = sum1 - ring1[static_cast<std::size_t> ((index + 26) & 63)] + g;
        acc1 += g;
        ring1[static_cast<std::size_t> (index)] = g;
        if (index == 37)
            sum1 = acc1;

        sum2 = sum2 - ring2[static_cast<std::size_t> ((index - 27) & 63)] + sum1;
        acc2 += sum1;
        ring2[static_cast<std::size_t> (index)] = sum1;
        if (index == 26)
            sum2 = acc2;

        double outL = delayL[static_cast<std::size_t> (index)] * k;
        delayL[static_cast<std::size_t> (index)] = inL;
        double outR = delayR[static_cast<std::size_t> (index)] * k;
        delayR[static_cast<std::size_t> (index)] = inR;

        index = (index + 1) & 63;

        left[i] = (float) juce::jlimit (-1.0, 1.0, outL);
        right[i] = (float) juce::jlimit (-1.0, 1.0, outR);

        r = std::min (r, sum2 / 1026.0);
    }
    return (float) r;
}
} // namespace druvo
