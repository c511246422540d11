#include "tracks_TrackListTrack.h"

#include "tracks_TrackProperties.h"

#include <cmath>

namespace tracks
{
TrackListTrack::TrackListTrack (stuff::Rows* ownerToUse, Track* sourceTrack, std::unique_ptr<TrackListTrackModel> entryModel)
    : Track (ownerToUse), source (sourceTrack), entry (entryModel != nullptr ? std::move (entryModel) : std::make_unique<TrackListTrackModel>())
{
    jassert (source != nullptr);
    if (source != nullptr)
    {
        source->addListener (this);
        setStatus (source->getStatus());
    }
}

TrackListTrack::~TrackListTrack()
{
    if (source != nullptr)
        source->removeListener (this);
    entry.reset();
    source = nullptr;
}

void TrackListTrack::positionChanged (int32_t) {}

void TrackListTrack::setSourceTrack (Track* newSource)
{
    if (newSource == nullptr || newSource == source.get())
        return;
    core::Ref<Track> held (newSource);
    if (source != nullptr)
        source->removeListener (this);
    source = held;
    source->addListener (this);
    setStatus (source->getStatus());
}

lube::Id TrackListTrack::getId() const
{
    return lube::Id ((uint64_t) (int64_t) entry->entryId);
}

juce::String TrackListTrack::getLabel() const
{
    return source != nullptr ? source->getLabel() : juce::String();
}

bool TrackListTrack::isColumnEditable (lube::Id column) const
{
    if (column == lube::Id (property::trackNo))
        return false;
    return source != nullptr && source->isColumnEditable (column);
}

const lube::Value& TrackListTrack::getValue (lube::Id column) const
{
    if (column == lube::Id (property::status))
        return getStatusValue();
    if (column == lube::Id (property::trackNo))
        return entry->position;
    if (! isTrackPropertyId (column) || source == nullptr)
        return getEmptyValue();
    return source->getValue (column);
}

bool TrackListTrack::storeValue (lube::Id column, const lube::Value& value)
{
    if (column == lube::Id (property::trackNo))
    {
        if (! value.isNumeric())
            return false;
        const double number = value.getNumeric();
        if (! std::isfinite (number) || number != std::floor (number) || number < (double) std::numeric_limits<int32_t>::min()
            || number > (double) std::numeric_limits<int32_t>::max())
            return false;

        const auto newPosition = (int32_t) number;
        if (newPosition != getPositionValue())
        {
            entry->position.set<lube::Int32Type> (newPosition);
            positionChanged (newPosition);
        }
        return true;
    }

    if (source == nullptr)
        return false;
    return source->setValue (column, value);
}

int32_t TrackListTrack::getPositionValue() const
{
    return (int32_t) entry->position.getNumeric();
}

void TrackListTrack::rowChanged (stuff::Row*, lube::Id column, const lube::Value& value)
{
    if (column == lube::Id (property::status))
        mergeSourceStatus();
    else
        notifyChanged (column, value);
}

const juce::String& TrackListTrack::getClassName() const
{
    static const juce::String name ("TrackListTrack");
    return name;
}
}
