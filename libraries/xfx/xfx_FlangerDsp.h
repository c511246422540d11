#pragma once

// "Flanger": the input plus a copy through a short feedback delay (1 to 15
// ms) swept by one of five LFOs, read with four-point cubic interpolation.
// FlangerDsp presents it as the effect "Flanger".

#include <xfx/xfx_Dsp.h>

#include <vector>

namespace xfx
{
const DspPluginInfo& flangerPluginInfo();

/** A circular line read at a fractional delay with Catmull-Rom interpolation.
    It is sized when built and by setSampleRate only: a longer delay is held
    at the line's length, so processing never allocates. */
class CubicDelayLine
{
public:
    explicit CubicDelayLine (double ms);

    void setSampleRate (double rate);
    void clear() noexcept;
    float step (float x, float feedback, double delaySamples) noexcept;

    double getLength() const noexcept { return length; }

private:
    std::vector<float> samples;
    int writeIndex = 0;
    double length = 0.0, lengthMs = 0.0, sampleRate = 44100.0;
};

/** The flanger's delay: one cubic line per channel. */
class StereoComb
{
public:
    explicit StereoComb (float ms);

    void setSampleRate (float rate);
    void setDelayMs (float ms) noexcept;
    void setFeedback (float v) noexcept;
    void clear() noexcept;
    void step (float* samples, int channels) noexcept;

    float getDelayMs() const noexcept { return delayMs; }
    float getDelaySamples() const noexcept { return delaySamples; }
    float getFeedback() const noexcept { return feedback; }

private:
    float sampleRate = 44100.0f, capacityMs, delayMs, delaySamples = 0.0f, feedback = 0.0f;
    CubicDelayLine left, right;
};

class FlangerDsp : public Dsp
{
public:
    explicit FlangerDsp (const DspConfig& config = {});

    void getParameterText (int index, float value, char* text) override;
};
}
