#pragma once

// The popularimeter of an MP3 file's ID3v2 tag (frame "POPM"): an owner, a
// rating and a play counter. Other programs read and write it too, so its
// layout binds: the owner in Latin-1, a 0x00 byte, the rating byte, then the
// counter, most significant byte first.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tracks
{
class RatingFrame
{
public:
    /** The owner of the frames the program writes. */
    static constexpr const char* programOwner = "Quorvel";

    /** A frame from its field bytes: fewer than six bytes, or no 0x00 byte,
        give owner "", rating 0 and counter 0; a counter of fewer than four
        bytes is a smaller number, bytes beyond four are ignored. */
    static RatingFrame parseFields (const void* bytes, size_t size);
    /** The field bytes of the frame. */
    juce::MemoryBlock renderFields() const;

    juce::String owner;
    uint8_t rating = 0;
    uint32_t counter = 0;
};
} // namespace tracks
