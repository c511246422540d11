#pragma once

// The LFO-driven effects: tremolo, phaser and auto-filter over their units.
// Each maps its normalised parameters onto the unit and back, writes their
// texts, and lets its LFO rate follow the tempo through its time options.
// Parameters are held within 0..1 on the way to the unit (a value that is
// not finite is ignored), so a stray tweak never reaches an unstable
// setting or an index past a table.

#include <fx/fx_UnitFx.h>
#include <fx/fx_ValueMappings.h>

#include <audio/audio_ModulatedUnits.h>

#include <functional>

namespace fx
{
/** A wrapper with one LFO-rate parameter that a time in ms can drive. */
class RateParametersWrapper : public ParametersWrapper
{
public:
    RateParametersWrapper (std::vector<Parameter> list, int rateIndex, double minMs, LinearMapping rateMapping);

    bool hasTimeParameters() const override { return true; }
    bool wantsPolling() const override { return false; }
    int getNumParameters() const override { return static_cast<int> (parameters.size()); }
    void listParameters (std::vector<Parameter>& list) const override;
    bool getTimeRange (int index, double& minMs, double& maxMs) const override;
    /** rate = 1000 / v Hz, or the mapping of v when normalised. */
    void setFromTime (int index, double value, bool normalised) override;

    /** Where the rate goes; set by the effect. */
    std::function<void (double hz)> setRate;

    const int rateIndex;
    const double minimumMs, maximumMs = 100000.0;
    const LinearMapping rate;

private:
    const std::vector<Parameter> parameters;
};

class TremoloFx : public UnitFx
{
public:
    enum Parameter { kind = 0, rateParameter, depth, invert, parameterCount };

    explicit TremoloFx (std::unique_ptr<audio::TremoloUnit> unit);

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    audio::TremoloUnit& getTremoloUnit() const noexcept { return tremolo; }

    static constexpr StepsMapping shapes { 3 };
    static constexpr LinearMapping rate { 0.01, 49.99 };

private:
    audio::TremoloUnit& tremolo;
};

class PhaserFx : public UnitFx
{
public:
    enum Parameter { feedback = 0, depth, minFrequency, maxFrequency, rateParameter, parameterCount };

    explicit PhaserFx (std::unique_ptr<audio::PhaserUnit> unit);

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    audio::PhaserUnit& getPhaserUnit() const noexcept { return phaser; }

    /** The rate constants, held in single precision. */
    static constexpr LinearMapping rate { static_cast<double> (0.01f), static_cast<double> (29.99f) };
    const MelMapping frequencies { 80.0, 12000.0 };

protected:
    void processImpl (audio::ProcessContext& context) override;

private:
    audio::PhaserUnit& phaser;
};

class AutoFilterFx : public UnitFx
{
public:
    enum Parameter
    {
        depth = 0, dryLevel, lfoKind, lfoRate,
        lowResonance, lowMinFreq, lowMaxFreq, lowMinGain, lowMaxGain, lowMixLevel,
        highResonance, highMinFreq, highMaxFreq, highMinGain, highMaxGain, highMixLevel,
        parameterCount
    };

    explicit AutoFilterFx (std::unique_ptr<audio::AutoFilterUnit> unit);

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    audio::AutoFilterUnit& getAutoFilterUnit() const noexcept { return filter; }

    static constexpr StepsMapping shapes { 2 };
    static constexpr LinearMapping rate { 0.01, 49.99 };
    static constexpr LinearMapping resonance { 0.1, 14.9 };
    static constexpr DecibelMapping dry { -96.0, 102.0 };
    static constexpr DecibelMapping shelfGain { -12.0, 24.0 };
    const MelMapping frequencies { 20.0, 22050.0 };

private:
    double unitValue (int index) const noexcept;
    audio::AutoFilterUnit& filter;
};

/** "square", "sine", "triangle", "sawtooth"; empty for any other shape. */
std::string lfoShapeName (int shape, int shapeCount);
}
