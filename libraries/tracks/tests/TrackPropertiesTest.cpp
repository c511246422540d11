#include <tracks/tracks_TrackProperties.h>

#include <lube/objects/lube_PropertyNames.h>

#include <gtest/gtest.h>

namespace
{
struct TrackPropertiesTest : ::testing::Test
{
    TrackPropertiesTest()
    {
        tracks::registerTrackPropertyNames();
        tracks::registerCollectionTrackPropertyNames();
        tracks::registerHistoryTrackPropertyNames();
        tracks::registerSampleTrackPropertyNames();
    }

    lube::PropertyNames& names = *lube::PropertyNames::getInstance();
};

TEST_F (TrackPropertiesTest, NamesAndIdsBothWays)
{
    struct Case
    {
        uint64_t id;
        const char* name;
    };
    const Case cases[] = {
        { 1, "status" },          { 10, "bpm" },          { 19, "bitrate" },        { 20, "fullpath" },
        { 33, "bitdepth" },       { 35, "isSample" },     { 36, "videoResolution" }, { 40, "colorBitDepth" },
        { 42, "videoBitrate" },   { 43, "trackNo" },      { 44, "lastPlayedDate" }, { 48, "cueLoops" },
        { 49, "dateAdded" },      { 0x2000, "startTime" }, { 0x2004, "mixMode" },   { 0x3000, "warpMode" },
        { 0x3005, "playbackMode" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (names.getId (c.name), lube::Id (c.id));
        EXPECT_EQ (names.getName (c.id), c.name);
        EXPECT_STREQ (tracks::getTrackPropertyName (c.id), c.name);
    }

    EXPECT_EQ (names.getId ("BPM"), lube::Id());
    EXPECT_EQ (names.getId ("videobitrate"), lube::Id());
    EXPECT_STREQ (tracks::getTrackPropertyName (50), "");
    EXPECT_EQ (tracks::property::bpm, 10u);
    EXPECT_EQ (tracks::property::cueLoops, 48u);
}

TEST_F (TrackPropertiesTest, EveryIdOfTheVocabularyHasItsOwnName)
{
    juce::StringArray seen;
    for (uint64_t id = 1; id <= 49; ++id)
    {
        SCOPED_TRACE ((int) id);
        const juce::String name (tracks::getTrackPropertyName (id));
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_FALSE (seen.contains (name));
        seen.add (name);
    }
    EXPECT_EQ (seen.size(), 49);
}

TEST_F (TrackPropertiesTest, UpperHalfIdsAreOutsideTheVocabulary)
{
    EXPECT_TRUE (tracks::isTrackPropertyId (48));
    EXPECT_TRUE (tracks::isTrackPropertyId (0x3005));
    EXPECT_FALSE (tracks::isTrackPropertyId (lube::Id ((uint64_t) 1 << 32)));
    EXPECT_FALSE (tracks::isTrackPropertyId (lube::Id (((uint64_t) 7 << 40) | 10)));
}
}
