// One session block at 44100 Hz and 256 frames (a period of 5.8 ms): both
// decks key-locked at speed 1.1 (a stretching chain each), a synced pad, the
// previewer, both effect slots on, and the three output limiters; the decks
// are either stand-ins (the key-locked chain alone) or the real deck
// processors playing a memory-resident track inside a loop. Beside it the two
// key-locked deck chains alone, the two real decks alone, and Rubber Band
// alone twice over the same audio. "periodPercent" is one block's share of
// the block period. Goals: the whole block at most 10 % of a core; the two
// decks at most 1.2 × Rubber Band alone twice. The real decks' share is
// measured twice: alone (BM_TwoRealDecksAlone) and as the session block with
// the decks playing less the same block with them loaded but stopped
// (BM_SessionBlockRealDecksStopped).
//
// BM_SessionAsPlayed renders what the program renders when a DJ plays two
// tracks: the session as the program starts it (both effect slots off, the
// previewer and the pads idle), both real decks key-locked at +8 % (pitch
// range 8 %, the slider at its end) over music-like tracks, through the
// device stage (two sub-blocks of 256 per device block of 512 frames, the
// three limiters, the output routing onto two outputs). "paced:1" renders one
// device block per device period and waits for the next, as a sound server
// calls the program, so that the caches and the processor are as cold as
// they are in the program's audio thread; "paced:0" renders back to back.
// "periodPercent" is the thread's CPU time per device block in percent of
// the device period: paced, the figure to set beside the program's audio
// thread read from /proc (bench/druvo/audio_thread_load.sh).

#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/device/druvo_OutputLimiter.h>
#include <druvo/device/druvo_VirtualAudioIO.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include <lunet/lunet_Library.h>
#include <tracks/tracks_BeatGrid.h>

#include <rubberband/RubberBandStretcher.h>

#include "AudioFiles.h"
#include "BenchAudioDevice.h"
#include "BenchDeck.h"
#include "BenchMusic.h"

#include "BenchBlock.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using tandro::bench::blockSize;
using tandro::bench::sampleRate;
using tandro::bench::blockPeriodNs;
using tandro::bench::reportPeriod;
using Music = tandro::bench::Media;
using tandro::bench::musicAt;
using tandro::bench::songAt;
using tandro::bench::threadMs;

/** A deck as the session sees it: a key-locked chain (stretch mode) at speed 1.1. */
struct KeyLockedDeck : druvo::DruvoAudioProcessor, druvo::BeatClock, druvo::SessionDeck
{
    KeyLockedDeck() : DruvoAudioProcessor ("Deck", 0, 2) {}

    void prepareToPlay (double rate, int block) override
    {
        transport.prepareToPlay (block, rate);
        warping.setMediaSource (&music, true);
        warping.setWarpMode (1);
        warping.setTargetSpeed (1.1);
        warping.setPlaying (true);
        transport.start (false);
    }
    void releaseResources() override { transport.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
    {
        transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, b.getNumSamples()));
        positionMs += b.getNumSamples() * 1000.0 / sampleRate * 1.1;
    }

    double msToPreviousBeat (int r, double) const override { return -std::fmod (positionMs, beatLengthMs (r)); }
    double msToNextBeat (int r, double) const override { return beatLengthMs (r) - std::fmod (positionMs, beatLengthMs (r)); }
    double msToNearestBeat (int r, double o) const override { return msToPreviousBeat (r, o); }
    double getTempo (bool) const override { return 132.0; }
    bool isRunning() const override { return true; }
    bool hasTempoChanged() const override { return true; }

    juce::AudioProcessor& getProcessor() override { return *this; }
    druvo::BeatClock& getBeatClock() override { return *this; }
    bool isPlaying() const override { return true; }
    double getElapsedPosition() const override { return positionMs; }
    void copyStateFrom (SessionDeck&) override {}
    void seekTo (double, int, bool) override {}
    void adoptPendingBeatGrid() override {}
    void setBaseTempo (double) override {}
    druvo::BeatClock* getPendingActionClock() const override { return nullptr; }
    bool controlMayScratch() const override { return false; }
    void setExternalFrames (const druvo::ControlFrame*, int, bool, const druvo::ControlChannelStatus&, bool) override {}
    bool alignClockTo (druvo::BeatClock&, bool, int, bool) override { return false; }
    void setControlModeSwitches (bool, bool) override {}

    Music music;
    druvo::WarpingAudioSource warping;
    druvo::ReversibleAudioTransportSource transport { &warping, 0.0 };
    double positionMs = 0.0;
};

/** The bench's music at half its level. */
float padMusicAt (juce::int64 f, int c)
{
    return 0.5f * musicAt (f, c);
}

/** Music made as it is read: two seconds for a pad, longer for a deck. */
struct PadReader : juce::AudioFormatReader
{
    using Signal = float (*) (juce::int64 frame, int channel);
    explicit PadReader (int seconds = 2, Signal music = padMusicAt) : juce::AudioFormatReader (nullptr, "Pad"), signal (music)
    {
        sampleRate = ::sampleRate;
        bitsPerSample = 32;
        lengthInSamples = seconds * 44100;
        numChannels = 2;
        usesFloatingPointData = true;
    }
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < n; ++i)
                    reinterpret_cast<float*> (dest[c])[offset + i] = start + i < lengthInSamples ? signal (start + i, c) : 0.0f;
        return true;
    }
    Signal signal;
};

float deckSongAt (juce::int64 f, int c)
{
    return songAt (f, c);
}

/** A memory-resident source once its first second is loaded (the player
    owns it); `loaded` turns false when that second never comes. */
druvo::MediaSource* loadedSource (int seconds, bool& loaded, PadReader::Signal music = padMusicAt)
{
    auto* source = new druvo::MediaSource (new druvo::ExtendedCachedAudioFormatReader (new PadReader (seconds, music)), nullptr);
    loaded = tandro::bench::waitForFirstSecond (*source) && loaded;
    return source;
}

/** What a Bench renders. */
struct SessionSetup
{
    bool realDecks = true;
    bool decksPlaying = true;
    /** As the program plays two tracks (see BM_SessionAsPlayed), through the device stage. */
    bool asPlayed = false;
};

struct Bench
{
    explicit Bench (bool realDecks, bool decksPlaying = true) : Bench (SessionSetup { realDecks, decksPlaying, false }) {}
    explicit Bench (SessionSetup s) : setup (s)
    {
        const bool realDecks = setup.realDecks, decksPlaying = setup.decksPlaying;
        lunet::Library::initialise();
        auto file = juce::File::createTempFile (".wav");
        {
            juce::AudioSampleBuffer b (2, 10 * 44100);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, 0.3f * musicAt (i, c));
            previewWritten = tandro::test::writeWav (file, b, sampleRate);
        }
        previewFile = file;

        druvo::SessionDeckFactory decks = [] (int) -> std::unique_ptr<druvo::SessionDeck> { return std::make_unique<KeyLockedDeck>(); };
        if (realDecks)
            decks = druvo::PlayerSessionDeck::createFactory();
        session = std::make_unique<druvo::SessionAudioProcessor> (std::move (decks), nullptr, druvo::createRubberBandEngine, &formats);
        session->setControlMediaManager (&controlMedia);
        if (setup.asPlayed)
        {
            // The stage prepares the session for its device, as the program's does.
            stage.setProcessor (session.get());
            stage.audioDeviceAboutToStart (&device);
            for (int c = 0; c < 2; ++c)
            {
                deviceOutputs[(size_t) c].resize ((size_t) deviceBlock);
                outputPointers[(size_t) c] = deviceOutputs[(size_t) c].data();
            }
            for (int d = 0; d < 2; ++d)
            {
                auto& deck = dynamic_cast<druvo::PlayerSessionDeck&> (*session->getDeck (d)).getPlayer();
                tandro::bench::handOver (deck, loadedSource (60, loaded, deckSongAt), [this] { render(); });
                tandro::bench::playInLoop (deck, true, 2); // ±8 %: +8 %
            }
            for (int i = 0; i < 64; ++i)
                render();
            return;
        }
        session->prepareToPlay (sampleRate, blockSize);
        if (realDecks)
            for (int d = 0; d < 2; ++d)
                playKeyLocked (dynamic_cast<druvo::PlayerSessionDeck&> (*session->getDeck (d)).getPlayer(), decksPlaying);

        auto* pad = loadedSource (2, loaded);
        auto& sampler = *session->getSampler (0);
        auto& player = *sampler.getSamplePlayerProcessor (0);
        player.processingEnabled = false;
        player.setPendingBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 2000.0, 0.0));
        player.setPendingMediaSource (pad);
        render();
        player.processingEnabled = true;
        player.reset();
        player.setLooping (true);
        player.setParameter (druvo::SamplePlayerAudioProcessor::playbackState, 0.0f);
        sampler.setClockRunning (true, false);

        session->getPreviewer().loadTrack (previewFile.getFullPathName());
        session->getPreviewer().start();
        for (int k = 0; k < 2; ++k)
            session->getFxSlot (k)->setOn (true);
        for (auto& l : limiters)
            l.prepare (sampleRate, blockSize);
        for (int i = 0; i < 64; ++i)
            render();
    }
    /** A real deck: a 60 s track handed over, key lock on, +10 %, playing
        inside a 40 s loop (or, when not playing, stopped at its start). */
    void playKeyLocked (druvo::PlayerAudioProcessor& deck, bool playing)
    {
        tandro::bench::handOver (deck, loadedSource (60, loaded), [this] { render(); });
        if (playing)
            tandro::bench::playInLoop (deck, true);
    }

    ~Bench()
    {
        if (session != nullptr)
            for (int d = 0; d < 2; ++d)
                if (auto* real = dynamic_cast<druvo::PlayerSessionDeck*> (session->getDeck (d)))
                {
                    auto& deck = real->getPlayer();
                    auto* source = deck.getMediaSource();
                    tandro::bench::handOver (deck, nullptr, [this] { render(); });
                    delete source;
                }
        if (setup.asPlayed)
            stage.audioDeviceStopped();
        else
            session->releaseResources();
        session.reset();
        previewFile.deleteFile();
    }

    void render()
    {
        if (setup.asPlayed)
        {
            // A sound server's block: six silent inputs, the device's two outputs.
            stage.audioDeviceIOCallbackWithContext (inputPointers.data(), (int) inputPointers.size(), outputPointers.data(), 2,
                                                    deviceBlock, context);
            return;
        }
        block.clear();
        session->processBlock (block, midi);
        for (int pair = 0; pair < 3; ++pair)
        {
            float* channels[2] = { block.getWritePointer (2 * pair), block.getWritePointer (2 * pair + 1) };
            juce::AudioSampleBuffer stereo (channels, 2, blockSize);
            limiters[(size_t) pair].process (stereo);
        }
    }

    // The media layer's threads and format lists.
    druvo::Engine engine;
    druvo::MediaFormatManager& formats = engine.getMediaFormatManager();
    druvo::FakeControlMediaManager controlMedia { nullptr };
    std::unique_ptr<druvo::SessionAudioProcessor> session;
    std::array<druvo::OutputLimiter, 3> limiters;
    juce::File previewFile;
    bool previewWritten = false;
    juce::AudioSampleBuffer block { 12, blockSize };
    juce::MidiBuffer midi;
    bool loaded = true;

    // The device stage of an as-played bench, at 512 frames on two outputs.
    static constexpr int deviceBlock = 512;
    SessionSetup setup;
    druvo::VirtualAudioIO stage { nullptr };
    tandro::bench::StandInDevice device { sampleRate, deviceBlock, 2 };
    std::vector<float> silentInput = std::vector<float> ((size_t) deviceBlock, 0.0f);
    std::array<const float*, 6> inputPointers { silentInput.data(), silentInput.data(), silentInput.data(),
                                                silentInput.data(), silentInput.data(), silentInput.data() };
    std::array<std::vector<float>, 2> deviceOutputs;
    std::array<float*, 2> outputPointers {};
    juce::AudioIODeviceCallbackContext context;
};

void runSession (benchmark::State& state, bool realDecks, bool decksPlaying)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Bench bench (realDecks, decksPlaying);
    if (! bench.previewWritten)
    {
        state.SkipWithError ("the previewed track could not be written");
        return;
    }
    if (! bench.loaded)
    {
        state.SkipWithError ("a track's first second never loaded");
        return;
    }
    for (int d = 0; d < 2; ++d)
        if (bench.session->getDeck (d)->isPlaying() != decksPlaying)
        {
            state.SkipWithError (decksPlaying ? "a deck does not play" : "a deck plays");
            return;
        }
    for (auto _ : state)
    {
        bench.render();
        benchmark::DoNotOptimize (bench.block.getReadPointer (2)[0]);
    }
    reportPeriod (state);
}

void BM_SessionBlock (benchmark::State& state)
{
    runSession (state, state.range (0) != 0, true);
}
BENCHMARK (BM_SessionBlock)->ArgName ("realDecks")->Arg (0)->Arg (1);

/** BM_SessionBlock/realDecks:1 with both decks loaded but stopped: the
    difference is what the two playing decks add to the block. */
void BM_SessionBlockRealDecksStopped (benchmark::State& state)
{
    runSession (state, true, false);
}
BENCHMARK (BM_SessionBlockRealDecksStopped);

/** Runs one device block of 512 frames per iteration, timed by the thread's
    CPU time; paced, each iteration waits for the next device period as a
    sound server's thread does. "periodPercent": the CPU time per block in
    percent of the period. */
template <typename Render>
void runDevicePeriods (benchmark::State& state, bool paced, Render&& render)
{
    const double periodSeconds = Bench::deviceBlock / sampleRate;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (periodSeconds));
    auto next = std::chrono::steady_clock::now();
    double spentMs = 0.0;
    for (auto _ : state)
    {
        const double before = threadMs();
        render();
        const double ms = threadMs() - before;
        spentMs += ms;
        state.SetIterationTime (ms / 1000.0);
        if (paced)
        {
            next += period;
            std::this_thread::sleep_until (next);
        }
    }
    if (state.iterations() > 0)
        state.counters["periodPercent"] = spentMs / 1000.0 / ((double) state.iterations() * periodSeconds) * 100.0;
}

/** The session as the program plays two tracks, one device block per
    iteration (see the top of this file); timed by the thread's CPU time. */
void BM_SessionAsPlayed (benchmark::State& state)
{
    const bool paced = state.range (0) != 0;
    juce::ScopedJuceInitialiser_GUI gui;
    Bench bench (SessionSetup { true, true, true });
    if (! bench.loaded)
    {
        state.SkipWithError ("a track's first second never loaded");
        return;
    }
    for (int d = 0; d < 2; ++d)
        if (! bench.session->getDeck (d)->isPlaying())
        {
            state.SkipWithError ("a deck does not play");
            return;
        }
    runDevicePeriods (state, paced, [&bench] {
        bench.render();
        benchmark::DoNotOptimize (bench.deviceOutputs[0][0]);
    });
}
BENCHMARK (BM_SessionAsPlayed)->ArgName ("paced")->Arg (0)->Arg (1)->UseManualTime();

/** The two real decks of BM_SessionBlock/realDecks:1 alone: made by the
    session's factory, prepared, loaded and set playing as there, and rendered
    one after the other per block. */
struct RealDecksAlone
{
    RealDecksAlone()
    {
        lunet::Library::initialise();
        const auto make = druvo::PlayerSessionDeck::createFactory();
        for (size_t d = 0; d < decks.size(); ++d)
        {
            decks[d] = make ((int) d);
            decks[d]->getProcessor().prepareToPlay (sampleRate, blockSize);
        }
        for (size_t d = 0; d < decks.size(); ++d)
        {
            sources[d] = loadedSource (60, loaded);
            tandro::bench::handOver (player (d), sources[d], [this] { render(); });
            tandro::bench::playInLoop (player (d), true);
        }
        for (int i = 0; i < 64; ++i)
            render();
    }
    ~RealDecksAlone()
    {
        for (size_t d = 0; d < decks.size(); ++d)
        {
            tandro::bench::handOver (player (d), nullptr, [this] { render(); });
            delete sources[d];
        }
        druvo::MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    }
    druvo::PlayerAudioProcessor& player (size_t d) { return static_cast<druvo::PlayerSessionDeck&> (*decks[d]).getPlayer(); }
    void render()
    {
        for (size_t d = 0; d < decks.size(); ++d)
            decks[d]->getProcessor().processBlock (buffers[d], midi);
    }

    // The reader threads that fill the sources' memory copies: first, so
    // that they outlive the decks and sources.
    druvo::Engine engine;
    std::array<std::unique_ptr<druvo::SessionDeck>, 2> decks;
    std::array<druvo::MediaSource*, 2> sources {};
    bool loaded = true;
    std::array<juce::AudioSampleBuffer, 2> buffers { juce::AudioSampleBuffer (2, blockSize), juce::AudioSampleBuffer (2, blockSize) };
    juce::MidiBuffer midi;
};

void BM_TwoRealDecksAlone (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    RealDecksAlone decks;
    if (! decks.loaded)
    {
        state.SkipWithError ("a track's first second never loaded");
        return;
    }
    for (auto& d : decks.decks)
        if (! d->isPlaying())
        {
            state.SkipWithError ("a deck does not play");
            return;
        }
    for (auto _ : state)
    {
        decks.render();
        benchmark::DoNotOptimize (decks.buffers[0].getReadPointer (0)[0]);
    }
    reportPeriod (state);
}
BENCHMARK (BM_TwoRealDecksAlone);

void BM_TwoKeyLockedDecksAlone (benchmark::State& state)
{
    KeyLockedDeck a, b;
    a.prepareToPlay (sampleRate, blockSize);
    b.prepareToPlay (sampleRate, blockSize);
    juce::AudioSampleBuffer out (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 64; ++i)
    {
        a.processBlock (out, midi);
        b.processBlock (out, midi);
    }
    for (auto _ : state)
    {
        a.processBlock (out, midi);
        b.processBlock (out, midi);
        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }
    reportPeriod (state);
}
BENCHMARK (BM_TwoKeyLockedDecksAlone);

/** Two stretchers, 256 output frames each at tempo 1.1, over the given music. */
void runRubberBandAloneTwice (benchmark::State& state, const std::function<void (Music&)>& prepareMusic)
{
    using RB = RubberBand::RubberBandStretcher;
    struct One
    {
        RB stretcher { (size_t) sampleRate, 2, RB::OptionProcessRealTime | RB::OptionEngineFaster | RB::OptionThreadingNever, 1.0 / 1.1 };
        Music music;
        juce::AudioSampleBuffer in { 2, 2048 }, out { 2, blockSize };
        One() { stretcher.setMaxProcessSize (2048); }
        void pull() { tandro::bench::pullStretchedBlock (stretcher, music, in, out, blockSize); }
    };
    One a, b;
    if (prepareMusic != nullptr)
        for (auto* one : { &a, &b })
            prepareMusic (one->music);
    for (int i = 0; i < 64; ++i)
    {
        a.pull();
        b.pull();
    }
    for (auto _ : state)
    {
        a.pull();
        b.pull();
        benchmark::DoNotOptimize (a.out.getReadPointer (0)[0]);
    }
    reportPeriod (state);
}

/** Rubber Band alone for two decks: two stretchers over the float table. */
void BM_RubberBandAloneTwice (benchmark::State& state)
{
    runRubberBandAloneTwice (state, nullptr);
}
BENCHMARK (BM_RubberBandAloneTwice);

/** The same over the samples the two real decks play: the music at their
    tracks' level (PadReader's), held in 16 bits as their memory-resident
    tracks hold it, with the floating-point modes of the audio thread (as
    the decks' benchmark has them). The like-for-like reference for
    BM_TwoRealDecksAlone. */
void BM_RubberBandAloneTwiceOn16BitAudio (benchmark::State& state)
{
    lunet::Library::initialise();
    runRubberBandAloneTwice (state, [] (Music& music) { tandro::bench::holdIn16Bits (music, 0.5f); });
}
BENCHMARK (BM_RubberBandAloneTwiceOn16BitAudio);

/** Rubber Band alone for the two decks of BM_SessionAsPlayed: two
    stretchers at +8 % over the 16-bit music, two sub-blocks of 256 frames
    each per device block of 512, back to back or paced (see
    runDevicePeriods): what the decks cannot cost less than. */
void BM_RubberBandAloneTwiceAsPlayed (benchmark::State& state)
{
    lunet::Library::initialise();
    using RB = RubberBand::RubberBandStretcher;
    struct One
    {
        RB stretcher { (size_t) sampleRate, 2, RB::OptionProcessRealTime | RB::OptionEngineFaster | RB::OptionThreadingNever, 1.0 / 1.08 };
        Music music;
        juce::AudioSampleBuffer in { 2, 2048 }, out { 2, blockSize };
        One()
        {
            stretcher.setMaxProcessSize (2048);
            tandro::bench::holdIn16Bits (music, 0.5f);
        }
        void pull() { tandro::bench::pullStretchedBlock (stretcher, music, in, out, blockSize); }
    };
    One a, b;
    for (int i = 0; i < 64; ++i)
    {
        a.pull();
        b.pull();
    }
    runDevicePeriods (state, state.range (0) != 0, [&] {
        for (int sub = 0; sub < Bench::deviceBlock / blockSize; ++sub)
        {
            a.pull();
            b.pull();
        }
        benchmark::DoNotOptimize (a.out.getReadPointer (0)[0]);
    });
}
BENCHMARK (BM_RubberBandAloneTwiceAsPlayed)->ArgName ("paced")->Arg (0)->Arg (1)->UseManualTime();
} // namespace
