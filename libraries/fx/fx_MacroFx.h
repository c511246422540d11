#pragma once

// Effect holders played with one switch and two controls.
//
// A macro holder wraps an inner effect in a leveller (input and output gain)
// and lists, in one container, its own "Power" and "Amount", the modulator
// settings of every inner parameter, the inner parameters themselves and the
// modulator settings of the two leveller gains. "Amount" holds the two
// control positions; while "Power" is on they are pushed through every
// parameter's curves at once. A micro holder wraps a macro holder and shows
// only "Power" and "Amount"; a tweak sheet is applied to its macro holder.
//
// A new macro holder reads "Power" true yet stays off (its state 0 passes the
// block unchanged) until "Power" is set through setTweak.

#include <fx/fx_Fx.h>
#include <fx/fx_LevellerFx.h>
#include <fx/fx_Modulators.h>
#include <fx/fx_Tweaks.h>

#include <memory>

namespace fx
{
class MacroFx : public Fx, public TweakableListener
{
public:
    explicit MacroFx (Fx& inner);
    ~MacroFx() override;

    void updateTimeParameters (bool continuous) override;
    void setIdle (bool idle) override { leveller->setIdle (idle); }

    int getNumParameters() const override { return container.getNumTweaks(); }
    const TweakInfo& getParameterInfo (int index) const override { return container.getTweakInfo (index); }
    Tweak& getParameter (int index) override { return container.getTweak (index); }
    void setParameter (int index, const Tweak& tweak) override { container.setTweak (index, tweak); }
    std::string getParameterText (int index, int channel) override { return container.getTweakText (index, channel); }

    void tweakableChanged (Tweakable&) override { notifyChanged(); }

    Fx& getInnerFx() const noexcept { return *inner; }
    LevellerFx& getLeveller() const noexcept { return *leveller; }

    virtual MicroModulator& getInnerModulator() = 0;
    virtual MicroModulator& getLevellerModulator() = 0;

protected:
    Tweaks container;
    core::Ref<Fx> inner;
    core::Ref<LevellerFx> leveller;
};

class MicroFx : public Fx, public TweakableListener
{
public:
    explicit MicroFx (const std::string& name) : Fx (name, nullptr) {}

    void setIdle (bool) override {}
    void tweakableChanged (Tweakable&) override { notifyChanged(); }

    virtual MacroFx& getMacroFx() = 0;
};

template <int N>
class MultiMacroFx final : public MacroFx
{
    static_assert (N == 2, "two controls");

public:
    enum MacroTweak { powerTweak = 0, amountTweak = 1 };

    /** "Power" and "Amount", the owner's members. */
    class MacroTweaks final : public Tweakable
    {
    public:
        explicit MacroTweaks (MultiMacroFx& o) : owner (o) {}

        int getNumTweaks() const override { return 2; }
        const TweakInfo& getTweakInfo (int index) const override;
        Tweak& getTweak (int index) override;
        void setTweak (int index, const Tweak& tweak) override;
        std::string getTweakText (int index, int channel) override { return defaultTweakText (*this, index, channel); }

    private:
        MultiMacroFx& owner;
    };

    explicit MultiMacroFx (Fx& inner);
    ~MultiMacroFx() override;

    MicroModulator& getInnerModulator() override { return innerModulator; }
    MicroModulator& getLevellerModulator() override { return levellerModulator; }
    MacroTweaks& getMacroTweaks() noexcept { return *macroTweaks; }

protected:
    void configureBusesImpl (audio::BusLayout& layout) override { leveller->configureBuses (layout); }
    void prepareImpl (const audio::ProcessSetup& setup) override { leveller->prepare (setup); }
    void processImpl (audio::ProcessContext& context) override;
    void releaseImpl() override { leveller->release(); }
    void stateRequested (int requested) override { leveller->setState (requested); }

private:
    void applyPositions();

    MultiTweak<1> power;
    MultiTweak<N> amount;
    std::unique_ptr<MacroTweaks> macroTweaks;
    MultiMicroModulator<N> innerModulator;
    MultiMicroModulator<N> levellerModulator;
};

template <int N>
class MultiMicroFx final : public MicroFx
{
public:
    explicit MultiMicroFx (Fx& inner);
    ~MultiMicroFx() override;

    void setBeatLength (double ms, bool continuous) override;
    void setIdle (bool idle) override { macro.setIdle (idle); }

    int getNumParameters() const override { return 2; }
    const TweakInfo& getParameterInfo (int index) const override { return macro.getTweakInfo (index); }
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;

    MacroFx& getMacroFx() override { return macro; }
    MultiMacroFx<N>& getMultiMacroFx() noexcept { return macro; }

protected:
    void configureBusesImpl (audio::BusLayout& layout) override { macro.configureBuses (layout); }
    void prepareImpl (const audio::ProcessSetup& setup) override { macro.prepare (setup); }
    void processImpl (audio::ProcessContext& context) override { macro.process (context); }
    void releaseImpl() override { macro.release(); }
    void stateRequested (int requested) override { macro.setState (requested); }

private:
    MultiMacroFx<N> macro;
};

extern template class MultiMacroFx<2>;
extern template class MultiMicroFx<2>;
}
