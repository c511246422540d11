#pragma once

// The read callback that every mpg123 reader of the program installs with
// mpg123_replace_reader_handle: its handle is a juce::InputStream.

#include <cstddef>
#include <sys/types.h>

namespace tracks
{
/** Reads up to bytes from the juce::InputStream behind handle into destination;
    returns the number of bytes the stream delivered (0 at its end, never negative
    for a valid stream; -1 for a null handle or destination). */
ssize_t mpg123StreamRead (void* handle, void* destination, size_t bytes);
} // namespace tracks
