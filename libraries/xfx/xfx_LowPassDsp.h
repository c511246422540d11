#pragma once

// "Brisko LP24": a resonant 24 dB per octave low-pass filter, four one-pole
// stages in a clamped feedback loop with a cubic soft clipper between them,
// and a smoothed wet/dry mix. LowPassDsp presents it as the effect "LowPass".
// The delay runs the plug-in itself in its echo path.

#include <xfx/xfx_Dsp.h>

namespace xfx
{
/** The plug-in record of the filter. */
const DspPluginInfo& lowPassPluginInfo();

class LowPassDsp : public Dsp
{
public:
    explicit LowPassDsp (const DspConfig& config = {});

    void getParameterText (int index, float value, char* text) override;
};
}
