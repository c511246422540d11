#include <tracks/tracks_BeatGrid.h>

#include <gtest/gtest.h>

namespace
{
using namespace tracks;

std::unique_ptr<BeatGridBase> roundTrip (const BeatGridBase& grid, juce::String& error)
{
    const auto text = grid.toXml()->toString();
    return BeatGrid::fromXmlText (text, error);
}

std::unique_ptr<BeatGridBase> read (const juce::String& text, juce::String& error)
{
    return BeatGrid::fromXmlText (text, error);
}

TEST (BeatGridXmlTest, StraightGridForm)
{
    StraightBeatGrid grid (128.0, 312.5, 200000.0, 0.0);
    grid.setMasterDownBeatAt (312.5);
    auto xml = grid.toXml();
    ASSERT_EQ (xml->getTagName(), "BeatGrid");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    auto* info = xml->getChildElement (0);
    EXPECT_EQ (info->getTagName(), "Info");
    const juce::StringArray names { "Bpm", "TrackLength", "GridStart", "MasterDownBeat", "Flags" };
    ASSERT_EQ (info->getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (info->getAttributeName (i), names[i]);
    EXPECT_EQ (info->getStringAttribute ("Flags"), "1");
    EXPECT_EQ (info->getStringAttribute ("MasterDownBeat"), "0");
    auto* data = xml->getChildElement (1);
    EXPECT_EQ (data->getTagName(), "Data");
    EXPECT_DOUBLE_EQ (data->getChildByName ("FirstBeat")->getDoubleAttribute ("Position"), 312.5);
}

TEST (BeatGridXmlTest, RoundTripsOfTheFourKinds)
{
    StraightBeatGrid straight (123.456789, 312.123456789, 201234.5, 10.25);
    straight.setMasterDownBeatAt (312.123456789 + 3 * 60000.0 / 123.456789);

    GenericBeatGrid generic (120.0, 100000.0, 0.0, 4);
    for (int i = 0; i < 40; ++i)
        generic.addBeat (100.0 + 500.0 * i + (i % 3) * 0.1, 0);
    generic.markMasterDownBeat (600.1, true);

    ComposedBeatGrid composed (120.0, 300000.0);
    composed.addSubGrid (100.0, 120.0);
    composed.addSubGrid (60000.0, 0.0);
    composed.getSubGrid (1)->setTempo (0.0, 126.0);

    EmptyBeatGrid empty;
    const BeatGridBase* grids[] = { &straight, &generic, &composed, &empty };

    for (const auto* grid : grids)
    {
        SCOPED_TRACE (grid->toXml()->toString());
        juce::String error = "not yet";
        auto back = roundTrip (*grid, error);
        EXPECT_EQ (error, "");
        EXPECT_EQ (typeid (*back), typeid (*grid));
        EXPECT_EQ (back->getFlags(), grid->getFlags());
        EXPECT_EQ (back->getMasterDownBeat(), grid->getMasterDownBeat());
        EXPECT_EQ (back->getTempo(), grid->getTempo());
        EXPECT_EQ (back->getTrackLength(), grid->getTrackLength());
        EXPECT_EQ (back->getGridStart(), grid->getGridStart());
        EXPECT_EQ (back->toXml()->toString(), grid->toXml()->toString());
        for (double p : { 0.0, 777.7, 59999.0, 60000.0, 123456.0 })
            for (int r = 0; r <= 6; ++r)
            {
                EXPECT_EQ (back->getPreviousBeat (p, r, 0.0), grid->getPreviousBeat (p, r, 0.0)) << p << " " << r;
                EXPECT_EQ (back->getNextBeat (p, r, 0.0), grid->getNextBeat (p, r, 0.0)) << p << " " << r;
            }
    }

    auto xml = composed.toXml();
    auto* data = xml->getChildByName ("Data");
    ASSERT_EQ (data->getNumChildElements(), 2);
    for (auto* sub : data->getChildIterator())
    {
        EXPECT_EQ (sub->getTagName(), "SubGrid");
        EXPECT_NE (sub->getChildByName ("Info"), nullptr);
        EXPECT_NE (sub->getChildByName ("Data")->getChildByName ("FirstBeat"), nullptr);
        EXPECT_EQ (sub->getChildByName ("BeatGrid"), nullptr);
    }
}

TEST (BeatGridXmlTest, KindsAndQuirksOfTheForm)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* kind; // "empty", "straight", "generic", "composed"
        bool error;
    };
    const Case cases[] = {
        { "Flags 9 is composed", R"(<BeatGrid><Info Bpm="120" Flags="9"/><Data><SubGrid><Info Bpm="120" Flags="1"/><Data><FirstBeat Position="5"/></Data></SubGrid></Data></BeatGrid>)", "composed", false },
        { "Flags 4 alone is generic", R"(<BeatGrid><Info Bpm="120" Flags="4"/><Data/></BeatGrid>)", "generic", false },
        { "Flags 0 is empty", R"(<BeatGrid><Info Flags="0"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", false },
        { "no Position", R"(<BeatGrid><Info Bpm="120" Flags="1"/><Data><FirstBeat/></Data></BeatGrid>)", "empty", true },
        { "no FirstBeat", R"(<BeatGrid><Info Bpm="120" Flags="1"/><Data/></BeatGrid>)", "empty", true },
        { "tag in other case", R"(<beatgrid><Info Bpm="120" Flags="1"/><Data><FirstBeat Position="5"/></Data></beatgrid>)", "empty", true },
        { "no Info", R"(<BeatGrid><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", true },
        { "no Data", R"(<BeatGrid><Info Bpm="120" Flags="1"/></BeatGrid>)", "empty", true },
        { "Bpm nan", R"(<BeatGrid><Info Bpm="nan" Flags="1"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", true },
        { "Bpm inf", R"(<BeatGrid><Info Bpm="-inf" Flags="4"/><Data/></BeatGrid>)", "empty", true },
        { "Position 1e400", R"(<BeatGrid><Info Bpm="120" Flags="1"/><Data><FirstBeat Position="1e400"/></Data></BeatGrid>)", "empty", true },
        { "FirstBeat 1e300", R"(<BeatGrid><Info Bpm="120" Flags="1"/><Data><FirstBeat Position="1e300"/></Data></BeatGrid>)", "empty", true },
        { "TrackLength beyond 2^31", R"(<BeatGrid><Info Bpm="120" TrackLength="3e9" Flags="1"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", true },
        { "Bpm 0 straight", R"(<BeatGrid><Info Bpm="0" Flags="1"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", true },
        { "Bpm 1000 straight", R"(<BeatGrid><Info Bpm="1000" Flags="1"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", true },
        { "Bpm -120 straight", R"(<BeatGrid><Info Bpm="-120" Flags="1"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)", "empty", true },
        { "Flags beyond 32 bits", R"(<BeatGrid><Info Bpm="120" Flags="99999999999"/><Data/></BeatGrid>)", "empty", true },
        { "a beat at nan", R"(<BeatGrid><Info Bpm="120" Flags="4"/><Data><Beat Position="nan"/></Data></BeatGrid>)", "empty", true },
        { "composed with a stranger", R"(<BeatGrid><Info Bpm="120" Flags="8"/><Data><SubGrid><Info Bpm="120" Flags="1"/><Data><FirstBeat Position="5"/></Data></SubGrid><Other/></Data></BeatGrid>)", "empty", true },
        { "not XML", R"(<BeatGrid><Info Bpm="120")", "empty", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        auto grid = read (c.text, error);
        ASSERT_NE (grid, nullptr);
        EXPECT_EQ (error.isNotEmpty(), c.error) << error;
        const juce::String kind = dynamic_cast<ComposedBeatGrid*> (grid.get()) != nullptr   ? "composed"
                                  : dynamic_cast<StraightBeatGrid*> (grid.get()) != nullptr ? "straight"
                                  : dynamic_cast<GenericBeatGrid*> (grid.get()) != nullptr  ? "generic"
                                                                                            : "empty";
        EXPECT_EQ (kind, juce::String (c.kind));
        if (c.error && juce::String (c.what) != "not XML")
        {
            EXPECT_EQ (error, "Error");
        }
        // Whatever came in, the grid answers at once.
        EXPECT_TRUE (std::isfinite (grid->getNextBeat (1234.0, 6, 0.0)));
    }
}

TEST (BeatGridXmlTest, GenericBeatsAreSortedAndNegativeOnesDropped)
{
    juce::String error;
    auto grid = read (R"(<BeatGrid><Info Bpm="120" Flags="4" MasterDownBeat="1"/><Data>
        <Beat Position="1100" Flags="0"/><Beat Position="-5" Flags="2"/><Beat Position="100" Flags="258"/>
        <Beat Position="600" Flags="1"/></Data></BeatGrid>)",
                      error);
    EXPECT_EQ (error, "");
    auto* generic = dynamic_cast<GenericBeatGrid*> (grid.get());
    ASSERT_NE (generic, nullptr);
    ASSERT_EQ (generic->getBeats().size(), 3u);
    EXPECT_EQ (generic->getBeats()[0].position, 100.0);
    EXPECT_EQ (generic->getBeats()[0].flags, 2); // low 8 bits of 258
    EXPECT_EQ (generic->getBeats()[1].position, 600.0);
    EXPECT_EQ (generic->getBeats()[2].position, 1100.0);
    EXPECT_EQ (generic->getMasterDownBeat(), 1);
}

TEST (BeatGridXmlTest, FailedSubGridsAreDroppedAndAFailedReadKeepsTheOldGrid)
{
    juce::String error;
    auto grid = read (R"(<BeatGrid><Info Bpm="120" Flags="8"/><Data>
        <SubGrid><Info Bpm="120" Flags="1"/><Data><FirstBeat Position="60000"/></Data></SubGrid>
        <SubGrid><Info Bpm="0" Flags="1"/><Data><FirstBeat Position="5"/></Data></SubGrid>
        <SubGrid><Info Bpm="100" Flags="1"/><Data><FirstBeat Position="100"/></Data></SubGrid>
        </Data></BeatGrid>)",
                      error);
    EXPECT_EQ (error, "");
    auto* composed = dynamic_cast<ComposedBeatGrid*> (grid.get());
    ASSERT_NE (composed, nullptr);
    ASSERT_EQ (composed->getNumSubGrids(), 2);
    EXPECT_EQ (composed->getSubGrid (0)->getFirstBeatPosition(), 100.0); // sorted
    EXPECT_EQ (composed->getSubGrid (1)->getFirstBeatPosition(), 60000.0);

    // Reading a bad element into an existing grid refuses before it touches the fields.
    StraightBeatGrid kept (128.0, 312.5, 1000.0, 0.0);
    auto bad = juce::parseXML (R"(<BeatGrid><Info Bpm="nan" Flags="1"/><Data><FirstBeat Position="5"/></Data></BeatGrid>)");
    EXPECT_FALSE (kept.fromXml (*bad));
    EXPECT_EQ (kept.getTempo(), 128.0);
    EXPECT_EQ (kept.getFirstBeatPosition(), 312.5);
}
}
