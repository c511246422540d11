// Drawing a page of a track table with styles found up the surfaces, and the
// style lookup itself. Goals: a page of 40 rows × 12 columns under 2 ms on
// one core; the style 10 surfaces deep under 1 µs.

#include <lube/objects/lube_Surface.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Style.h>
#include <lube/types/lube_Value.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using Surfaces = std::vector<std::unique_ptr<lube::CustomSurface<juce::Component>>>;

// A chain of surfaces, the style set on the outermost only.
Surfaces makeChain (int depth)
{
    Surfaces chain;
    for (int i = 0; i < depth; ++i)
    {
        chain.push_back (std::make_unique<lube::CustomSurface<juce::Component>>());
        if (i > 0)
            chain[(size_t) i - 1]->addAndMakeVisible (*chain.back());
    }
    lube::Style style;
    style.setTextColour (juce::Colours::white);
    chain.front()->setStyle (style);
    return chain;
}

void styleTenDeep (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto chain = makeChain (10);
    for (auto _ : state)
        benchmark::DoNotOptimize (&chain.back()->getStyle());
    chain.clear();
}
BENCHMARK (styleTenDeep);

void tablePage (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto chain = makeChain (4);
    const std::vector<lube::Value> columns {
        lube::Value (juce::String ("A track title of some length")), lube::Value (juce::String ("Artist")),
        lube::Value (juce::String ("Deep House")), lube::Value (128.0), lube::Value ((int32_t) 7),
        lube::Value::of<lube::DateType> ((int64_t) 1700000000000), lube::Value::of<lube::PrettyBoolSelectorType> (true),
        lube::Value (juce::String ("Comment")), lube::Value (juce::String ("Label")), lube::Value ((int32_t) 2024),
        lube::Value (juce::String ("Am")), lube::Value (juce::String ("Producer")),
    };
    juce::Image image (juce::Image::ARGB, 1200, 40 * 19, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        for (int row = 0; row < 40; ++row)
        {
            // Each cell asks its surface for the style in force, as the rows do.
            const auto& style = chain.back()->getStyle();
            for (size_t c = 0; c < columns.size(); ++c)
                lube::drawValue (columns[c], g, { (int) c * 100, row * 19, 100, 19 }, style);
        }
    }
    chain.clear();
}
BENCHMARK (tablePage)->Unit (benchmark::kMillisecond);
}
