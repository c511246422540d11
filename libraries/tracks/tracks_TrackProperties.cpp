#include <tracks/tracks_TrackProperties.h>

#include <lube/objects/lube_PropertyNames.h>

#include <initializer_list>
#include <utility>

namespace tracks
{
namespace
{
using Entry = std::pair<uint64_t, const char*>;

// Each list in the order of registration.
const std::initializer_list<Entry> trackNames {
    { 1, "status" }, { 2, "name" }, { 3, "artist" }, { 4, "album" }, { 5, "genre" }, { 6, "comments" },
    { 7, "year" }, { 8, "rating" }, { 9, "counter" }, { 10, "bpm" }, { 11, "track" }, { 12, "remixedBy" },
    { 13, "producer" }, { 14, "label" }, { 15, "key" }, { 16, "gainDb" }, { 17, "grouping" },
    { 18, "fileType" }, { 19, "bitrate" }, { 20, "fullpath" }, { 21, "dateCreated" }, { 22, "dateModified" },
    { 23, "fileName" }, { 24, "size" }, { 25, "sampleRate" }, { 26, "duration" }, { 27, "artwork" },
    { 28, "artworkStatus" }, { 29, "albumArtist" }, { 30, "disc" }, { 31, "mixName" },
    { 32, "originalArtist" }, { 33, "bitdepth" }, { 34, "dateReleased" }, { 35, "isSample" },
    { 43, "trackNo" },
    { 36, "videoResolution" }, { 37, "mediaType" }, { 38, "videoCodec" }, { 39, "aspectRatio" },
    { 40, "colorBitDepth" }, { 41, "frameRate" }, { 42, "videoBitrate" },
};

const std::initializer_list<Entry> collectionNames {
    { 44, "lastPlayedDate" }, { 45, "quality" }, { 46, "analysisStatus" }, { 47, "color" }, { 48, "cueLoops" },
    { 49, "dateAdded" },
};

const std::initializer_list<Entry> historyNames {
    { 0x2000, "startTime" }, { 0x2001, "stopTime" }, { 0x2002, "playDuration" }, { 0x2003, "player" },
    { 0x2004, "mixMode" },
};

const std::initializer_list<Entry> sampleNames {
    { 0x3000, "warpMode" }, { 0x3001, "padIndex" }, { 0x3002, "type" }, { 0x3003, "instrument" },
    { 0x3004, "rollingFrequency" }, { 0x3005, "playbackMode" },
};

void registerAll (const std::initializer_list<Entry>& entries)
{
    auto* names = lube::PropertyNames::getInstance();
    if (names == nullptr)
        return;

    for (const auto& [id, name] : entries)
        names->add (name, lube::Id (id));
}
}

const char* getTrackPropertyName (uint64_t id)
{
    for (const auto* list : { &trackNames, &collectionNames, &historyNames, &sampleNames })
        for (const auto& [entryId, name] : *list)
            if (entryId == id)
                return name;
    return "";
}

void registerTrackPropertyNames() { registerAll (trackNames); }
void registerCollectionTrackPropertyNames() { registerAll (collectionNames); }
void registerHistoryTrackPropertyNames() { registerAll (historyNames); }
void registerSampleTrackPropertyNames() { registerAll (sampleNames); }
}
