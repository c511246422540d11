// Building a tree from a document: time per byte stays the same however many
// attributes an element has (up to the limit) or children an element has.
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void parseDocument (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        auto result = xmlsafe::parse (text.data(), text.size(), "bench");
        if (! result.wasOk())
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
        benchmark::DoNotOptimize (result.element);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
    state.SetComplexityN (state.range (0));
}

// Elements of 256 attributes each, the most one may have.
void attributes (benchmark::State& state)
{
    std::string text = "<r>";
    for (int64_t i = 0; i < state.range (0); ++i)
    {
        if (i % 256 == 0)
            text += i == 0 ? "<e" : "/><e";
        text += " a" + std::to_string (i % 256) + "=\"" + std::to_string (i) + "\"";
    }
    text += "/></r>";
    parseDocument (state, text);
}

// One element with that many children.
void children (benchmark::State& state)
{
    std::string text = "<r>";
    for (int64_t i = 0; i < state.range (0); ++i)
        text += "<c i=\"" + std::to_string (i) + "\"/>";
    text += "</r>";
    parseDocument (state, text);
}
} // namespace

BENCHMARK (attributes)->RangeMultiplier (4)->Range (1 << 10, 1 << 18)->Complexity (benchmark::oN)->Unit (benchmark::kMillisecond);
BENCHMARK (children)->RangeMultiplier (4)->Range (1 << 10, 1 << 18)->Complexity (benchmark::oN)->Unit (benchmark::kMillisecond);
