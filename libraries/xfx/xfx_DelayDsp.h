#pragma once

// "Velmo": a feedback echo of up to two seconds whose delay time glides to a
// new setting, with the low-pass plug-in in the echo path, a wet/dry balance,
// an output limiter and a tail that keeps sounding while switched off.
// DelayDsp presents it as the effect "Delay".

#include <xfx/xfx_Dsp.h>

#include <vector>

namespace xfx
{
const DspPluginInfo& delayPluginInfo();

/** One channel's circular line with a fractional read and feedback of the last output. */
class VariableDelayLine
{
public:
    static constexpr float capacityMs = 2000.0f;

    /** Sizes the line for the rate (allocates); zeroed. */
    void setSampleRate (float rate);
    void clear() noexcept;

    /** The delay, held within the line. */
    void setDelayMs (float ms) noexcept;
    void setFeedback (float f) noexcept { feedback = f; }

    float step (float x) noexcept;

    float getDelaySamples() const noexcept { return delaySamples; }
    int getLength() const noexcept { return length; }

private:
    float delayMs = 0.0f, feedback = 0.0f, sampleRate = 0.0f, delaySamples = 0.0f, lastOutput = 0.0f;
    int writeIndex = 0, length = 0;
    std::vector<float> samples;
};

/** The delay's output limiter, linked over a pair of samples. */
class EnvelopeLimiter
{
public:
    EnvelopeLimiter() noexcept;

    /** 0 amount, 1 level, 2 release, 3 attack, 4 mode. */
    void set (int index, float value) noexcept;
    void process (float& left, float& right) noexcept;
    float getGain() const noexcept { return g; }

private:
    void update() noexcept;

    float amount = 0.6f, level = 0.6f, release = 0.5f, attack = 0.15f, mode = 0.4f;
    float k = 0.0f, gainFactor = 0.0f, a = 0.0f, r = 0.0f, g = 1.0f;
};

class DelayDsp : public Dsp
{
public:
    explicit DelayDsp (const DspConfig& config = {});

    void getParameterText (int index, float value, char* text) override;
};
}
