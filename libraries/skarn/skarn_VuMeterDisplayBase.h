#pragma once

// The common base of the level meters: per-channel values written from any
// thread (the audio thread too) and drawn at the refresh manager's next frame.
//
// The values pass without a lock that a reader could hold: each channel has a
// sequence count that a writer makes odd while it stores and even again when
// it is done; a reader copies the values and retries while the count was odd
// or moved meanwhile. Writers never wait for readers (two writers of one
// channel at once take turns on the count). The component's own visible flag
// is mirrored in an atomic, so the audio thread may ask it.

#include <skarn/skarn_RefreshManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace skarn
{
class VuMeterDisplayBase : public juce::Component, public Refreshable
{
public:
    struct Channel
    {
        bool flag = false;
        float value1 = 0.0f, value2 = 0.0f, value3 = 0.0f;
        bool operator== (const Channel&) const = default;
    };

    VuMeterDisplayBase (double maximumDb, int channelCount);
    ~VuMeterDisplayBase() override;

    /** Stores the values when any differs and marks the meter for the next
        frame. Any thread; no allocation, no lock; a channel outside the list
        is ignored. */
    virtual void setChannelValues (int channel, float value1, float value2, float value3, bool flag);

    /** A consistent copy of the channel's values (retried while a writer stores). */
    Channel getChannel (int channel) const;
    int getNumChannels() const noexcept { return channelCount; }
    double getFullScale() const noexcept { return fullScale; }

    /** The component's visible flag; any thread. */
    bool isVisibleFlagSet() const noexcept { return visibleFlag.load (std::memory_order_acquire); }

    /** Keeps the mirrored flag; a subclass that overrides it calls this one. */
    void visibilityChanged() override;

private:
    struct Slot
    {
        std::atomic<unsigned> sequence { 0 };
        std::atomic<float> value1 { 0.0f }, value2 { 0.0f }, value3 { 0.0f };
        std::atomic<bool> flag { false };
    };

    Channel read (const Slot& slot) const noexcept;

    int channelCount;
    std::unique_ptr<Slot[]> channels;
    std::atomic<bool> visibleFlag { false };
    double fullScale;
};
}
