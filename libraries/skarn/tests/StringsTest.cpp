#include <skarn/skarn_Strings.h>

#include "TestSupport.h"

#include "CaseTable.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ (skarn::escapeText ("a\r\nb\nc"), juce::String ("a  b c"));
    EXPECT_EQ (skarn::collapseWhitespace ("  a \t\n b  "), juce::String (" a b "));
    EXPECT_EQ (skarn::collapseWhitespace ("ab"), juce::String ("ab"));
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
    EXPECT_EQ (skarn::stringFromUtf8 (withMark, 2), juce::String::fromUTF8 ((const char*) withMark, 2));
}

TEST (SkarnStrings, PathExists)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("a.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (skarn::pathExists (file.getFullPathName(), true));
    EXPECT_TRUE (skarn::pathExists (file.getFullPathName(), false));
    EXPECT_FALSE (skarn::pathExists (folder.getFile().getFullPathName(), true));
    EXPECT_TRUE (skarn::pathExists (folder.getFile().getFullPathName(), false));
    EXPECT_FALSE (skarn::pathExists (folder.getChildFile ("missing").getFullPathName(), false));
    EXPECT_FALSE (skarn::pathExists ({}, false));
}

TEST (SkarnStrings, CopyStringsToVector)
{
    std::vector<juce::File> files;
    skarn::copyStringsToVector ({ "/tmp/a", "/tmp/b" }, files);
    ASSERT_EQ (files.size(), 2u);
    EXPECT_EQ (files[1].getFullPathName(), juce::String ("/tmp/b"));
}
