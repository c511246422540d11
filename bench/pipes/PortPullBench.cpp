// Cost of the push of a change through a chain of inputs and of the pull that
// brings the end of the chain up to date, with and without a filter in it.

#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct AddOne : pipes::Filter
{
    pipes::Input<pipes::IntPort> in { *this };
    pipes::Output<pipes::IntPort> out { *this };
    juce::String getFilterName() const override { return "AddOne"; }
    void process() override { out.setValue (in.getValue() + 1); }
};

void pushAndPullChain (benchmark::State& state)
{
    const auto length = (size_t) state.range (0);
    pipes::IntPort source;
    std::vector<std::unique_ptr<pipes::Input<pipes::IntPort>>> chain;
    pipes::ConnectionPortBase* previous = &source;
    for (size_t i = 0; i < length; ++i)
    {
        chain.push_back (std::make_unique<pipes::Input<pipes::IntPort>>());
        chain.back()->connect (previous, true);
        previous = chain.back().get();
    }

    int v = 0;
    for (auto _ : state)
    {
        source.setValue (++v);
        benchmark::DoNotOptimize (chain.back()->getValue());
    }
}
BENCHMARK (pushAndPullChain)->Arg (1)->Arg (8)->Arg (64);

void burstThenOnePull (benchmark::State& state)
{
    pipes::IntPort source;
    pipes::Input<pipes::IntPort> input;
    input.connect (&source, false);
    int v = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 100; ++i)
            source.setValue (++v);
        benchmark::DoNotOptimize (input.getValue());
    }
}
BENCHMARK (burstThenOnePull);

void pullThroughFilters (benchmark::State& state)
{
    const auto length = (size_t) state.range (0);
    pipes::IntPort source;
    std::vector<core::Ref<AddOne>> filters;
    pipes::ConnectionPortBase* previous = &source;
    for (size_t i = 0; i < length; ++i)
    {
        filters.emplace_back (new AddOne());
        filters.back()->in.connect (previous, true);
        previous = &filters.back()->out;
    }

    int v = 0;
    for (auto _ : state)
    {
        source.setValue (++v);
        benchmark::DoNotOptimize (filters.back()->out.getValue());
    }
}
BENCHMARK (pullThroughFilters)->Arg (1)->Arg (8)->Arg (64);
}
