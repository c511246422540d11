// The deck object's notification path. "post" is one announcement from a
// thread other than the message thread (goal: under 1 us, no allocation:
// the "allocations" counter is per post). "refresh" drains 39 posted
// records to 10 listeners (goal: under 50 us). "handOver" counts the 256-frame
// blocks a deck processor needs to adopt a cached WAV source handed over by
// the message thread (goal: at most two).

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include "AudioFiles.h"
#include "RealtimeCheck.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

namespace
{
struct Quiet : druvo::PlayerListener
{
    void trackChanged (druvo::Player*) override { ++calls; }
    void positionChanged (druvo::Player*, double) override { ++calls; }
    void directionChanged (druvo::Player*, bool) override { ++calls; }
    void playbackStateChanged (druvo::Player*, int, bool) override { ++calls; }
    void pitchChanged (druvo::Player*, double, double, bool) override { ++calls; }
    void pitchModeChanged (druvo::Player*, int) override { ++calls; }
    void vinylModeChanged (druvo::Player*, int) override { ++calls; }
    void loopEngaged (druvo::Player*) override { ++calls; }
    void loopDisengaged (druvo::Player*) override { ++calls; }
    void activeLoopChanged (druvo::Player*, druvo::LoopRange) override { ++calls; }
    void tempoChanged (druvo::Player*, double) override { ++calls; }
    long calls = 0;
};

/** Posts one of each notification (every one that can be posted). */
void postAll (druvo::Player& d, int round)
{
    const bool f = (round & 1) != 0;
    d.announceTrackChanged();
    d.announcePositionChanged();
    d.announceDirectionChanged();
    d.announcePlaybackStateChanged();
    d.announcePitchChanged();
    d.announcePitchModeChanged();
    d.announcePitchRangeChanged();
    d.announceVinylModeChanged();
    d.announceCueStateChanged();
    d.announceCuePointChanged();
    d.announceLocatorChanged (round & 7);
    d.announceLoopEngaged();
    d.announceLoopDisengaged();
    d.announceActiveLoopChanged ({});
    d.announceTempoChanged();
    d.announceBendStateChanged (f, ! f);
    d.announcePitchStepStateChanged (f, false, ! f);
    d.announceEndOfTrackAlarmChanged (f);
    d.announceBeatFlashChanged (f);
    d.announceTrackModified();
    d.announceExternallyControlledChanged (f);
    d.announceExternalControlStateChanged (round & 3, f, ! f);
    d.announceLeadInOutChanged (round, round);
    d.announceKeylockChanged (f);
    d.announceGainChanged ((float) round);
    d.announceLoadProgressChanged ({ 0.0, 1.0 });
    d.announceAudioPlaybackSettingsChanged (44100.0, 256);
    d.announceSmartSeekLengthChanged (round & 7);
    d.announceSmartSeekChanged (f, ! f);
    d.announceLoadingStateChanged (f, ! f);
    d.announceSlipStateChanged (f, ! f);
    d.announceSlipPositionChanged();
    d.announceWaitQuantizeChanged (f);
    d.announceLoopAdjustModeChanged (round & 1);
    d.announceDuplicateRequested();
    d.announceArtworkChanged();
    d.announcePeaksChanged();
    d.announceSafelyBreakableChanged (f);
}

void BM_PostFromAudioThread (benchmark::State& state)
{
    // Posted from a thread of its own, as the audio thread does. Without a
    // message manager every thread would count as the message thread, and
    // the deck would deliver at once instead of posting.
    juce::ScopedJuceInitialiser_GUI gui;
    core::Ref<druvo::Player> deck (new druvo::Player (1));
    long allocations = 0, posts = 0;
    std::thread audio ([&] {
        int round = 0;
        for (auto _ : state)
        {
            tandro::test::ScopedRealtimeCheck check;
            deck->announceBendStateChanged ((round & 1) != 0, (round & 1) == 0);
            deck->announceGainChanged ((float) round);
            allocations += check.allocations();
            posts += 2;
            ++round;
        }
    });
    audio.join();
    state.SetItemsProcessed (posts);
    state.counters["allocations"] = benchmark::Counter ((double) allocations / (double) std::max (1L, posts));
    state.counters["nsPerPost"] = benchmark::Counter ((double) posts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    deck->drainPostedNotifications();
}
BENCHMARK (BM_PostFromAudioThread);

void BM_RefreshThirtyNineRecordsToTenListeners (benchmark::State& state)
{
    // The message thread (this one) exists, so that the poster's records wait for the refresh.
    juce::ScopedJuceInitialiser_GUI gui;
    core::Ref<druvo::Player> deck (new druvo::Player (1));
    std::vector<Quiet> views (10);
    for (auto& v : views)
        deck->addListener (&v);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::thread poster ([&] { postAll (*deck, round++); });
        poster.join();
        state.ResumeTiming();
        deck->refresh (0.0);
    }
    state.counters["records"] = 38 + 1;
    for (auto& v : views)
        deck->removeListener (&v);
}
BENCHMARK (BM_RefreshThirtyNineRecordsToTenListeners)->Unit (benchmark::kMicrosecond);

void BM_CachedWavHandOver (benchmark::State& state)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_deck_handover.wav");
    {
        juce::AudioBuffer<float> buffer (2, 44100 * 3);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.3f * (float) std::sin (i * 0.05)), buffer.setSample (1, i, 0.3f * (float) std::sin (i * 0.05));
        if (! tandro::test::writeWav (file, buffer, 44100.0))
        {
            state.SkipWithError ("the track could not be written");
            return;
        }
    }
    // The media layer's format lists and its loading thread.
    druvo::Engine engine;
    druvo::PlayerAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    long worst = 0;
    auto& formats = engine.getMediaFormatManager();
    for (auto _ : state)
    {
        int32_t error = 0;
        auto* source = formats.createMediaSource (file.getFullPathName(), error);
        if (source == nullptr)
        {
            state.SkipWithError ("no source");
            break;
        }
        auto* old = processor.getMediaSource();
        processor.setPendingMediaSource (source);
        long blocks = 0;
        while (processor.getMediaSource() != source && blocks < 100)
        {
            processor.processBlock (block, midi);
            ++blocks;
        }
        worst = std::max (worst, blocks);
        if (old != nullptr)
        {
            old->releaseResources();
            delete old;
        }
    }
    state.counters["worstBlocks"] = (double) worst;
    file.deleteFile();
}
BENCHMARK (BM_CachedWavHandOver)->Iterations (20)->Unit (benchmark::kMicrosecond);
} // namespace
