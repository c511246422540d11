#include <fx/fx_TextureFx.h>
#include <fx/fx_ParameterHelpers.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fx
{
namespace
{
std::vector<TweakInfo> continuousInfos (std::initializer_list<const char*> names, int flag)
{
    std::vector<TweakInfo> infos;
    for (const char* name : names)
        infos.push_back ({ name, TweakInfo::continuousKind, flag, 3, 0.5, 1, 0 });
    return infos;
}
} // namespace

// ---------------------------------------------------------------------------

BitCrusherFx::BitCrusherFx (std::unique_ptr<audio::BitCrusherUnit> u)
    : UnitFx ("BitCrusher", std::move (u), nullptr),
      crusher (static_cast<audio::BitCrusherUnit&> (getUnit()))
{
    tweaks.resize (parameterCount);
}

int BitCrusherFx::bitsFor (double x) noexcept
{
    if (! isUsable (x))
        x = 0.0;
    const int index = std::clamp (static_cast<int> (16.0 * std::clamp (x, 0.0, 1.0)), 0, 16);
    return bitTable[static_cast<std::size_t> (index)];
}

double BitCrusherFx::normalisedBits (int bits) noexcept
{
    for (std::size_t p = 0; p < bitTable.size(); ++p)
        if (bitTable[p] == bits)
            return static_cast<double> (p) / 16.0;
    return 0.0;
}

const TweakInfo& BitCrusherFx::getParameterInfo (int index) const
{
    static const auto infos = continuousInfos ({ "Wet/Dry", "Filter resonance", "Filter gain", "Down-sampling freq", "Bit resolution" }, 0);
    return infoAt (infos, index);
}

Tweak& BitCrusherFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    switch (index)
    {
        case wetDry: t.setValue (crusher.getMix()); break;
        case filterResonance: t.setValue (resonance.toNormalised (crusher.getShelfQ())); break;
        case filterGain: t.setValue (gain.toNormalised (crusher.getShelfGain())); break;
        case downSampling: t.setValue (frequency.toNormalised (crusher.getRate())); break;
        default: t.setValue (normalisedBits (crusher.getBits())); break;
    }
    return t;
}

void BitCrusherFx::setParameter (int index, const Tweak& tweak)
{
    double x = 0.0;
    if (index < 0 || index >= parameterCount || ! normalisedValue (tweak, x))
        return;
    switch (index)
    {
        case wetDry: crusher.setMix (x); break;
        case filterResonance: crusher.setShelfQ (resonance.toUnit (x)); break;
        case filterGain: crusher.setShelfGain (gain.toUnit (x)); break;
        case downSampling: crusher.setRate (frequency.toUnit (x)); break;
        default: crusher.setBits (bitsFor (x)); break;
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    notifyChanged();
}

std::string BitCrusherFx::getParameterText (int index, int)
{
    switch (index)
    {
        case wetDry: return percentText (crusher.getMix());
        case filterResonance: return rangePercentText (crusher.getShelfQ(), resonance);
        case filterGain: return dbfsText (crusher.getShelfGain(), gain.minDb);
        case downSampling: return hertzText (crusher.getRate());
        case bitResolution: return std::to_string (crusher.getBits());
        default: return {};
    }
}

// ---------------------------------------------------------------------------

void NoiseParametersWrapper::listParameters (std::vector<Parameter>& list) const
{
    for (const char* name : { "Dry level", "Filter Q", "Filter frequency", "Filter gain", "Mix level" })
        list.push_back ({ name, 0, 0.5 });
}

NoiseFx::NoiseFx (std::unique_ptr<audio::NoiseUnit> u)
    : UnitFx ("Noise", std::move (u), std::make_unique<NoiseParametersWrapper>()),
      noise (static_cast<audio::NoiseUnit&> (getUnit())),
      mappings (static_cast<const NoiseParametersWrapper&> (*getParametersWrapper()))
{
}

const TweakInfo& NoiseFx::getParameterInfo (int index) const
{
    static const auto infos = continuousInfos ({ "Dry level", "Filter frequency", "Filter resonance", "Filter gain", "Mix level" }, 0);
    return infoAt (infos, index);
}

core::Ref<CombinableTweak::Combinator> NoiseFx::createCombinator (int index)
{
    if (index == dryLevel)
        return core::Ref<CombinableTweak::Combinator> (new DefaultTweakCombinator());
    return UnitFx::createCombinator (index);
}

Tweak& NoiseFx::getParameter (int index)
{
    if (index < 0 || index >= parameterCount)
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    switch (index)
    {
        case dryLevel: t.setValue (mappings.dry.toNormalised (noise.getDryLevel())); break;
        case filterFrequency: t.setValue (mappings.frequency.toNormalised (noise.getFilterFrequency())); break;
        case filterResonance: t.setValue (mappings.resonance.toNormalised (noise.getFilterQ())); break;
        case filterGain: t.setValue (mappings.gain.toNormalised (noise.getFilterGain())); break;
        default: t.setValue (noise.getMixLevel()); break;
    }
    return t;
}

void NoiseFx::setParameter (int index, const Tweak& tweak)
{
    double x = 0.0;
    if (index < 0 || index >= parameterCount || ! normalisedValue (tweak, x))
        return;
    switch (index)
    {
        case dryLevel: noise.setDryLevel (mappings.dry.toUnit (x)); break;
        case filterFrequency: noise.setFilterFrequency (mappings.frequency.toUnit (x)); break;
        case filterResonance: noise.setFilterQ (mappings.resonance.toUnit (x)); break;
        case filterGain: noise.setFilterGain (mappings.gain.toUnit (x)); break;
        default: noise.setMixLevel (x); break;
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    notifyChanged();
}

std::string NoiseFx::getParameterText (int index, int)
{
    switch (index)
    {
        case dryLevel: return dbfsText (noise.getDryLevel(), mappings.dry.minDb);
        case filterFrequency: return hertzText (noise.getFilterFrequency());
        case filterResonance: return rangePercentText (noise.getFilterQ(), mappings.resonance);
        case filterGain: return dbfsText (noise.getFilterGain(), mappings.gain.minDb);
        case mixLevel: return percentText (noise.getMixLevel());
        default: return {};
    }
}

// ---------------------------------------------------------------------------

bool LengthParametersWrapper::getTimeRange (int index, double& minMs, double& maxMs) const
{
    if (index != 0)
        return false;
    minMs = 10.0;
    maxMs = 6000.0;
    return true;
}

void LengthParametersWrapper::setFromTime (int index, double value, bool normalised)
{
    if (index != 0 || ! setLength || ! isUsable (value))
        return;
    setLength (normalised ? length.toUnit (value) : value);
}

template <typename ScratchUnit>
LengthFx<ScratchUnit>::LengthFx (const std::string& name, std::unique_ptr<ScratchUnit> u)
    : UnitFx (name, std::move (u), std::make_unique<LengthParametersWrapper>()),
      scratchUnit (static_cast<ScratchUnit&> (getUnit()))
{
    static_cast<LengthParametersWrapper*> (getParametersWrapper())->setLength = [this] (double ms) { scratchUnit.setLength (ms); };
}

template <typename ScratchUnit>
const TweakInfo& LengthFx<ScratchUnit>::getParameterInfo (int index) const
{
    static const auto infos = continuousInfos ({ "Length" }, 1);
    return infoAt (infos, index);
}

template <typename ScratchUnit>
Tweak& LengthFx<ScratchUnit>::getParameter (int index)
{
    if (index != 0)
        return InvalidTweak::instance;
    auto& t = tweaks[0];
    t.setValue (LengthParametersWrapper::length.toNormalised (scratchUnit.getLength()));
    return t;
}

template <typename ScratchUnit>
void LengthFx<ScratchUnit>::setParameter (int index, const Tweak& tweak)
{
    double x = 0.0;
    if (index != 0 || ! normalisedValue (tweak, x))
        return;
    scratchUnit.setLength (LengthParametersWrapper::length.toUnit (x));
    tweaks[0].copyFrom (tweak);
    notifyChanged();
}

template <typename ScratchUnit>
std::string LengthFx<ScratchUnit>::getParameterText (int index, int)
{
    if (index != 0)
        return {};
    char text[formatBufferSize] {};
    formatMs (scratchUnit.getLength(), text);
    return text;
}

template <typename ScratchUnit>
void LengthFx<ScratchUnit>::processImpl (audio::ProcessContext& context)
{
    const int s = getState();
    if (s == switchingOn)
        scratchUnit.switchOn();
    else if (s == switchingOff)
        scratchUnit.switchOff();
    if (context.buffer != nullptr)
        unit->process (context);
}

template class LengthFx<audio::BrakeUnit>;
template class LengthFx<audio::LoopRollUnit>;
}
