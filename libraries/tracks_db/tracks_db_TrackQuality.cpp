#include <tracks_db/tracks_db_TrackQuality.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_SampleRateType.h>
#include <stuff/stuff_Row.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace tracks_db
{
namespace
{
// The typed readers where the row holds the track value type, the numeric
// reading of any other value.
template <class T>
double readNumber (const lube::Value& value)
{
    if (value.is<T>())
        return (double) value.template get<T>();
    return value.isVoid() ? 0.0 : value.getNumeric();
}

int32_t toInt32 (double v)
{
    if (! std::isfinite (v))
        return 0;
    return (int32_t) juce::jlimit<double> ((double) INT32_MIN, (double) INT32_MAX, std::round (v));
}
}

QualityInputs QualityInputs::of (const stuff::Row& track)
{
    namespace p = tracks::property;
    QualityInputs inputs;
    inputs.bitrate = toInt32 (readNumber<tracks::BitRateType> (track.getValue (lube::Id (p::bitrate))));
    inputs.sampleRate = readNumber<lube::SampleRateType> (track.getValue (lube::Id (p::sampleRate)));
    inputs.fileType = toInt32 (readNumber<tracks::FileFormatType> (track.getValue (lube::Id (p::fileType))));
    return inputs;
}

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
// One object of each level for the process, shared with the registry by
// counted reference (never released, so the plain pointers stay good).
const std::array<const TrackQualityLevel*, numLevels>& levels()
{
    static const std::array<const TrackQualityLevel*, numLevels> all = []
    {
        std::array<TrackQualityLevel*, numLevels> made { new UnknownQuality(), new BuggyQuality(), new PoorQuality(),
                                                         new AverageQuality(), new GoodQuality(), new GreatQuality(),
                                                         new PerfectQuality() };
        std::array<const TrackQualityLevel*, numLevels> held {};
        for (size_t i = 0; i < made.size(); ++i)
        {
            made[i]->addRef();
            held[i] = made[i];
        }
        return held;
    }();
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

void registerTrackQualities()
{
    auto* registry = tracks::TrackQualityRegistry::getInstance();
    if (registry == nullptr)
        return;
    for (int id = 1; id <= quality::numLevels; ++id)
    {
        auto* level = const_cast<TrackQualityLevel*> (quality::getLevel (id));
        if (registry->get (id).get() != level)
            registry->add (tracks::TrackQualityRef (level), id);
    }
}
}
