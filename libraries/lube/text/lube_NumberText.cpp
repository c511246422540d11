#include <lube/text/lube_NumberText.h>

#include <core/core_NumberText.h>
#include <lube/types/lube_Range.h>
#include <lube/text/lube_TextSearch.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lube::numbertext
{
namespace
{
bool parseInt64 (const juce::String& text, int64_t& out)
{
    const auto utf8 = text.toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    auto [end, error] = std::from_chars (first, last, out);
    return error == std::errc() && end == last && first != last;
}

bool parseUint64 (const juce::String& text, uint64_t& out)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty() || utf8[0] == '-')
        return false;
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    auto [end, error] = std::from_chars (first, last, out);
    return error == std::errc() && end == last;
}

/** Reads a double from the whole text; out of range is refused. */
bool parseDouble (const std::string& text, double& out)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = std::from_chars (first, last, out, std::chars_format::general);
    return error == std::errc() && end == last;
}

bool isDigits (const juce::String& text, int from)
{
    if (text.length() <= from)
        return false;
    for (int i = from; i < text.length(); ++i)
        if (! juce::CharacterFunctions::isDigit (text[i]))
            return false;
    return true;
}
}

juce::String formatReal (double x)
{
    juce::String text (core::formatNumber (x));

    const int e = text.indexOfChar ('e');
    if (e < 0)
        return text;

    auto mantissa = text.substring (0, e);
    auto exponent = text.substring (e + 1);
    bool negative = false;
    if (exponent.startsWithChar ('+') || exponent.startsWithChar ('-'))
    {
        negative = exponent[0] == '-';
        exponent = exponent.substring (1);
    }
    while (exponent.length() > 1 && exponent[0] == '0')
        exponent = exponent.substring (1);

    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

bool readSigned (TokenStream& stream, int64_t low, int64_t high, int64_t& out)
{
    if (stream.peek (1) != ValueScanner::IntegerNumber)
        return false;

    juce::String text;
    stream.next (text);
    int64_t x = 0;
    if (! parseInt64 (text, x) || x < low || x > high)
        return false;
    out = x;
    return true;
}

bool readUnsigned (TokenStream& stream, uint64_t high, uint64_t& out)
{
    if (stream.peek (1) != ValueScanner::IntegerNumber)
        return false;

    juce::String text;
    stream.next (text);
    uint64_t x = 0;
    if (! parseUint64 (text, x) || x > high)
        return false;
    out = x;
    return true;
}

bool readReal (TokenStream& stream, double& out)
{
    std::string text;
    juce::String token;

    int kind = stream.peek (1);
    if (kind == ValueScanner::Minus)
    {
        const int following = stream.peek (2);
        if (following != ValueScanner::IntegerNumber && following != ValueScanner::DecimalNumber && following != ValueScanner::Identifier)
            return false;
        stream.next (token);
        text += "-";
        kind = following;
    }

    if (kind == ValueScanner::Identifier)
    {
        // Infinity and NaN as "%g" writes them.
        stream.next (token);
        if (token != "inf" && token != "nan")
            return false;
        out = token == "nan" ? std::numeric_limits<double>::quiet_NaN()
                             : (text.empty() ? 1.0 : -1.0) * std::numeric_limits<double>::infinity();
        return true;
    }

    if (kind != ValueScanner::IntegerNumber && kind != ValueScanner::DecimalNumber)
        return false;

    stream.next (token);
    text += token.toStdString();

    // An exponent: "e9" (one identifier), "e" and an integer ("e", "-5"), or
    // "e" and "+9" (the scanner reports a lone "+" as an error token).
    if (stream.peek (1) == ValueScanner::Identifier)
    {
        juce::String word;
        stream.next (word);
        if ((word[0] == 'e' || word[0] == 'E') && isDigits (word, 1))
        {
            text += "e" + word.substring (1).toStdString();
        }
        else if (word == "e" || word == "E")
        {
            juce::String exponent;
            const int exponentKind = stream.next (exponent);
            if (exponentKind == ValueScanner::IntegerNumber)
                text += "e" + exponent.toStdString();
            else if (exponentKind == ValueScanner::Error && exponent.startsWithChar ('+') && isDigits (exponent, 1))
                text += "e" + exponent.substring (1).toStdString();
            else
                return false;
        }
        else
        {
            return false;
        }
    }

    double x = 0;
    if (! parseDouble (text, x) || ! std::isfinite (x))
        return false;
    out = x;
    return true;
}

juce::String formatDuration (double seconds, bool withMilliseconds)
{
    if (! std::isfinite (seconds))
        return {};

    const bool negative = seconds < 0;
    const double s = std::abs (seconds);
    const double totalMs = std::trunc (s * 1000.0);
    if (totalMs == 0)
        return {};

    const auto ms = (int64_t) totalMs;
    const int64_t wholeSeconds = (int64_t) std::trunc (s);
    const int64_t h = wholeSeconds / 3600;
    const int64_t m = (wholeSeconds / 60) % 60;
    const int64_t c = wholeSeconds % 60;

    juce::String text (negative ? "-" : "");
    if (h >= 1)
        text << (h <= 9 ? "0" : "") << juce::String ((juce::int64) h) << ":";
    text << (m < 10 ? "0" : "") << juce::String ((juce::int64) m) << ":";
    text << (c < 10 ? "0" : "") << juce::String ((juce::int64) c);

    if (withMilliseconds)
    {
        const auto part = ms % 1000;
        text << ":" << (part < 100 ? "0" : "") << (part < 10 ? "0" : "") << juce::String ((juce::int64) part);
    }
    return text;
}

void fillNumericRange (NumericRange& range, double low, double high)
{
    range = NumericRange (NumberRange (low, true, high, true), 0.0, 0.01);
}

bool searchMatches (const TextSearch& search, const juce::String& text)
{
    return search.matches (text);
}
}
