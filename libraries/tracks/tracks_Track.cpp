#include "tracks_Track.h"

#include "tracks_TrackProperties.h"

namespace tracks
{
Track::Track (stuff::Rows* ownerToUse) : stuff::Row (ownerToUse), status (lube::Value::of<TrackStatusType> (TrackStatus())) {}

Track::~Track() = default;

uint32_t Track::getFlags() const
{
    auto flags = stuff::Row::getFlags() | trackFlag;
    if (status.get<TrackStatusType>().contains (missingFileKind))
        flags |= missingFileFlag;
    return flags;
}

void Track::setBeatGrid (const BeatGridBase&) {}
void Track::setCueLoops (const CueLoops&) {}
void Track::setArtwork (const lube::Value&, int) {}

juce::String Track::getFilePath() const
{
    const auto& path = getValue (lube::Id (property::fullpath));
    return path.isVoid() ? juce::String() : path.serialize();
}

void Track::loadArtwork (lube::Value& artwork)
{
    artwork = getSourceTrack()->getValue (lube::Id (property::artwork));
}

TrackStatus Track::getStatus() const
{
    return status.get<TrackStatusType>();
}

void Track::storeStatus (const TrackStatus& newStatus)
{
    status.set<TrackStatusType> (newStatus);
    notifyChanged (lube::Id (property::status), status);
}

void Track::setStatus (const TrackStatus& newStatus)
{
    if (newStatus == status.get<TrackStatusType>())
        return;
    storeStatus (newStatus);
}

void Track::addStatusItem (int32_t kind, float parameter)
{
    auto copy = getStatus();
    if (copy.setItem (kind, parameter))
        setStatus (copy);
}

void Track::removeStatusItem (int32_t kind)
{
    auto copy = getStatus();
    copy.removeItem (kind);
    setStatus (copy);
}

void Track::setStatusItemParameter (int32_t kind, float parameter)
{
    auto copy = getStatus();
    auto item = copy.getItem (kind);
    if (item == nullptr)
        return;
    item->setParameter (parameter);
    storeStatus (copy);
}

void Track::mergeSourceStatus()
{
    auto* source = getSourceTrack();
    auto copy = getStatus();
    if (auto* factory = TrackStatusFactory::getInstance(); factory != nullptr && source != nullptr)
        factory->updateTrackStatus (source->status.get<TrackStatusType>(), copy);
    storeStatus (copy);
}

const juce::String& Track::getClassName() const
{
    static const juce::String name ("Track");
    return name;
}

juce::String Track::getPresentedText (uint64_t property) const
{
    const auto& value = getValue (lube::Id (property));
    return value.isDefined() ? value.getPresentationText() : juce::String();
}
}
