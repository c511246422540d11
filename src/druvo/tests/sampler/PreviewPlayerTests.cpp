// The preview player over a previewer that the tests render offline: the
// start position and its setting, track choice and refusal, the listeners,
// the periodic position and the track's gain.

#include "EngineTestSupport.h"
#include "PreviewTestSupport.h"

#include <tracks/tracks_TrackValueTypes.h>

#include <FailingDisk.h>

#include <cmath>

using namespace druvo;

namespace
{
namespace p = tracks::property;
constexpr int previewBlock = druvo::test::PreviewRig::block;

/** Everything the player told, in order. */
struct PreviewLog : PreviewPlayerListener
{
    void previewPositionChanged (double position) override { positions.push_back (position); }
    void previewStateChanged (bool on, bool playing) override { states.push_back ({ on, playing }); }
    void previewGainChanged (double gain) override { gains.push_back (gain); }
    void previewTrackRefused() override { ++refused; }

    int refused = 0;
    std::vector<double> positions;
    std::vector<std::pair<bool, bool>> states;
    std::vector<double> gains;
};

struct PreviewPlayerFixture : ::testing::Test, druvo::test::PreviewRig
{
    PreviewPlayerFixture() : PreviewRig (0.25)
    {
        player = std::make_unique<PreviewPlayer> (previewer, &manager);
        player->addListener (&log);
    }

    ~PreviewPlayerFixture() override { player = nullptr; }

    /** A track played for two blocks, then stopped. */
    core::Ref<tracks::Track> playedAndStopped()
    {
        auto t = track ("one.wav");
        player->setTrack (t.get());
        player->start();
        render (2);
        player->stop();
        render (1);
        return t;
    }

    std::unique_ptr<PreviewPlayer> player;
    PreviewLog log;
};
} // namespace

TEST_F (PreviewPlayerFixture, ANewTrackStartsAtTheStoredPositionAndAStoppedOneResumes)
{
    EXPECT_DOUBLE_EQ (player->getStartPosition(), 0.25);
    auto t = track ("one.wav");
    ASSERT_TRUE (player->setTrack (t.get()));
    EXPECT_TRUE (player->getLoadedPath().isEmpty()); // loaded at the next start
    player->start();
    render (1);
    EXPECT_TRUE (player->isPlaying());
    EXPECT_NEAR (previewer.getPosition(), 0.25, 2 * previewBlock / (4.0 * 44100.0));

    render (20);
    player->stop();
    render (1);
    const double kept = previewer.getPosition();
    EXPECT_GT (kept, 0.3);
    player->start();
    render (1);
    EXPECT_NEAR (previewer.getPosition(), kept, 2 * previewBlock / (4.0 * 44100.0));
}

TEST_F (PreviewPlayerFixture, OnlyAStoredPositionReachesTheSettings)
{
    auto t = playedAndStopped();

    player->setPosition (1.5, false);
    render (1);
    EXPECT_NEAR (previewer.getPosition(), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ (manager.getValue (PreviewPlayer::positionSettingId).getDouble(), 0.25);

    player->setPosition (0.75, true);
    EXPECT_DOUBLE_EQ (manager.getValue (PreviewPlayer::positionSettingId).getDouble(), 0.75);
    EXPECT_DOUBLE_EQ (player->getStartPosition(), 0.75);

    // A player made later (the next run of the program) starts there.
    PreviewPlayer next (previewer, &manager);
    EXPECT_DOUBLE_EQ (next.getStartPosition(), 0.75);
}

TEST_F (PreviewPlayerFixture, TheLoadedTrackIsKeptAndNoneLetsItLoadAgain)
{
    auto a = track ("a.wav");
    auto b = track ("b.wav");
    player->setTrack (a.get());
    player->start();
    render (4);
    const auto path = a->getFilePath();
    EXPECT_EQ (player->getLoadedPath(), path);

    // The same file again: nothing happens, it plays on.
    EXPECT_TRUE (player->setTrack (a.get()));
    render (1);
    EXPECT_TRUE (player->isPlaying());

    // With preview on a new track starts at once.
    EXPECT_TRUE (player->setTrack (b.get()));
    EXPECT_EQ (player->getLoadedPath(), b->getFilePath());
    EXPECT_EQ (player->getTrack(), b.get());

    EXPECT_TRUE (player->setTrack (nullptr));
    EXPECT_EQ (player->getTrack(), nullptr);
    EXPECT_TRUE (player->getLoadedPath().isEmpty());
    player->stop();
    EXPECT_TRUE (player->setTrack (b.get()));
    player->start();
    EXPECT_EQ (player->getLoadedPath(), b->getFilePath());
    render (2);
    EXPECT_TRUE (player->isPlaying());
}

TEST_F (PreviewPlayerFixture, AVanishedFileIsRefusedAndMarkedMissing)
{
    auto a = track ("a.wav");
    auto gone = track ("gone.wav");
    player->setTrack (a.get());
    ASSERT_TRUE (druvo::test::fileIn (folder, "gone.wav").deleteFile());

    EXPECT_FALSE (player->setTrack (gone.get()));
    EXPECT_EQ (player->getTrack(), a.get());
    EXPECT_EQ (player->getPendingPath(), a->getFilePath());
    EXPECT_TRUE (dynamic_cast<tracks_db::CollectionTrack*> (gone.get())->isSourceMissing());
}

TEST_F (PreviewPlayerFixture, AnUndecodableFileIsOnButSilentAndTriedAgainWhenChosenAgain)
{
    const auto broken = druvo::test::fileIn (folder, "broken.wav");
    broken.replaceWithText ("RIFF this is not audio");
    auto bad = add (broken);
    auto good = track ("good.wav");

    ASSERT_TRUE (player->setTrack (bad.get()));
    player->start();
    ASSERT_FALSE (log.states.empty());
    EXPECT_EQ (log.states.back(), std::make_pair (true, false));
    EXPECT_TRUE (player->getLoadedPath().isEmpty());
    render (2);
    EXPECT_FALSE (player->isPlaying());

    // The load never becomes the loaded path: another track, then the same
    // one, each gets its load.
    player->setTrack (good.get());
    render (2);
    EXPECT_TRUE (player->isPlaying());
    EXPECT_TRUE (player->setTrack (bad.get()));
    EXPECT_TRUE (player->getLoadedPath().isEmpty());
    render (2);
    EXPECT_FALSE (player->isPlaying());
}

TEST_F (PreviewPlayerFixture, ListenersAreKeptOnceInAddressOrder)
{
    struct Tagged : PreviewPlayerListener
    {
        void previewPositionChanged (double) override {}
        void previewStateChanged (bool, bool) override { told->push_back (this); }
        void previewGainChanged (double) override {}
        std::vector<const PreviewPlayerListener*>* told = nullptr;
    };
    std::vector<const PreviewPlayerListener*> told;
    Tagged tagged[3];
    player->removeListener (&log);
    for (auto& t : tagged)
        t.told = &told;
    for (auto* l : { &tagged[2], &tagged[0], &tagged[1], &tagged[0] })
        player->addListener (l);
    player->addListener (nullptr);

    player->stop();
    const std::vector<const PreviewPlayerListener*> ordered { &tagged[0], &tagged[1], &tagged[2] };
    EXPECT_EQ (told, ordered);

    told.clear();
    player->removeListener (&tagged[1]);
    player->stop();
    EXPECT_EQ (told, (std::vector<const PreviewPlayerListener*> { &tagged[0], &tagged[2] }));
    for (auto& t : tagged)
        player->removeListener (&t);
}

TEST_F (PreviewPlayerFixture, PlayingIsRefreshedAndMutingHoldsThePositions)
{
    auto t = track ("one.wav");
    player->setTrack (t.get());
    player->start();
    render (1);
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (player->getRefreshInterval(), PreviewPlayer::refreshMilliseconds);
    EXPECT_EQ (log.states.back(), std::make_pair (true, true));
    ASSERT_FALSE (log.gains.empty());

    render (3);
    log.positions.clear();
    player->refresh (50.0);
    ASSERT_EQ (log.positions.size(), 1u);
    EXPECT_DOUBLE_EQ (log.positions.back(), previewer.getPosition());
    player->refresh (50.0); // nothing new
    EXPECT_EQ (log.positions.size(), 1u);

    player->mute();
    render (3);
    player->refresh (50.0);
    EXPECT_EQ (log.positions.size(), 1u);
    player->setPosition (0.5, true);
    player->unmute();
    render (1);
    player->refresh (50.0);
    ASSERT_EQ (log.positions.size(), 2u);
    EXPECT_NEAR (log.positions.back(), 0.5, 1e-2);

    // Stopping ends the refresh and tells the place where it stopped.
    player->stop();
    render (1);
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (player->getRefreshInterval(), 0);
    EXPECT_EQ (log.states.back(), std::make_pair (false, false));
}

TEST_F (PreviewPlayerFixture, ASeekWhileStoppedIsReported)
{
    auto t = playedAndStopped();
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    log.positions.clear();

    player->setPosition (0.5, false);
    render (1);
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    player->refresh (0.0);
    ASSERT_FALSE (log.positions.empty());
    EXPECT_NEAR (log.positions.back(), 0.5, 1e-6);
    EXPECT_NEAR (player->getLastPosition(), 0.5, 1e-6);
}

TEST_F (PreviewPlayerFixture, TheTrackGainIsFollowedAndNotANumberIsZero)
{
    auto t = track ("one.wav");
    t->setValue (lube::Id (p::gainDb), lube::Value::of<tracks::GainType> (6.0206f));
    player->setTrack (t.get());
    EXPECT_NEAR (previewer.getTrackGain(), 1.0f, 1e-4);

    t->setValue (lube::Id (p::gainDb), lube::Value::of<tracks::GainType> (0.0f));
    EXPECT_NEAR (previewer.getTrackGain(), 0.5f, 1e-4);
    player->setTrackGain (6.0206f);
    player->setTrackGain (std::nanf (""));
    EXPECT_NEAR (previewer.getTrackGain(), 0.5f, 1e-4);

    player->setGain (0.25f);
    EXPECT_FLOAT_EQ (player->getGain(), 0.25f);

    // A track no longer previewed is no longer followed.
    player->setTrack (nullptr);
    t->setValue (lube::Id (p::gainDb), lube::Value::of<tracks::GainType> (6.0206f));
    EXPECT_NEAR (previewer.getTrackGain(), 0.5f, 1e-4);
}

namespace
{
/** The player over files on a disk of the test's own that stops answering
    on demand, its looks and opens on threads of their own as in the program. */
struct StalledDiskPreviewFixture : PreviewPlayerFixture
{
    StalledDiskPreviewFixture() { behaviour->decksOpenFilesHere = false; }
    ~StalledDiskPreviewFixture() override
    {
        disk.set ("ok");
        EXPECT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        player->setTrack (nullptr);
        previewer.stopAndRelease();
        tandro::test::runPendingMessages();
    }

    druvo::test::ScopedBehaviour behaviour;
    tandro::test::FailingDisk disk { folder.getChildFile ("files"), folder.getChildFile ("stick"), tandro::test::failingDiskToolPath() };
};
} // namespace

// The browser's selection moves onto a track of a stick that stops
// answering: whether its file is there is asked off the message thread, so
// the selection holds no click; a file found missing then is refused and
// marked as one found missing at once is.
TEST_F (StalledDiskPreviewFixture, ChoosingATrackOnADiskThatStopsAnsweringReturnsAtOnceAndAFileFoundMissingThenIsRefused)
{
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    int n = 0;
    for (const auto& c : tandro::test::fileThereOrNot)
    {
        SCOPED_TRACE (c.what);
        auto local = track ("local.wav");
        ASSERT_TRUE (player->setTrack (local.get()));
        const auto name = "stick" + juce::String (n++) + ".wav";
        if (c.there)
        {
            juce::WavAudioFormat wav;
            ASSERT_TRUE (druvo::test::writeTestFile (wav, disk.getFilesFolder().getChildFile (name), 2, 44100));
        }
        auto chosen = add (disk.getFolder().getChildFile (name));
        const int refusedBefore = log.refused;

        {
            tandro::test::BoundedStall stall (disk, std::chrono::seconds (5));
            const auto started = juce::Time::getMillisecondCounterHiRes();
            EXPECT_TRUE (player->setTrack (chosen.get()));
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "the choice waited for the disk";
            EXPECT_EQ (player->getTrack(), chosen.get());
        }

        ASSERT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        ASSERT_TRUE (tandro::test::runPendingMessages());
        const bool marked = dynamic_cast<tracks_db::CollectionTrack&> (*chosen).isSourceMissing();
        if (c.there)
        {
            EXPECT_EQ (log.refused, refusedBefore);
            EXPECT_EQ (player->getTrack(), chosen.get());
            EXPECT_FALSE (marked);
        }
        else
        {
            EXPECT_EQ (log.refused, refusedBefore + 1);
            EXPECT_EQ (player->getTrack(), nullptr);
            EXPECT_TRUE (player->getPendingPath().isEmpty());
            EXPECT_TRUE (marked);
        }
    }
}
