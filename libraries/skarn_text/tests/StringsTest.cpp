#include <skarn_text/skarn_Strings.h>

#include "TestSupport.h"

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <vector>

TEST (SkarnStrings, DecodeString)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "", "" },
        { "\"", "" },
        { "\"\"", "" },
        { "\"abc\"", "abc" },
        { "\"a\\\"b\"", "a\"b" },
        { "\"a\\\\b\"", "a\\b" },
        { "\"\\\\\\\"\"", "\\\"" },
        { "xaby", "ab" }, // the ends are dropped unchecked
    };
    for (const auto& c : cases)
        EXPECT_EQ (skarn::decodeString (c.in, '"', '\\'), juce::String (c.out)) << c.in;
}

TEST (SkarnStrings, EncodeRoundTrips)
{
    const char* texts[] = { "", "plain", "a\"b", "back\\slash", "\\\"", "\\\\\"\"", "end\\" };
    for (auto* t : texts)
    {
        const auto encoded = skarn::encodeString (t, '"', '\\');
        EXPECT_TRUE (encoded.startsWith ("\"") && encoded.endsWith ("\""));
        EXPECT_EQ (skarn::decodeString (encoded, '"', '\\'), juce::String (t)) << t;
    }
    EXPECT_EQ (skarn::encodeString ("a\"b\\", '"', '\\'), juce::String ("\"a\\\"b\\\\\""));
}

TEST (SkarnStrings, EscapeAndCollapse)
{
    EXPECT_EQ (skarn::lineBreaksToSpaces ("a\r\nb\nc"), juce::String ("a  b c"));
    EXPECT_EQ (skarn::collapseWhitespace ("  a \t\n b  "), juce::String (" a b "));
    EXPECT_EQ (skarn::collapseWhitespace ("ab"), juce::String ("ab"));
}

TEST (SkarnStrings, Identifiers)
{
    for (const char* bad : { "", "1abc", "_a", "-a", "a b", "a.b", "ab " })
        EXPECT_FALSE (skarn::isIdentifier (bad)) << bad;
    for (const char* good : { "a", "a-b_1", "database-tracks", "X_1-y" })
        EXPECT_TRUE (skarn::isIdentifier (good)) << good;
}

TEST (SkarnStrings, TokenizeQuoted)
{
    struct Case { const char* in; std::vector<juce::String> tokens; };
    const Case cases[] = {
        { "", {} },
        { "a", { "a" } },
        { "a b", { "a", "b" } },
        { "a  b", { "a", "", "b" } },
        { "\"x y\" z", { "x y", "z" } },
        { "a\tb\r\nc", { "a", "b", "", "c" } },
        { "a ", { "a", "" } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::StringArray tokens { "kept" };
        EXPECT_EQ (skarn::tokenizeQuoted (tokens, c.in), (int) c.tokens.size()) << c.in;
        ASSERT_EQ (tokens.size(), (int) c.tokens.size() + 1) << c.in;
        EXPECT_EQ (tokens[0], juce::String ("kept"));
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ (tokens[(int) i + 1], c.tokens[i]) << c.in;
    }
}

TEST (SkarnStrings, StringFromUtf8SkipsByteOrderMark)
{
    const unsigned char withMark[] = { 0xef, 0xbb, 0xbf, 'h', 0xc3, 0xa9 };
    EXPECT_EQ (skarn::stringFromUtf8 (withMark, sizeof (withMark)), juce::String (juce::CharPointer_UTF8 ("h\xc3\xa9")));
    const unsigned char plain[] = { 'a', 'b' };
    EXPECT_EQ (skarn::stringFromUtf8 (plain, 2), juce::String ("ab"));
    // Bytes that are not UTF-8 (here a character cut short) are kept one each,
    // and nothing past the count is read.
    EXPECT_EQ (skarn::stringFromUtf8 (withMark, 2), juce::String::charToString (0xef) + juce::String::charToString (0xbb));
    EXPECT_EQ (skarn::stringFromUtf8 (withMark, 3), juce::String());
    const unsigned char latin1[] = { 'c', 'a', 'f', 0xe9 };
    EXPECT_EQ (skarn::stringFromUtf8 (latin1, 4), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}

TEST (SkarnStrings, StringFromUtf8OrLatin1KeepsTheMarkAndTakesAnyBytes)
{
    // Any bytes at all decode without a framework assertion (which fails the
    // test in a build with assertions on) and without reading past the count.
    const struct { std::vector<unsigned char> bytes; const char* utf8; } cases[] = {
        { {}, "" },
        { { 'a', 'b' }, "ab" },
        { { 0xef, 0xbb, 0xbf, 'h' }, "\xef\xbb\xbfh" },
        { { 'h', 0xc3, 0xa9 }, "h\xc3\xa9" },
        { { 'c', 'a', 'f', 0xe9, '.', 'm', 'p', '3' }, "caf\xc3\xa9.mp3" },
        { { 'x', 0xe2, 0x82 }, "x\xc3\xa2\xc2\x82" },          // a character cut short at the end
        { { 0xc3, 'a' }, "\xc3\x83" "a" },                      // a lead byte without its follower
        { { 0xf8, 0x88, 0x80, 0x80, 0x80 }, "\xc3\xb8\xc2\x88\xc2\x80\xc2\x80\xc2\x80" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (skarn::stringFromUtf8OrLatin1 (c.bytes.data(), c.bytes.size()), juce::String (juce::CharPointer_UTF8 (c.utf8)));
    }
    EXPECT_EQ (skarn::stringFromUtf8OrLatin1 (nullptr, 4), juce::String());
}


TEST (SkarnTextLines, PiecesAtEverySeparator)
{
    struct Case { const char* text; std::vector<const char*> pieces; };
    const Case cases[] = {
        { "", { "" } },
        { "a", { "a" } },
        { "a\r\nb", { "a", "", "b" } },
        { "a\nb\rc", { "a", "b", "c" } },
        { "\n", { "", "" } },
        { "ab\n", { "ab", "" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        skarn::TextLines lines (c.text, "\n\r");
        EXPECT_EQ (lines.getNumLines(), (int) c.pieces.size());
        skarn::TextLines::Iterator it (lines);
        std::vector<juce::String> got;
        while (it.getIndex() != -1)
            got.push_back (it.next());
        ASSERT_EQ (got.size(), c.pieces.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ (got[i], juce::String (c.pieces[i]));
    }
}

TEST (SkarnTextLines, SetTextSplitsAgainAndCountsCharacters)
{
    skarn::TextLines lines ("a", "\n");
    lines.setText (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\nb"));
    ASSERT_EQ (lines.getNumLines(), 2);
    skarn::TextLines::Iterator it (lines);
    EXPECT_EQ (it.next(), juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (it.next(), juce::String ("b"));
    EXPECT_EQ (it.getIndex(), -1);
    lines.setText ("x");
    EXPECT_EQ (lines.getNumLines(), 1);
}

TEST (SkarnStrings, LineBreaksBecomeOneBlankEach)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "", "" },
        { "plain", "plain" },
        { "a\r\nb", "a  b" },   // a CR LF pair gives two blanks: the length stays
        { "\n\r\n", "   " },
        { "a\tb", "a\tb" },     // other white space stays
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (skarn::lineBreaksToSpaces (c.in), juce::String (c.out));
        EXPECT_EQ (skarn::lineBreaksToSpaces (c.in).length(), juce::String (c.in).length());
    }
}

TEST (SkarnStrings, RandomLowercaseStringsUseTwentyFiveLetters)
{
    bool lengths[30] = {};
    juce::String letters;
    for (int i = 0; i < 2000; ++i)
    {
        const auto text = skarn::randomLowercaseString();
        ASSERT_GE (text.length(), 10);
        ASSERT_LE (text.length(), 29);
        lengths[text.length()] = true;
        ASSERT_TRUE (text.containsOnly ("abcdefghijklmnopqrstuvwxy")) << text;
        for (auto c : { 'a', 'y' })
            if (text.containsChar ((juce::juce_wchar) c) && ! letters.containsChar ((juce::juce_wchar) c))
                letters << juce::String::charToString ((juce::juce_wchar) c);
    }
    // Every length from 10 to 29 comes up, and both ends of the alphabet.
    for (int n = 10; n <= 29; ++n)
        EXPECT_TRUE (lengths[n]) << n;
    EXPECT_EQ (letters.length(), 2);
}

TEST (SkarnStrings, ReadTextFileFromTheStreamsPosition)
{
    struct Case { std::vector<unsigned char> bytes; int skip; const char* text; };
    const Case cases[] = {
        { { 0xef, 0xbb, 0xbf, 'a', 'b', 'c' }, 0, "abc" },
        { { 'a', 'b', 'c' }, 0, "abc" },
        { { 0xef, 0xbb, 0xbf }, 0, "" },
        { {}, 0, "" },
        { { 'x', 'y', 0xef, 0xbb, 0xbf, 'z' }, 2, "z" },   // a mark where reading starts is skipped too
        { { 'c', 'a', 'f', 0xc3, 0xa9 }, 0, "caf\xc3\xa9" },
        { { 'a', 0xe9 }, 0, "a\xc3\xa9" },                   // not UTF-8: read as Latin-1
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::MemoryInputStream in (c.bytes.data(), c.bytes.size(), false);
        in.skipNextBytes (c.skip);
        EXPECT_EQ (skarn::readTextFile (in), juce::String::fromUTF8 (c.text));
        EXPECT_TRUE (in.isExhausted());
    }
}

TEST (SkarnStrings, SplittingIntoLines)
{
    struct Case { const char* text; const char* separators; bool keepEmpty; std::vector<juce::String> lines; };
    const Case cases[] = {
        { "a\r\nb", "\n\r", true, { "a", "", "b" } },
        { "a\r\nb", "\n\r", false, { "a", "b" } },
        { "", "\n", true, { "" } },
        { "", "\n", false, {} },
        { "a; ;b;", ";", true, { "a", " ", "b", "" } },
        { "a; ;b;", ";", false, { "a", "b" } },   // white space alone counts as empty
        { "x,y", ";", true, { "x,y" } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::StringArray lines;
        skarn::splitLines (c.text, lines, c.separators, c.keepEmpty);
        EXPECT_EQ (std::vector<juce::String> (lines.begin(), lines.end()), c.lines);
    }

    // The array's earlier strings take part in the trimming and the removal.
    juce::StringArray lines { " kept ", "  " };
    skarn::splitAtLineBreaks (" one \n\n two", lines, true, false);
    EXPECT_EQ (lines, juce::StringArray ({ "kept", "one", "two" }));
    juce::StringArray untrimmed;
    skarn::splitAtLineBreaks (" one \r\r two", untrimmed, false, true);
    EXPECT_EQ (untrimmed, juce::StringArray ({ " one ", "", " two" }));
}

TEST (SkarnStrings, SplitUtf8Lines)
{
    struct Case { std::vector<unsigned char> bytes; std::vector<juce::String> lines; };
    const Case cases[] = {
        { { 'a', '\r', '\n', 'b' }, { "a", "b" } },
        { { 0xef, 0xbb, 0xbf, ' ', 'a', ' ', '\n', '\n', 'b' }, { "a", "b" } },
        { { 0xef, 0xbb, 0xbf }, {} },
        { { 0xef, 0xbb }, { juce::String::fromUTF8 ("\xc3\xaf\xc2\xbb") } },   // two bytes: no mark, read as Latin-1
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::StringArray lines;
        skarn::splitUtf8Lines (c.bytes.data(), c.bytes.size(), lines);
        EXPECT_EQ (std::vector<juce::String> (lines.begin(), lines.end()), c.lines);
    }
}
