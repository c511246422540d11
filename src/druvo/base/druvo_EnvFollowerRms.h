#pragma once

// A one-pole envelope follower with separate attack and release times; the
// caller feeds it non-negative values. The owner writes a time or the rate
// and then calls its notification, which recomputes both coefficients.

#include <cmath>

namespace druvo
{
template <typename Sample>
class EnvFollowerRms
{
public:
    virtual ~EnvFollowerRms() = default;

    virtual void sampleRateChanged() { updateCoefficients(); }
    virtual void attackChanged() { updateCoefficients(); }
    virtual void releaseChanged() { updateCoefficients(); }

    void setSampleRate (double rate) { sampleRate = rate; sampleRateChanged(); }
    void setAttack (double seconds) { attackTime = seconds; attackChanged(); }
    void setRelease (double seconds) { releaseTime = seconds; releaseChanged(); }

    /** One step: the attack coefficient when x is above the value, else the release one. */
    Sample process (Sample x) noexcept
    {
        const double c = x > value ? attackCoefficient : releaseCoefficient;
        value = (Sample) ((double) x * (1.0 - c) + (double) value * c);
        return value;
    }

    double sampleRate = 44100.0;
    double attackTime = 0.01;
    double releaseTime = 0.01;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    Sample value = 0;
    Sample secondValue = 0;

private:
    void updateCoefficients() noexcept
    {
        attackCoefficient = std::exp (-1.0 / (sampleRate * attackTime));
        releaseCoefficient = std::exp (-1.0 / (sampleRate * releaseTime));
    }
};
} // namespace druvo
