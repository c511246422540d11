#pragma once

// Band-passed noise added to a scaled dry signal: per channel a uniform
// generator over [0, 1) and a band-pass filter. Without an accelerated kernel
// set there is no generator and nothing is added.

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_Unit.h>

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_IIRFilterDesc.h>
#include <lunet/lunet_NoiseGenerator.h>

#include <memory>
#include <vector>

namespace audio
{
class NoiseUnit : public BusUnit
{
public:
    explicit NoiseUnit (int channelCount);
    ~NoiseUnit() override;

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    void setFilterFrequency (double hz) noexcept;
    void setFilterQ (double q) noexcept;
    void setFilterGain (double linearGain) noexcept;
    void setDryLevel (double level) noexcept { dryLevel = level; }
    void setMixLevel (double level) noexcept { mixLevel = level; }

    double getFilterFrequency() const noexcept { return frequency; }
    double getFilterQ() const noexcept { return q; }
    double getFilterGain() const noexcept { return gain; }
    double getDryLevel() const noexcept { return dryLevel; }
    double getMixLevel() const noexcept { return mixLevel; }
    bool hasGenerators() const noexcept;

private:
    struct Channel
    {
        std::unique_ptr<lunet::NoiseGenerator> generator;
        lunet::IIRBandPassDesc description;
        std::unique_ptr<lunet::IIRFilter> filter;
    };

    std::vector<Channel> perChannel;
    ChannelsBuffer<float> work;
    double sampleRate = 0.0, dryLevel = 0.0, frequency = 50.0, q = 0.5, gain = 1.0, mixLevel = 1.0;
    bool stale = true;
};
}
