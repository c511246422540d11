#pragma once

// Sample-rate and bit-depth reduction behind a high shelf at the hold rate,
// mixed with the dry signal. The hold clock is shared by all channels and
// restarts on prepare.

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_Unit.h>

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_IIRFilterDesc.h>

#include <array>
#include <memory>
#include <vector>

namespace audio
{
class BitCrusherUnit : public BusUnit
{
public:
    static constexpr int chunkFrames = 32;
    static constexpr int maxBits = 32;

    explicit BitCrusherUnit (int channelCount);
    ~BitCrusherUnit() override;

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    /** Share of the crushed signal (0 dry only, 1 crushed only). */
    void setMix (double m) noexcept { mix = m; }
    void setShelfQ (double q) noexcept;
    void setShelfGain (double linearGain) noexcept;
    void setRate (double hz) noexcept;

    /** Bit depth, held within 1..32. */
    void setBits (int n) noexcept;

    double getMix() const noexcept { return mix; }
    double getRate() const noexcept { return rate; }
    double getShelfQ() const noexcept { return shelfQ; }
    double getShelfGain() const noexcept { return shelfGain; }
    int getBits() const noexcept { return bits; }

    /** One quantised value: q x n with n rounded from t = x / q + 0.5. */
    static float quantise (float x, int bits) noexcept;

private:
    double mix = 0.5, shelfQ = 0.5, shelfGain = 1.0, sampleRate = 0.0;
    bool stale = true;
    ChannelsBuffer<float> dry;
    lunet::IIRShelfDesc shelf;
    std::vector<std::unique_ptr<lunet::IIRFilter>> filters;

    int bits = 8;
    double rate = 4000.0;
    int preparedChannels = 0;
    float phase = 0.0f;
    std::array<float, ChannelsBuffer<float>::maxChannels> held {};
};
}
