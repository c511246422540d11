#pragma once

// Where a file that cannot be read is kept, so that nothing the user made is
// lost and the next start does not meet it again: "<name>.bad-YYYYMMDD-HHMMSS"
// beside it (with "-2", "-3"... when that name is taken). Any thread.

#include <juce_core/juce_core.h>

namespace core
{
/** Moves the file to its set-aside name (a copy and a delete where a move
    fails); the new place, or no file when it could not be moved. */
juce::File setAsideUnreadableFile (const juce::File& file);
} // namespace core
