#include <lube/types/lube_StringType.h>

#include <lube/text/lube_TextSearch.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <array>

namespace lube
{
int32_t StringType::compare (const Data& a, const Data& b) const
{
    const auto& x = read (a);
    const auto& y = read (b);
    return ignoresCase() ? x.compareIgnoreCase (y) : x.compare (y);
}

bool StringType::appendSortText (const Data& data, std::vector<juce::juce_wchar>& buffer) const
{
    // The same code points, one by one, as juce::String::compare and
    // compareIgnoreCase read them. The upper cases of the first 128 code
    // points are asked once; the rest per character.
    const auto& text = read (data);
    if (! ignoresCase())
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            buffer.push_back (*p);
        return true;
    }

    static const auto asciiUpper = []
    {
        std::array<juce::juce_wchar, 128> upper {};
        for (juce::juce_wchar c = 0; c < 128; ++c)
            upper[(size_t) c] = juce::CharacterFunctions::toUpperCase (c);
        return upper;
    }();
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        buffer.push_back ((uint32_t) c < 128 ? asciiUpper[(size_t) c] : juce::CharacterFunctions::toUpperCase (c));
    }
    return true;
}

bool StringType::parse (Data& data, TokenStream& stream) const
{
    const int kind = stream.peek (1);
    if (kind != ValueScanner::Identifier && kind != ValueScanner::String)
        return false;

    juce::String token;
    stream.next (token);
    const auto text = replaceLineBreaks ((kind == ValueScanner::String ? decodeQuoted (token) : token).trim());

    if (auto* p = pointer (data))
        *p = text;
    else
        place (data, text);
    return true;
}

bool StringType::matches (const Data& data, const TextSearch& search) const
{
    return search.matches (read (data));
}

juce::String StringType::replaceLineBreaks (const juce::String& text)
{
    if (! text.containsAnyOf ("\r\n"))
        return text;
    return text.replaceCharacters ("\r\n", "  ");
}

juce::String StringType::collapseWhitespace (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    bool inWhitespace = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            if (! inWhitespace)
                result += ' ';
            inWhitespace = true;
        }
        else
        {
            result += c;
            inWhitespace = false;
        }
    }
    return result;
}

juce::String StringType::decodeQuoted (const juce::String& token)
{
    if (token.length() < 2)
        return {};
    return token.substring (1, token.length() - 1).replace ("\\\"", "\"").replace ("\\\\", "\\");
}

juce::String StringType::encodeQuoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}
}
