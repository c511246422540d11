// One refresh of the level meters the session shows: the mixer skin's four
// channel meters and master meter and the two input meters, each given new
// levels (as the audio side hands them over) and painted into the window's
// image. The counter core_percent_at_60fps is the share of one core that 60
// such refreshes a second take (goal: under 2).

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
void BM_MeterRefresh (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    druvo::DruvoLookAndFeel programLook;
    juce::Component window;
    window.setLookAndFeel (&programLook);
    window.setSize (400, 200);

    druvo::DefaultMixerSkin skin;
    std::vector<std::unique_ptr<druvo::ContinuousStereoVuMeter>> meters;
    for (int channel : { 0, 1, 2, 3, -1 })
    {
        auto widget = skin.createVuMeter (channel);
        meters.emplace_back (dynamic_cast<druvo::ContinuousStereoVuMeter*> (widget.release()));
    }
    for (int i = 0; i < 2; ++i)
        meters.push_back (std::make_unique<druvo::ContinuousStereoVuMeter> (1.0, false, false, 2));

    int x = 0;
    for (size_t i = 0; i < meters.size(); ++i)
    {
        auto& m = *meters[i];
        window.addAndMakeVisible (m);
        if (i < 4)
            m.setBounds (x, 0, 23, 98);
        else if (i == 4)
            m.setBounds (0, 110, 114, 15);
        else
            m.setBounds (x, 0, 22, 120);
        x += m.getWidth() + 4;
    }

    juce::Image target (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    juce::Graphics g (target);
    int frame = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < meters.size(); ++i)
        {
            const float phase = (float) (frame + (int) i * 7) * 0.05f;
            const float level = 0.5f + 0.45f * std::sin (phase);
            meters[i]->setChannel (0, level, level * 1.1f, 0.8f, false);
            meters[i]->setChannel (1, level * 0.9f, level, 0.5f, false);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (meters[i]->getPosition());
            meters[i]->paintEntireComponent (g, false);
        }
        ++frame;
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (target.getPixelAt (5, 50));
    }
    state.counters["core_percent_at_60fps"] = 100.0 * 60.0 * seconds / (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
    for (auto& m : meters)
        window.removeChildComponent (m.get());
    window.setLookAndFeel (nullptr);
}
}

BENCHMARK (BM_MeterRefresh)->Unit (benchmark::kMicrosecond);
