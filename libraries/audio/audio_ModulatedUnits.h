#pragma once

// Units swept by a low-frequency oscillator: a tremolo (amplitude), a
// six-stage all-pass phaser with feedback, and an auto-filter (a low and a
// high shelf whose corners and gains follow an LFO). Parameters are folded
// in at most once per 32-frame chunk; the LFO clock (ms) restarts on prepare.

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_Unit.h>

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_IIRFilterDesc.h>

#include <xfx/xfx_Lfo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace audio
{
constexpr int modulationChunkFrames = 32;

/** The LFOs of the modulated units; shapes outside the bank read as square. */
class LfoBank
{
public:
    enum Shape { square = 0, sine = 1, triangle = 2, sawtooth = 3, shapeCount = 4 };

    /** Phase of the shape's LFO at t, and its waveform value. */
    double valueAt (int shape, double t) noexcept;
    void reanchor (int shape, double t, double hz) noexcept;
    double phaseAt (int shape, double t) const noexcept;

private:
    static int slot (int shape) noexcept { return shape >= 0 && shape < shapeCount ? shape : square; }

    xfx::SquareLfo squareLfo;
    xfx::SineLfo sineLfo;
    xfx::TriangleLfo triangleLfo;
    xfx::SawtoothLfo sawtoothLfo;
};

class TremoloUnit : public BusUnit
{
public:
    explicit TremoloUnit (int channelCount) noexcept : BusUnit (channelCount) {}

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    /** 0 square, 1 sine, 2 triangle, 3 sawtooth (others play as square). */
    void setShape (int n) noexcept;
    void setRate (double hz) noexcept;
    void setDepth (double d) noexcept { depth = d; }
    void setInverted (bool b) noexcept { inverted = b; }

    int getShape() const noexcept { return shape; }
    double getRate() const noexcept { return rate; }
    double getDepth() const noexcept { return depth; }
    bool isInverted() const noexcept { return inverted; }
    double getClock() const noexcept { return clock; }
    double getLastGain() const noexcept { return lastGain; }

private:
    int shape = LfoBank::square;
    double rate = 0.5, depth = 0.5;
    bool inverted = false;
    LfoBank bank;
    double sampleRate = 0.0, clock = 0.0, lastGain = 1.0;
};

class PhaserUnit : public BusUnit
{
public:
    enum Change : std::uint8_t { depthChanged = 1, feedbackChanged = 2, rangeChanged = 4, rateChanged = 8, allChanged = 15 };

    explicit PhaserUnit (int channelCount);

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override {}

    void setFeedback (double x) noexcept;
    void setDepth (double x) noexcept;
    void setMinimumFrequency (double hz) noexcept;
    void setMaximumFrequency (double hz) noexcept;
    void setRate (double hz) noexcept;
    void switchOn() noexcept { requested = true; }
    void switchOff() noexcept { requested = false; }

    double getFeedback() const noexcept { return feedback; }
    double getDepth() const noexcept { return depth; }
    double getMinimumFrequency() const noexcept { return minimumFrequency; }
    double getMaximumFrequency() const noexcept { return maximumFrequency; }
    double getRate() const noexcept { return rate; }
    bool isRunning() const noexcept { return running != 0; }
    std::uint8_t getChangeMask() const noexcept { return changes; }
    const xfx::PhaserChannel& getChannel (int c) const { return perChannel.at (static_cast<std::size_t> (c)); }

private:
    void change (double& field, double value, std::uint8_t bit) noexcept;

    double sampleRate = 0.0, feedback = 0.5, depth = 0.5, minimumFrequency = 80.0, maximumFrequency = 12000.0, rate = 0.5;
    std::vector<xfx::PhaserChannel> perChannel;
    std::uint8_t changes = allChanged;
    bool requested = false;
    int running = 0;
};

class AutoFilterUnit : public BusUnit
{
public:
    explicit AutoFilterUnit (int channelCount);
    ~AutoFilterUnit() override;

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    void setDepth (double v) noexcept { depth = v; }
    void setDryLevel (double v) noexcept { dryLevel = v; }
    /** 0 square, 1 sine, 2 triangle; other shapes give no modulation. */
    void setShape (int n) noexcept;
    void setRate (double hz) noexcept;
    void setLowQ (double v) noexcept { lowQ = v; }
    void setLowMinimumFrequency (double v) noexcept { lowMinimum = v; }
    void setLowMaximumFrequency (double v) noexcept { lowMaximum = v; }
    void setLowRestGain (double v) noexcept { lowRestGain = v; }
    void setLowFullGain (double v) noexcept { lowFullGain = v; }
    void setLowMixLevel (double v) noexcept { lowMix = v; }
    void setHighQ (double v) noexcept { highQ = v; }
    void setHighMinimumFrequency (double v) noexcept { highMinimum = v; }
    void setHighMaximumFrequency (double v) noexcept { highMaximum = v; }
    void setHighRestGain (double v) noexcept { highRestGain = v; }
    void setHighFullGain (double v) noexcept { highFullGain = v; }
    void setHighMixLevel (double v) noexcept { highMix = v; }

    double getDepth() const noexcept { return depth; }
    double getDryLevel() const noexcept { return dryLevel; }
    int getShape() const noexcept { return shape; }
    double getRate() const noexcept { return rate; }
    double getLowQ() const noexcept { return lowQ; }
    double getLowMinimumFrequency() const noexcept { return lowMinimum; }
    double getLowMaximumFrequency() const noexcept { return lowMaximum; }
    double getLowRestGain() const noexcept { return lowRestGain; }
    double getLowFullGain() const noexcept { return lowFullGain; }
    double getLowMixLevel() const noexcept { return lowMix; }
    double getHighQ() const noexcept { return highQ; }
    double getHighMinimumFrequency() const noexcept { return highMinimum; }
    double getHighMaximumFrequency() const noexcept { return highMaximum; }
    double getHighRestGain() const noexcept { return highRestGain; }
    double getHighFullGain() const noexcept { return highFullGain; }
    double getHighMixLevel() const noexcept { return highMix; }

    double getLastModulation() const noexcept { return lastModulation; }
    const lunet::IIRShelfDesc& getLowShelf() const noexcept { return lowShelf; }
    const lunet::IIRShelfDesc& getHighShelf() const noexcept { return highShelf; }

private:
    double depth = 0.0, dryLevel = 1.0;
    int shape = LfoBank::square;
    double rate = 0.5;
    double lowQ = 0.5, lowMinimum = 50.0, lowMaximum = 500.0, lowRestGain = 1.0, lowFullGain = 1.0, lowMix = 1.0;
    double highQ = 0.5, highMinimum = 500.0, highMaximum = 5000.0, highRestGain = 1.0, highFullGain = 1.0, highMix = 1.0;
    double sampleRate = 0.0;
    bool stale = true;

    lunet::IIRShelfDesc lowShelf, highShelf;
    std::vector<std::unique_ptr<lunet::IIRFilter>> lowFilters, highFilters;
    ChannelsBuffer<float> lowWork, highWork;
    LfoBank bank;
    double clock = 0.0, lastModulation = 0.0;
};
}
