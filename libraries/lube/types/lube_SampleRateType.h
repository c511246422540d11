#pragma once

#include <lube/types/lube_DoubleType.h>

namespace lube
{
/** A sample rate in hertz, shown as "44100 Hz", or "N/A" when not positive. */
class SampleRateType : public DoubleType
{
    LUBE_DECLARE_TYPE_INSTANCE (SampleRateType)

public:
    juce::String prettyPrint (const Data& data) const override
    {
        const double rate = read (data);
        if (! (rate > 0.0))
            return "N/A";
        return numbertext::formatReal (rate) + " Hz";
    }

protected:
    SampleRateType() = default;
};
}
