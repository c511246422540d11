#include "TracksTestItems.h"

#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_TrackProperties.h>

#include <gtest/gtest.h>

namespace
{
using namespace tracks;
using namespace tracks::test;

class TrackTest : public ::testing::Test
{
protected:
    void SetUp() override { registerTestStatusItems(); }
};

class CountingListTrack : public TrackListTrack
{
public:
    using TrackListTrack::TrackListTrack;
    void positionChanged (int32_t p) override { moves.push_back (p); }
    std::vector<int32_t> moves;
};

core::Ref<CountingListTrack> makeListTrack (Track* source, int32_t entryId, int32_t position)
{
    auto entry = std::make_unique<TrackListTrackModel>();
    entry->entryId = entryId;
    entry->position.set<lube::Int32Type> (position);
    return core::Ref<CountingListTrack> (new CountingListTrack (nullptr, source, std::move (entry)));
}

TEST_F (TrackTest, StatusChangesAnnounceOnlyWhatChanged)
{
    core::Ref<MapTrack> track (new MapTrack (5));
    RowRecorder heard;
    track->addListener (&heard);

    track->setStatus (track->getStatus()); // equal: nothing
    EXPECT_TRUE (heard.changed.empty());

    track->addStatusItem (3, 10.0f);
    track->addStatusItem (42); // no such kind: nothing
    ASSERT_EQ (heard.changed, (std::vector<uint64_t> { property::status }));

    track->setStatusItemParameter (3, 60.0f); // always announced
    track->setStatusItemParameter (9, 1.0f);  // absent: nothing
    EXPECT_EQ (heard.changed.size(), 2u);
    EXPECT_FLOAT_EQ (track->getStatus().getItem (3)->getParameter(), 60.0f);

    TrackStatus other;
    other.setItem (3, 60.0f); // same kind, another object: not equal
    track->setStatus (other);
    EXPECT_EQ (heard.changed.size(), 3u);

    track->removeStatusItem (3);
    track->removeStatusItem (3);
    EXPECT_EQ (heard.changed.size(), 4u);
    EXPECT_EQ (track->getStatus().getShownKind(), 0);
    track->removeListener (&heard);
}

TEST_F (TrackTest, FlagsAndHooks)
{
    core::Ref<MapTrack> track (new MapTrack (5));
    EXPECT_EQ (track->getFlags() & 0x80u, 0x80u);
    EXPECT_EQ (track->getFlags() & 0x4000u, 0u);
    track->addStatusItem (1);
    EXPECT_EQ (track->getFlags() & 0x4000u, 0x4000u);
    track->removeStatusItem (1);
    EXPECT_EQ (track->getFlags() & 0x4000u, 0u);

    EXPECT_EQ (track->getFilePath(), "");
    track->values[property::fullpath] = lube::Value (juce::String ("/music/a.mp3"));
    EXPECT_EQ (track->getFilePath(), "/music/a.mp3");
    EXPECT_EQ (track->getSourceTrack(), track.get());
    EXPECT_EQ (track->getSourceRow(), track.get());
}

TEST_F (TrackTest, ListTrackForwardsToItsSource)
{
    core::Ref<MapTrack> source (new MapTrack (77));
    source->values[property::artist] = lube::Value (juce::String ("Artist"));
    source->values[property::artwork] = lube::Value (juce::String ("picture"));
    source->addStatusItem (9);
    auto row = makeListTrack (source.get(), 12, 3);

    EXPECT_EQ (row->getId(), lube::Id (12));
    EXPECT_EQ (row->getLabel(), "Artist");
    EXPECT_EQ (row->getSourceTrack(), source.get());
    EXPECT_EQ (row->getStatus().getShownKind(), 9); // started with the source's status
    EXPECT_EQ (row->getValue (lube::Id (property::artist)).serialize(), "Artist");
    EXPECT_TRUE (row->getValue (lube::Id ((uint64_t (1) << 32) | property::artist)).isVoid());
    EXPECT_EQ (row->getPositionValue(), 3);
    EXPECT_FALSE (row->isColumnEditable (lube::Id (property::trackNo)));
    EXPECT_FALSE (row->isColumnEditable (lube::Id (property::name)));
    EXPECT_TRUE (row->isColumnEditable (lube::Id (property::artist)));

    lube::Value artwork;
    row->loadArtwork (artwork);
    EXPECT_EQ (artwork.serialize(), "picture");

    // A write goes to the source, whose announcement comes back as the row's.
    RowRecorder heard;
    row->addListener (&heard);
    EXPECT_TRUE (row->setValue (lube::Id (property::artist), lube::Value (juce::String ("Other"))));
    EXPECT_EQ (source->values[property::artist].serialize(), "Other");
    EXPECT_EQ (heard.changed, (std::vector<uint64_t> { property::artist, property::artist }));
    row->removeListener (&heard);
}

TEST_F (TrackTest, PositionWritesAndBadValues)
{
    core::Ref<MapTrack> source (new MapTrack (77));
    auto row = makeListTrack (source.get(), 12, 3);

    struct Case
    {
        const char* what;
        lube::Value value;
        bool accepted;
        int32_t position;
        size_t moves;
    };
    const Case cases[] = {
        { "the current position", lube::Value (3), true, 3, 0 },
        { "a new position", lube::Value (5), true, 5, 1 },
        { "the same again", lube::Value (5), true, 5, 1 },
        { "a whole double", lube::Value (7.0), true, 7, 2 },
        { "a fraction", lube::Value (7.5), false, 7, 2 },
        { "beyond 32 bits", lube::Value (int64_t (1) << 40), false, 7, 2 },
        { "not a number", lube::Value (std::numeric_limits<double>::quiet_NaN()), false, 7, 2 },
        { "a text", lube::Value (juce::String ("nine")), false, 7, 2 },
        { "void", lube::Value(), false, 7, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (row->storeValue (lube::Id (property::trackNo), c.value), c.accepted);
        EXPECT_EQ (row->getPositionValue(), c.position);
        EXPECT_EQ (row->moves.size(), c.moves);
    }
    EXPECT_EQ (row->moves, (std::vector<int32_t> { 5, 7 }));
}

TEST_F (TrackTest, ListRowKeepsItsOwnKindsWhenTheSourceStatusChanges)
{
    core::Ref<MapTrack> source (new MapTrack (77));
    auto row = makeListTrack (source.get(), 12, 1);
    row->addStatusItem (7); // auto-playing: this row only

    RowRecorder heard;
    row->addListener (&heard);
    source->addStatusItem (1);
    EXPECT_EQ (heard.changed, (std::vector<uint64_t> { property::status }));
    EXPECT_TRUE (row->getStatus().contains (1));
    EXPECT_TRUE (row->getStatus().contains (7));
    EXPECT_EQ (row->getStatus().getShownKind(), 1);
    EXPECT_EQ (row->getFlags() & 0x4000u, 0x4000u);

    source->removeStatusItem (1);
    EXPECT_FALSE (row->getStatus().contains (1));
    EXPECT_EQ (row->getStatus().getShownKind(), 7);
    EXPECT_TRUE (source->getStatus().isEmpty()); // the row's kind never reaches the source
    row->removeListener (&heard);
}

TEST_F (TrackTest, ListRowOutlivesNothingItHolds)
{
    core::Ref<MapTrack> source (new MapTrack (77));
    auto* raw = source.get();
    {
        auto row = makeListTrack (raw, 1, 1);
        source = nullptr; // the row keeps the source alive
        EXPECT_EQ (row->getSourceTrack()->getId(), lube::Id (77));
    }
    // Releasing the row released the source; nothing to check but ASan's silence.
}
}
