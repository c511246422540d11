#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace control
{
/** A device event (a key press or a MIDI message) with the 32-bit key by which
    mapping sets find its mapping. */
class Event
{
public:
    virtual ~Event() = default;
    /** A new copy that the caller owns. */
    virtual Event* clone() const = 0;
    /** The value by which mappings are found. */
    virtual int getKey() const = 0;
    virtual juce::String getName (bool /*pretty*/) const { return {}; }
    virtual juce::String getDescription (bool /*pretty*/) const { return {}; }
    /** A new element that the caller owns, or null. */
    virtual juce::XmlElement* toXml() const { return nullptr; }
    virtual bool fromXml (const juce::XmlElement*) { return false; }
};
}
