#pragma once

// Texture and stutter effects over their units: the bit crusher, band-passed
// noise, the brake and the loop roll. Parameters are held within 0..1 on the
// way to the unit and a value that is not finite is ignored, so a stray tweak
// never indexes past the bit table or reaches an unstable setting.

#include <fx/fx_UnitFx.h>
#include <fx/fx_ValueMappings.h>

#include <audio/audio_BitCrusherUnit.h>
#include <audio/audio_NoiseUnit.h>
#include <audio/audio_ScratchUnits.h>

#include <array>
#include <functional>

namespace fx
{
class BitCrusherFx : public UnitFx
{
public:
    enum Parameter { wetDry = 0, filterResonance, filterGain, downSampling, bitResolution, parameterCount };

    /** The bit depths that "Bit resolution" steps through. */
    static constexpr std::array<int, 17> bitTable { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 20, 24, 32 };

    explicit BitCrusherFx (std::unique_ptr<audio::BitCrusherUnit> unit);

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    audio::BitCrusherUnit& getCrusherUnit() const noexcept { return crusher; }

    /** table[trunc(16 x)], x held within 0..1. */
    static int bitsFor (double x) noexcept;
    /** The table position / 16, or 0 for a depth not in the table. */
    static double normalisedBits (int bits) noexcept;

    const LinearMapping resonance { 0.1, 39.9 };
    const DecibelMapping gain { -12.0, 24.0 };
    const MelMapping frequency { 200.0, 16000.0 };

private:
    audio::BitCrusherUnit& crusher;
};

/** The noise effect's wrapper: time options without entries. */
class NoiseParametersWrapper : public ParametersWrapper
{
public:
    bool hasTimeParameters() const override { return true; }
    bool wantsPolling() const override { return false; }
    int getNumParameters() const override { return 5; }
    void listParameters (std::vector<Parameter>& list) const override;
    bool getTimeRange (int, double&, double&) const override { return false; }
    void setFromTime (int, double, bool) override {}

    const DecibelMapping dry { -96.0, 99.0 };
    const MelMapping frequency { 100.0, 14000.0 };
    const LinearMapping resonance { 0.1, 14.9 };
    const DecibelMapping gain { -24.0, 48.0 };
};

class NoiseFx : public UnitFx
{
public:
    enum Parameter { dryLevel = 0, filterFrequency, filterResonance, filterGain, mixLevel, parameterCount };

    explicit NoiseFx (std::unique_ptr<audio::NoiseUnit> unit);

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    /** "Dry level" combines its modulations as a product; the others as the unit effects do. */
    core::Ref<CombinableTweak::Combinator> createCombinator (int index) override;

    audio::NoiseUnit& getNoiseUnit() const noexcept { return noise; }

private:
    audio::NoiseUnit& noise;
    const NoiseParametersWrapper& mappings;
};

/** The one "Length" parameter of the brake and the loop roll, driven by a time. */
class LengthParametersWrapper : public ParametersWrapper
{
public:
    static constexpr LinearMapping length { 10.0, 5990.0 };

    bool hasTimeParameters() const override { return true; }
    bool wantsPolling() const override { return false; }
    int getNumParameters() const override { return 1; }
    void listParameters (std::vector<Parameter>& list) const override { list.push_back ({ "Length", 1, 0.5 }); }
    bool getTimeRange (int index, double& minMs, double& maxMs) const override;
    /** The length in ms, or 10 + 5990 x when normalised. */
    void setFromTime (int index, double value, bool normalised) override;

    std::function<void (double ms)> setLength;
};

using BrakeParametersWrapper = LengthParametersWrapper;
using LoopRollParametersWrapper = LengthParametersWrapper;

/** Brake and loop roll: the unit records and plays while the effect is on; it
    processes in place in every block (idle or not) so that switching passes
    the live input exactly. */
template <typename ScratchUnit>
class LengthFx : public UnitFx
{
public:
    LengthFx (const std::string& name, std::unique_ptr<ScratchUnit> unit);

    int getNumParameters() const override { return 1; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    ScratchUnit& getScratchUnit() const noexcept { return scratchUnit; }

protected:
    void processImpl (audio::ProcessContext& context) override;

private:
    ScratchUnit& scratchUnit;
};

class BrakeFx final : public LengthFx<audio::BrakeUnit>
{
public:
    explicit BrakeFx (std::unique_ptr<audio::BrakeUnit> unitToUse) : LengthFx ("Brake", std::move (unitToUse)) {}
};

class LoopRollFx final : public LengthFx<audio::LoopRollUnit>
{
public:
    explicit LoopRollFx (std::unique_ptr<audio::LoopRollUnit> unitToUse) : LengthFx ("LoopRoll", std::move (unitToUse)) {}
};

extern template class LengthFx<audio::BrakeUnit>;
extern template class LengthFx<audio::LoopRollUnit>;
}
