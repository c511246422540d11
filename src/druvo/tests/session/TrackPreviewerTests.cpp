// The track previewer: loading (and bad files), looping, position, gains,
// mute, and the hand-over of its requests to the audio thread.

#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>

#include "MediaTestSupport.h"
#include "ScopedBehaviour.h"
#include "ScopedEngine.h"
#include "TestRates.h"

#include <CaseTable.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <thread>

using namespace druvo;
using druvo::test::fileIn;
using druvo::test::testSignal;
using druvo::test::writeTestFile;
using tandro::test::TempFolder;

namespace
{
using druvo::test::blockSize;
using druvo::test::testRate;

struct PreviewFixture : ::testing::Test
{
    PreviewFixture()
    {
        juce::WavAudioFormat wav;
        writeTestFile (wav, fileIn (folder, "one.wav"), 2, 44100);
        writeTestFile (wav, fileIn (folder, "short.wav"), 2, 3000);
        writeTestFile (wav, fileIn (folder, "empty.wav"), 2, 0);
        fileIn (folder, "broken.wav").replaceWithText ("RIFF this is not audio");
        previewer.prepareToPlay (testRate, blockSize);
    }
    ~PreviewFixture() override { previewer.releaseResources(); }

    juce::String path (const char* name) const { return fileIn (folder, name).getFullPathName(); }

    /** Renders a block into a block that already holds 0.25 everywhere. */
    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, blockSize);
            previewer.processBlock (block, midi);
            previewer.collectRetired();
        }
    }

    // The engine's format lists, reader threads and refresh, before what uses them.
    druvo::test::ScopedEngine engine;
    TempFolder folder;
    MediaFormatManager formats { nullptr };
    TrackPreviewerAudioProcessor previewer { {}, &formats };
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (PreviewFixture, LoadsEachPathOnceAndRemembersAMissingOne)
{
    EXPECT_EQ (previewer.getName(), "trackPreviewer");
    EXPECT_FALSE (previewer.loadTrack ({}));
    EXPECT_TRUE (previewer.loadTrack (path ("one.wav")));
    EXPECT_EQ (previewer.getTrackLength(), 44100);
    EXPECT_TRUE (previewer.loadTrack (path ("one.wav")));

    EXPECT_FALSE (previewer.loadTrack (path ("missing.wav")));
    EXPECT_EQ (previewer.getLastLoadError(), fileNotFound);
    EXPECT_TRUE (previewer.loadTrack (path ("missing.wav"))); // remembered: nothing opened
    EXPECT_EQ (previewer.getTrackLength(), 0);
}

TEST_F (PreviewFixture, BadFilesLeaveThePreviewSilentAndTheSessionPlaysOn)
{
    struct Case { const char* name; int32_t code; };
    const Case cases[] = { { "empty.wav", invalidFile }, { "broken.wav", unknownFormat }, { "missing.wav", fileNotFound } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ASSERT_TRUE (previewer.loadTrack (path ("one.wav")));
        EXPECT_FALSE (previewer.loadTrack (path (c.name)));
        EXPECT_EQ (previewer.getLastLoadError(), c.code);
        previewer.start();
        render (4);
        // Nothing added: the block keeps what it held.
        EXPECT_EQ (block.getSample (0, 17), 0.25f);
        EXPECT_EQ (block.getSample (1, 200), 0.25f);
        EXPECT_FALSE (previewer.isPlaying());
        previewer.stop();
    }
}

TEST_F (PreviewFixture, PlaysAddedIntoTheBlockAndLoops)
{
    ASSERT_TRUE (previewer.loadTrack (path ("short.wav")));
    previewer.start();
    render (1);
    EXPECT_TRUE (previewer.isPlaying());
    EXPECT_NEAR (block.getSample (0, 10), 0.25f + testSignal (10, 0), 1e-4);
    EXPECT_NEAR (block.getSample (1, 100), 0.25f + testSignal (100, 1), 1e-4);

    // 3000 frames loop: after 12 blocks (3072 frames) the file has wrapped.
    render (11);
    EXPECT_TRUE (previewer.isPlaying());
    EXPECT_LT (previewer.getPosition(), 0.2);
}

TEST_F (PreviewFixture, PositionsAreFractionsOfTheTrack)
{
    ASSERT_TRUE (previewer.loadTrack (path ("one.wav")));
    struct Case { double x; juce::int64 frame; };
    const Case cases[] = { { 1.25, 11025 }, { 1.0, 0 }, { 0.5, 22050 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        previewer.setPosition (c.x);
        previewer.start();
        ASSERT_TRUE (tandro::test::waitUntil ([&] {
            render (1);
            return std::abs (block.getSample (0, 0) - 0.25f) > 1e-6f || c.frame == 0;
        }));
        EXPECT_NEAR (previewer.getPosition() * 44100.0, (double) c.frame, 3 * blockSize);
        previewer.stop();
        render (1);
    }
}

TEST_F (PreviewFixture, AStoppedPreviewKeepsItsPlaceAndStartResumesThere)
{
    ASSERT_TRUE (previewer.loadTrack (path ("one.wav")));
    previewer.start();
    render (20);
    previewer.stop();
    render (1);
    const double kept = previewer.getPosition();
    EXPECT_GT (kept, 0.1);
    render (5);
    EXPECT_EQ (previewer.getPosition(), kept);
    previewer.start();
    render (1);
    EXPECT_NEAR (previewer.getPosition(), kept + blockSize / 44100.0, 1e-3);
}

TEST_F (PreviewFixture, GainsAndMute)
{
    previewer.setTrackGainDb (0.0);
    EXPECT_FLOAT_EQ (previewer.getTrackGain(), 0.5f);
    previewer.setTrackGainDb (6.0206);
    EXPECT_NEAR (previewer.getTrackGain(), 1.0f, 1e-4);
    previewer.setTrackGainDb (0.0);

    ASSERT_TRUE (previewer.loadTrack (path ("one.wav")));
    previewer.setGain (0.25f); // half of unity
    previewer.start();
    render (8);
    const float v = block.getSample (0, 50) - 0.25f;
    const juce::int64 frame = (juce::int64) std::llround (previewer.getPosition() * 44100.0) - blockSize + 50;
    EXPECT_NEAR (v, 0.5f * testSignal (frame, 0), 2e-3);

    previewer.mute();
    EXPECT_TRUE (previewer.isMuted());
    render (4);
    EXPECT_EQ (block.getSample (0, 50), 0.25f);
    previewer.unmute();
}

TEST_F (PreviewFixture, LoadingWhileTheAudioThreadPlaysNeverBlocksIt)
{
    ASSERT_TRUE (previewer.loadTrack (path ("one.wav")));
    previewer.start();
    render (2);

    std::atomic<bool> done { false };
    long violations = 0;
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, blockSize);
        juce::MidiBuffer m;
        tandro::test::ScopedRealtimeCheck check;
        while (! done.load())
        {
            b.clear();
            previewer.processBlock (b, m);
        }
        violations = check.allocations() + check.lockWaits() + check.ioCalls();
    });
    for (int i = 0; i < 40; ++i)
    {
        previewer.loadTrack (path (i % 2 == 0 ? "short.wav" : "one.wav"));
        previewer.start();
        previewer.setPosition (0.1 * (i % 10));
        previewer.collectRetired();
        juce::Thread::sleep (2);
    }
    done = true;
    audio.join();
    previewer.collectRetired();
    EXPECT_EQ (violations, 0);
}

//==============================================================================
// Opens from a disk that answers when the test says so.
namespace
{
/** The previewer opens its files on a thread of its own, as in the program,
    over the gated disk; every open is let go before the format goes. */
struct BackgroundPreviewFixture : PreviewFixture
{
    BackgroundPreviewFixture()
    {
        behaviour->decksOpenFilesHere = false;
        formats.registerFormat (&gate);
        juce::WavAudioFormat wav;
        writeTestFile (wav, fileIn (folder, "stalled.slow"), 2, 22050);
        previewer.setWhenOpened ([this] (bool loaded) { told.add (loaded ? "loaded" : "failed"); });
    }

    ~BackgroundPreviewFixture() override
    {
        gate.failEveryOpen();
        EXPECT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        tandro::test::runPendingMessages();
        previewer.setWhenOpened (nullptr);
        previewer.stopAndRelease();
        render (2);
        formats.unregisterFormat (&gate);
    }

    bool waitForOpenToWait() { return tandro::test::waitUntil ([this] { return gate.getWaiting() == 1; }, 20000); }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::GatedWavFormat gate;
    juce::StringArray told;
};
} // namespace

TEST_F (BackgroundPreviewFixture, AFileOnAStalledDiskLoadsLaterAndTheWindowGoesOnMeanwhile)
{
    EXPECT_FALSE (previewer.loadTrack (path ("stalled.slow")));
    ASSERT_TRUE (waitForOpenToWait());
    EXPECT_TRUE (previewer.isOpening());
    EXPECT_FALSE (previewer.hasStream());
    EXPECT_FALSE (previewer.loadTrack (path ("stalled.slow"))) << "still opening";

    bool answered = false;
    juce::MessageManager::callAsync ([&] { answered = true; });
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return answered; }));
    EXPECT_TRUE (told.isEmpty());

    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! told.isEmpty(); }, 20000));
    EXPECT_EQ (told, juce::StringArray ({ "loaded" }));
    EXPECT_FALSE (previewer.isOpening());
    EXPECT_TRUE (previewer.hasStream());
    EXPECT_EQ (previewer.getTrackLength(), 22050);
    EXPECT_EQ (previewer.getLastLoadError(), 0);
}

TEST_F (BackgroundPreviewFixture, ANewerLoadSupersedesAStalledOneAndARefusedOneIsTold)
{
    EXPECT_FALSE (previewer.loadTrack (path ("stalled.slow")));
    ASSERT_TRUE (waitForOpenToWait());
    // A local file answers at once.
    ASSERT_TRUE (previewer.loadTrack (path ("one.wav")) || tandro::test::runMessageLoopUntil ([&] { return previewer.hasStream(); }, 20000));
    EXPECT_EQ (previewer.getTrackLength(), 44100);

    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (previewer.getLoadedPath(), path ("one.wav"));
    EXPECT_EQ (previewer.getTrackLength(), 44100) << "the stalled file never replaces the newer one";
    EXPECT_FALSE (told.contains ("loaded") && previewer.getTrackLength() != 44100);

    // A disk that gives up: the previewer says so when it comes.
    told.clear();
    EXPECT_FALSE (previewer.loadTrack (path ("stalled.slow")));
    ASSERT_TRUE (waitForOpenToWait());
    gate.failEveryOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! told.isEmpty(); }, 20000));
    EXPECT_EQ (told, juce::StringArray ({ "failed" }));
    EXPECT_FALSE (previewer.hasStream());
    EXPECT_NE (previewer.getLastLoadError(), 0);
}
