#pragma once

// The seven quality levels of collection tracks: a rough grade of the
// encoding from the bitrate's magnitude and the file type. Ids 1 to 7 with
// the codes "UN", "BG", "PO", "AV", "GO", "GR", "PE"; id 0 is no level.

#include <tracks/tracks_TrackQuality.h>

#include <juce_core/juce_core.h>

#include <cstdint>

namespace stuff { class Row; }

namespace tracks_db
{
/** What a level reads from a track: properties 19 "bitrate" (kbps, negative
    for a variable bitrate), 25 "sampleRate" and 18 "fileType". */
struct QualityInputs
{
    int32_t bitrate = 0;
    double sampleRate = 0.0;
    int32_t fileType = 0;

    /** Properties 19, 25 and 18 of a track row; a missing value reads 0. */
    static QualityInputs of (const stuff::Row& track);
};

/** One level: a track level of the quality registry that also grades the
    three inputs directly (the Music table and the tools have no row). */
class TrackQualityLevel : public tracks::TrackQuality
{
public:
    bool accepts (const stuff::Row& track) const override { return accepts (QualityInputs::of (track)); }
    virtual bool accepts (const QualityInputs& inputs) const = 0;
};

/** "UN": accepts every track. */
class UnknownQuality : public TrackQualityLevel
{
public:
    juce::String getCode() const override { return "UN"; }
    using TrackQualityLevel::accepts;
    bool accepts (const QualityInputs&) const override { return true; }
};

/** The graded levels: the bitrate's magnitude against the level's threshold
    (a lower one for AAC, file type 5). The sample rate never matters. */
class CollectionTrackQuality : public TrackQualityLevel
{
public:
    static constexpr int32_t aacFileType = 5;

    using TrackQualityLevel::accepts;
    bool accepts (const QualityInputs& inputs) const override;
    virtual bool acceptsBitrate (uint32_t bitrate, int32_t fileType) const = 0;
    virtual bool acceptsSampleRate (double /*sampleRate*/, int32_t /*fileType*/) const { return true; }
};

/** A level with fixed inclusive thresholds. */
class ThresholdQuality : public CollectionTrackQuality
{
public:
    ThresholdQuality (const char* code, uint32_t aacMinimum, uint32_t otherMinimum)
        : levelCode (code), aac (aacMinimum), other (otherMinimum) {}

    juce::String getCode() const override { return levelCode; }
    bool acceptsBitrate (uint32_t bitrate, int32_t fileType) const override
    {
        return bitrate >= (fileType == aacFileType ? aac : other);
    }

private:
    const char* levelCode;
    uint32_t aac, other;
};

class BuggyQuality : public ThresholdQuality { public: BuggyQuality() : ThresholdQuality ("BG", 1, 1) {} };
class PoorQuality : public ThresholdQuality { public: PoorQuality() : ThresholdQuality ("PO", 64, 96) {} };
class AverageQuality : public ThresholdQuality { public: AverageQuality() : ThresholdQuality ("AV", 96, 128) {} };
class GoodQuality : public ThresholdQuality { public: GoodQuality() : ThresholdQuality ("GO", 160, 192) {} };
class GreatQuality : public ThresholdQuality { public: GreatQuality() : ThresholdQuality ("GR", 192, 256) {} };
class PerfectQuality : public ThresholdQuality { public: PerfectQuality() : ThresholdQuality ("PE", 256, 320) {} };

/** Adds one object of each level to tracks::TrackQualityRegistry with its id,
    Unknown 1 to Perfect 7; a registry that already holds them is left as it
    is. Called once from the collection's start-up. */
void registerTrackQualities();

/** The collection's levels in registration order, ids 1 to 7. */
namespace quality
{
inline constexpr int noLevel = 0, unknown = 1, buggy = 2, poor = 3, average = 4, good = 5, great = 6, perfect = 7;
inline constexpr int numLevels = 7;

/** The level of an id 1 to 7, null for any other. */
const TrackQualityLevel* getLevel (int id);
/** The code of a level id; empty for no level. */
juce::String getCode (int id);
/** The id of a code, 0 for a text that no level has. */
int findId (const juce::String& code);
/** Tries the levels from the highest down; the first that accepts. */
int findLevel (const QualityInputs& inputs);
}
}
