#include <tracks_db/tracks_db_TrackQuality.h>

#include <array>
#include <cstdlib>

namespace tracks_db
{
bool CollectionTrackQuality::accepts (const QualityInputs& inputs) const
{
    // The magnitude, also for INT32_MIN.
    const auto magnitude = inputs.bitrate < 0 ? 0u - (uint32_t) inputs.bitrate : (uint32_t) inputs.bitrate;
    if (! acceptsBitrate (magnitude, inputs.fileType))
        return false;
    return acceptsSampleRate (inputs.sampleRate, inputs.fileType);
}

namespace quality
{
namespace
{
const std::array<const TrackQualityLevel*, numLevels>& levels()
{
    static const UnknownQuality unknownLevel;
    static const BuggyQuality buggyLevel;
    static const PoorQuality poorLevel;
    static const AverageQuality averageLevel;
    static const GoodQuality goodLevel;
    static const GreatQuality greatLevel;
    static const PerfectQuality perfectLevel;
    static const std::array<const TrackQualityLevel*, numLevels> all {
        &unknownLevel, &buggyLevel, &poorLevel, &averageLevel, &goodLevel, &greatLevel, &perfectLevel
    };
    return all;
}
}

const TrackQualityLevel* getLevel (int id)
{
    return id >= 1 && id <= numLevels ? levels()[(size_t) id - 1] : nullptr;
}

juce::String getCode (int id)
{
    const auto* level = getLevel (id);
    return level != nullptr ? level->getCode() : juce::String();
}

int findId (const juce::String& code)
{
    // The codes of the levels in id order.
    static const char* const codes[numLevels] = { "UN", "BG", "PO", "AV", "GO", "GR", "PE" };
    for (int id = 1; id <= numLevels; ++id)
        if (code == codes[id - 1])
            return id;
    return noLevel;
}

int findLevel (const QualityInputs& inputs)
{
    for (int id = numLevels; id >= 1; --id)
        if (levels()[(size_t) id - 1]->accepts (inputs))
            return id;
    return noLevel;
}
}
}
