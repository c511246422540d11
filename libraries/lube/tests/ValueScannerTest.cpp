#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Token = std::pair<int, juce::String>;
using ValueTokens = std::vector<Token>;

ValueTokens scanAll (const juce::String& text)
{
    auto& scanner = lube::ValueScanner::getInstance();
    lube::StringTextSource source (text, 0, -1);
    ValueTokens tokens;
    for (int guard = 0; guard < 1000; ++guard)
    {
        juce::String t;
        const int kind = scanner.scan (&source, t);
        tokens.emplace_back (kind, t);
        if (kind == lube::ValueScanner::End)
            break;
    }
    return tokens;
}

struct Case
{
    const char* input; // UTF-8
    ValueTokens expected;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.input; }

class ValueScannerTokens : public ::testing::TestWithParam<Case>
{
};

TEST_P (ValueScannerTokens, ScanAsTable)
{
    const auto& c = GetParam();
    EXPECT_EQ (scanAll (juce::String::fromUTF8 (c.input)), c.expected);
}

const Token end { -1, "" };

Token err (const char* utf8) { return { -2, juce::String::fromUTF8 (utf8) }; }

INSTANTIATE_TEST_SUITE_P (
    Table, ValueScannerTokens,
    ::testing::Values (
        Case { "", { end } },
        Case { " \t\n \n", { end } },
        Case { "id index true false", { { 59, "id" }, { 59, "index" }, { 54, "true" }, { 55, "false" }, end } },
        Case { "idindextruefalse", { { 59, "idindextruefalse" }, end } },
        Case { "identifier", { { 59, "identifier" }, end } },
        Case { "1234567890", { { 56, "1234567890" }, end } },
        Case { "&|<<=", { err ("&|<<="), end } },
        Case { "~=", { err ("~="), end } },
        Case { "&", { err ("&"), end } },
        Case { "&|", { err ("&|"), end } },
        Case { "&|<>()=", { err ("&|<>()="), end } },
        Case { "&|<>()=~=!=<=>=", { err ("&|<>()=~=!=<=>="), end } },
        Case { "id=42|index=51&(toto=false|toto=true)&n=28&artist=\"ARTIST\"",
               { { 59, "id" }, { 6, "=" }, { 56, "42" }, err ("|index=51&(toto=false|toto=true)&n=28&artist=\"ARTIST\""), end } },
        Case { "0x1F", { { 57, "0x1F" }, end } },
        Case { "0x", { { 57, "0x" }, end } },
        Case { "0X1F", { { 56, "0" }, { 59, "X1F" }, end } },
        Case { "007", { { 56, "0" }, { 56, "0" }, { 56, "7" }, end } },
        Case { "1.05", { { 58, "1.05" }, end } },
        Case { "1.", { { 58, "1." }, end } },
        Case { "-2.25", { { 58, "-2.25" }, end } },
        Case { "-0.5", { { 41, "-" }, { 58, "0.5" }, end } },
        Case { "-0", { { 41, "-" }, { 56, "0" }, end } },
        Case { "5-3", { { 56, "5" }, { 56, "-3" }, end } },
        Case { " -5", { { 56, "-5" }, end } },
        Case { "-5", { { 56, "-5" }, end } },
        Case { "1, -2", { { 56, "1" }, { 1, "," }, { 56, "-2" }, end } },
        Case { "\"a\\\"b\"", { { 60, "\"a\\\"b\"" }, end } },
        Case { "\"a\\\\\"", { { 60, "\"a\\\\\"" }, end } },
        Case { "\"abc", { err ("\"abc"), end } },
        Case { "\"\xe2\x82\xac 5\"", { { 60, juce::String::fromUTF8 ("\"\xe2\x82\xac 5\"") }, end } }, // every code point
        Case { "\"\xf0\x9f\x8e\xb5\"", { { 60, juce::String::fromUTF8 ("\"\xf0\x9f\x8e\xb5\"") }, end } },
        Case { "ms", { { 53, "ms" }, end } },
        Case { "mss", { { 59, "mss" }, end } },
        Case { "min", { { 59, "min" }, end } },
        Case { "minutes", { { 51, "minutes" }, end } },
        Case { "Minutes", { { 59, "Minutes" }, end } },
        Case { "M", { { 47, "M" }, end } },
        Case { "m", { { 51, "m" }, end } },
        Case { "year", { { 46, "year" }, end } },
        Case { "nowhere", { { 59, "nowhere" }, end } },
        Case { "now", { { 44, "now" }, end } },
        Case { "dayz", { { 59, "dayz" }, end } },
        Case { "D s", { { 49, "D" }, { 52, "s" }, end } },
        Case { "*", { err ("*"), end } },
        Case { "**", { { 37, "**" }, end } },
        Case { "*=", { { 33, "*=" }, end } },
        Case { "!", { err ("!"), end } },
        Case { "!=", { { 27, "!=" }, end } },
        Case { "===", { { 28, "==" }, { 6, "=" }, end } },
        Case { "%", { err ("%"), end } },
        Case { ".", { err ("."), end } },
        Case { "@", { { 4, "@" }, end } },
        Case { "@x", { { 4, "@" }, { 59, "x" }, end } },
        Case { "a_b", { { 59, "a" }, { 40, "_" }, { 59, "b" }, end } },
        Case { "a\r\nb", { { 59, "a" }, { 59, "b" }, end } },      // CRLF scans like LF
        Case { "1,\r\n2\r\n", { { 56, "1" }, { 1, "," }, { 56, "2" }, end } },
        Case { "caf\xc3\xa9", { { 59, "caf" }, err ("\xc3\xa9"), end } }),
    [] (const auto& paramInfo) { return "case" + std::to_string (paramInfo.index); });

TEST (ValueScanner, EveryLiteralKind)
{
    struct Literal { const char* text; int kind; };
    const Literal literals[] = {
        { ",", 1 }, { "`", 2 }, { "#", 3 }, { "@", 4 }, { ";", 5 }, { "=", 6 }, { "[", 7 }, { "]", 8 }, { "{", 9 }, { "}", 10 },
        { ".[", 11 }, { ".]", 12 }, { ".{", 13 }, { ".}", 14 }, { "@[", 15 }, { "@]", 16 }, { "@{", 17 }, { "@}", 18 },
        { "#{", 19 }, { "#}", 20 }, { "#[", 21 }, { "#]", 22 }, { "%{", 23 }, { "%}", 24 }, { "%[", 25 }, { "%]", 26 },
        { "!=", 27 }, { "==", 28 }, { ">", 29 }, { ">=", 30 }, { "<", 31 }, { "<=", 32 }, { "*=", 33 }, { "*^", 34 },
        { "*/", 35 }, { "*$", 36 }, { "**", 37 }, { "*.", 38 }, { "*~", 39 }, { "_", 40 }, { "-", 41 }, { "n", 42 },
        { "past", 43 }, { "now", 44 }, { "next", 45 },
        { "Y", 46 }, { "years", 46 }, { "year", 46 }, { "M", 47 }, { "months", 47 }, { "month", 47 },
        { "W", 48 }, { "weeks", 48 }, { "week", 48 }, { "D", 49 }, { "days", 49 }, { "day", 49 },
        { "h", 50 }, { "hours", 50 }, { "hour", 50 }, { "m", 51 }, { "minutes", 51 }, { "minute", 51 },
        { "s", 52 }, { "seconds", 52 }, { "second", 52 }, { "ms", 53 }, { "milliseconds", 53 }, { "millisecond", 53 },
        { "true", 54 }, { "false", 55 },
    };
    for (const auto& l : literals)
        EXPECT_EQ (scanAll (l.text), (ValueTokens { { l.kind, l.text }, end })) << l.text;
}

TEST (ValueScanner, TypicalReader)
{
    lube::StringTextSource source ("@{ 12, 7 }", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    ASSERT_TRUE (stream.accept (lube::ValueScanner::AtOpenBrace));
    juce::String text;
    ASSERT_EQ (stream.next (text), lube::ValueScanner::IntegerNumber);
    EXPECT_EQ (text, juce::String ("12"));
    EXPECT_TRUE (stream.accept (lube::ValueScanner::Comma));
    EXPECT_EQ (stream.peek (2), lube::ValueScanner::CloseBrace);
    EXPECT_EQ (stream.peek (3), lube::ValueScanner::End);
    EXPECT_TRUE (stream.accept (lube::ValueScanner::IntegerNumber));
    EXPECT_TRUE (stream.accept (lube::ValueScanner::CloseBrace));
    EXPECT_FALSE (stream.accept (lube::ValueScanner::CloseBrace));
}

TEST (ValueScanner, OneSharedInstance)
{
    EXPECT_EQ (&lube::ValueScanner::getInstance(), &lube::ValueScanner::getInstance());
}
} // namespace
