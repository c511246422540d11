#include <lube/text/lube_TokenReaders.h>

#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>
#include <skarn_text/skarn_Strings.h>

#include <limits>

namespace lube::tokenreaders
{
namespace
{
bool digitsToUint64 (juce::String::CharPointerType p, uint64_t& out)
{
    if (p.isEmpty())
        return false;

    uint64_t value = 0;
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            return false;
        const auto digit = (uint64_t) (c - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }

    out = value;
    return true;
}
}

bool decimalToUint64 (const juce::String& text, uint64_t& out)
{
    return digitsToUint64 (text.getCharPointer(), out);
}

bool decimalToInt64 (const juce::String& text, int64_t& out)
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    uint64_t magnitude = 0;
    if (! digitsToUint64 (p, magnitude))
        return false;

    const auto limit = (uint64_t) std::numeric_limits<int64_t>::max();
    if (negative)
    {
        if (magnitude > limit + 1)
            return false;
        out = magnitude == limit + 1 ? std::numeric_limits<int64_t>::min() : -(int64_t) magnitude;
    }
    else
    {
        if (magnitude > limit)
            return false;
        out = (int64_t) magnitude;
    }

    return true;
}

bool readInt32 (TokenStream& stream, int32_t& out)
{
    if (stream.peek (1) != tokenkinds::integer)
        return false;

    juce::String text;
    stream.next (text);

    int64_t value = 0;
    if (! decimalToInt64 (text, value) || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max())
        return false;

    out = (int32_t) value;
    return true;
}

IdRead readId (TokenStream& stream, uint64_t& out)
{
    if (! stream.accept (tokenkinds::at))
        return IdRead::missing;

    if (stream.peek (1) != tokenkinds::integer)
        return IdRead::missing;

    juce::String text;
    stream.next (text);

    uint64_t value = 0;
    if (! decimalToUint64 (text, value))
        return IdRead::refused;

    out = value;
    return IdRead::ok;
}

bool readStringToken (TokenStream& stream, juce::String& out)
{
    const auto kind = stream.peek (1);
    if (kind != tokenkinds::identifier && kind != tokenkinds::string)
        return false;

    juce::String text;
    stream.next (text);

    if (kind == tokenkinds::string)
        text = skarn::lineBreaksToSpaces (skarn::decodeString (text, '"', '\\').trim());

    out = text;
    return true;
}

bool isPlainIdentifier (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    StringTextSource source (text, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());
    juce::String token;
    return stream.next (token) == tokenkinds::identifier && token == text && stream.peek (1) == tokenkinds::end;
}
}
