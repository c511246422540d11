// The message thread drives a deck while another thread renders it: seeks,
// timed offsets, loops, grids, sources and parameters cross while blocks run.
// Meant to run under ThreadSanitizer as well.

#include "PlayerTestSupport.h"
#include "ScopedEngine.h"

#include <atomic>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using druvo::LoopRecord;
using druvo::MacFriendlyAsyncUpdater;
using druvo::MediaSource;
using druvo::PlayerAudioProcessor;
using P = druvo::PlayerAudioProcessor;
using druvo::test::makeClickSource;

namespace
{
struct AudioThread
{
    explicit AudioThread (PlayerAudioProcessor& d) : deck (d)
    {
        thread = std::thread ([this] {
            juce::AudioBuffer<float> block (2, druvo::test::deckBlock);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                deck.processBlock (block, midi);
                blocks.fetch_add (1);
                if (blocks.load() % 4 == 0)
                    std::this_thread::yield();
            }
        });
    }
    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }
    PlayerAudioProcessor& deck;
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};

/** The deck object's hand-over, polling every millisecond. */
bool handOver (PlayerAudioProcessor& deck, MediaSource* source)
{
    return druvo::test::handOverSource (deck, source, [] { std::this_thread::sleep_for (std::chrono::milliseconds (1)); });
}
} // namespace

TEST (PlayerThreads, TheMessageThreadDrivesADeckWhileItRenders)
{
    druvo::test::ScopedEngine engine;
    lunet::Library::initialise();
    PlayerAudioProcessor deck;
    deck.prepareToPlay (druvo::test::deckRate, druvo::test::deckBlock);
    deck.setParameter (P::pitchModeParam, 0.0f);
    druvo::test::ParameterLog log (deck);

    MediaSource* sources[2] = { makeClickSource (30000.0), makeClickSource (20000.0) };
    auto grid = druvo::test::clickGrid (30000.0);
    int loads = 0;
    {
        AudioThread audio (deck);
        ASSERT_TRUE (handOver (deck, sources[0]));
        ++loads;
        deck.setParameter (P::playbackStateParam, druvo::playbackValue (P::playing));

        juce::Random random (28);
        for (int round = 0; round < 400; ++round)
        {
            switch (round % 8)
            {
                case 0: deck.requestSeek (random.nextDouble() * 20000.0, false, random.nextBool(), false); break;
                case 1: deck.pushTimedEvent (random.nextDouble() * 200.0 - 100.0, random.nextInt (2), random.nextInt (2)); break;
                case 2:
                {
                    LoopRecord loop;
                    loop.startMs = random.nextDouble() * 10000.0;
                    loop.lengthMs = 250.0 + random.nextDouble() * 1000.0;
                    loop.enabled = random.nextBool();
                    loop.seamless = random.nextBool();
                    loop.foldPeriodMs = loop.lengthMs;
                    loop.quantized = random.nextBool();
                    loop.resolution = loop.quantized ? tracks::BeatGridBase::oneBeat : druvo::resolutionNone;
                    loop.activationMs = deck.getElapsedPosition();
                    deck.setLoop (loop);
                    break;
                }
                case 3: deck.setPendingBeatGrid (random.nextBool() ? *grid : PlayerAudioProcessor::sharedEmptyGrid()); break;
                case 4: deck.seekTo (random.nextDouble() * 20000.0, tracks::BeatGridBase::oneBeat, random.nextBool()); break;
                case 5:
                    deck.setParameter (P::pitchRangeParam, (float) random.nextInt (7) / 6.0f);
                    deck.setTempo (random.nextDouble());
                    deck.setParameter (P::reverseModeParam, random.nextBool() ? 1.0f : 0.0f);
                    break;
                case 6:
                    deck.setParameter (P::playbackStateParam, random.nextBool() ? 0.0f : 0.5f);
                    deck.setParameter (P::cueStateParam, random.nextBool() ? 0.5f : 0.0f);
                    break;
                case 7:
                    if (round % 40 == 7)
                    {
                        // change of source: the old one is deleted once the new one is current
                        const int next = loads % 2;
                        auto* old = deck.getMediaSource();
                        if (handOver (deck, sources[next]))
                        {
                            ++loads;
                            deck.setPendingBeatGrid (PlayerAudioProcessor::sharedEmptyGrid());
                            deck.resetForLoad (true, true, false);
                            juce::ignoreUnused (old);
                        }
                        deck.setParameter (P::playbackStateParam, druvo::playbackValue (P::playing));
                    }
                    break;
                default: break;
            }
            MacFriendlyAsyncUpdater::dispatchPendingUpdates();
            deck.getBeatGridTrasher().collect();
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        EXPECT_TRUE (tandro::test::waitUntil ([&] { return audio.blocks.load() > 200; }, 10000));
        ASSERT_TRUE (handOver (deck, nullptr));
    }
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    EXPECT_GE (loads, 5);
    EXPECT_GT (log.changes.size(), 0u);
    for (auto* s : sources)
    {
        s->releaseResources();
        delete s;
    }
}
