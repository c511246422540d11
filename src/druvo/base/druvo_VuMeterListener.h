#pragma once

// What a level meter processor tells the display that shows its values. The
// processor calls it from the audio thread, so both calls take no lock and
// allocate nothing.

namespace druvo
{
class VuMeterListener
{
public:
    virtual ~VuMeterListener() = default;

    /** Any thread: whether the values are shown now (the display is visible). */
    virtual bool wantsMeterValues() const noexcept = 0;

    /** Any thread: one channel's level, peak, peak-hold fraction and clip flag;
        a channel the display does not have is ignored. */
    virtual void meterValuesChanged (int channel, float level, float peak, float holdFraction, bool clip) noexcept = 0;
};
} // namespace druvo
