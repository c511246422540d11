#include <tracks/tracks_SamplePadTypes.h>

#include <lube/types/lube_Types.h>

#include <iterator>

namespace tracks
{
namespace
{
/** The table's entry for the value; empty outside the table. */
template <size_t n>
const char* entryOf (const char* const (&table)[n], int32_t value)
{
    return value >= 0 && (size_t) value < n ? table[value] : "";
}
} // namespace

juce::String WarpModeType::prettyPrint (const Data& data) const
{
    static const char* const texts[] = { "Speed", "Master Tempo", "None (disabled)" };
    const juce::String text (entryOf (texts, read (data)));
    return text.isEmpty() ? text : juce::translate (text);
}

int32_t SamplePadIndexType::compare (const Data& a, const Data& b) const
{
    const auto x = read (a), y = read (b);
    if (x == 0)
        return y;
    if (y == 0)
        return -x;
    return x - y;
}

juce::String SamplePadIndexType::prettyPrint (const Data& data) const
{
    const auto pad = read (data);
    return pad > 0 ? juce::String (pad) : juce::String();
}

juce::String RollingFrequencyType::prettyPrint (const Data& data) const
{
    static const char* const texts[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "Full" };
    return entryOf (texts, read (data));
}

juce::String PlaybackModeType::prettyPrint (const Data& data) const
{
    static const char* const texts[] = { "Loop", "1-Shot", "Hold" };
    return entryOf (texts, read (data));
}

void registerSamplePadTypes()
{
    auto& types = *lube::Types::getInstance();
    types.add (&SamplePadIndexType::instance(), "SamplePadIndex", lube::Id (3013));
    types.add (&WarpModeType::instance(), "WarpMode", lube::Id (3014));
    types.add (&RollingFrequencyType::instance(), "RollingFrequency", lube::Id (3015));
    types.add (&PlaybackModeType::instance(), "PlaybackMode", lube::Id (3016));
}
} // namespace tracks
