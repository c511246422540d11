// Deck waveforms: the paint path of two 800 × 140 waveform views scrolling a
// generated 6-minute track while both decks play at 60 frames a second — each
// player's refresh and paint per frame (tile blits and newly uncovered tiles)
// at 5, 10 and 50 ms per pixel, and frames after a marker change (cache
// dropped). Goal: well under 0.8 ms per view-frame on average ("msPerViewFrame",
// in ms although printed with an "s") and no frame of both views above 16 ms of
// the thread's CPU time ("maxFrameMs"). Also the waxel accumulation rate
// ("samplesPerSec"). Run under a display (xvfb-run) for the fonts.

#include "BenchBlock.h"

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/waveform/druvo_WaveformView.h>
#include <druvo/waveform/druvo_Waxel.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace
{
constexpr double rate = 44100.0;

/** Six minutes of a beat with a tone under it, generated. */
class GeneratedTrack : public juce::AudioFormatReader
{
public:
    GeneratedTrack() : juce::AudioFormatReader (nullptr, "Generated")
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = (juce::int64) (360.0 * rate);
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < n; ++i)
                {
                    const auto f = start + i;
                    const auto inBeat = f % 22050;
                    const float beat = inBeat < 2000 ? 0.8f * (1.0f - (float) inBeat / 2000.0f) : 0.0f;
                    const float tone = 0.2f * std::sin ((float) (f % 44100) * 0.0627f);
                    reinterpret_cast<float*> (dest[c])[offset + i] = f < lengthInSamples ? beat * std::sin ((float) inBeat * 0.3f) + tone : 0.0f;
                }
        return true;
    }
};

struct QuietDeck : druvo::WaveformDeck
{
    double getLeadInLength() const override { return 0.0; }
    double getLeadOutLength() const override { return 0.0; }
    double getElapsedPosition() const override { return 0.0; }
    tracks::BeatGridBase* getCurrentBeatGrid() const override { return nullptr; }
    core::TimeRange getCurrentSegment() const override { return {}; }
    bool isInLoopAdjustMode() const override { return false; }
    bool isInVinylMode() const override { return false; }
    druvo::ScratchOffsetSource* getDisplayCallback() const override { return nullptr; }
    void setDisplayCallback (druvo::ScratchOffsetSource*) override {}
    void startScratch() override {}
    void endScratch() override {}
    bool setStutter (bool) override { return false; }
    void stopStutter() override {}
    bool isStuttering() const override { return false; }
    bool canStutter() const override { return false; }
    void pushTimedPositionEvent (double) override {}
    double getDisplayPosition() const override { return 0.0; }
};

std::unique_ptr<druvo::MediaSource> makeTrack()
{
    auto source = std::make_unique<druvo::MediaSource> (new druvo::ExtendedCachedAudioFormatReader (new GeneratedTrack()), nullptr);
    while (source->getLoadedRange().length < 1.0)
        juce::Thread::sleep (5);
    return source;
}

bool readersIdle (druvo::WaveformView* views[2])
{
    for (int i = 0; i < 2; ++i)
    {
        auto& reader = views[i]->getTimeLine().getWaveform().getReader();
        if (reader.isReading() || ! reader.getMissingRanges().isEmpty())
            return false;
    }
    return true;
}

/** Delivers the waxel reads of the frame (not timed: they run on the reader's own schedule). */
void settle (druvo::WaveformView* views[2])
{
    for (int round = 0; round < 2000 && ! readersIdle (views); ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void framesOfTwoViews (benchmark::State& state, bool markerChangeEachFrame)
{
    // Kept to the end of the process: shutting the framework down from a static destructor crashes.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    // The track decodes on the engine's loading thread, its waxels come through its reader thread.
    druvo::Engine engine;
    const auto track = makeTrack();
    auto& source = *track;
    const double scale = (double) state.range (0);

    QuietDeck decks[2];
    std::unique_ptr<druvo::WaveformView> owned[2];
    druvo::WaveformView* views[2];
    juce::Image canvas[2];
    double positions[2] = { 30000.0, 95000.0 };
    for (int i = 0; i < 2; ++i)
    {
        owned[i] = std::make_unique<druvo::WaveformView> (&decks[i], juce::Colour (240, 135, 48));
        views[i] = owned[i].get();
        views[i]->setSize (800, 140);
        views[i]->setZoom (scale);
        views[i]->getTimeLine().mediaChanged (&source);
        views[i]->positionChanged (positions[i]);
        views[i]->getTimeLinePlayer().refresh (0.0);
        canvas[i] = juce::Image (juce::Image::ARGB, 800, 140, true);
    }
    settle (views);

    // One frame first: the load's own tiles and the font cache are not scrolling frames.
    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics g (canvas[i]);
        views[i]->paintEntireComponent (g, true);
    }

    double worstMs = 0.0;
    long frames = 0;
    const double frameMs = 1000.0 / 60.0;
    for (auto _ : state)
    {
        const double t0 = tandro::bench::threadMs();
        for (int i = 0; i < 2; ++i)
        {
            positions[i] += frameMs;
            if (positions[i] > source.getLengthMs() - 5000.0)
                positions[i] = 5000.0;
            if (markerChangeEachFrame)
                views[i]->getTimeLine().cuePointChanged (positions[i] + 500.0, false, true);
            views[i]->positionChanged (positions[i]);
            views[i]->getTimeLinePlayer().refresh (0.0);
            juce::Graphics g (canvas[i]);
            views[i]->paintEntireComponent (g, true);
        }
        const double spent = tandro::bench::threadMs() - t0;
        worstMs = std::max (worstMs, spent);
        ++frames;

        state.PauseTiming();
        settle (views);
        state.ResumeTiming();
    }

    for (auto& view : owned)
        view.reset();

    state.counters["maxFrameMs"] = worstMs;
    state.counters["msPerViewFrame"] = benchmark::Counter ((double) frames * 2.0 / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TwoViewsPlaying (benchmark::State& state)
{
    framesOfTwoViews (state, false);
}

void BM_TwoViewsMarkerChangeEachFrame (benchmark::State& state)
{
    framesOfTwoViews (state, true);
}

BENCHMARK (BM_TwoViewsPlaying)->Arg (5)->Arg (10)->Arg (50)->Unit (benchmark::kMillisecond)->Iterations (600);
BENCHMARK (BM_TwoViewsMarkerChangeEachFrame)->Arg (5)->Arg (10)->Arg (50)->Unit (benchmark::kMillisecond)->Iterations (120);

void BM_WaxelAccumulation (benchmark::State& state)
{
    const int samplesPerWaxel = (int) state.range (0);
    juce::AudioBuffer<float> block (1, 65536);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, std::sin ((float) i * 0.01f) * 0.7f);

    druvo::WaxelBuffer buffer;
    buffer.clear (samplesPerWaxel);
    buffer.setNumSamples (65536 * 16);
    juce::int64 start = 0;
    for (auto _ : state)
    {
        buffer.addSamples (block, 0, block.getNumSamples(), start);
        start = (start + 65536) % (65536 * 16);
        if (start == 0)
        {
            buffer.clear (samplesPerWaxel);
            buffer.setNumSamples (65536 * 16);
        }
    }
    state.counters["samplesPerSec"] = benchmark::Counter ((double) state.iterations() * 65536.0, benchmark::Counter::kIsRate);
}

BENCHMARK (BM_WaxelAccumulation)->Arg (1)->Arg (10)->Arg (100)->Arg (1000);
} // namespace
