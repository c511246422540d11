#pragma once

// Text forms of numbers shared by the numeric and time types, read from the
// token stream of the value scanner.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace lube
{
class NumericRange;
class TextSearch;
class TokenStream;

namespace numbertext
{
/** The number with at most nine significant digits ("%.9g"), exponent
    notation for large and small magnitudes. The exponent is written without
    "+" and leading zeros (3e9, 1e-5), so that the value scanner reads it back
    as the number followed by one identifier ("e9") or by "e" and an integer. */
juce::String formatReal (double x);

/** Reads one integer token whose value lies in [low, high]; a number outside
    the range is refused (false), not cut. Any other token is left in the stream. */
bool readSigned (TokenStream& stream, int64_t low, int64_t high, int64_t& out);

/** Reads one integer token whose value lies in [0, high]. */
bool readUnsigned (TokenStream& stream, uint64_t high, uint64_t& out);

/** Reads a real number: an optional "-" token (the scanner splits -0.5 into
    "-" and 0.5), a decimal-number token or an integer token (of any size),
    and an optional exponent as formatReal writes it (also "e" followed by
    "+digits" at the end of a text). "inf" and "nan" are read as well.
    False when the tokens do not form a number or it is not finite while the
    text says so (1e999 is refused, not taken as infinity). */
bool readReal (TokenStream& stream, double& out);

/** A duration as [hh:]mm:ss, with ":mmm" milliseconds when asked; empty
    when it has no whole millisecond. A negative duration is written as its
    magnitude preceded by "-". */
juce::String formatDuration (double seconds, bool withMilliseconds);

/** Sets the range record to default 0, step 0.01 and the open interval (low, high). */
void fillNumericRange (NumericRange& range, double low, double high);

/** The text search's verdict on a display text. */
bool searchMatches (const TextSearch& search, const juce::String& text);
}
}
