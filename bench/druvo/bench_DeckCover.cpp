// A deck's turning record: a sweep of 360 one-degree steps of the rotation on
// a 200 x 200 deck view in the needle view (the record and the needle both
// turn). Goals: at most 100 rotated pictures made per turning layer (the
// counter rotations), and each frame after the first turn under 1 ms (the
// counter later_frame_ms, the worst of them, in the thread's CPU time so that
// a loaded machine's waits do not count).

#include "BenchBlock.h"

#include <druvo/deck_panel/druvo_DeckView.h>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
void BM_DeckCoverRotationSweep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    gorvi::DeckComponent view;
    lube::ImagePort artwork;
    juce::Image picture (juce::Image::ARGB, 300, 300, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    artwork.setReference (new lube::ImageObject (picture));
    view.getArtworkPort().connect (&artwork, true);
    view.setSize (200, 200);
    view.getViewIdPort().setValue (0); // every layer, the turning ones too
    auto& layers = view.getAnimationComponent().getAnimation();

    double worstLater = 0.0;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
            for (int degree = 0; degree < 360; ++degree)
            {
                const double start = tandro::bench::threadMs();
                view.getRotationPort().setValue ((float) degree);
                benchmark::DoNotOptimize (layers.rotatingDisk.getShownImage());
                benchmark::DoNotOptimize (layers.needle.fillLayer.getShownImage());
                const double ms = tandro::bench::threadMs() - start;
                if (turn > 0)
                    worstLater = std::max (worstLater, ms);
            }
    }
    state.counters["rotations"] = (double) std::max (layers.rotatingDisk.getRotator().getNumCachedImages(),
                                                     layers.needle.pathLayer.getRotator().getNumCachedImages());
    state.counters["later_frame_ms"] = worstLater;
}
BENCHMARK (BM_DeckCoverRotationSweep)->Unit (benchmark::kMillisecond);
} // namespace
