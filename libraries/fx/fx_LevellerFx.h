#pragma once

// Wraps an effect between an input and an output gain stage, each set in
// decibels from -9 to +6 dB. Switching the leveller switches the effect
// inside in the same block.

#include <fx/fx_Fx.h>
#include <fx/fx_ValueMappings.h>

#include <audio/audio_GainUnit.h>

namespace fx
{
class LevellerFx : public Fx
{
public:
    enum Parameter { inputGain = 0, outputGain, parameterCount };

    /** The stages take the effect's input and output channel counts. */
    explicit LevellerFx (Fx& wrapped);
    ~LevellerFx() override;

    int getNumParameters() const override { return parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    /** Sets the stage's target gain; a value that is not finite is ignored. */
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;
    core::Ref<CombinableTweak::Combinator> createCombinator (int index) override;

    void setIdle (bool idle) override;

    Fx& getWrappedFx() const noexcept { return *wrapped; }
    audio::GainUnit& getStage (int index) noexcept { return index == inputGain ? input : output; }

    static constexpr DecibelMapping gainMapping { -9.0, 15.0 };

protected:
    void configureBusesImpl (audio::BusLayout& layout) override { wrapped->configureBuses (layout); }
    void prepareImpl (const audio::ProcessSetup& setup) override;
    void processImpl (audio::ProcessContext& context) override;
    void releaseImpl() override;
    void stateRequested (int requested) override { wrapped->setState (requested); }

private:
    static int countChannels (Fx& fx, bool inputs);

    core::Ref<Fx> wrapped;
    audio::GainUnit input, output;
    MultiTweak<1> values[parameterCount];
};
}
