#include <druvo/mixer/druvo_MiniFx.h>

#include <druvo/base/druvo_BufferResize.h>
#include <druvo/base/druvo_SettingIds.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>

#include <cmath>

namespace druvo
{
namespace
{
constexpr double fxEpsilon = 2.220446049250313e-16;

int catalogueFromSetting()
{
    if (auto* settings = program::getSettings(); settings != nullptr && settings->hasSetting (SettingIds::fxTweakDepth))
        return settings->getValue (SettingIds::fxTweakDepth).getBool() ? 1 : 0;
    return 1; // the setting's default
}

} // namespace

MiniFx::MiniFx (CatalogueSource& source) : MiniFx (source, catalogueFromSetting()) {}

MiniFx::MiniFx (CatalogueSource& source, int catalogueIndex) : fx::Fx ("MiniFx", nullptr)
{
    build (source, catalogueIndex);
}

MiniFx::~MiniFx()
{
    for (auto& e : effects)
        e.effect->release();
    effects.clear();
}

void MiniFx::build (CatalogueSource& source, int catalogueIndex)
{
    for (const auto& entry : source.getCatalogueEntries (catalogueIndex))
    {
        bool usable = entry.hasEffect;
        if (usable)
        {
            auto holder = source.createMicroFx (entry.kind);
            if (holder == nullptr)
            {
                usable = false; // never stored, never run
            }
            else
            {
                source.applyPreset (*holder, entry.sheet, entry.sheetSize);
                catalogue.emplace_back (entry.name, holder.get());
                effects.push_back ({ std::move (holder), entry.checksIdle, entry.centredControls, entry.idleControlCount });
            }
        }
        names.emplace_back (entry.name, usable);
    }
    if (! effects.empty())
        effectFlag.store (effects.front().flag, std::memory_order_relaxed);
}

void MiniFx::reloadPresets (CatalogueSource& source, int catalogueIndex)
{
    // Entries are matched to the built effects by name, so an entry that was
    // not built (not usable, or not made) shifts nothing.
    for (const auto& entry : source.getCatalogueEntries (catalogueIndex))
    {
        size_t k = 0;
        while (k < catalogue.size() && catalogue[k].first != entry.name)
            ++k;
        if (k == catalogue.size())
            continue;
        auto& e = effects[k];
        e.neutralTest = entry.checksIdle;
        e.flag = entry.centredControls;
        e.valueCount = entry.idleControlCount;
        if (entry.hasEffect)
            source.applyPreset (*e.effect, entry.sheet, entry.sheetSize);
    }
    if (auto* current = effectAt (getSelection()))
    {
        (void) current;
        effectFlag.store (effects[(size_t) getSelection()].flag, std::memory_order_relaxed);
    }
}

fx::MultiMicroFx<2>* MiniFx::effectAt (int index) const noexcept
{
    return index >= 0 && index < (int) effects.size() ? effects[(size_t) index].effect.get() : nullptr;
}

fx::MultiMicroFx<2>* MiniFx::getEffect (int index) const noexcept
{
    return effectAt (index);
}

int MiniFx::roundIndex (double x, int count) noexcept
{
    return (int) std::lround (x * (double) count + 1.5e-8);
}

bool MiniFx::isNeutral (const fx::Tweak& values, int count) noexcept
{
    if (count > 3)
        return values.getValue (0) == 0.0 && values.getValue (1) == 0.0;
    for (int i = 0; i < std::min (count, 2); ++i)
        if (values.getValue (i) != 0.0)
            return false;
    return true;
}

int MiniFx::neutralBits (int index) const noexcept
{
    if (index < 0 || index >= (int) effects.size() || ! effects[(size_t) index].neutralTest)
        return 0;
    return isNeutral (value, effects[(size_t) index].valueCount) ? neutralBit : crossfadeBit;
}

//==============================================================================
void MiniFx::setOn (bool shouldBeOn)
{
    if (power.getBool() == shouldBeOn)
        return;
    power.setBool (shouldBeOn);
    const int current = getSelection();
    if (auto* effect = effectAt (current))
    {
        effect->setTweak (1, value);
        effect->setTweak (0, power);
    }
    const int b = neutralBits (current);
    if (shouldBeOn)
    {
        nextIndex.store (current, std::memory_order_relaxed);
        stateWord.store (b | switchingOnBit, std::memory_order_release);
    }
    else
    {
        previousIndex.store (current, std::memory_order_relaxed);
        stateWord.store (b | switchingOffBit, std::memory_order_release);
    }
    notifyChanged();
}

void MiniFx::select (int index)
{
    const int numEffects = effectCount();
    if (index < 0 || index >= numEffects)
        return;
    const int old = roundIndex (selection.getValue(), numEffects);
    const double newValue = (double) index / (double) numEffects;
    if (std::abs (selection.getValue() - newValue) <= fxEpsilon)
        return;

    selection.setValue (newValue);
    currentIndex.store (index, std::memory_order_relaxed);
    nextIndex.store (index, std::memory_order_relaxed);
    previousIndex.store (old, std::memory_order_relaxed);

    if (auto* leaving = effectAt (old))
        leaving->setTweak (0, fx::MultiTweak<1> (0.0));
    if (auto* entering = effectAt (index))
    {
        entering->setBeatLength (getTimeTweakValue (true), false);
        entering->setTweak (0, power);
        entering->setTweak (1, value);
    }
    const int newState = neutralBits (index) | (power.getBool() ? changingBit : 0);
    effectFlag.store (effects[(size_t) index].flag, std::memory_order_relaxed);
    stateWord.store (newState, std::memory_order_release);
    notifyChanged();
}

void MiniFx::setValue (int channel, double x)
{
    if (std::abs (value.getValue (channel) - x) <= fxEpsilon)
        return;
    const fx::MultiTweak<2> old (value);
    value.setValue (x, channel);
    const int current = getSelection();
    if (current >= 0 && current < effectCount() && effects[(size_t) current].neutralTest)
    {
        const int numValues = effects[(size_t) current].valueCount;
        previousIndex.store (current, std::memory_order_relaxed);
        nextIndex.store (current, std::memory_order_relaxed);
        if (isNeutral (value, numValues))
            stateWord.fetch_or (neutralBit, std::memory_order_acq_rel);
        else if (isNeutral (old, numValues))
            stateWord.fetch_or (crossfadeBit, std::memory_order_acq_rel);
    }
    if (auto* effect = effectAt (current))
        effect->setTweak (1, value);
    notifyChanged();
}

void MiniFx::setDepth (double x) { setValue (0, x); }
void MiniFx::setAmount (double x) { setValue (1, x); }

void MiniFx::getEffectNames (std::vector<std::pair<std::string, bool>>& list) const
{
    list.insert (list.end(), names.begin(), names.end());
}

void MiniFx::updateTempo()
{
    const auto* source = tempoSource.load (std::memory_order_acquire);
    const double bpm = source != nullptr ? source->getTempoBpm() : 0.0;
    const double ms = bpm != 0.0 ? 60000.0 / bpm : 0.0;
    if (auto* effect = effectAt (getSelection()))
        effect->setBeatLength (ms, true);
    setBeatLength (ms, true);
}

void MiniFx::setBeatLength (double ms, bool continuous)
{
    if (! continuous)
        beatLength.store (ms, std::memory_order_relaxed);
    continuousBeatLength.store (ms, std::memory_order_relaxed);
}

double MiniFx::getTimeTweakValue (bool continuous) const
{
    return (continuous ? continuousBeatLength : beatLength).load (std::memory_order_relaxed);
}

//==============================================================================
const fx::TweakInfo& MiniFx::getParameterInfo (int index) const
{
    static const fx::TweakInfo infos[3] = { { "Power", fx::TweakInfo::switchKind, 0, 3, 0.0, 1, 0 },
                                            { "Fx", fx::TweakInfo::continuousKind, 0, 3, 0.0, 1, 0 },
                                            { "Value", fx::TweakInfo::continuousKind, 0, 3, 0.0, 2, 0 } };
    if (index < 0 || index >= 3)
        throw std::out_of_range ("mini effect tweak index");
    return infos[index];
}

fx::Tweak& MiniFx::getParameter (int index)
{
    switch (index)
    {
        case powerTweak: return power;
        case selectionTweak: return selection;
        case valueTweak: return value;
        default: return fx::InvalidTweak::instance;
    }
}

void MiniFx::setParameter (int index, const fx::Tweak& tweak)
{
    switch (index)
    {
        case powerTweak: setOn (tweak.getBool()); break;
        case selectionTweak: select (roundIndex (tweak.getValue(), effectCount())); break;
        case valueTweak:
            setDepth (tweak.getValue (0));
            setAmount (tweak.getValue (1));
            break;
        default: break;
    }
}

void MiniFx::configureBusesImpl (audio::BusLayout& layout)
{
    layout.addInputPair ("LeftInput", "RightInput");
    layout.addOutputPair ("LeftOutput", "RightOutput");
}

void MiniFx::prepareImpl (const audio::ProcessSetup& setup)
{
    const int n = juce::jmax (1, setup.maxBlockSize);
    dry.setSize (2, n, false, true, false);
    work.setSize (2, n, false, true, false);
    for (auto& e : effects)
        e.effect->prepare (setup);
    if (auto* effect = effectAt (getSelection()))
    {
        effect->setBeatLength (getTimeTweakValue (true), false);
        effect->setTweak (0, power);
        effect->setTweak (1, value);
    }
}

void MiniFx::releaseImpl()
{
    for (auto& e : effects)
        e.effect->release();
}

void MiniFx::runEffect (fx::MultiMicroFx<2>* effect, juce::AudioSampleBuffer& block) noexcept
{
    if (effect == nullptr)
        return;
    audio::ProcessContext context { &block };
    effect->process (context);
}

void MiniFx::renderTransition (juce::AudioSampleBuffer& block, Transition first, Transition second) noexcept
{
    const int c = juce::jmin (2, block.getNumChannels());
    const int n = block.getNumSamples();
    resizeKeeping (dry, 2, n);
    resizeKeeping (work, 2, n);
    for (int ch = 0; ch < c; ++ch)
        dry.copyFrom (ch, 0, block, ch, 0, n);
    for (int ch = c; ch < 2; ++ch)
        dry.clear (ch, 0, n);
    block.clear();

    for (const Transition& t : { first, second })
    {
        if (t.kind == none)
            continue;
        for (int ch = 0; ch < 2; ++ch)
            work.copyFrom (ch, 0, dry, ch, 0, n);
        float from = 1.0f, to = 1.0f;
        bool add = true;
        switch (t.kind)
        {
            case dryIn: from = 0.0f; break;
            case dryOut: to = 0.0f; break;
            case effectIn:
                if (t.effect != nullptr)
                    t.effect->setIdle (false);
                runEffect (t.effect, work);
                from = 0.0f;
                break;
            case effectOut:
                runEffect (t.effect, work);
                to = 0.0f;
                break;
            case effectFull: runEffect (t.effect, work); break;
            case effectSilent:
                runEffect (t.effect, work);
                add = false;
                break;
            default: add = false; break;
        }
        if (add)
            for (int ch = 0; ch < c; ++ch)
                block.addFromWithRamp (ch, 0, work.getReadPointer (ch), n, from, to);
        if (t.kind == effectOut && t.effect != nullptr)
            t.effect->setIdle (true);
    }
}

void MiniFx::processImpl (audio::ProcessContext& context)
{
    auto* block = context.buffer;
    if (block == nullptr || block->getNumSamples() <= 0)
        return;
    int word = stateWord.load (std::memory_order_acquire);
    if (effects.empty())
        return;

    auto* previous = effectAt (previousIndex.load (std::memory_order_relaxed));
    auto* next = effectAt (nextIndex.load (std::memory_order_relaxed));
    auto* current = effectAt (getSelection());
    const bool crossfade = (word & crossfadeBit) != 0;
    const bool neutral = (word & neutralBit) != 0;
    int newState = word;

    if ((word & offBit) != 0)
    {
        newState = offBit;
    }
    else if ((word & onBit) != 0)
    {
        if (crossfade)
            renderTransition (*block, { nullptr, dryOut }, { next, effectIn });
        else if (neutral)
            renderTransition (*block, { previous, effectOut }, { nullptr, dryIn });
        else
            runEffect (current, *block);
        newState = onBit;
    }
    else if ((word & switchingOnBit) != 0)
    {
        if (crossfade)
            renderTransition (*block, { nullptr, dryOut }, { next, effectIn });
        else
            runEffect (current, *block);
        newState = onBit;
    }
    else if ((word & switchingOffBit) != 0)
    {
        if (crossfade)
            renderTransition (*block, { previous, effectOut }, { nullptr, dryIn });
        else
            runEffect (current, *block);
        newState = offBit;
    }
    else if ((word & changingBit) != 0)
    {
        if (crossfade)
            renderTransition (*block, { previous, effectOut }, { next, effectIn });
        else
            renderTransition (*block, { previous, effectSilent }, { next, effectFull });
        newState = onBit;
    }
    else
    {
        return; // power off with only neutral bits: the block passes
    }
    // A control that changed the state meanwhile keeps its change for the next block.
    stateWord.compare_exchange_strong (word, newState, std::memory_order_acq_rel);
}
} // namespace druvo
