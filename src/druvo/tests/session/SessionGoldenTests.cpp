// A whole session rendered: two synced click-track decks, a synced pad on
// sampler A, the previewer, a crossfade, the "Dual Stereo" routing; golden
// buffers of the twelve outputs and the recorder tap, every block under the
// real-time guard; and the same session on the JACK dummy server.

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/device/druvo_VirtualAudioIO.h>

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include "SessionTestSupport.h"
#include "TestRates.h"

#include <GoldenBuffer.h>
#include <OfflineAudioDevice.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace druvo;
using druvo::test::ClickTrackReader;
using druvo::test::ClickSession;
using druvo::test::EngineSettings;
using druvo::test::RecorderSinkDouble;

namespace
{
using druvo::test::blockSize;
using druvo::test::testRate;

/** The session the DJ hears, set up on the message thread. */
struct WholeSession
{
    WholeSession()
    {
        settings.setInt (SettingIds::routingMode, 1); // "Dual Stereo"
        juce::WavAudioFormat wav;
        const auto preview = folder.getChildFile ("preview.wav");
        druvo::test::writeTestFile (wav, preview, 2, 30000);

        s = std::make_unique<ClickSession> (&settings.manager, 120.0, 120.0);
        auto& session = s->session;
        session.setControlMediaManager (&controlMedia);
        session.setRecorderTap (&sink);
        session.prepareToPlay (testRate, blockSize);

        // A pad at 100 BPM, looping, synced: it plays at 120 BPM under the sampler clock.
        auto* pad = druvo::test::memorySource (new ClickTrackReader (100.0, 2.4, testRate, 0.3f)).release(); // the player owns it
        auto& sampler = *session.getSampler (0);
        auto& player = *sampler.getSamplePlayerProcessor (0);
        druvo::test::loadSample (player, pad, tracks::StraightBeatGrid (100.0, 0.0, 2400.0, 0.0), blockSize);
        player.setLooping (true);
        sampler.setClockRunning (true, true);

        s->a->play (true);
        s->b->play (true);
        session.getMixer().setCrossfader (1.0f, 0.0f, 0.0f, 0);

        EXPECT_TRUE (session.getPreviewer().loadTrack (preview.getFullPathName()));
        session.getPreviewer().start();
        player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    }

    /** Renders one block; the previewer's window is settled first, so that the render is repeatable. */
    void renderBlock (juce::AudioBuffer<float>& block, long& violations)
    {
        EXPECT_TRUE (tandro::test::waitUntil ([this] { return s->session.getPreviewer().isReadAheadSettled(); }, 20000));
        block.clear();
        for (int c = 0; c < 6; ++c) // a quiet line input on every pair
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.01f * (float) std::sin (0.05 * (double) (frames + i) * (c + 1)));
        {
            tandro::test::ScopedRealtimeCheck check;
            s->session.processBlock (block, midi);
            // No allocation of any kind, no blocking lock and no file access, ever.
            if (! check.realtimeSafe())
            {
                if (violations == 0)
                    firstViolation = std::string (check.realtimeSafe().message());
                ++violations;
            }
        }
        frames += blockSize;
        s->session.getPreviewer().collectRetired();
    }

    tandro::test::TempFolder folder;
    EngineSettings settings;
    FakeControlMediaManager controlMedia { nullptr };
    RecorderSinkDouble sink { 1 };
    std::unique_ptr<ClickSession> s;
    juce::MidiBuffer midi;
    int frames = 0;
    std::string firstViolation;
};
} // namespace

TEST (SessionGolden, AWholeSessionRendersItsOutputsAndTheTapUnderTheGuard)
{
    druvo::test::ScopedEngine engine;
    constexpr int fullBlocks = 16;     // every sample of the first blocks
    constexpr int peakBlocks = 2500;   // block peaks of the first 14.5 s, through the crossfade
    constexpr int guardedBlocks = 10000;
    constexpr int crossfadeStart = 400, crossfadeEnd = 1400;

    juce::AudioBuffer<float> full (24, fullBlocks * blockSize);
    juce::AudioBuffer<float> peaks (24, peakBlocks);

    // One run: the previewer's window is settled before every block and the
    // audio side never waits for its read-ahead, so the render is the same
    // every time and any difference from the golden one is a fault.
    {
        WholeSession w;
        juce::AudioBuffer<float> block (12, blockSize);
        long violations = 0;

        for (int b = 0; b < guardedBlocks; ++b)
        {
            if (b >= crossfadeStart && b <= crossfadeEnd && b % 10 == 0)
            {
                const float x = (float) (b - crossfadeStart) / (float) (crossfadeEnd - crossfadeStart);
                w.s->session.getMixer().setCrossfader (1.0f - x, x, x, 0);
            }
            w.renderBlock (block, violations);

            const auto& tap = w.s->session.getRecorderChannels();
            for (int c = 0; c < 24; ++c)
            {
                const float* data = c < 12 ? block.getReadPointer (c) : tap[(size_t) (c - 12)];
                if (b < fullBlocks)
                    full.copyFrom (c, b * blockSize, data, blockSize);
                if (b < peakBlocks)
                    peaks.setSample (c, b, juce::FloatVectorOperations::findMaximum (data, blockSize)
                                               - juce::FloatVectorOperations::findMinimum (data, blockSize));
            }
        }

        EXPECT_EQ (violations, 0) << w.firstViolation;
        EXPECT_EQ (w.sink.calls, guardedBlocks);
    }

    EXPECT_GT (full.getMagnitude (0, 0, full.getNumSamples()), 0.05f);
    EXPECT_GT (full.getMagnitude (2, 0, full.getNumSamples()), 0.01f);
    // Deck B is heard in the master only after the crossfade.
    EXPECT_LT (peaks.getSample (12 + 2, 100), peaks.getSample (12 + 2, 2000) + 1.0f);

    const auto golden = tandro::test::testDataFolder().getChildFile ("golden/session");
    EXPECT_TRUE (tandro::test::matchesGolden (full, testRate, golden.getChildFile ("session-blocks.wav")));
    EXPECT_TRUE (tandro::test::matchesGolden (peaks, testRate, golden.getChildFile ("session-block-peaks.wav")));
}

TEST (SessionGolden, TheSessionRunsOnTheJackDummyServerUnderTheGuard)
{
    if (std::getenv ("TANDRO_JACK_RUNNING") == nullptr)
        GTEST_SKIP() << "no JACK server started for this run";

    druvo::test::ScopedEngine engine;
    WholeSession w;
    w.s->session.releaseResources();

    ConcreteAudioIO::Options options;
    options.deviceTypes = [] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    };
    juce::StringArray warnings;
    options.showWarning = [&] (const juce::String&, const juce::String& text) { warnings.add (text); };
    ConcreteAudioIO io (options);
    ASSERT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    ASSERT_NE (io.getCurrentDevice(), nullptr);

    VirtualAudioIO vio (&w.settings.manager);
    vio.setProcessor (&w.s->session);
    io.setCallback (&vio);

    tandro::test::RealtimeCallbackCheck guard (io);
    auto& manager = io.getDeviceManager();
    manager.removeAudioCallback (&io);
    manager.addAudioCallback (&guard);
    const double blockMs = 1000.0 * io.getCurrentDevice()->getCurrentBufferSizeSamples() / io.getCurrentDevice()->getCurrentSampleRate();
    const int wanted = (int) (10000.0 / blockMs);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return guard.blocks() >= wanted; }, 30000));
    manager.removeAudioCallback (&guard);
    EXPECT_TRUE (guard.allBlocksRealtimeSafe());
    EXPECT_GT (w.sink.calls, 0);
    io.setCallback (nullptr);
    vio.setProcessor (nullptr);
}
