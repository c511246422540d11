#include <skarn/skarn_VuMeterDisplayBase.h>

#include <cmath>

namespace skarn
{
VuMeterDisplayBase::VuMeterDisplayBase (double maximumDb, int channelCount)
    : Refreshable ("VuMeterDisplayBase"), channels ((size_t) juce::jmax (0, channelCount)),
      fullScale (std::pow (10.0, maximumDb / 20.0))
{
}

VuMeterDisplayBase::~VuMeterDisplayBase() = default;

void VuMeterDisplayBase::setChannelValues (int channel, float v1, float v2, float v3, bool flag)
{
    if (channel < 0 || channel >= (int) channels.size())
        return;
    const Channel next { flag, v1, v2, v3 };
    {
        // Only the compare and the store are under the lock, never drawing.
        const juce::SpinLock::ScopedLockType guard (lock);
        auto& stored = channels[(size_t) channel];
        if (stored == next)
            return;
        stored = next;
    }
    refreshNow();
}

VuMeterDisplayBase::Channel VuMeterDisplayBase::getChannel (int channel) const
{
    if (channel < 0 || channel >= (int) channels.size())
        return {};
    const juce::SpinLock::ScopedLockType guard (lock);
    return channels[(size_t) channel];
}
}
