#pragma once

// "Hipass -120dB": 1 to 10 identical second-order high-pass sections in
// series, their cut-offs optionally spread around the set frequency, with a
// smoothed wet/dry mix. HiPassDsp presents it as the effect "HighPass".

#include <xfx/xfx_Dsp.h>

namespace xfx
{
const DspPluginInfo& hiPassPluginInfo();

class HiPassDsp : public Dsp
{
public:
    static constexpr int maxSections = 10;

    explicit HiPassDsp (const DspConfig& config = {});

    void getParameterText (int index, float value, char* text) override;
};
}
