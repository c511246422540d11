#include <tracks_db/tracks_db_PropertyNames.h>
#include <tracks_db/tracks_db_TrackQuality.h>

#include <lube/objects/lube_PropertyNames.h>

#include <CaseTable.h>

#include <gtest/gtest.h>

#include <limits>

using namespace tracks_db;

TEST (CollectionPropertyNames, RegisteredBothWaysInOrder)
{
    registerCollectionTrackPropertyNames();
    registerHistoryTrackPropertyNames();
    registerSampleTrackPropertyNames();

    const struct { uint64_t id; const char* name; } cases[] = {
        { 44, "lastPlayedDate" }, { 45, "quality" }, { 46, "analysisStatus" }, { 47, "color" },
        { 48, "cueLoops" }, { 49, "dateAdded" },
        { 8192, "startTime" }, { 8193, "stopTime" }, { 8194, "playDuration" }, { 8195, "player" }, { 8196, "mixMode" },
        { 12288, "warpMode" }, { 12289, "padIndex" }, { 12290, "type" }, { 12291, "instrument" },
        { 12292, "rollingFrequency" }, { 12293, "playbackMode" },
    };
    ASSERT_EQ (std::size (cases), 17u);
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (lube::getPropertyName (lube::Id (c.id)), c.name);
        EXPECT_EQ (lube::getPropertyId (c.name), lube::Id (c.id));
        EXPECT_EQ (c.id >> 32, 0u);
    }
}

TEST (TrackQuality, CodesAndIds)
{
    const char* codes[] = { "UN", "BG", "PO", "AV", "GO", "GR", "PE" };
    for (int id = 1; id <= 7; ++id)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (quality::getCode (id), codes[id - 1]);
        EXPECT_EQ (quality::findId (codes[id - 1]), id);
    }
    EXPECT_EQ (quality::getCode (0), "");
    EXPECT_EQ (quality::getCode (8), "");
    EXPECT_EQ (quality::findId ("XX"), 0);
    EXPECT_EQ (quality::findId (""), 0);
    EXPECT_EQ (quality::findId ("pe"), 0);
}

TEST (TrackQuality, LevelsFromTheHighestDown)
{
    const struct { int32_t bitrate; int32_t fileType; const char* code; } cases[] = {
        { 320, 3, "PE" }, { 319, 3, "GR" }, { 256, 3, "GR" }, { 255, 3, "GO" }, { 192, 3, "GO" },
        { 191, 3, "AV" }, { 128, 3, "AV" }, { 127, 3, "PO" }, { 96, 3, "PO" }, { 95, 3, "BG" },
        { 1, 3, "BG" }, { 0, 3, "UN" },
        { 256, 5, "PE" }, { 255, 5, "GR" }, { 192, 5, "GR" }, { 191, 5, "GO" }, { 160, 5, "GO" },
        { 159, 5, "AV" }, { 96, 5, "AV" }, { 95, 5, "PO" }, { 64, 5, "PO" }, { 63, 5, "BG" },
        { 256, 4, "GR" }, { 256, 6, "GR" }, { 0, 5, "UN" },
        { -192, 3, "GO" }, { -192, 5, "GR" }, { -1, 3, "BG" },
        { std::numeric_limits<int32_t>::min(), 3, "PE" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        for (const double sampleRate : { 8000.0, 44100.0, 96000.0 })
            EXPECT_EQ (quality::getCode (quality::findLevel ({ c.bitrate, sampleRate, c.fileType })), c.code);
    }
}

TEST (TrackQuality, LevelObjects)
{
    EXPECT_TRUE (UnknownQuality().accepts (QualityInputs {}));
    PoorQuality poor;
    EXPECT_TRUE (poor.acceptsBitrate (96, 3));
    EXPECT_FALSE (poor.acceptsBitrate (95, 3));
    EXPECT_TRUE (poor.acceptsBitrate (64, CollectionTrackQuality::aacFileType));
    EXPECT_TRUE (poor.acceptsSampleRate (1.0, 3));
    EXPECT_EQ (quality::getLevel (7)->getCode(), "PE");
    EXPECT_EQ (quality::getLevel (0), nullptr);
}
