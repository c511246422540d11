#pragma once

// The modulation layer: turns the positions of two controls into values of
// the parameters of a target tweakable.
//
// A curve modulator drives one parameter: per control a position ("Amount")
// and a switch ("Active"), and one modulator curve (input scaling,
// inversion, asymmetric log bend, output scaling) whose seven settings it
// lists after its own two. Whenever one of them changes it passes each
// switched-on control's position through the curve and merges the results
// with the combinator of the target's tweak 0 (mean, product or RMS by the
// target), then sets the parameter. A micro modulator puts one curve
// modulator on every parameter of a target and lists their settings under
// the parameter's name ("Freq" gives "FreqAmount", "FreqActive", ...).
//
// Everything runs synchronously on the control side; setting positions
// allocates nothing.

#include <fx/fx_Curves.h>
#include <fx/fx_StaticTweaks.h>
#include <fx/fx_Tweaks.h>

#include <vector>

namespace fx
{
class CurveModulator : public Tweakable, public TweakableListener
{
public:
    virtual Curve& getCurve() = 0;
};

class MicroModulator : public Tweakable, public TweakableListener
{
public:
    virtual Tweakable& getTarget() = 0;
    /** Null for an index beyond the target's tweaks. */
    virtual CurveModulator* getCurveModulator (int index) = 0;
};

/** The five curves chained, their settings listed as "Invert", "Min",
    "Max", "Begin", "End", "Curvature", "Asymmetry". */
template <int N>
class ModulatorCurve final : public Curve, public TweakableListener
{
public:
    ModulatorCurve() : asymmetric (log), list ({ &inverse, &outputScaling, &inputScaling, &log, &asymmetric })
    {
        list.addListener (this);
    }

    ~ModulatorCurve() override { list.removeListener (this); }

    int getNumTweaks() const override { return list.getNumTweaks(); }
    const TweakInfo& getTweakInfo (int index) const override { return list.getTweakInfo (index); }
    Tweak& getTweak (int index) override { return list.getTweak (index); }
    void setTweak (int index, const Tweak& tweak) override { list.setTweak (index, tweak); }

    double apply (double x, int channel) const override
    {
        return outputScaling.apply (asymmetric.apply (inverse.apply (inputScaling.apply (x, channel), channel), channel), channel);
    }

    void tweakableChanged (Tweakable&) override { notifyChanged(); }

private:
    InputScalingCurve<N> inputScaling;
    InverseCurve<N> inverse;
    LogCurve<N> log;
    AsymmetricCurve<N> asymmetric;
    OutputScalingCurve<N> outputScaling;
    StaticTweaks<5> list;
};

template <int N>
class MultiCurveModulator final : public CurveModulator
{
public:
    enum Own { amountTweak = 0, activeTweak = 1, ownTweaks = 2 };

    /** One contribution record per tweak of the target; only the first one
        (with the target's tweak-0 combinator) merges the positions. */
    struct Modulation : core::RefCounted
    {
        core::Ref<CombinableTweak::Combinator> combinator;
        MultiCombinableTweak<N> positions;
    };

    MultiCurveModulator (Tweakable& t, int index, core::Ref<ModulatorCurve<N>> c)
        : target (&t), targetIndex (index), curve (std::move (c))
    {
        const int n = target->getNumTweaks();
        modulations.reserve (static_cast<std::size_t> (std::max (0, n)));
        for (int j = 0; j < n; ++j)
        {
            core::Ref<Modulation> m (new Modulation());
            m->combinator = target->createCombinator (j);
            modulations.push_back (m);
        }
        curve->addListener (this);
    }

    ~MultiCurveModulator() override { curve->removeListener (this); }

    int getNumTweaks() const override { return ownTweaks + curve->getNumTweaks(); }

    const TweakInfo& getTweakInfo (int index) const override
    {
        static const TweakInfo infos[ownTweaks] = { { "Amount", TweakInfo::continuousKind, 0, 3, 0.0, 2, 0 },
                                                    { "Active", TweakInfo::switchKind, 0, 3, 0.0, 2, 0 } };
        if (index >= 0 && index < ownTweaks)
            return infos[index];
        return curve->getTweakInfo (index - ownTweaks);
    }

    Tweak& getTweak (int index) override
    {
        if (index == amountTweak)
            return amount;
        if (index == activeTweak)
            return active;
        if (index < 0)
            return InvalidTweak::instance;
        return curve->getTweak (index - ownTweaks);
    }

    void setTweak (int index, const Tweak& tweak) override
    {
        if (index == amountTweak)
            modulate (tweak);
        else if (index == activeTweak)
        {
            active.copyFrom (tweak);
            notifyChanged();
        }
        else if (index > activeTweak)
            curve->setTweak (index - ownTweaks, tweak); // the curve notifies; tweakableChanged re-applies
    }

    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    /** The curve changed: the stored positions go through it again. */
    void tweakableChanged (Tweakable&) override { modulate (amount); }

    Curve& getCurve() override { return *curve; }
    Tweakable& getTarget() noexcept { return *target; }
    int getTargetIndex() const noexcept { return targetIndex; }

private:
    void modulate (const Tweak& positions)
    {
        amount.copyFrom (positions);
        if (! modulations.empty())
        {
            auto& record = *modulations.front();
            record.positions.clear();
            for (int c = 0; c < N; ++c)
            {
                if (! active.getBool (c))
                    continue;
                const double y = curve->apply (amount.getValue (c), c);
                if (y - y == 0.0) // a position that is not finite is left out
                    record.positions.set (y, c);
            }
            MultiTweak<1> out (0.0);
            double value = 0.0;
            if (record.combinator != nullptr && record.combinator->combine (record.positions, value))
            {
                out.setValue (value);
                target->setTweak (targetIndex, out);
            }
        }
        notifyChanged();
    }

    core::Ref<Tweakable> target;
    const int targetIndex;
    core::Ref<ModulatorCurve<N>> curve;
    MultiTweak<N> amount, active;
    std::vector<core::Ref<Modulation>> modulations;
};

template <int N>
class MultiMicroModulator final : public MicroModulator
{
public:
    explicit MultiMicroModulator (Tweakable& t) : target (&t)
    {
        const int n = target->getNumTweaks();
        curveModulators.reserve (static_cast<std::size_t> (std::max (0, n)));
        for (int i = 0; i < n; ++i)
        {
            const std::string name = target->getTweakInfo (i).name;
            core::Ref<MultiCurveModulator<N>> m (new MultiCurveModulator<N> (*target, i, new ModulatorCurve<N>()));
            curveModulators.push_back (m);
            container.addAllTweaks (*m, true, name);
        }
        container.addListener (this);
    }

    ~MultiMicroModulator() override { container.removeListener (this); }

    int getNumTweaks() const override { return container.getNumTweaks() + 1; }

    const TweakInfo& getTweakInfo (int index) const override
    {
        static const TweakInfo amountInfo { "Amount", TweakInfo::continuousKind, 0, 3, 0.0, 2, 0 };
        if (index == 0)
            return amountInfo;
        return container.getTweakInfo (index - 1);
    }

    Tweak& getTweak (int index) override
    {
        if (index == 0)
            return amount;
        if (index < 0)
            return InvalidTweak::instance;
        return container.getTweak (index - 1);
    }

    void setTweak (int index, const Tweak& tweak) override
    {
        if (index == 0)
        {
            amount.copyFrom (tweak);
            for (auto& m : curveModulators)
                m->setTweak (MultiCurveModulator<N>::amountTweak, amount);
        }
        else if (index > 0)
        {
            container.setTweak (index - 1, tweak);
        }
    }

    std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    void tweakableChanged (Tweakable&) override { notifyChanged(); }

    Tweakable& getTarget() override { return *target; }

    CurveModulator* getCurveModulator (int index) override
    {
        if (index < 0 || index >= static_cast<int> (curveModulators.size()))
            return nullptr;
        return curveModulators[static_cast<std::size_t> (index)].get();
    }

    int getCurveModulatorCount() const noexcept { return static_cast<int> (curveModulators.size()); }

private:
    core::Ref<Tweakable> target;
    MultiTweak<N> amount;
    std::vector<core::Ref<MultiCurveModulator<N>>> curveModulators;
    Tweaks container;
};
}
