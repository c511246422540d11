// One deck processor per 256-frame block at 44100 Hz (a block period of
// 5.8 ms), playing a memory-resident track at +10 % inside a loop, without key
// lock (resampling) and with it (time-stretching). "periodPercent" is the
// share of the block period one block takes. Goals: at most 1 % of a core
// without key lock; with it at most 1.2 × Rubber Band alone at the same tempo
// (BM_RubberBandAlone in this program). The deck plays 16-bit memory-resident
// audio, on which Rubber Band itself costs more than on BM_RubberBandAlone's
// float table: BM_RubberBandAloneOn16BitAudio is the stretcher alone on such
// samples.

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include "BenchDeck.h"

#include <lunet/lunet_Library.h>

#include "BenchBlock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using tandro::bench::blockSize;
using tandro::bench::sampleRate;
using tandro::bench::blockPeriodNs;

/** Two tones, 60 s. */
class ToneReader : public juce::AudioFormatReader
{
public:
    ToneReader() : juce::AudioFormatReader (nullptr, "Tones")
    {
        this->sampleRate = ::sampleRate;
        bitsPerSample = 32;
        lengthInSamples = (juce::int64) (60 * ::sampleRate);
        numChannels = 2;
        usesFloatingPointData = true;
    }
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        const double twoPi = 2.0 * juce::MathConstants<double>::pi;
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                for (int i = 0; i < n; ++i)
                {
                    const double t = (double) (start + i) / ::sampleRate;
                    out[i] = (float) (0.4 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * (c == 0 ? 1234.0 : 987.0) * t));
                }
            }
        return true;
    }
};

struct Deck
{
    explicit Deck (bool keyLock)
    {
        lunet::Library::initialise();
        deck.prepareToPlay (sampleRate, blockSize);
        source = new druvo::MediaSource (new druvo::ExtendedCachedAudioFormatReader (new ToneReader()), nullptr);
        loaded = tandro::bench::waitForFirstSecond (*source);
        tandro::bench::handOver (deck, source, [this] { render(); });
        tandro::bench::playInLoop (deck, keyLock);
        for (int i = 0; i < 64; ++i)
            render();
    }
    ~Deck()
    {
        tandro::bench::handOver (deck, nullptr, [this] { render(); });
        delete source;
        druvo::MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    }
    void render() { deck.processBlock (block, midi); }

    // The reader threads that fill the source's memory copy.
    druvo::Engine engine;
    druvo::PlayerAudioProcessor deck;
    bool loaded = false;
    druvo::MediaSource* source = nullptr;
    juce::AudioSampleBuffer block { 2, blockSize };
    juce::MidiBuffer midi;
};

void BM_DeckBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Deck d (state.range (0) != 0);
    if (! d.loaded || ! d.deck.isPlaying())
    {
        state.SkipWithError (d.loaded ? "the deck does not play" : "the track's first second never loaded");
        return;
    }
    int n = 0;
    for (auto _ : state)
    {
        d.render();
        benchmark::DoNotOptimize (d.block.getReadPointer (0)[0]);
        if (++n % 256 == 0)
        {
            state.PauseTiming();
            druvo::MacFriendlyAsyncUpdater::dispatchPendingUpdates();
            state.ResumeTiming();
        }
    }
    state.counters["periodPercent"] = benchmark::Counter ((double) state.iterations() * blockPeriodNs * 1.0e-9 / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_DeckBlock)->ArgName ("keyLock")->Arg (0)->Arg (1);
} // namespace
