#include <tracks/tracks_BeatGrid.h>

#include <RealtimeCheck.h>
#include <CaseTable.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tracks;
using R = BeatGridBase::Resolution;

/** 120 bpm (500 ms a beat), first beat at 100, master downbeat 0, 10 minutes long. */
std::unique_ptr<StraightBeatGrid> straight120()
{
    auto grid = std::make_unique<StraightBeatGrid> (120.0, 100.0, 600000.0, 0.0);
    grid->setMasterDownBeatAt (100.0);
    return grid;
}

/** 2,000 beats 500 ms apart from 100, flags from the master downbeat at 0. */
std::unique_ptr<GenericBeatGrid> generic120 (int count = 2000)
{
    auto grid = std::make_unique<GenericBeatGrid> (120.0, 100.0 + 500.0 * count, 0.0, 0);
    for (int i = 0; i < count; ++i)
        grid->addBeat (100.0 + 500.0 * i, 0);
    grid->markMasterDownBeat (100.0, true);
    return grid;
}

struct PointCase
{
    double position;
    int resolution;
    double previous, next;
};

void expectGridPoints (const BeatGridBase& grid, std::initializer_list<PointCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "position " << c.position << " resolution " << c.resolution);
        EXPECT_DOUBLE_EQ (grid.getPreviousBeat (c.position, c.resolution, 0.0), c.previous);
        EXPECT_DOUBLE_EQ (grid.getNextBeat (c.position, c.resolution, 0.0), c.next);
    }
}

/** What a straight grid and the generic grid of the same beats answer alike. */
const std::initializer_list<PointCase> sameOnBothKinds = {
        { 1260.0, R::oneBeat, 1100.0, 1600.0 },
        { 1260.0, R::halfBeat, 1100.0, 1350.0 },
        { 1260.0, R::quarterBeat, 1225.0, 1350.0 },
        { 1260.0, R::eighthBeat, 1225.0, 1287.5 },
        { 1100.0, R::oneBeat, 1100.0, 1100.0 },
    { 1260.0, R::oneBar, 100.0, 2100.0 },
    { 1260.0, R::twoBeats, 1100.0, 2100.0 },
    { 1700.0, R::twoBeats, 1100.0, 2100.0 },
};

TEST (BeatGridTest, StraightGridPoints)
{
    auto grid = straight120();
    expectGridPoints (*grid, sameOnBothKinds);
    expectGridPoints (*grid, {
        { 1100.000001, R::oneBeat, 1100.0, 1600.0 },
        { 1099.999999, R::oneBeat, 600.0, 1100.0 },
        { 0.0, R::oneBeat, -400.0, 100.0 },
        { 700000.0, R::oneBeat, 699600.0, 700100.0 }, // beyond the track length

        { 2100.0, R::oneBar, 2100.0, 2100.0 },
        { 4000.0, R::oneBar, 2100.0, 4100.0 },
        { 4100.0, R::oneBar, 4100.0, 4100.0 },
        { 1260.0, R::sixteenBeats, 100.0, 8100.0 },
        { 8100.0, R::sixteenBeats, 8100.0, 8100.0 },
    });
    EXPECT_DOUBLE_EQ (grid->getNearestBeat (1349.0, R::oneBeat, 0.0), 1100.0);
    EXPECT_DOUBLE_EQ (grid->getNearestBeat (1350.0, R::oneBeat, 0.0), 1600.0); // a tie goes to the next
}

TEST (BeatGridTest, ANewTempoOfAStraightGridWithoutAMasterDownBeatKeepsItsFirstBeat)
{
    struct Case { double firstBeat, gridStart, tempo, newTempo, expectedFirst; };
    const Case cases[] = {
        { 0.0, 0.0, 127.996, 128.01, 0.0 },
        { 0.0, 0.0, 80.0, 40.0, 0.0 },
        { 1500.0, 100.0, 120.0, 100.0, 300.0 }, // the earliest beat from the grid start on
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tracks::StraightBeatGrid grid (c.tempo, c.firstBeat, 10000.0, c.gridStart);
        ASSERT_EQ (grid.getMasterDownBeat(), -1);
        grid.setTempo (0.0, c.newTempo);
        EXPECT_FALSE (grid.isEmpty());
        EXPECT_DOUBLE_EQ (grid.getTempoAt (0.0), c.newTempo);
        EXPECT_NEAR (grid.getFirstBeatPosition(), c.expectedFirst, 1.0e-9);
        EXPECT_EQ (grid.getMasterDownBeat(), -1);
    }
}

TEST (BeatGridTest, StraightMasterDownBeatTempoAndShift)
{
    auto grid = straight120();
    grid->setMasterDownBeatAt (600.0);
    EXPECT_EQ (grid->getMasterDownBeat(), 1);
    grid->setMasterDownBeatAt (8600.0); // 16 beats later: the same index
    EXPECT_EQ (grid->getMasterDownBeat(), 1);
    grid->setMasterDownBeatAt (-400.0); // before the first beat: brought into 0 ... 15
    EXPECT_EQ (grid->getMasterDownBeat(), 15);

    // setTempo keeps the master downbeat where it is.
    grid->setMasterDownBeatAt (1100.0);
    ASSERT_EQ (grid->getMasterDownBeat(), 2);
    grid->setTempo (0.0, 100.0);
    EXPECT_DOUBLE_EQ (grid->getTempo(), 100.0);
    EXPECT_DOUBLE_EQ (grid->getFirstBeatPosition(), 500.0);
    EXPECT_EQ (grid->getMasterDownBeat(), 1);
    EXPECT_DOUBLE_EQ (grid->getMasterDownBeatPosition(), 1100.0);

    for (double refused : { 0.0, -5.0, 1000.0, 1e9, std::nan (""), 100.0 })
    {
        SCOPED_TRACE (refused);
        grid->setTempo (0.0, refused);
        EXPECT_DOUBLE_EQ (grid->getTempo(), 100.0);
        EXPECT_DOUBLE_EQ (grid->getFirstBeatPosition(), 500.0);
    }

    auto shifted = straight120();
    shifted->shift (0.0, -150.0);
    EXPECT_DOUBLE_EQ (shifted->getFirstBeatPosition(), 450.0);
    EXPECT_EQ (shifted->getMasterDownBeat(), 3);

    // A far shift ends at once and lands where beat-by-beat rounds would.
    auto far = straight120();
    far->shift (0.0, -1.0e12);
    EXPECT_GE (far->getFirstBeatPosition(), 0.0);
    EXPECT_LT (far->getFirstBeatPosition(), 500.0);
}

TEST (BeatGridTest, StraightMoveBeatAndSubGrid)
{
    auto grid = straight120(); // master downbeat at 100
    grid->moveBeat (2100.0, 100.0); // beat 4 to 2200: 4 beats over 2100 ms
    EXPECT_NEAR (grid->getTempo(), 60000.0 / (2100.0 / 4.0), 1e-9);
    EXPECT_DOUBLE_EQ (grid->getMasterDownBeatPosition(), 100.0);

    auto whole = straight120();
    EXPECT_EQ (whole->getRange (50.0), (BeatGridRange { 0.0, 600000.0 }));
    EXPECT_EQ (whole->getRange (600000.0), BeatGridRange {});
    auto part = whole->createSubGrid ({ 1260.0, 10000.0 });
    EXPECT_DOUBLE_EQ (part->getFirstBeatPosition(), 340.0); // 1600 - 1260
    EXPECT_DOUBLE_EQ (part->getMasterDownBeatPosition(), 8100.0 - 1260.0);
    EXPECT_DOUBLE_EQ (part->getTrackLength(), 10000.0);
}

TEST (BeatGridTest, LabelsCountBarsFromTheMasterDownBeat)
{
    auto grid = straight120();
    EXPECT_EQ (grid->getBeatLabel (100.0), "1.1");
    EXPECT_EQ (grid->getBeatLabel (1600.0), "1.4");
    EXPECT_EQ (grid->getBeatLabel (2100.0), "2.1");
    grid->setMasterDownBeatAt (600.0);
    EXPECT_EQ (grid->getBeatLabel (100.0), "0.4");
    EXPECT_EQ (generic120()->getBeatLabel (2150.0), "2.1");
}

TEST (BeatGridTest, EmptyGrid)
{
    EmptyBeatGrid grid;
    EXPECT_TRUE (grid.isEmpty());
    EXPECT_DOUBLE_EQ (grid.getTempoAt (10.0), 0.0);
    EXPECT_DOUBLE_EQ (grid.getPreviousBeat (1234.5, R::oneBeat, 0.0), 1234.5);
    EXPECT_DOUBLE_EQ (grid.getNextBeat (1234.5, R::oneBar, 0.0), 1234.5);
    EXPECT_EQ (grid.getBeatLabel (5.0), "");
    EXPECT_EQ (grid.getRange (5.0), BeatGridRange {});
    EXPECT_TRUE (grid.clone()->isEmpty());
}

TEST (BeatGridTest, GenericGridPointsAndFlags)
{
    auto grid = generic120();
    const auto& beats = grid->getBeats();
    EXPECT_EQ (beats[0].flags, 1 | 2 | 4 | 16);
    EXPECT_EQ (beats[2].flags, 8);
    EXPECT_EQ (beats[4].flags, 2);
    EXPECT_EQ (beats[8].flags, 2 | 16);
    EXPECT_EQ (beats[16].flags, 2 | 4 | 16);

    expectGridPoints (*grid, sameOnBothKinds);

    expectGridPoints (*grid, {
        { 1260.0, R::sixteenBeats, 1100.0, 1600.0 }, // behaves as one beat
        { 0.0, R::oneBeat, 100.0, 100.0 },
        { 2000000.0, R::oneBeat, 2000000.0, 2000000.0 }, // after the last beat: the position itself
    });
    EXPECT_DOUBLE_EQ (grid->getTempoAt (1260.0), 120.0);
}

TEST (BeatGridTest, GenericToStraightAndEditing)
{
    auto grid = generic120 (64);
    grid->markMasterDownBeat (1100.0, true);
    EXPECT_EQ (grid->getMasterDownBeat(), 2);
    EXPECT_EQ (grid->getBeats()[0].flags & 1, 0);
    EXPECT_EQ (grid->getBeats()[6].flags, 2);

    auto straight = grid->toStraightBeatGrid();
    EXPECT_TRUE (straight->isStraight());
    EXPECT_DOUBLE_EQ (straight->getTempo(), 120.0);
    EXPECT_DOUBLE_EQ (straight->getMasterDownBeatPosition(), 1100.0);
    EXPECT_DOUBLE_EQ (straight->getPreviousBeat (1260.0, R::oneBeat, 0.0), 1100.0);

    grid->moveBeat (1600.0, 30.0); // not constant tempo: the beat itself moves
    EXPECT_DOUBLE_EQ (grid->getBeats()[3].position, 1630.0);
    EXPECT_TRUE (grid->isEdited());

    auto constant = generic120 (16);
    constant->setFlags (constant->getFlags() | BeatGridBase::constantTempo);
    constant->setTempo (0.0, 100.0); // respaced around the master downbeat
    EXPECT_DOUBLE_EQ (constant->getBeats()[0].position, 100.0);
    EXPECT_DOUBLE_EQ (constant->getBeats()[1].position, 700.0);
    constant->shift (0.0, -200.0); // drops nothing (100 - 200 < 0 drops the first)
    EXPECT_DOUBLE_EQ (constant->getBeats()[0].position, 500.0);
}

TEST (BeatGridTest, ComposedGrid)
{
    ComposedBeatGrid grid (120.0, 600000.0);
    grid.addSubGrid (100.0, 120.0);
    grid.addSubGrid (60000.0, 0.0);
    ASSERT_EQ (grid.getNumSubGrids(), 2);
    grid.getSubGrid (1)->setTempo (0.0, 125.0);

    EXPECT_EQ (grid.findSubGrid (59999.0, true), 0);
    EXPECT_EQ (grid.findSubGrid (60000.0, true), 1);
    EXPECT_EQ (grid.findSubGrid (50.0, true), -1);
    EXPECT_EQ (grid.findSubGrid (50.0, false), 0);
    EXPECT_DOUBLE_EQ (grid.getTempoAt (59999.0), 120.0);
    EXPECT_DOUBLE_EQ (grid.getTempoAt (60000.0), 125.0);
    EXPECT_TRUE (grid.getBeatLabel (61000.0).startsWith ("B "));
    EXPECT_TRUE (grid.getBeatLabel (1000.0).startsWith ("A "));
    EXPECT_EQ (grid.getBeatLabel (50.0), "");
    EXPECT_EQ (grid.getRange (1000.0), (BeatGridRange { 100.0, 59900.0 }));
    EXPECT_TRUE (grid.isEdited()); // two sub-grids
    EXPECT_FALSE (grid.isStraight());

    grid.addSubGrid (60000.0, 0.0); // already starts there
    EXPECT_EQ (grid.getNumSubGrids(), 2);
    auto copy = grid.clone();
    grid.removeSubGrid (60500.0);
    EXPECT_EQ (grid.getNumSubGrids(), 1);
    EXPECT_TRUE (grid.isStraight());
    EXPECT_EQ (dynamic_cast<ComposedBeatGrid&> (*copy).getNumSubGrids(), 2);

    auto straight = dynamic_cast<ComposedBeatGrid&> (*copy).toStraightBeatGrid();
    EXPECT_DOUBLE_EQ (straight->getTempo(), 120.0);
    EXPECT_DOUBLE_EQ (straight->getFirstBeatPosition(), 100.0);
}

TEST (BeatGridTest, ConvertingAsksAndCancelKeepsTheGrid)
{
    int asked = 0;
    bool answer = false;
    juce::String lastTitle;
    setBeatGridQuestionForTesting ([&] (const juce::String& title, const juce::String&)
                                   {
                                       ++asked;
                                       lastTitle = title;
                                       return answer;
                                   });

    std::unique_ptr<BeatGridBase> grid = straight120();
    EXPECT_TRUE (askToMakeBeatGridConstant (grid, false));
    std::unique_ptr<BeatGridBase> composedGrid = std::make_unique<ComposedBeatGrid> (*straight120());
    EXPECT_TRUE (askToMakeBeatGridConstant (composedGrid, true));
    std::unique_ptr<BeatGridBase> empty = std::make_unique<EmptyBeatGrid>();
    EXPECT_TRUE (askToMakeBeatGridConstant (empty, false));
    EXPECT_EQ (asked, 0);

    std::unique_ptr<BeatGridBase> generic = generic120 (32);
    auto* before = generic.get();
    EXPECT_FALSE (askToMakeBeatGridConstant (generic, false));
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (lastTitle, "Convert Beatgrid");
    EXPECT_EQ (generic.get(), before);

    answer = true;
    EXPECT_TRUE (askToMakeBeatGridConstant (generic, false, "Beatgrid edition"));
    EXPECT_EQ (lastTitle, "Beatgrid edition");
    EXPECT_NE (dynamic_cast<StraightBeatGrid*> (generic.get()), nullptr);

    // A composed grid's sub-grid asks before its tempo changes.
    ComposedBeatGrid composed2 (120.0, 100000.0);
    composed2.appendSubGrid (generic120 (32));
    answer = false;
    composed2.setTempo (200.0, 100.0);
    EXPECT_DOUBLE_EQ (composed2.getTempoAt (200.0), 120.0);
    answer = true;
    composed2.setTempo (200.0, 100.0);
    EXPECT_DOUBLE_EQ (composed2.getTempoAt (200.0), 100.0);
    EXPECT_NE (dynamic_cast<StraightBeatGrid*> (composed2.getSubGrid (0)), nullptr);

    setBeatGridQuestionForTesting ({});
}

TEST (BeatGridTest, EnsureComposed)
{
    std::unique_ptr<BeatGridBase> grid = std::make_unique<ComposedBeatGrid> (120.0, 1000.0);
    auto* same = grid.get();
    EXPECT_TRUE (ensureComposedBeatGrid (grid, 5000.0));
    EXPECT_EQ (grid.get(), same);

    grid = std::make_unique<EmptyBeatGrid>();
    EXPECT_TRUE (ensureComposedBeatGrid (grid, 5000.0));
    ASSERT_TRUE (grid->isComposed());
    EXPECT_TRUE (grid->isEmpty());
    EXPECT_DOUBLE_EQ (grid->getTempo(), 120.0);
    EXPECT_DOUBLE_EQ (grid->getTrackLength(), 5000.0);

    grid = straight120();
    EXPECT_TRUE (ensureComposedBeatGrid (grid, 5000.0));
    ASSERT_TRUE (grid->isComposed());
    EXPECT_EQ (dynamic_cast<ComposedBeatGrid&> (*grid).getNumSubGrids(), 1);
    EXPECT_DOUBLE_EQ (grid->getTrackLength(), 600000.0);
    EXPECT_DOUBLE_EQ (grid->getPreviousBeat (1260.0, R::oneBeat, 0.0), 1100.0);
}

TEST (BeatGridTest, GridPointsNeverAllocate)
{
    auto straight = straight120();
    auto generic = generic120();
    ComposedBeatGrid composed (120.0, 600000.0);
    composed.addSubGrid (100.0, 120.0);
    composed.addSubGrid (60000.0, 0.0);
    EmptyBeatGrid empty;
    const BeatGridBase* grids[] = { straight.get(), generic.get(), &composed, &empty };

    double sum = 0.0;
    tandro::test::ScopedRealtimeCheck check;
    for (const auto* grid : grids)
        for (int r = 0; r <= 6; ++r)
            for (double p = -1000.0; p < 1100000.0; p += 997.0)
            {
                sum += grid->getPreviousBeat (p, r, 0.0) + grid->getNextBeat (p, r, 0.0) + grid->getNearestBeat (p, r, 0.0);
                sum += grid->getTempoAt (p) + grid->getFirstBeatPosition (p) + grid->getMasterDownBeatPosition (p);
            }
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (BeatGridTest, DrawsGreyLinesAndMarkers)
{
    auto grid = straight120();
    juce::Image image (juce::Image::RGB, 200, 40, true);
    {
        juce::Graphics g (image);
        // View 0 ... 4000 ms over 200 px: 20 ms a pixel; beats at x 5, 30, 55 ...
        grid->drawBeats (g, image.getBounds(), 0.0, 4000.0, 4, 0, true, false, 0.0);
    }
    // A plain beat with the highlight flag: a full-height line at opacity 0.8.
    const auto beat = image.getPixelAt (30, 20);
    EXPECT_NEAR (beat.getRed(), 188 * 0.8, 2.0);
    EXPECT_EQ (beat.getRed(), beat.getBlue());
    // The master downbeat (x 5): a line at x - 1, fully opaque with the highlight, marker images at the ends.
    EXPECT_EQ (image.getPixelAt (4, 20).getRed(), 188);
    EXPECT_NE (image.getPixelAt (5, 1).toDisplayString (false), "000000");
    // Between the beats nothing.
    EXPECT_EQ (image.getPixelAt (40, 20).getRed(), 0);

    juce::Image low (juce::Image::RGB, 200, 40, true);
    {
        juce::Graphics g (low);
        grid->drawBeats (g, low.getBounds(), 0.0, 4000.0, 0, 0, false, false, 0.0); // phrases only
    }
    EXPECT_EQ (low.getPixelAt (30, 20).getRed(), 0);
    EXPECT_GT (low.getPixelAt (4, 20).getRed(), 100);
}
}
