#pragma once

// The key and value types of the properties a task publishes.

#include <lube/selections/lube_Id.h>
#include <lube/types/lube_Value.h>

namespace task
{
/** Identifies one property of a task (the object library's 64-bit property id). */
using PropertyId = lube::Id;

/** The value stored under a property id. */
using PropertyValue = lube::Value;

/** Whether two property values are the same (same type and content). */
inline bool samePropertyValue (const PropertyValue& a, const PropertyValue& b)
{
    return a == b;
}
}
