#include <tracks/tracks_TempoRange.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_Values.h>

#include <benchmark/benchmark.h>

#include <memory>

// Goal: each of these under 100 ms for 100,000 values.

namespace
{
constexpr int count = 100000;

lube::Values makeValues (int which)
{
    juce::Random random (42);
    lube::Values list;
    const char* resolutions[] = { "1920x1080", "1280x720", "720x480", "320x240", "3840x2160", "" };
    for (int i = 0; i < count; ++i)
    {
        if (which == 0)
            list.add (lube::Value::of<tracks::TempoType> (random.nextDouble() * 200.0 + 60.0));
        else if (which == 1)
            list.add (lube::Value::of<tracks::FileFormatType> (random.nextInt (21)));
        else
            list.add (lube::Value::of<tracks::ResolutionType> (juce::String (resolutions[random.nextInt (6)])));
    }
    return list;
}

void sortValues (benchmark::State& state)
{
    const auto source = makeValues ((int) state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = std::make_unique<lube::Values> (source);
        state.ResumeTiming();
        list->sort();
        benchmark::DoNotOptimize (list->get (0));
        state.PauseTiming(); // the copy's destruction is not the sort's
        list.reset();
        state.ResumeTiming();
    }
}

void classifyTempos (benchmark::State& state)
{
    const auto source = makeValues (0);
    for (auto _ : state)
    {
        std::unique_ptr<lube::Classifier> classifier (source.get (0).getClassifier());
        for (int i = 0; i < source.size(); ++i)
            classifier->addValue (source.get (i));
        benchmark::DoNotOptimize (classifier->getClasses().size());
    }
}
}

// 0 tempo, 1 file format, 2 resolution.
BENCHMARK (sortValues)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (classifyTempos)->Unit (benchmark::kMillisecond);
