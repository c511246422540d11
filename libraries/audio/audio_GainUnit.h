#pragma once

// A gain that approaches its target by a fraction of the remaining distance
// per block, with a linear ramp inside the block so that changes never click.

#include <audio/audio_Unit.h>

namespace audio
{
class GainUnit : public BusUnit
{
public:
    explicit GainUnit (int channelCount) noexcept : BusUnit (channelCount) {}

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override {}

    void setTargetGain (double gain) noexcept { targetGain = gain; }
    double getTargetGain() const noexcept { return targetGain; }
    double getCurrentGain() const noexcept { return currentGain; }
    double getRampRate() const noexcept { return rampRate; }

    /** While set, the target is 1.0 whatever the target gain. */
    void setUnity (bool shouldBeUnity) noexcept { unity = shouldBeUnity; }
    bool isUnity() const noexcept { return unity; }

private:
    double targetGain = 1.0;
    double rampRate = 0.25;
    double currentGain = 1.0;
    bool unity = false;
};
}
