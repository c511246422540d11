#include <tracks/tracks_TagFields.h>

#include <tracks/tracks_TrackProperties.h>

#include <cmath>

namespace tracks
{
juce::String tagTextOf (const lube::Value& value) { return value.isVoid() ? juce::String() : value.serialize(); }

int tagNumberOf (const lube::Value& value) { return value.isVoid() ? 0 : (int) std::llround (value.getNumeric()); }

bool setTagField (TrackFileInfo& i, uint64_t property, const lube::Value& value)
{
    namespace p = property;
    const auto text = [&value] { return tagTextOf (value); };
    const auto number = [&value] { return tagNumberOf (value); };
    switch (property)
    {
        case p::name: return i.setTitle (text());
        case p::artist: return i.setArtist (text());
        case p::album: return i.setAlbum (text());
        case p::genre: return i.setGenre (text());
        case p::comments: return i.setComments (text());
        case p::year: return i.setYear (number());
        case p::rating: return i.setRating (number());
        case p::counter: return i.setPlayCount (number());
        case p::bpm: return i.setBpm (value.isVoid() ? 0.0 : value.getNumeric());
        case p::track: return i.setTrackNumber (number());
        case p::remixedBy: return i.setRemixer (text());
        case p::producer: return i.setProducer (text());
        case p::label: return i.setLabel (text());
        case p::key: return i.setKey (text());
        case p::gainDb: return i.setGain (value.isVoid() ? 0.0f : (float) value.getNumeric());
        case p::grouping: return i.setGrouping (text());
        case p::albumArtist: return i.setAlbumArtist (text());
        case p::disc: return i.setDisc ((int16_t) number());
        case p::mixName: return i.setMixName (text());
        case p::originalArtist: return i.setOriginalArtist (text());
        default: return false;
    }
}
} // namespace tracks
