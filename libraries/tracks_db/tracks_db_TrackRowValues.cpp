#include <tracks_db/tracks_db_TrackRowValues.h>

#include <tracks_db/tracks_db_AnalysisStatus.h>

#include <lube/objects/lube_ColourLabelObject.h>
#include <stuff/stuff_RatingType.h>
#include <lube/objects/lube_ImageObject.h>
#include <lube/objects/lube_ColourObject.h>
#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_ObjectType.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <cmath>

namespace tracks_db
{
namespace
{
namespace p = tracks::property;

using CueLoopsRefType = lube::ObjectRefType<tracks::CueLoops>;

bool isDateProperty (uint64_t property)
{
    return property == p::dateCreated || property == p::dateModified || property == p::dateReleased
           || property == p::lastPlayedDate || property == p::dateAdded;
}

// The value types the track rows give for each property.
lube::Value textValue (uint64_t property, const juce::String& text)
{
    switch (property)
    {
        case p::genre:         return lube::Value::of<tracks::GenreType> (text);
        case p::comments:      return lube::Value::of<lube::LimitedTextType> (text);
        case p::key:           return lube::Value::of<tracks::KeyType> (text);
        case p::fullpath:
        case p::fileName:      return lube::Value::of<lube::StringType> (text);
        case p::videoResolution: return lube::Value::of<tracks::ResolutionType> (text);
        case p::aspectRatio:   return lube::Value::of<tracks::AspectRatioType> (text);
        case p::colorBitDepth: return lube::Value::of<tracks::ColorBitDepthType> (text);
        default:               return lube::Value::of<lube::LimitedInsensitiveStringType> (text);
    }
}

lube::Value int32Value (uint64_t property, int64_t stored)
{
    const auto v = (int32_t) stored;
    switch (property)
    {
        case p::year:         return lube::Value::of<tracks::YearType> (v);
        case p::rating:       return lube::Value::of<stuff::RatingType> (v);
        case p::counter:      return lube::Value::of<tracks::PlayCountType> (v);
        case p::track:        return lube::Value::of<tracks::TrackIndexType> (v);
        case p::fileType:     return lube::Value::of<tracks::FileFormatType> (v);
        case p::bitrate:
        case p::videoBitrate: return lube::Value::of<tracks::BitRateType> (v);
        case p::disc:         return lube::Value::of<tracks::DiscType> ((int16_t) juce::jlimit<int32_t> (INT16_MIN, INT16_MAX, v));
        case p::bitdepth:     return lube::Value::of<tracks::BitDepthType> ((uint32_t) v);
        case p::mediaType:    return lube::Value::of<tracks::MediaTypeType> (v);
        default:              return lube::Value (v);
    }
}

lube::Value realValue (uint64_t property, double v)
{
    switch (property)
    {
        case p::bpm:        return lube::Value::of<tracks::TempoType> (v);
        case p::sampleRate: return lube::Value::of<lube::SampleRateType> (v);
        case p::duration:   return lube::Value::of<lube::RelativeTimeType> (v);
        case p::frameRate:  return lube::Value::of<tracks::FrameRateType> (v);
        default:            return lube::Value (v);
    }
}
}

bool TrackRowValues::fromValue (uint64_t property, const lube::Value& source, MusicValue& value)
{
    if (source.isVoid())
        return false;

    switch (getStoredForm (property))
    {
        case StoredForm::text:
            value.text = source.serialize();
            return true;
        case StoredForm::int32:
        case StoredForm::quality:
            value.integer = (int64_t) std::llround (source.getNumeric());
            return true;
        case StoredForm::flag:
            value.integer = source.isLogic() ? (source.getLogic() ? 1 : 0) : (source.getNumeric() != 0.0 ? 1 : 0);
            return true;
        case StoredForm::real:
        case StoredForm::gain:
            value.real = source.getNumeric();
            return true;
        case StoredForm::int64:
            value.integer = isDateProperty (property) ? (int64_t) source.getDate().toMilliseconds()
                                                      : (int64_t) std::llround (source.getNumeric());
            return true;
        case StoredForm::analysis:
            if (source.is<AnalysisStatusType>())
                value.integer = source.get<AnalysisStatusType>().getKind();
            else
                value.integer = source.isNumeric() ? (int64_t) std::llround (source.getNumeric())
                                                   : (int64_t) AnalysisStatus::kindOf (source.serialize());
            return true;
        case StoredForm::colour:
            if (auto* label = dynamic_cast<const lube::ColourLabelObject*> (source.getObject()))
                value.integer = label->getColour().getARGB();
            else if (auto* colour = dynamic_cast<const lube::ColourObject*> (source.getObject()))
                value.integer = colour->getColour().getARGB();
            else
                value.integer = (int64_t) (uint32_t) std::llround (source.getNumeric());
            return true;
        case StoredForm::cueLoops:
            if (auto* cues = dynamic_cast<const tracks::CueLoops*> (source.getObject()))
            {
                value.cueLoops = std::make_shared<tracks::CueLoops> (*cues);
                return true;
            }
            return false;
        case StoredForm::artwork:
            // The picture as PNG (none: NULL), made on the caller's thread.
            if (auto* image = dynamic_cast<const lube::ImageObject*> (source.getObject()))
                image->writePng (value.bytes);
            return true;
        case StoredForm::none:
            break;
    }
    return false;
}

lube::Value TrackRowValues::toValue (uint64_t property, const MusicValue& value)
{
    switch (getStoredForm (property))
    {
        case StoredForm::text:     return textValue (property, value.text);
        case StoredForm::int32:    return int32Value (property, value.integer);
        case StoredForm::quality:  return lube::Value::of<tracks::TrackQualityType> ((int32_t) value.integer);
        case StoredForm::analysis: return makeAnalysisStatusValue (AnalysisStatus::ofKind ((int) value.integer));
        case StoredForm::flag:     return lube::Value::of<lube::PrettyBoolSelectorType> (value.integer != 0);
        case StoredForm::real:     return realValue (property, value.real);
        case StoredForm::gain:     return lube::Value::of<tracks::GainType> ((float) value.real);
        case StoredForm::int64:
            if (property == p::dateReleased)
                return lube::Value::of<lube::DateType> (value.integer);
            if (isDateProperty (property))
                return lube::Value::of<lube::DateAndTimeType> (value.integer);
            if (property == p::size)
                return lube::Value::of<lube::BytesType> (value.integer);
            return lube::Value (value.integer);
        case StoredForm::colour:
        {
            // The colour tag: the palette's editor and painting.
            const lube::ColourLabelObject colour (juce::Colour ((uint32_t) value.integer));
            return lube::Value (lube::TypeTag<lube::ColourLabelObjectType>(), &colour);
        }
        case StoredForm::cueLoops:
        {
            core::Ref<tracks::CueLoops> cues (value.cueLoops != nullptr ? new tracks::CueLoops (*value.cueLoops)
                                                                        : new tracks::CueLoops());
            return lube::Value (lube::TypeTag<CueLoopsRefType>(), cues);
        }
        case StoredForm::artwork:
        case StoredForm::none:
            break;
    }
    return {};
}

bool TrackRowValues::getMusicValue (uint64_t property, MusicValue& value) const
{
    return fromValue (property, track.getValue (lube::Id (property)), value);
}

void TrackRowValues::setMusicValue (uint64_t property, MusicValue value)
{
    track.setValue (lube::Id (property), toValue (property, value));
}
}
