// Where the message thread meets the audio thread in the speed engine: a
// quantized action queued while the audio thread takes requests, a source
// plugged in while a connector renders, a stretcher re-configured while it
// renders. Each request or source must arrive whole; blocks never wait.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_SourceConnector.h>
#include <druvo/deck_engine/druvo_TimeStretcher.h>

#include "SpeedTestSources.h"

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <vector>

#include <atomic>
#include <thread>

using namespace druvo;
using druvo::test::SignalSource;

namespace
{
struct NullTarget : QuantizedActionTarget
{
    void executeJump (double) override {}
    void executeStart() override {}
    void activateLoopAt (double) override {}
    void applyReverse (bool) override {}
};
} // namespace

TEST (SpeedThreads, QueuedRequestsArriveWhole)
{
    NullTarget target;
    QuantizedActionSlot slot (target);
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        QuantizedWaitTimer timer;
        timer.setRate (44100.0);
        while (! done)
            if (slot.takeQueued (timer))
            {
                const auto& r = slot.getActive();
                // Every request has its position equal to 10 × its offset.
                ASSERT_EQ (r.positionMs, r.beatOffsetMs * 10.0);
            }
    });
    for (int i = 1; i < 20000; ++i)
        slot.queueJump (3, i * 10.0, (double) i, nullptr);
    done = true;
    audio.join();
}

TEST (SpeedThreads, SourcesPluggedInWhileRendering)
{
    lunet::Library::initialise();
    // A source is configured before it is handed over, so none is plugged in
    // twice: the audio thread may still be playing one plugged in before.
    std::vector<SignalSource> sources;
    sources.reserve (2000);
    for (int i = 0; i < 2000; ++i)
        sources.push_back (SignalSource::ramp (1LL << 40));
    ReversibleAudioSourceConnector connector;
    connector.prepareToPlay (256, 44100.0);
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        juce::AudioSampleBuffer block (2, 64);
        while (! done)
            connector.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 64));
    });
    for (int i = 0; i < 2000; ++i)
        connector.setSource (i % 3 == 0 ? nullptr : &sources[(size_t) i], false);
    done = true;
    audio.join();
}

TEST (SpeedThreads, ConfigureWhileRendering)
{
    lunet::Library::initialise();
    TimeStretcher stretcher (2);
    stretcher.configure (44100.0, 256);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioSampleBuffer in (2, 20000), out (2, 256);
        in.clear();
        while (! done)
        {
            stretcher.tryLock();
            const int n = std::min (stretcher.getFramesNeeded (256), in.getNumSamples());
            stretcher.process (juce::AudioSourceChannelInfo (&in, 0, std::max (0, n)), juce::AudioSourceChannelInfo (&out, 0, 256));
            stretcher.unlock();
            ++blocks;
        }
    });
    for (int i = 0; i < 6; ++i)
        stretcher.configure (i % 2 == 0 ? 48000.0 : 44100.0, 256);
    while (blocks < 50)
        std::this_thread::yield();
    done = true;
    audio.join();
}
