#pragma once

// String helpers of the widget library: quoting with escapes, tokenising,
// UTF-8 decoding.

#include <juce_core/juce_core.h>

namespace skarn
{
/** Drops the first and last characters (the quotes, unchecked), then turns
    each escape + quote into the quote and each doubled escape into one escape.
    A text shorter than two characters gives the empty text. */
juce::String decodeString (const juce::String& text, juce::juce_wchar quote, juce::juce_wchar escape);

/** Doubles every escape, puts the escape before every quote and encloses the
    whole in quotes. */
juce::String encodeString (const juce::String& text, juce::juce_wchar quote, juce::juce_wchar escape);

/** Every line feed and carriage return replaced by one blank each (a CR LF
    pair gives two: the length stays). */
juce::String lineBreaksToSpaces (const juce::String& text);

/** 10 to 29 letters drawn from "a" to "y" ("z" never comes) with the
    process-wide random generator: keys that are tried until one is unused. */
juce::String randomLowercaseString();

/** Every run of white space (leading and trailing runs too) made one blank. */
juce::String collapseWhitespace (const juce::String& text);

/** True for a letter followed by letters, digits, "_" or "-" (letters and
    digits as the C library's wide-character tests classify them); false for
    the empty text. */
bool isIdentifier (const juce::String& text);

/** Splits the text at blanks, tabs, carriage returns and line feeds outside
    double quotes and appends the tokens (quoted ones without their quotes).
    Every separator ends a token, so two in a row give an empty token; an empty
    text adds nothing. Returns the number of tokens added. */
int tokenizeQuoted (juce::StringArray& tokens, const juce::String& text);

/** The bytes read as UTF-8; a leading byte-order mark is skipped. Bytes that
    are not UTF-8 are read one character each (as Latin-1). */
juce::String stringFromUtf8 (const void* bytes, size_t size);

/** The same for a piece of text rather than a whole file (a line, a field, a
    database column): a leading byte-order mark is kept as a character. Use it
    for bytes from outside, which may be anything: the framework's own UTF-8
    constructors assert on invalid bytes and read past the end of a character
    cut short. */
juce::String stringFromUtf8OrLatin1 (const void* bytes, size_t size);

/** Everything from the stream's position to its end, read as UTF-8 (Latin-1
    where the bytes are not UTF-8); a leading byte-order mark is skipped. */
juce::String readTextFile (juce::InputStream& in);

/** Appends the pieces of the text cut at any of the separator characters (as
    TextLines cuts it). Without keepEmpty, every string of the array that is
    empty or only white space is removed afterwards, the ones it held before
    the call included. */
void splitLines (const juce::String& text, juce::StringArray& lines, const juce::String& separators, bool keepEmpty);

/** splitLines at line feeds and carriage returns; with trim, every string of
    the array is trimmed before the empty ones go. */
void splitAtLineBreaks (const juce::String& text, juce::StringArray& lines, bool trim, bool keepEmpty);

/** The bytes read as stringFromUtf8 reads them, split at line breaks, each
    line trimmed and no empty line kept. */
void splitUtf8Lines (const void* bytes, size_t size, juce::StringArray& lines);

/** A time span of seconds as minutes (at least two digits), ":", seconds (two
    digits), ":", milliseconds (three digits): 187.045 gives "03:07:045". */
juce::String formatMinutesSeconds (double seconds);

/** The same text from a whole number of milliseconds, without the rounding
    of a detour through seconds (1001 gives "00:01:001"). */
juce::String formatMinutesSecondsFromMilliseconds (int64_t milliseconds);

/** A text cut at a set of separator characters: every separator ends a piece,
    so n separators give n + 1 pieces (two separators in a row give an empty
    piece between them, the empty text one empty piece). Indices count
    characters. */
class TextLines
{
public:
    TextLines (const juce::String& text, const juce::String& separators);

    /** Stores the text and splits it again, unless it is the stored one. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** Rebuilds the list of separator positions. */
    void split();

    int getNumLines() const noexcept { return separatorIndices.size() + 1; }

    /** Walks the pieces in order; getIndex() is -1 once the last was given. */
    class Iterator
    {
    public:
        explicit Iterator (const TextLines& linesToUse) noexcept : lines (linesToUse) {}

        /** The next piece; call while getIndex() is not -1. */
        juce::String next();
        int getIndex() const noexcept { return index; }
        bool hasNext() const noexcept { return index != -1; }

    private:
        int index = 0;
        int start = 0;
        const TextLines& lines;
    };

private:
    juce::String separators;
    juce::String text;
    juce::Array<int> separatorIndices;
};
} // namespace skarn
