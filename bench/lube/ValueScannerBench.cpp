#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <benchmark/benchmark.h>

namespace
{
int scanAll (const juce::String& text)
{
    auto& scanner = lube::ValueScanner::getInstance();
    lube::StringTextSource source (text, 0, -1);
    int count = 0;
    juce::String token;
    while (scanner.scan (&source, token) > 0)
        ++count;
    return count;
}

void scanSelection (benchmark::State& state)
{
    const juce::String text ("#{ n=2048; { [1, 5], 7, [100, 200], 999 } } @{ 12, 13, 14, 15 } -2.25 0x1F true");
    for (auto _ : state)
        benchmark::DoNotOptimize (scanAll (text));
    state.SetBytesProcessed (state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void scanLongString (benchmark::State& state)
{
    juce::String text ("\"");
    for (int i = 0; i < 200; ++i)
        text << "some text with an escaped \\\" quote ";
    text << "\"";
    for (auto _ : state)
        benchmark::DoNotOptimize (scanAll (text));
    state.SetBytesProcessed (state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void buildValueScanner (benchmark::State& state)
{
    for (auto _ : state)
    {
        lube::ValueScanner scanner;
        lube::StringTextSource source ("1", 0, -1);
        juce::String token;
        benchmark::DoNotOptimize (scanner.scan (&source, token));
    }
}
} // namespace

BENCHMARK (scanSelection);
BENCHMARK (scanLongString);
BENCHMARK (buildValueScanner);
