#pragma once

// The property vocabulary of tracks: every attribute of a track is a property
// id (upper 32 bits zero) with one registered name, the attribute's external
// name everywhere (database columns, stored column settings, row commands).

#include <lube/selections/lube_Id.h>

#include <juce_core/juce_core.h>

namespace tracks
{
namespace property
{
// Tracks.
inline constexpr uint64_t status = 1, name = 2, artist = 3, album = 4, genre = 5, comments = 6, year = 7,
                          rating = 8, counter = 9, bpm = 10, track = 11, remixedBy = 12, producer = 13,
                          label = 14, key = 15, gainDb = 16, grouping = 17, fileType = 18, bitrate = 19,
                          fullpath = 20, dateCreated = 21, dateModified = 22, fileName = 23, size = 24,
                          sampleRate = 25, duration = 26, artwork = 27, artworkStatus = 28, albumArtist = 29,
                          disc = 30, mixName = 31, originalArtist = 32, bitdepth = 33, dateReleased = 34,
                          isSample = 35, videoResolution = 36, mediaType = 37, videoCodec = 38, aspectRatio = 39,
                          colorBitDepth = 40, frameRate = 41, videoBitrate = 42;
// List rows only.
inline constexpr uint64_t trackNo = 43;
// Collection tracks and the list rows that wrap them.
inline constexpr uint64_t lastPlayedDate = 44, quality = 45, analysisStatus = 46, color = 47, cueLoops = 48,
                          dateAdded = 49;
// History entries.
inline constexpr uint64_t startTime = 0x2000, stopTime = 0x2001, playDuration = 0x2002, player = 0x2003,
                          mixMode = 0x2004;
// Sample-bank entries.
inline constexpr uint64_t warpMode = 0x3000, padIndex = 0x3001, type = 0x3002, instrument = 0x3003,
                          rollingFrequency = 0x3004, playbackMode = 0x3005;
}

/** The registered name of a vocabulary id (the fixed text every piece of code
    uses), or the empty text for an id outside the vocabulary. */
const char* getTrackPropertyName (uint64_t id);

/** True for the ids whose upper 32 bits are zero; rows answer the void value
    for every other id. */
inline constexpr bool isTrackPropertyId (lube::Id id) noexcept { return (id.get() >> 32) == 0; }

/** Registers ids 1 to 43 with their names in lube::PropertyNames (1 to 35,
    then 43, then 36 to 42). Called once from the track model's start-up. */
void registerTrackPropertyNames();

/** Ids 44 to 49, from the collection's start-up. */
void registerCollectionTrackPropertyNames();

/** Ids 0x2000 to 0x2004 of history entries. */
void registerHistoryTrackPropertyNames();

/** Ids 0x3000 to 0x3005 of sample-bank entries. */
void registerSampleTrackPropertyNames();
}
