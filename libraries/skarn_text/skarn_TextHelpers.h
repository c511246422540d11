#pragma once

// Text helpers: repairing tag text (Unicode composition and character-set
// detection), and splitting a text into tokens with quoted parts.

#include <juce_core/juce_core.h>

namespace skarn
{
/** The text in Unicode canonical composition (NFC). An empty text, or one the
    conversion fails on, comes back unchanged. */
juce::String composeCharacters (const juce::String& text);

/** For tag text whose bytes were read as Latin-1: when every character is at
    most 255, the characters are taken as the original bytes, their character
    set is detected and, when the detector is confident (40 or more), the bytes
    are converted from that set. In every other case the text comes back
    unchanged. */
juce::String convertWithCharsetDetection (const juce::String& text);

/** Releases the character-set library's global data; once, at shut-down. */
void releaseCharsetDetection();

/** Appends the tokens of the text (separators: blank, line feed, carriage
    return, tab) and returns how many were appended. With preserveQuotes and
    not keepQuotes, double-quoted parts keep their separators and lose their
    quotes; otherwise the framework's tokeniser splits, keeping double-quoted
    parts whole (with their quotes) when preserveQuotes is set. An empty text
    adds nothing. */
int tokenizeQuoted (juce::StringArray& tokens, const juce::String& text, bool preserveQuotes, bool keepQuotes);
}
