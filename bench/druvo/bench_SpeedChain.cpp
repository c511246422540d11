// The speed chain per 256-frame block at 44100 Hz (a block period of 5.8 ms):
// media, warping source and transport in each warp mode at speed 1.1, while
// scratching smoothly, and a seek with key lock; and Rubber Band alone over
// the same audio at the same tempo. "periodPercent" is the share of the block
// period one block takes. Goals: key lock (stretch) at most 1.2 × Rubber Band
// alone; a seek with key lock well inside one block period.

#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>
#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include <lunet/lunet_Library.h>

#include <rubberband/RubberBandStretcher.h>

#include "BenchMusic.h"

#include "BenchBlock.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using tandro::bench::blockSize;
using tandro::bench::sampleRate;
using tandro::bench::blockPeriodNs;
using tandro::bench::reportPeriod;
using tandro::bench::Media;
using tandro::bench::musicAt;

struct Chain
{
    explicit Chain (int mode)
    {
        lunet::Library::initialise();
        transport.prepareToPlay (blockSize, sampleRate);
        warping.setMediaSource (&media, true);
        warping.setWarpMode (mode);
        warping.setTargetSpeed (1.1);
        warping.setPlaying (true);
        transport.start (false);
        for (int i = 0; i < 64; ++i)
            render();
    }
    void render() { transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize)); }

    Media media;
    druvo::WarpingAudioSource warping;
    druvo::ReversibleAudioTransportSource transport { &warping, 0.0 };
    juce::AudioSampleBuffer block { 2, blockSize };
};

void BM_ChainBlock (benchmark::State& state)
{
    Chain chain ((int) state.range (0));
    for (auto _ : state)
    {
        chain.render();
        benchmark::DoNotOptimize (chain.block.getReadPointer (0)[0]);
    }
    reportPeriod (state);
}
BENCHMARK (BM_ChainBlock)->ArgName ("mode")->Arg (0)->Arg (1)->Arg (2);

void BM_ChainScratching (benchmark::State& state)
{
    Chain chain (0);
    chain.warping.startScratch (true, false);
    int i = 0;
    for (auto _ : state)
    {
        if (++i % 8 == 0)
            chain.warping.setTargetSpeed (std::sin (i * 0.01) * 3.0);
        chain.render();
        benchmark::DoNotOptimize (chain.block.getReadPointer (0)[0]);
    }
    reportPeriod (state);
}
BENCHMARK (BM_ChainScratching);

void BM_SeekWithKeyLock (benchmark::State& state)
{
    Chain chain (1);
    juce::int64 p = 1 << 20;
    for (auto _ : state)
    {
        p += 123457;
        chain.warping.setNextReadPosition (p);
        chain.render();
        benchmark::DoNotOptimize (chain.block.getReadPointer (0)[0]);
    }
    reportPeriod (state);
}
BENCHMARK (BM_SeekWithKeyLock);

/** Rubber Band alone: 256 output frames at tempo 1.1 per iteration from the given audio. */
void runRubberBandAlone (benchmark::State& state, Media& media)
{
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher ((size_t) sampleRate, 2, RB::OptionProcessRealTime | RB::OptionEngineFaster | RB::OptionThreadingNever, 1.0 / 1.1);
    stretcher.setMaxProcessSize (2048);
    juce::AudioSampleBuffer in (2, 2048), out (2, blockSize);
    auto pullOne = [&] { tandro::bench::pullStretchedBlock (stretcher, media, in, out, blockSize); };
    for (int i = 0; i < 64; ++i)
        pullOne();
    for (auto _ : state)
    {
        pullOne();
        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }
    reportPeriod (state);
}

void BM_RubberBandAlone (benchmark::State& state)
{
    Media media;
    runRubberBandAlone (state, media);
}
BENCHMARK (BM_RubberBandAlone);

/** The same over the music as a deck's memory-resident audio holds it, in
    16 bits: Rubber Band's own cost depends on the audio (on this music about a
    tenth more than on the float table), which the deck's key-locked benchmark
    pays and BM_RubberBandAlone does not. */
void BM_RubberBandAloneOn16BitAudio (benchmark::State& state)
{
    lunet::Library::initialise();
    Media media;
    tandro::bench::holdIn16Bits (media);
    runRubberBandAlone (state, media);
}
BENCHMARK (BM_RubberBandAloneOn16BitAudio);
} // namespace
