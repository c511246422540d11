// The mixer panel on the message thread. "ControllerFaderToState": one
// controller event for fader A (a SetNormal through the control centre),
// the panel's writer setting the mixer, and the channel strip's update that
// the fader's change message runs, out as a broadcast state (goal: a few
// microseconds). "MeterPoll": one display-refresh poll of all fifteen meter
// and clip values (goal: under 20 microseconds per tick); "MeterPollMoving"
// the same while every meter changes between ticks.

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <control/control_ControlCenter.h>
#include <lunet/lunet_Library.h>
#include <services/services_Services.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
struct StateCount : control::StateChangeListener
{
    void stateChanged (const control::ControlState&) override { ++count; }
    long count = 0;
};

/** A prepared mixer, its panel from the default mixer skin and a centre
    whose root target is the panel. */
struct PanelBench
{
    PanelBench()
    {
        lunet::Library::initialise();
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&states);
        mixer.prepareToPlay (44100.0, 256);
        druvo::DefaultMixerSkin skin;
        druvo::MixerComponent::Options options;
        options.layout = &layout;
        options.outputConfigurationCount = [] { return 2; };
        panel = std::make_unique<druvo::MixerComponent> (mixer, (juce::uint8) 1, skin, options);
        centre.setRootTarget (panel.get());
    }

    ~PanelBench()
    {
        centre.setRootTarget (nullptr);
        panel.reset();
        centre.removeStateChangeListener (&states);
        program::setControlCenter (nullptr);
    }

    void render (float amplitude)
    {
        for (int i = 0; i < 256; ++i)
            for (int c = 2; c < 18; ++c)
                buffer.setSample (c, i, amplitude * std::sin (0.05f * (float) i));
        mixer.processBlock (buffer, midi);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    control::ControlCenter centre;
    StateCount states;
    maquillage::LayoutManager layout;
    druvo::DJMixerAudioProcessor mixer;
    std::unique_ptr<druvo::MixerComponent> panel;
    juce::AudioSampleBuffer buffer { 18, 256 };
    juce::MidiBuffer midi;
};

void ControllerFaderToState (benchmark::State& state)
{
    PanelBench bench;
    const control::ControlAddress volumeA (2, 1, 0, 9);
    auto* fader = bench.mixer.getChannelFader (1);
    auto& strip = bench.panel->getStrip (1);
    double value = 0.3;
    for (auto _ : state)
    {
        value = value == 0.3 ? 0.7 : 0.3;
        bench.centre.perform (control::ControlCommand (volumeA, control::ControlAction (control::ControlAction::SetNormal,
                                                                                         control::ControlValue::normal (value))),
                              control::Modifiers());
        strip.changeListenerCallback (fader);
    }
    benchmark::DoNotOptimize (bench.states.count);
    state.counters["states"] = benchmark::Counter ((double) bench.states.count, benchmark::Counter::kAvgIterations);
}
BENCHMARK (ControllerFaderToState);

void MeterPoll (benchmark::State& state)
{
    PanelBench bench;
    bench.render (0.5f);
    for (auto _ : state)
        bench.panel->refresh (16.0);
}
BENCHMARK (MeterPoll);

void MeterPollMoving (benchmark::State& state)
{
    PanelBench bench;
    float amplitude = 0.5f;
    for (auto _ : state)
    {
        state.PauseTiming();
        amplitude = amplitude == 0.5f ? 0.25f : 0.5f;
        for (int k = 0; k < 8; ++k)
            bench.render (amplitude);
        state.ResumeTiming();
        bench.panel->refresh (16.0);
    }
    state.counters["states"] = benchmark::Counter ((double) bench.states.count, benchmark::Counter::kAvgIterations);
}
BENCHMARK (MeterPollMoving);
}
