#include <druvo/device/druvo_OutputLimiter.h>

namespace druvo
{
OutputLimiter::OutputLimiter()
{
    applyTargets();
    core.reset();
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
    core.setParameters (threshold.load (std::memory_order_relaxed), ceiling.load (std::memory_order_relaxed),
                        release.load (std::memory_order_relaxed), sampleRate);
}

void OutputLimiter::prepare (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    targetsChanged.store (false, std::memory_order_relaxed);
    applyTargets();
    core.reset();
}

void OutputLimiter::process (juce::AudioBuffer<float>& stereo) noexcept
{
    if (stereo.getNumChannels() < 2)
        return;
    if (targetsChanged.exchange (false, std::memory_order_acquire))
        applyTargets();
    auto* left = stereo.getWritePointer (0);
    auto* right = stereo.getWritePointer (1);
    limitAmount.store (core.process (left, right, left, right, stereo.getNumSamples(), 1), std::memory_order_relaxed);
}
} // namespace druvo
