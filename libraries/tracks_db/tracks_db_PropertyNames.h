#pragma once

// The properties that the collection adds to the track vocabulary: 44-49 for
// collection tracks, 0x2000-0x2004 for history entries, 0x3000-0x3005 for the
// tracks of sample banks. A property's registered name is also the name of
// the column that stores it.

#include <tracks/tracks_TrackProperties.h>

namespace tracks_db
{
/** 44 "lastPlayedDate", 45 "quality", 46 "analysisStatus", 47 "color",
    48 "cueLoops", 49 "dateAdded", in this order. */
void registerCollectionTrackPropertyNames();
/** 8192 "startTime", 8193 "stopTime", 8194 "playDuration", 8195 "player",
    8196 "mixMode". */
void registerHistoryTrackPropertyNames();
/** 12288 "warpMode", 12289 "padIndex", 12290 "type", 12291 "instrument",
    12292 "rollingFrequency", 12293 "playbackMode". */
void registerSampleTrackPropertyNames();
}
