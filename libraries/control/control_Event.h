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
    virtual Event* clone() const = 0;
    virtual juce::uint32 getKey() const = 0;
};
}
