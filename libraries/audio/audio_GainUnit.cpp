#include <audio/audio_GainUnit.h>

#include <lunet/lunet_Primitives.h>

#include <cmath>

namespace audio
{
void GainUnit::prepare (const ProcessSetup& setup)
{
    rampRate = 1.0 / (4.0 * juce::jmax (1.0, setup.maxBlockSize / 512.0));
}

void GainUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr)
        return;
    auto& buffer = *context.buffer;
    const int n = buffer.getNumSamples();
    const int count = channelsToProcess (buffer);
    const double target = unity ? 1.0 : targetGain;
    const double c = currentGain;

    if (target == c)
    {
        if (c != 1.0)
            for (int ch = 0; ch < count; ++ch)
                lunet::multiplyScalarFloat (buffer.getWritePointer (ch), static_cast<float> (c), n);
        return;
    }

    const double g = c + (target - c) * rampRate;
    // A distant target would give a ramp longer than the block: keep it inside.
    const int h = juce::jmin (n, static_cast<int> (std::fabs (target - c) * n * rampRate));
    for (int ch = 0; ch < count; ++ch)
    {
        if (h > 0)
            buffer.applyGainRamp (ch, 0, h, static_cast<float> (c), static_cast<float> (g));
        if (g != 1.0 && n > h)
            lunet::multiplyScalarFloat (buffer.getWritePointer (ch, h), static_cast<float> (g), n - h);
    }
    currentGain = g;
}
}
