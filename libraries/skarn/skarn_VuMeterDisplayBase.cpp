#include <skarn/skarn_VuMeterDisplayBase.h>

#include <cmath>
#include <thread>

namespace skarn
{
VuMeterDisplayBase::VuMeterDisplayBase (double maximumDb, int count)
    : Refreshable ("VuMeterDisplayBase"), channelCount (juce::jmax (0, count)),
      channels (std::make_unique<Slot[]> ((size_t) channelCount)),
      fullScale (std::pow (10.0, maximumDb / 20.0))
{
    visibleFlag.store (isVisible(), std::memory_order_release);
}

VuMeterDisplayBase::~VuMeterDisplayBase() = default;

void VuMeterDisplayBase::visibilityChanged()
{
    visibleFlag.store (isVisible(), std::memory_order_release);
}

VuMeterDisplayBase::Channel VuMeterDisplayBase::read (const Slot& slot) const noexcept
{
    for (;;)
    {
        const unsigned before = slot.sequence.load (std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            // Acquire loads, not a fence (which ThreadSanitizer cannot follow):
            // a value of a write in progress brings that writer's odd count
            // with it, so the second look at the count sees the change.
            Channel c;
            c.value1 = slot.value1.load (std::memory_order_acquire);
            c.value2 = slot.value2.load (std::memory_order_acquire);
            c.value3 = slot.value3.load (std::memory_order_acquire);
            c.flag = slot.flag.load (std::memory_order_acquire);
            if (slot.sequence.load (std::memory_order_relaxed) == before)
                return c;
        }
        std::this_thread::yield();
    }
}

void VuMeterDisplayBase::setChannelValues (int channel, float v1, float v2, float v3, bool flag)
{
    if (channel < 0 || channel >= channelCount)
        return;
    auto& slot = channels[(size_t) channel];
    const Channel next { flag, v1, v2, v3 };

    // Make the count odd; only another writer of this channel can hold it so.
    unsigned seq = slot.sequence.load (std::memory_order_relaxed);
    for (;;)
    {
        if ((seq & 1u) == 0 && slot.sequence.compare_exchange_weak (seq, seq + 1, std::memory_order_acquire, std::memory_order_relaxed))
            break;
        seq = slot.sequence.load (std::memory_order_relaxed);
    }

    const Channel stored { slot.flag.load (std::memory_order_relaxed), slot.value1.load (std::memory_order_relaxed),
                           slot.value2.load (std::memory_order_relaxed), slot.value3.load (std::memory_order_relaxed) };
    const bool changed = ! (stored == next);
    if (changed)
    {
        // Release stores: a reader that sees one of them also sees the odd count.
        slot.value1.store (v1, std::memory_order_release);
        slot.value2.store (v2, std::memory_order_release);
        slot.value3.store (v3, std::memory_order_release);
        slot.flag.store (flag, std::memory_order_release);
    }
    slot.sequence.store (seq + 2, std::memory_order_release);
    if (changed)
        refreshNow();
}

VuMeterDisplayBase::Channel VuMeterDisplayBase::getChannel (int channel) const
{
    if (channel < 0 || channel >= channelCount)
        return {};
    return read (channels[(size_t) channel]);
}
}
