#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_Types.h>
#include <lube/types/lube_Value.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tracks;

TEST (SamplePadTypes, DisplayTextsAndValuesOutsideTheTables)
{
    struct Case { const char* name; lube::Value value; const char* text; };
    const Case cases[] = {
        { "warp 0", lube::Value::of<WarpModeType> (0), "Speed" },
        { "warp 1", lube::Value::of<WarpModeType> (1), "Master Tempo" },
        { "warp 2", lube::Value::of<WarpModeType> (2), "None (disabled)" },
        { "warp 3", lube::Value::of<WarpModeType> (3), "" },
        { "warp -1", lube::Value::of<WarpModeType> (-1), "" },
        { "rolling 0", lube::Value::of<RollingFrequencyType> (0), "1/32" },
        { "rolling 5", lube::Value::of<RollingFrequencyType> (5), "1" },
        { "rolling 11", lube::Value::of<RollingFrequencyType> (11), "Full" },
        { "rolling 12", lube::Value::of<RollingFrequencyType> (12), "" },
        { "playback 0", lube::Value::of<PlaybackModeType> (0), "Loop" },
        { "playback 1", lube::Value::of<PlaybackModeType> (1), "1-Shot" },
        { "playback 2", lube::Value::of<PlaybackModeType> (2), "Hold" },
        { "playback 3", lube::Value::of<PlaybackModeType> (3), "" },
        { "pad 0", lube::Value::of<SamplePadIndexType> (0), "" },
        { "pad 3", lube::Value::of<SamplePadIndexType> (3), "3" },
        { "pad 8", lube::Value::of<SamplePadIndexType> (8), "8" },
        { "pad -2", lube::Value::of<SamplePadIndexType> (-2), "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (c.value.getPresentationText(), c.text) << c.name;
    }
    auto value = lube::Value::of<PlaybackModeType> (0);
    value.set<PlaybackModeType> (2);
    EXPECT_EQ (value.get<PlaybackModeType>(), 2);
    EXPECT_EQ (value.serialize(), "2") << "stored as the number";
}

TEST (SamplePadTypes, PadsSortBeforeNoPad)
{
    std::vector<lube::Value> pads { lube::Value::of<SamplePadIndexType> (3), lube::Value::of<SamplePadIndexType> (0),
                                    lube::Value::of<SamplePadIndexType> (1) };
    std::sort (pads.begin(), pads.end(), [] (const auto& a, const auto& b) { return a.compare (b) < 0; });
    EXPECT_EQ (pads[0].get<SamplePadIndexType>(), 1);
    EXPECT_EQ (pads[1].get<SamplePadIndexType>(), 3);
    EXPECT_EQ (pads[2].get<SamplePadIndexType>(), 0);
    EXPECT_EQ (lube::Value::of<SamplePadIndexType> (0).compare (lube::Value::of<SamplePadIndexType> (0)), 0);
}

TEST (SamplePadTypes, RegisteredByNameAndId)
{
    registerTrackValueTypes();
    auto& types = *lube::Types::getInstance();
    const struct { const char* name; int id; const lube::Type* type; } registered[] = {
        { "SamplePadIndex", 3013, &SamplePadIndexType::instance() },
        { "WarpMode", 3014, &WarpModeType::instance() },
        { "RollingFrequency", 3015, &RollingFrequencyType::instance() },
        { "PlaybackMode", 3016, &PlaybackModeType::instance() },
    };
    for (const auto& r : registered)
    {
        TANDRO_TRACE_ROW (registered, r);
        EXPECT_EQ (types.getType (r.name), r.type);
        EXPECT_EQ (types.getType (lube::Id ((uint64_t) r.id)), r.type);
    }
}
