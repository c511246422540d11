#pragma once

// A track property's value stored in the matching tag field of a file's
// information: shared by the file tracks and the collection's tag writer.

#include <tracks/tracks_TrackFileInfo.h>

#include <lube/types/lube_Value.h>

#include <cstdint>

namespace tracks
{
/** The value as tag text; empty for a void value. */
juce::String tagTextOf (const lube::Value& value);
/** The value rounded to a whole number; 0 for a void value. */
int tagNumberOf (const lube::Value& value);

/** Stores the value through the setter of the tag field the property names;
    false for a property without a tag field, or when the setter refuses. */
bool setTagField (TrackFileInfo& info, uint64_t property, const lube::Value& value);
} // namespace tracks
