#pragma once

// The effect of one effect section: a slot holding every mini effect of a
// catalogue, playing the selected one, and switching between effects and
// between effect and dry signal with a one-block crossfade, so that no switch
// clicks. Its tweaks are "Power", "Fx" (the selection) and "Value" (depth and
// amount). Controls run on the message thread; processing on the audio
// thread reads the state word once per block and allocates nothing.
//
// The slot is built from a catalogue source: the mini-effect factory, or any
// other supplier of the same three services (the catalogue's entries in
// order, creating a kind's micro holder, applying a preset sheet to it). An
// entry whose holder cannot be made is neither stored nor run and counts as
// not usable.

#include <fx/fx_MacroFx.h>

#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace druvo
{
class MiniFx : public fx::Fx
{
public:
    /** One entry of a catalogue, in the order the catalogue lists them. */
    struct CatalogueEntry
    {
        int kind = 0;
        const unsigned char* sheet = nullptr;
        int sheetSize = 0;
        std::string name;
        bool checksIdle = false;       // the neutral test
        bool centredControls = false;  // the entry's flag
        bool hasEffect = true;         // usable
        int idleControlCount = 1;      // the values the neutral test looks at
    };

    /** What the slot needs of the mini-effect factory. */
    class CatalogueSource
    {
    public:
        virtual ~CatalogueSource() = default;
        /** Catalogue 0 or 1: its entries in ascending kind, each kind's records in order. */
        virtual std::vector<CatalogueEntry> getCatalogueEntries (int catalogue) = 0;
        /** A new holder around a new effect of the kind; null when it cannot be made. */
        virtual core::Ref<fx::MultiMicroFx<2>> createMicroFx (int kind) = 0;
        /** Loads a preset sheet into the holder; true when it was accepted. */
        virtual bool applyPreset (fx::MultiMicroFx<2>& holder, const unsigned char* sheet, int size) = 0;
    };

    /** What the slot reads its tempo from. */
    class TempoSource
    {
    public:
        virtual ~TempoSource() = default;
        virtual double getTempoBpm() const = 0;
    };

    enum StateBits { offBit = 1, onBit = 2, switchingOnBit = 4, switchingOffBit = 8, changingBit = 16, neutralBit = 256, crossfadeBit = 512 };
    enum TransitionKind { none = -1, dryIn = 0, dryOut = 1, effectIn = 2, effectOut = 3, effectFull = 4, effectSilent = 5 };
    enum TweakIndex { powerTweak = 0, selectionTweak = 1, valueTweak = 2 };

    /** Builds the effects of the catalogue that the "fx tweak depth" setting
        chooses (1 when it is on, the default, else 0). */
    explicit MiniFx (CatalogueSource& source);
    /** Builds the effects of the given catalogue. */
    MiniFx (CatalogueSource& source, int catalogue);
    ~MiniFx() override;

    // Controls (message thread)
    void setOn (bool on);
    bool isOn() const noexcept { return power.getBool(); }
    /** An index outside the effects list changes nothing. */
    void select (int index);
    int getSelection() const noexcept { return currentIndex.load (std::memory_order_relaxed); }
    int effectCount() const noexcept { return (int) effects.size(); }
    void setDepth (double x);
    double getDepth() const noexcept { return value.getValue (0); }
    void setAmount (double x);
    double getAmount() const noexcept { return value.getValue (1); }
    void getEffectNames (std::vector<std::pair<std::string, bool>>& list) const;
    bool getEffectFlag() const noexcept { return effectFlag.load (std::memory_order_relaxed); }
    void setTempoSource (const TempoSource* source) noexcept { tempoSource.store (source, std::memory_order_release); }
    void reloadPresets (CatalogueSource& source, int catalogue);

    /** Audio thread, once per block: the tempo source's beat length to the current effect and the slot. */
    void updateTempo();

    int getStateWord() const noexcept { return stateWord.load (std::memory_order_acquire); }
    fx::MultiMicroFx<2>* getEffect (int index) const noexcept;

    static int roundIndex (double x, int count) noexcept;
    static bool isNeutral (const fx::Tweak& values, int count) noexcept;

    // fx::Fx
    void setBeatLength (double ms, bool continuous) override;
    double getTimeTweakValue (bool continuous) const override;
    int getNumParameters() const override { return 3; }
    const fx::TweakInfo& getParameterInfo (int index) const override;
    fx::Tweak& getParameter (int index) override;
    void setParameter (int index, const fx::Tweak& tweak) override;
    int getNumTweaks() const override { return 3; }
    const fx::TweakInfo& getTweakInfo (int index) const override { return getParameterInfo (index); }
    fx::Tweak& getTweak (int index) override { return getParameter (index); }
    void setTweak (int index, const fx::Tweak& tweak) override { setParameter (index, tweak); }

protected:
    void configureBusesImpl (audio::BusLayout& layout) override;
    void prepareImpl (const audio::ProcessSetup& setup) override;
    void processImpl (audio::ProcessContext& context) override;
    void releaseImpl() override;

private:
    struct Entry
    {
        core::Ref<fx::MultiMicroFx<2>> effect;
        bool neutralTest = false;
        bool flag = false;
        int valueCount = 1;
    };

    struct Transition
    {
        fx::MultiMicroFx<2>* effect = nullptr;
        int kind = none;
    };

    void build (CatalogueSource& source, int catalogue);
    int neutralBits (int index) const noexcept;
    fx::MultiMicroFx<2>* effectAt (int index) const noexcept;
    void setValue (int channel, double x);
    void renderTransition (juce::AudioSampleBuffer& block, Transition first, Transition second) noexcept;
    void runEffect (fx::MultiMicroFx<2>* effect, juce::AudioSampleBuffer& block) noexcept;

    std::vector<Entry> effects;
    std::vector<std::pair<std::string, bool>> names;
    std::vector<std::pair<std::string, fx::MultiMicroFx<2>*>> catalogue;

    fx::MultiTweak<1> power;
    fx::MultiTweak<1> selection;
    fx::MultiTweak<2> value;

    std::atomic<int> currentIndex { 0 }, previousIndex { 0 }, nextIndex { 0 };
    std::atomic<int> stateWord { offBit };
    std::atomic<bool> effectFlag { false };
    std::atomic<const TempoSource*> tempoSource { nullptr };
    std::atomic<double> beatLength { 0.0 }, continuousBeatLength { 0.0 };

    juce::AudioSampleBuffer dry { 2, 1 };
    juce::AudioSampleBuffer work { 2, 1 };
};
} // namespace druvo
