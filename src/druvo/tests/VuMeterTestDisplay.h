#pragma once

// A bare meter display that a level meter processor can tell: the framework
// display base plus the processor's listener, forwarding to it.

#include <druvo/base/druvo_VuMeterListener.h>

#include <skarn/skarn_VuMeterDisplayBase.h>

namespace druvo::test
{
struct VuMeterTestDisplay : skarn::VuMeterDisplayBase, VuMeterListener
{
    VuMeterTestDisplay (double maximumDb, int numMeterChannels) : skarn::VuMeterDisplayBase (maximumDb, numMeterChannels) {}

    bool wantsMeterValues() const noexcept override { return isVisibleFlagSet(); }
    void meterValuesChanged (int channel, float level, float peak, float holdFraction, bool clip) noexcept override
    {
        setChannelValues (channel, level, peak, holdFraction, clip);
    }
};
} // namespace druvo::test
