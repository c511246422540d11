#include <tracks_db/tracks_db_TrackRowValues.h>

#include <tracks_db/tracks_db_AnalysisStatus.h>

#include <lube/objects/lube_ColourObject.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_ObjectType.h>

#include <tracks/tracks_TrackProperties.h>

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
            value.integer = source.isNumeric() ? (int64_t) std::llround (source.getNumeric())
                                               : (int64_t) parseAnalysisStatus (source.serialize());
            return true;
        case StoredForm::colour:
            if (auto* colour = dynamic_cast<const lube::ColourObject*> (source.getObject()))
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
        case StoredForm::none:
            break;
    }
    return false;
}

lube::Value TrackRowValues::toValue (uint64_t property, const MusicValue& value)
{
    switch (getStoredForm (property))
    {
        case StoredForm::text:     return lube::Value (value.text);
        case StoredForm::int32:
        case StoredForm::quality:
        case StoredForm::analysis: return lube::Value ((int) value.integer);
        case StoredForm::flag:     return lube::Value (value.integer != 0);
        case StoredForm::real:
        case StoredForm::gain:     return lube::Value (value.real);
        case StoredForm::int64:
            if (isDateProperty (property))
                return lube::Value::of<lube::DateAndTimeType> (value.integer);
            return lube::Value (value.integer);
        case StoredForm::colour:
        {
            const lube::ColourObject colour (juce::Colour ((uint32_t) value.integer));
            return lube::Value (lube::TypeTag<lube::ColourObjectType>(), &colour);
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
