#include <audio/audio_ScratchGain.h>

#include <cmath>

namespace audio
{
namespace
{
// Computed before main, so the audio thread never runs a first-use guard.
const double hiSqrtShift = std::exp (1.0) - 1.5;
const double hiSqrtLogBase = std::log (1.6);
const double hiSqrtOffset = 1.5 - std::sqrt (1.0 / std::log (1.6));

const PhonoSpeedGainFunction phono;
const QuickSpeedGainFunction quick;
const LogSpeedGainFunction logGain;
const LowSpeedDownGainFunction lowSpeedDown;
const HiSqrtLogLowLinSpeedGainFunction hiSqrt;
const ScratchGain::SpeedGainFunction* const functions[ScratchGain::functionCount] = { &phono, &quick, &logGain, &lowSpeedDown, &hiSqrt };
} // namespace

float PhonoSpeedGainFunction::gain (double s) const noexcept
{
    return static_cast<float> (s <= 1.0 ? s : 0.3238 * s + 0.6762);
}

float QuickSpeedGainFunction::gain (double s) const noexcept
{
    return static_cast<float> (s <= 0.1 ? s / 0.1 : 1.0);
}

float LogSpeedGainFunction::gain (double s) const noexcept
{
    return static_cast<float> (std::log (9.0 * s + 1.0) / std::log (10.0));
}

float LowSpeedDownGainFunction::gain (double s) const noexcept
{
    const double k = 0.1 * 0.1 * 0.1;
    return static_cast<float> (s <= 0.1 ? s * s * s / k : 1.0);
}

float HiSqrtLogLowLinSpeedGainFunction::gain (double s) const noexcept
{
    if (s <= 1.5)
        return static_cast<float> (s);
    return static_cast<float> (hiSqrtOffset + std::sqrt (std::log (s + hiSqrtShift) / hiSqrtLogBase));
}

const ScratchGain::SpeedGainFunction& ScratchGain::getFunction (int index) noexcept
{
    return *functions[index >= 0 && index < functionCount ? index : 0];
}

void ScratchGain::reset() noexcept
{
    previousSpeed = speed = 1.0;
    currentGain = 1.0f;
}

bool ScratchGain::begin (int frames, double newSpeed, float& target, float& step) noexcept
{
    previousSpeed = speed;
    speed = newSpeed;
    target = function->gain (newSpeed);
    if ((target == currentGain && currentGain == 1.0f) || frames <= 0)
        return false;
    step = (target - currentGain) / static_cast<float> (frames);
    return true;
}

void ScratchGain::finish (float last) noexcept
{
    currentGain = (last > -1.0e-24f && last < 1.0e-24f) ? 0.0f : last;
}

void ScratchGain::process (float* interleaved, int frames, int channels, double newSpeed) noexcept
{
    float target = 1.0f, step = 0.0f;
    if (! begin (frames, newSpeed, target, step))
        return;

    float g = currentGain;
    for (int f = 0; f < frames; ++f, g += step)
        for (int c = 0; c < channels; ++c)
            interleaved[f * channels + c] *= g;
    finish (g);
}

void ScratchGain::process (float* const* channelData, int channels, int frames, double newSpeed) noexcept
{
    float target = 1.0f, step = 0.0f;
    if (! begin (frames, newSpeed, target, step))
        return;

    float g = currentGain;
    for (int f = 0; f < frames; ++f)
        g += step;
    for (int c = 0; c < channels; ++c)
    {
        float ramp = currentGain;
        for (int f = 0; f < frames; ++f, ramp += step)
            channelData[c][f] *= ramp;
    }
    finish (g);
}
} // namespace audio
