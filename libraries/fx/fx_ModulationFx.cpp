#include <fx/fx_ModulationFx.h>
#include <fx/fx_ParameterHelpers.h>

#include <algorithm>
#include <stdexcept>

namespace fx
{
namespace
{
std::vector<TweakInfo> makeInfos (std::initializer_list<std::tuple<const char*, int, int, double>> rows)
{
    std::vector<TweakInfo> infos;
    for (const auto& [name, kind, flag, defaultValue] : rows)
        infos.push_back ({ name, kind, flag, 3, defaultValue, 1, 0 });
    return infos;
}


std::vector<ParametersWrapper::Parameter> plainList (std::initializer_list<const char*> names, int rateIndex, const char* rateName)
{
    std::vector<ParametersWrapper::Parameter> list;
    int i = 0;
    for (const char* name : names)
    {
        if (i++ == rateIndex)
            list.push_back ({ rateName, 1, 0.5 });
        list.push_back ({ name, 0, 0.0 });
    }
    if (rateIndex >= static_cast<int> (names.size()))
        list.push_back ({ rateName, 1, 0.5 });
    return list;
}
}

std::string lfoShapeName (int shape, int shapeCount)
{
    static const char* const names[] = { "square", "sine", "triangle", "sawtooth" };
    if (shape < 0 || shape >= shapeCount || shape >= 4)
        return {};
    return names[shape];
}

// ---------------------------------------------------------------------------

RateParametersWrapper::RateParametersWrapper (std::vector<Parameter> list, int index, double minMs, LinearMapping mapping)
    : rateIndex (index), minimumMs (minMs), rate (mapping), parameters (std::move (list))
{
}

void RateParametersWrapper::listParameters (std::vector<Parameter>& list) const
{
    list.insert (list.end(), parameters.begin(), parameters.end());
}

bool RateParametersWrapper::getTimeRange (int index, double& minMs, double& maxMs) const
{
    if (index != rateIndex)
        return false;
    minMs = minimumMs;
    maxMs = maximumMs;
    return true;
}

void RateParametersWrapper::setFromTime (int index, double value, bool normalised)
{
    if (index != rateIndex || ! setRate || ! isUsable (value))
        return;
    if (normalised)
        setRate (rate.toUnit (value));
    else if (value > 0.0)
        setRate (1000.0 / value);
}

// ---------------------------------------------------------------------------

TremoloFx::TremoloFx (std::unique_ptr<audio::TremoloUnit> u)
    : UnitFx ("Tremolo", std::move (u),
              std::make_unique<RateParametersWrapper> (plainList ({ "Kind", "Depth", "Invert" }, 1, "Rate"), 1, 20.0, rate)),
      tremolo (static_cast<audio::TremoloUnit&> (getUnit()))
{
    static_cast<RateParametersWrapper*> (getParametersWrapper())->setRate = [this] (double hz) { tremolo.setRate (hz); };
}

const TweakInfo& TremoloFx::getParameterInfo (int index) const
{
    static const auto infos = makeInfos ({ { "Kind", 1, 0, 0.0 }, { "Rate", 1, 0, 0.5 }, { "Depth", 1, 0, 0.5 }, { "Invert", 0, 0, 0.0 } });
    return infoAt (infos, index);
}

Tweak& TremoloFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    switch (index)
    {
        case kind: t.setValue (shapes.toNormalised (tremolo.getShape())); break;
        case rateParameter: t.setValue (rate.toNormalised (tremolo.getRate())); break;
        case depth: t.setValue (tremolo.getDepth()); break;
        default: t.setBool (tremolo.isInverted()); break;
    }
    return t;
}

void TremoloFx::setParameter (int index, const Tweak& tweak)
{
    double x = 0.0;
    if (index < 0 || index >= parameterCount || ! normalisedValue (tweak, x))
        return;
    switch (index)
    {
        case kind: tremolo.setShape (shapes.toUnit (x)); break;
        case rateParameter: tremolo.setRate (rate.toUnit (x)); break;
        case depth: tremolo.setDepth (x); break;
        default: tremolo.setInverted (tweak.getBool (0)); break;
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    notifyChanged();
}

std::string TremoloFx::getParameterText (int index, int)
{
    switch (index)
    {
        case kind: return lfoShapeName (tremolo.getShape(), 4);
        case rateParameter: return hertzText (tremolo.getRate());
        case depth: return percentText (tremolo.getDepth());
        case invert: return tremolo.isInverted() ? "true" : "false";
        default: return {};
    }
}

// ---------------------------------------------------------------------------

PhaserFx::PhaserFx (std::unique_ptr<audio::PhaserUnit> u)
    : UnitFx ("Phaser", std::move (u),
              std::make_unique<RateParametersWrapper> (plainList ({ "Feedback", "Depth", "Min frequency", "Max frequency" }, 4, "Rate"),
                                                       4, 40.0, rate)),
      phaser (static_cast<audio::PhaserUnit&> (getUnit()))
{
    static_cast<RateParametersWrapper*> (getParametersWrapper())->setRate = [this] (double hz) { phaser.setRate (hz); };
}

const TweakInfo& PhaserFx::getParameterInfo (int index) const
{
    static const auto infos = makeInfos ({ { "Feedback", 1, 0, 0.5 }, { "Depth", 1, 0, 0.5 }, { "Min frequency", 1, 0, 0.5 },
                                           { "Max frequency", 1, 0, 0.5 }, { "Rate", 1, 1, 0.5 } });
    return infoAt (infos, index);
}

Tweak& PhaserFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    switch (index)
    {
        case feedback: t.setValue (phaser.getFeedback()); break;
        case depth: t.setValue (phaser.getDepth()); break;
        case minFrequency: t.setValue (frequencies.toNormalised (phaser.getMinimumFrequency())); break;
        case maxFrequency: t.setValue (frequencies.toNormalised (phaser.getMaximumFrequency())); break;
        default: t.setValue (rate.toNormalised (phaser.getRate())); break;
    }
    return t;
}

void PhaserFx::setParameter (int index, const Tweak& tweak)
{
    double x = 0.0;
    if (index < 0 || index >= parameterCount || ! normalisedValue (tweak, x))
        return;
    switch (index)
    {
        case feedback: phaser.setFeedback (x); break;
        case depth: phaser.setDepth (x); break;
        case minFrequency: phaser.setMinimumFrequency (frequencies.toUnit (x)); break;
        case maxFrequency: phaser.setMaximumFrequency (frequencies.toUnit (x)); break;
        default: phaser.setRate (rate.toUnit (x)); break;
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    notifyChanged();
}

std::string PhaserFx::getParameterText (int index, int)
{
    switch (index)
    {
        case feedback: return percentText (phaser.getFeedback());
        case depth: return percentText (phaser.getDepth());
        case minFrequency: return hertzText (phaser.getMinimumFrequency());
        case maxFrequency: return hertzText (phaser.getMaximumFrequency());
        case rateParameter: return hertzText (phaser.getRate());
        default: return {};
    }
}

void PhaserFx::processImpl (audio::ProcessContext& context)
{
    const int s = getState();
    if (s == switchingOn)
        phaser.switchOn();
    else if (s == switchingOff)
        phaser.switchOff();
    UnitFx::processImpl (context);
}

// ---------------------------------------------------------------------------

AutoFilterFx::AutoFilterFx (std::unique_ptr<audio::AutoFilterUnit> u)
    : UnitFx ("AutoFilter", std::move (u),
              std::make_unique<RateParametersWrapper> (
                  plainList ({ "Depth", "Dry level", "LfoKind", "Low filter Q", "Low filter min freq", "Low filter max freq",
                               "Low filter min gain", "Low filter max gain", "Low mix level", "High filter Q",
                               "High filter min freq", "High filter max freq", "High filter min gain",
                               "High filter max gain", "High mix level" },
                             3, "LfoRate"),
                  3, 20.0, rate)),
      filter (static_cast<audio::AutoFilterUnit&> (getUnit()))
{
    static_cast<RateParametersWrapper*> (getParametersWrapper())->setRate = [this] (double hz) { filter.setRate (hz); };
}

const TweakInfo& AutoFilterFx::getParameterInfo (int index) const
{
    static const auto infos = makeInfos ({ { "Depth", 1, 0, 0.0 },          { "Dry level", 1, 0, 1.0 },
                                           { "Lfo kind", 1, 0, 0.0 },       { "Lfo rate", 1, 1, 0.5 },
                                           { "Low resonance", 1, 0, 0.5 },  { "Low min freq", 1, 0, 50.0 },
                                           { "Low max freq", 1, 0, 500.0 }, { "Low min gain", 1, 0, 1.0 },
                                           { "Low max gain", 1, 0, 1.0 },   { "Low mix level", 1, 0, 1.0 },
                                           { "High resonance", 1, 0, 0.5 }, { "High min freq", 1, 0, 500.0 },
                                           { "High max freq", 1, 0, 5000.0 }, { "High min gain", 1, 0, 1.0 },
                                           { "High max gain", 1, 0, 1.0 },  { "High mix level", 1, 0, 1.0 } });
    return infoAt (infos, index);
}

double AutoFilterFx::unitValue (int index) const noexcept
{
    switch (index)
    {
        case depth: return filter.getDepth();
        case dryLevel: return dry.toNormalised (filter.getDryLevel());
        case lfoKind: return shapes.toNormalised (filter.getShape());
        case lfoRate: return rate.toNormalised (filter.getRate());
        case lowResonance: return resonance.toNormalised (filter.getLowQ());
        case lowMinFreq: return frequencies.toNormalised (filter.getLowMinimumFrequency());
        case lowMaxFreq: return frequencies.toNormalised (filter.getLowMaximumFrequency());
        case lowMinGain: return shelfGain.toNormalised (filter.getLowRestGain());
        case lowMaxGain: return shelfGain.toNormalised (filter.getLowFullGain());
        case lowMixLevel: return filter.getLowMixLevel();
        case highResonance: return resonance.toNormalised (filter.getHighQ());
        case highMinFreq: return frequencies.toNormalised (filter.getHighMinimumFrequency());
        case highMaxFreq: return frequencies.toNormalised (filter.getHighMaximumFrequency());
        case highMinGain: return shelfGain.toNormalised (filter.getHighRestGain());
        case highMaxGain: return shelfGain.toNormalised (filter.getHighFullGain());
        case highMixLevel: return filter.getHighMixLevel();
        default: return 0.0;
    }
}

Tweak& AutoFilterFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    t.setValue (unitValue (index));
    return t;
}

void AutoFilterFx::setParameter (int index, const Tweak& tweak)
{
    double x = 0.0;
    if (index < 0 || index >= parameterCount || ! normalisedValue (tweak, x))
        return;
    switch (index)
    {
        case depth: filter.setDepth (x); break;
        case dryLevel: filter.setDryLevel (dry.toUnit (x)); break;
        case lfoKind: filter.setShape (shapes.toUnit (x)); break;
        case lfoRate: filter.setRate (rate.toUnit (x)); break;
        case lowResonance: filter.setLowQ (resonance.toUnit (x)); break;
        case lowMinFreq: filter.setLowMinimumFrequency (frequencies.toUnit (x)); break;
        case lowMaxFreq: filter.setLowMaximumFrequency (frequencies.toUnit (x)); break;
        case lowMinGain: filter.setLowRestGain (shelfGain.toUnit (x)); break;
        case lowMaxGain: filter.setLowFullGain (shelfGain.toUnit (x)); break;
        case lowMixLevel: filter.setLowMixLevel (x); break;
        case highResonance: filter.setHighQ (resonance.toUnit (x)); break;
        case highMinFreq: filter.setHighMinimumFrequency (frequencies.toUnit (x)); break;
        case highMaxFreq: filter.setHighMaximumFrequency (frequencies.toUnit (x)); break;
        case highMinGain: filter.setHighRestGain (shelfGain.toUnit (x)); break;
        case highMaxGain: filter.setHighFullGain (shelfGain.toUnit (x)); break;
        default: filter.setHighMixLevel (x); break;
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    notifyChanged();
}

std::string AutoFilterFx::getParameterText (int index, int)
{
    switch (index)
    {
        case depth: return percentText (filter.getDepth());
        case dryLevel: return dbfsText (filter.getDryLevel(), dry.minDb);
        case lfoKind: return lfoShapeName (filter.getShape(), 3);
        case lfoRate: return hertzText (filter.getRate());
        case lowResonance: return rangePercentText (filter.getLowQ(), resonance);
        case lowMinFreq: return hertzText (filter.getLowMinimumFrequency());
        case lowMaxFreq: return hertzText (filter.getLowMaximumFrequency());
        case lowMinGain: return dbfsText (filter.getLowRestGain(), shelfGain.minDb);
        case lowMaxGain: return dbfsText (filter.getLowFullGain(), shelfGain.minDb);
        case lowMixLevel: return percentText (filter.getLowMixLevel());
        case highResonance: return rangePercentText (filter.getHighQ(), resonance);
        case highMinFreq: return hertzText (filter.getHighMinimumFrequency());
        case highMaxFreq: return hertzText (filter.getHighMaximumFrequency());
        case highMinGain: return dbfsText (filter.getHighRestGain(), shelfGain.minDb);
        case highMaxGain: return dbfsText (filter.getHighFullGain(), shelfGain.minDb);
        case highMixLevel: return percentText (filter.getHighMixLevel());
        default: return {};
    }
}
}
