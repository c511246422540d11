#include "skarn_TextHelpers.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uclean.h>
#include <unicode/unorm2.h>

#include <memory>
#include <vector>

namespace skarn
{
namespace
{
std::vector<UChar> toUtf16 (const juce::String& text)
{
    std::vector<UChar> units;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x10000)
        {
            const auto v = (juce::uint32) c - 0x10000;
            units.push_back ((UChar) (0xD800 + (v >> 10)));
            units.push_back ((UChar) (0xDC00 + (v & 0x3FF)));
        }
        else
        {
            units.push_back ((UChar) c);
        }
    }
    return units;
}

juce::String fromUtf16 (const UChar* units, int32_t length)
{
    std::vector<juce::CharPointer_UTF16::CharType> copy (units, units + length);
    copy.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (copy.data()));
}

// The characters as the bytes they stand for (each is at most 255).
std::vector<char> toLatin1Bytes (const juce::String& text)
{
    std::vector<char> bytes;
    bytes.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        bytes.push_back ((char) (unsigned char) p.getAndAdvance());
    return bytes;
}

struct DetectorCloser { void operator() (UCharsetDetector* d) const { ucsdet_close (d); } };
struct ConverterCloser { void operator() (UConverter* c) const { ucnv_close (c); } };
}

juce::String composeCharacters (const juce::String& text)
{
    if (text.isEmpty())
        return text;

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance (&status);
    if (U_FAILURE (status) || nfc == nullptr)
        return text;

    const auto source = toUtf16 (text);
    const auto sourceLength = (int32_t) source.size();

    // Composition never makes a text longer in code units, but keep room.
    std::vector<UChar> result ((size_t) sourceLength + 16);
    int32_t length = unorm2_normalize (nfc, source.data(), sourceLength, result.data(), (int32_t) result.size(), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
    {
        status = U_ZERO_ERROR;
        result.resize ((size_t) length + 1);
        length = unorm2_normalize (nfc, source.data(), sourceLength, result.data(), (int32_t) result.size(), &status);
    }

    if (U_FAILURE (status))
        return text;
    return fromUtf16 (result.data(), length);
}

juce::String convertWithCharsetDetection (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() > 255)
            return text;

    // The detector needs some length to be sure: the text is repeated.
    juce::String sample (text);
    while (sample.length() < 100)
        sample = sample + " " + sample;

    const auto sampleBytes = toLatin1Bytes (sample);
    const auto textBytes = toLatin1Bytes (text);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector (ucsdet_open (&status));
    if (U_FAILURE (status) || detector == nullptr)
        return text;

    ucsdet_setText (detector.get(), sampleBytes.data(), (int32_t) sampleBytes.size(), &status);
    const UCharsetMatch* match = ucsdet_detect (detector.get(), &status);
    if (U_FAILURE (status) || match == nullptr)
        return text;

    const int32_t confidence = ucsdet_getConfidence (match, &status);
    const char* charsetName = ucsdet_getName (match, &status);
    if (U_FAILURE (status) || confidence <= 39 || charsetName == nullptr)
        return text;

    std::unique_ptr<UConverter, ConverterCloser> converter (ucnv_open (charsetName, &status));
    if (U_FAILURE (status) || converter == nullptr)
        return text;

    // Up to two code units per byte, plus the terminator.
    std::vector<UChar> result (textBytes.size() * 2 + 2);
    const int32_t length = ucnv_toUChars (converter.get(), result.data(), (int32_t) result.size(), textBytes.data(),
                                          (int32_t) textBytes.size(), &status);
    if (U_FAILURE (status))
        return text;

    return fromUtf16 (result.data(), length);
}

void releaseCharsetDetection()
{
    u_cleanup();
}

int tokenizeQuoted (juce::StringArray& tokens, const juce::String& text, bool preserveQuotes, bool keepQuotes)
{
    if (text.isEmpty())
        return 0;

    const juce::String separators (" \n\r\t");

    if (! (preserveQuotes && ! keepQuotes))
    {
        const int before = tokens.size();
        tokens.addTokens (text, separators, preserveQuotes ? "\"" : "");
        return tokens.size() - before;
    }

    int added = 0;
    juce::String token;
    bool sawQuote = false;
    juce::juce_wchar openQuote = 0;

    const auto endToken = [&]
    {
        tokens.add (sawQuote ? token.substring (1, token.length() - 1) : token);
        ++added;
        token.clear();
        sawQuote = false;
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (openQuote != 0)
        {
            if (c == openQuote)
                openQuote = 0;
            token << juce::String::charToString (c);
        }
        else if (c == '"')
        {
            openQuote = c;
            sawQuote = true;
            token << juce::String::charToString (c);
        }
        else if (separators.containsChar (c))
        {
            endToken();
        }
        else
        {
            token << juce::String::charToString (c);
        }
    }

    endToken();
    return added;
}
}
