#include <fx/fx_MacroFx.h>

#include <stdexcept>

namespace fx
{
MacroFx::MacroFx (Fx& i)
    : Fx ("Macro" + i.getName(), nullptr), inner (&i), leveller (new LevellerFx (i))
{
}

MacroFx::~MacroFx()
{
    // The container stops listening before the leveller and the inner effect
    // are released (members go in reverse order: leveller, inner effect, container).
    container.clear();
}

void MacroFx::updateTimeParameters (bool continuous)
{
    inner->updateTimeParameters (continuous);
    Fx::updateTimeParameters (continuous);
}

template <int N>
MultiMacroFx<N>::MultiMacroFx (Fx& i)
    : MacroFx (i),
      power (0.0),
      amount (0.0),
      macroTweaks (std::make_unique<MacroTweaks> (*this)),
      innerModulator (*inner),
      levellerModulator (*leveller)
{
    // Read as on, but the holder stays off until "Power" is set.
    power.setValue (1.0);
    amount.setAll (0.5);

    container.addAllTweaks (*macroTweaks, true, "");
    container.addTweaks (innerModulator, 1, -1, true, "");
    container.addAllTweaks (*inner, true, "");
    container.addTweaks (levellerModulator, 1, -1, true, "");
    container.addListener (this);
}

template <int N>
MultiMacroFx<N>::~MultiMacroFx()
{
    container.removeListener (this);
    // The container lists the members below: it stops listening to them first.
    container.clear();
    macroTweaks.reset();
}

template <int N>
void MultiMacroFx<N>::processImpl (audio::ProcessContext& context)
{
    if (getState() != off)
        leveller->process (context);
}

template <int N>
void MultiMacroFx<N>::applyPositions()
{
    levellerModulator.setTweak (0, amount);
    innerModulator.setTweak (0, amount);
}

template <int N>
const TweakInfo& MultiMacroFx<N>::MacroTweaks::getTweakInfo (int index) const
{
    static const TweakInfo infos[2] = { { "Power", TweakInfo::switchKind, 0, 3, 0.0, 1, 0 },
                                        { "Amount", TweakInfo::continuousKind, 0, 3, 0.0, 2, 0 } };
    if (index < 0 || index > 1)
        throw std::out_of_range ("macro tweak");
    return infos[index];
}

template <int N>
Tweak& MultiMacroFx<N>::MacroTweaks::getTweak (int index)
{
    if (index == powerTweak)
        return owner.power;
    if (index == amountTweak)
        return owner.amount;
    return InvalidTweak::instance;
}

template <int N>
void MultiMacroFx<N>::MacroTweaks::setTweak (int index, const Tweak& tweak)
{
    if (index == amountTweak)
    {
        owner.amount.copyFrom (tweak);
        if (owner.power.getBool (0))
        {
            owner.applyPositions();
            owner.updateTimeParameters (false);
        }
        notifyChanged();
    }
    else if (index == powerTweak)
    {
        if (tweak.getBool (0))
        {
            owner.setState (on);
            owner.applyPositions();
            auto& innerFx = owner.getInnerFx();
            innerFx.setBeatLength (innerFx.getTimeTweakValue (true), false);
            owner.updateTimeParameters (false);
        }
        else
        {
            owner.setState (off);
        }
        owner.power.copyFrom (tweak);
        notifyChanged();
    }
}

template <int N>
MultiMicroFx<N>::MultiMicroFx (Fx& inner) : MicroFx ("Micro" + inner.getName()), macro (inner)
{
    macro.addListener (this);
}

template <int N>
MultiMicroFx<N>::~MultiMicroFx()
{
    macro.removeListener (this);
}

template <int N>
void MultiMicroFx<N>::setBeatLength (double ms, bool continuous)
{
    macro.getInnerFx().setBeatLength (ms, continuous);
    Fx::setBeatLength (ms, continuous);
}

template <int N>
Tweak& MultiMicroFx<N>::getParameter (int index)
{
    if (index < 0 || index >= 2)
        return InvalidTweak::instance;
    return macro.getTweak (index);
}

template <int N>
void MultiMicroFx<N>::setParameter (int index, const Tweak& tweak)
{
    if (index < 0 || index >= 2)
        return;
    macro.setTweak (index, tweak);
}

template class MultiMacroFx<2>;
template class MultiMicroFx<2>;
}
