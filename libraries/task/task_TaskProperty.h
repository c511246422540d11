#pragma once

// The key and value types of the properties a task publishes.

#include <juce_core/juce_core.h>

namespace task
{
/** Identifies one property of a task (the object library's 64-bit property id). */
using PropertyId = juce::uint64;

/** The value stored under a property id. */
using PropertyValue = juce::var;

/** Whether two property values are the same (same type and content). */
inline bool samePropertyValue (const PropertyValue& a, const PropertyValue& b)
{
    return a.equalsWithSameType (b);
}
}
