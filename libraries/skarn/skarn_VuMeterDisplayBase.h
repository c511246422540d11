#pragma once

// The common base of the level meters: per-channel values written from any
// thread (the audio thread too) and drawn at the refresh manager's next frame.

#include <skarn/skarn_RefreshManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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
        frame. Any thread; no allocation; a channel outside the list is ignored. */
    virtual void setChannelValues (int channel, float value1, float value2, float value3, bool flag);

    /** A copy of the values for painting, taken under the same lock. */
    Channel getChannel (int channel) const;
    int getNumChannels() const noexcept { return (int) channels.size(); }
    double getFullScale() const noexcept { return fullScale; }

private:
    std::vector<Channel> channels;
    juce::SpinLock lock;
    double fullScale;
};
}
