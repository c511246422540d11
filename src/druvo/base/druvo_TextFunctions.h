#pragma once

// Small text functions of the deck and device displays: zero-padded counters,
// UTF-8 resources that may start with a byte-order mark, and plain ASCII for
// the character displays of the control devices.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace druvo
{
/** The decimal text of the value after as many "0" as the minimum exceeds
    its digit count, never more than 16: (7, 3) gives "007". */
juce::String toZeroPaddedString (uint64_t value, int minimumDigits);

/** The bytes read as UTF-8; a byte-order mark at the start is skipped when
    more than two bytes are given. */
juce::String textFromUtf8 (const void* bytes, size_t size);

/** The text in plain ASCII through ICU's converter: a character without an
    ASCII form becomes the converter's substitution character (0x1A). Safe on
    any thread: every call converts in buffers of its own. */
juce::String encodeDisplayText (const juce::String& text);
}
