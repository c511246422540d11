#pragma once

// Hosts one effect DSP (xfx::Dsp) on two channels: interleaves the block into
// a work buffer, lets the DSP process it in place and splits it again.

#include <audio/audio_Unit.h>

#include <xfx/xfx_Dsp.h>

#include <memory>

namespace audio
{
class DspUnit : public BusUnit
{
public:
    explicit DspUnit (std::unique_ptr<xfx::Dsp> ownedDsp) noexcept : BusUnit (2), dsp (std::move (ownedDsp)) {}
    ~DspUnit() override { release(); }

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    xfx::Dsp* getDsp() const noexcept { return dsp.get(); }

private:
    std::unique_ptr<xfx::Dsp> dsp;
    float* work = nullptr;
    int workSize = 0; // floats
};
}
