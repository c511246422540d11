#include "skarn_Strings.h"

#include <limits>

namespace skarn
{
juce::String decodeString (const juce::String& text, juce::juce_wchar quote, juce::juce_wchar escape)
{
    const int length = text.length();
    if (length < 2)
        return {};

    const juce::String q = juce::String::charToString (quote);
    const juce::String e = juce::String::charToString (escape);
    return text.substring (1, length - 1).replace (e + q, q).replace (e + e, e);
}

juce::String encodeString (const juce::String& text, juce::juce_wchar quote, juce::juce_wchar escape)
{
    const juce::String q = juce::String::charToString (quote);
    const juce::String e = juce::String::charToString (escape);
    return q + text.replace (e, e + e).replace (q, e + q) + q;
}

juce::String lineBreaksToSpaces (const juce::String& text)
{
    return text.replaceCharacters ("\r\n", "  ");
}

juce::String randomLowercaseString()
{
    auto& random = juce::Random::getSystemRandom();
    const int length = 10 + random.nextInt (20);
    juce::String result;
    result.preallocateBytes ((size_t) length);
    for (int i = 0; i < length; ++i)
        result << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (25)));
    return result;
}

juce::String readTextFile (juce::InputStream& in)
{
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes);
    return stringFromUtf8 (bytes.getData(), bytes.getSize());
}

void splitLines (const juce::String& text, juce::StringArray& lines, const juce::String& separators, bool keepEmpty)
{
    const TextLines pieces (text, separators);
    for (TextLines::Iterator it (pieces); it.hasNext();)
        lines.add (it.next());
    if (! keepEmpty)
        lines.removeEmptyStrings (true);
}

void splitAtLineBreaks (const juce::String& text, juce::StringArray& lines, bool trim, bool keepEmpty)
{
    splitLines (text, lines, "\n\r", true);
    if (trim)
        lines.trim();
    if (! keepEmpty)
        lines.removeEmptyStrings (true);
}

void splitUtf8Lines (const void* bytes, size_t size, juce::StringArray& lines)
{
    splitAtLineBreaks (stringFromUtf8 (bytes, size), lines, true, false);
}

bool isIdentifier (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (p.isEmpty() || ! juce::CharacterFunctions::isLetter (p.getAndAdvance()))
        return false;
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (! juce::CharacterFunctions::isLetterOrDigit (c) && c != '_' && c != '-')
            return false;
    }
    return true;
}

juce::String collapseWhitespace (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    bool inRun = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            if (! inRun)
                result << ' ';
            inRun = true;
        }
        else
        {
            result << juce::String::charToString (c);
            inRun = false;
        }
    }
    return result;
}

int tokenizeQuoted (juce::StringArray& tokens, const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    int added = 0;
    juce::String current;
    bool inQuotes = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"')
            inQuotes = ! inQuotes;
        else if (! inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            tokens.add (current);
            current.clear();
            ++added;
        }
        else
            current << juce::String::charToString (c);
    }

    tokens.add (current);
    return added + 1;
}

juce::String stringFromUtf8 (const void* bytes, size_t size)
{
    auto* b = static_cast<const unsigned char*> (bytes);
    if (b == nullptr)
        return {};

    if (size > 2 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
    {
        b += 3;
        size -= 3;
    }
    return stringFromUtf8OrLatin1 (b, size);
}

juce::String stringFromUtf8OrLatin1 (const void* bytes, size_t size)
{
    auto* b = static_cast<const unsigned char*> (bytes);
    if (b == nullptr || size == 0)
        return {};
    const auto* chars = reinterpret_cast<const char*> (b);
    if (size < (size_t) std::numeric_limits<int>::max() && juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return juce::String::fromUTF8 (chars, (int) size);

    // Not UTF-8 (or cut inside a character): each byte is its own character,
    // so nothing is read past the end and no byte is lost.
    juce::String latin1;
    latin1.preallocateBytes (size * 2);
    for (size_t i = 0; i < size; ++i)
        latin1 += juce::String::charToString ((juce::juce_wchar) b[i]);
    return latin1;
}

namespace
{
juce::String formatTimeParts (int64_t minutes, int64_t seconds, int64_t milliseconds)
{
    return juce::String (minutes).paddedLeft ('0', 2) + ":" + juce::String (seconds).paddedLeft ('0', 2) + ":"
           + juce::String (milliseconds).paddedLeft ('0', 3);
}
}

juce::String formatMinutesSeconds (double seconds)
{
    const auto wholeSeconds = (int64_t) seconds;
    return formatTimeParts ((int64_t) (seconds / 60.0), wholeSeconds % 60, (int64_t) (seconds * 1000.0) % 1000);
}

juce::String formatMinutesSecondsFromMilliseconds (int64_t milliseconds)
{
    return formatTimeParts (milliseconds / 60000, (milliseconds / 1000) % 60, milliseconds % 1000);
}

TextLines::TextLines (const juce::String& t, const juce::String& seps) : separators (seps), text (t)
{
    split();
}

void TextLines::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    split();
}

void TextLines::split()
{
    separatorIndices.clearQuick();
    int i = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++i)
        if (separators.containsChar (p.getAndAdvance()))
            separatorIndices.add (i);
}

juce::String TextLines::Iterator::next()
{
    if (index < 0)
        return {};

    const auto& text = lines.text;
    if (index < lines.separatorIndices.size())
    {
        const int end = lines.separatorIndices.getUnchecked (index++);
        auto piece = text.substring (start, end);
        start = end + 1;
        return piece;
    }
    index = -1;
    return text.substring (start);
}
} // namespace skarn
