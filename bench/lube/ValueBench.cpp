// Copy and comparison costs of values of the common built-in types.

#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Value.h>

#include <benchmark/benchmark.h>

namespace
{
lube::Value sample (int kind, int i)
{
    switch (kind)
    {
        case 0: return lube::Value (i);
        case 1: return lube::Value (i * 0.5);
        default: return lube::Value (juce::String ("track title ") + juce::String (i));
    }
}

const char* kindName (int kind)
{
    return kind == 0 ? "int32" : (kind == 1 ? "double" : "String");
}

void copyValue (benchmark::State& state)
{
    const auto source = sample ((int) state.range (0), 12345);
    state.SetLabel (kindName ((int) state.range (0)));
    for (auto _ : state)
    {
        lube::Value copy (source);
        benchmark::DoNotOptimize (copy.getData().payload.pointer);
    }
}
BENCHMARK (copyValue)->Arg (0)->Arg (1)->Arg (2);

void assignValue (benchmark::State& state)
{
    const auto source = sample ((int) state.range (0), 12345);
    lube::Value target;
    state.SetLabel (kindName ((int) state.range (0)));
    for (auto _ : state)
    {
        target = source;
        benchmark::DoNotOptimize (target.getData().payload.pointer);
    }
}
BENCHMARK (assignValue)->Arg (0)->Arg (1)->Arg (2);

void compareValues (benchmark::State& state)
{
    std::vector<lube::Value> values;
    for (int i = 0; i < 1024; ++i)
        values.push_back (sample ((int) state.range (0), (i * 7919) % 1024));
    state.SetLabel (kindName ((int) state.range (0)));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (values[i & 1023].compare (values[(i + 1) & 1023]));
        ++i;
    }
}
BENCHMARK (compareValues)->Arg (0)->Arg (1)->Arg (2);

void sortValues (benchmark::State& state)
{
    std::vector<lube::Value> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back (sample ((int) state.range (0), (i * 7919) % 1000));
    state.SetLabel (kindName ((int) state.range (0)));
    for (auto _ : state)
    {
        auto copy = values;
        std::sort (copy.begin(), copy.end(), [] (const lube::Value& a, const lube::Value& b) { return a < b; });
        benchmark::DoNotOptimize (copy.data());
    }
}
BENCHMARK (sortValues)->Arg (0)->Arg (2);
}
