#include <skarn_text/skarn_StringArrayStream.h>
#include <skarn_text/skarn_TextHelpers.h>

#include "TestSupport.h"

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The text as the tag reader hands it over: every byte read as one Latin-1 character.
juce::String asLatin1 (const char* bytes)
{
    juce::String text;
    for (auto* p = reinterpret_cast<const unsigned char*> (bytes); *p != 0; ++p)
        text << juce::String::charToString ((juce::juce_wchar) *p);
    return text;
}

juce::String utf8 (const char* bytes) { return juce::String::fromUTF8 (bytes); }

}

TEST (TextHelpers, CharsetDetectionOnTagTexts)
{
    struct Case { const char* name; juce::String input; juce::String expected; };
    const Case cases[] = {
        { "ascii", asLatin1 ("Daft Punk - Around the World (Radio Edit)"), "Daft Punk - Around the World (Radio Edit)" },
        { "latin1",
          asLatin1 ("Les Fr\xe8res Jacques - \xc0 la claire fontaine, chanson fran\xe7" "aise tr\xe8s c\xe9l\xe8" "bre"),
          utf8 ("Les Fr\xc3\xa8res Jacques - \xc3\x80 la claire fontaine, chanson fran\xc3\xa7" "aise tr\xc3\xa8s c\xc3\xa9l\xc3\xa8" "bre") },
        { "windows1252",
          asLatin1 ("\x93" "Don\x92t Stop Me Now\x94 \x96 Queen, live \x85 the best of the year"),
          utf8 ("\xe2\x80\x9c" "Don\xe2\x80\x99t Stop Me Now\xe2\x80\x9d \xe2\x80\x93 Queen, live \xe2\x80\xa6 the best of the year") },
        { "shiftjis",
          // "こんにちは世界の音楽" in Shift-JIS
          asLatin1 ("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x90\xa2\x8a\x45\x82\xcc\x89\xb9\x8a\x79"),
          utf8 ("\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe4\xb8\x96\xe7\x95\x8c\xe3\x81\xae\xe9\x9f\xb3\xe6\xa5\xbd") },
        { "utf8",
          asLatin1 ("Sigur R\xc3\xb3s - \xc3\x81g\xc3\xa6tis byrjun, \xc3\x9e\xc3\xa6r stj\xc3\xb6rnur"),
          utf8 ("Sigur R\xc3\xb3s - \xc3\x81g\xc3\xa6tis byrjun, \xc3\x9e\xc3\xa6r stj\xc3\xb6rnur") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (skarn::convertWithCharsetDetection (c.input), c.expected) << c.name << ": " << skarn::convertWithCharsetDetection (c.input);
}

TEST (TextHelpers, CharsetDetectionLeavesOtherTextsAlone)
{
    EXPECT_EQ (skarn::convertWithCharsetDetection ({}), juce::String());
    // A character above 255 means the text is already Unicode.
    const auto unicode = utf8 ("Caf\xc3\xa9 \xe2\x82\xac 5");
    EXPECT_EQ (skarn::convertWithCharsetDetection (unicode), unicode);
    EXPECT_EQ (skarn::convertWithCharsetDetection ("x"), "x");
}

TEST (TextHelpers, ComposesDecomposedLetters)
{
    struct Case { juce::String input; juce::String expected; };
    const Case cases[] = {
        { utf8 ("Cafe\xcc\x81"), utf8 ("Caf\xc3\xa9") },                          // e + combining acute
        { utf8 ("A\xcc\x8a" "ngstr\xc3\xb6m"), utf8 ("\xc3\x85ngstr\xc3\xb6m") }, // A + ring
        { utf8 ("\xe1\x84\x80\xe1\x85\xa1"), utf8 ("\xea\xb0\x80") },             // Hangul jamo to syllable
        { utf8 ("already \xc3\xa9 composed \xf0\x9f\x8e\xb5"), utf8 ("already \xc3\xa9 composed \xf0\x9f\x8e\xb5") },
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skarn::composeCharacters (c.input), c.expected) << c.input;
}

TEST (TextHelpers, TokenizesWithQuotedParts)
{
    struct Case { const char* text; bool preserveQuotes; bool keepQuotes; std::vector<juce::String> tokens; };
    const Case cases[] = {
        { "\"Pad 1\" Keyboard", true, false, { "Pad 1", "Keyboard" } },
        { "a  b", true, false, { "a", "", "b" } },
        { "one\ttwo\nthree\rfour", true, false, { "one", "two", "three", "four" } },
        { "\"a\tb\" \"\"", true, false, { "a\tb", "" } },
        { "x\"y z\"", true, false, { "\"y z" } }, // its first and last character go
        { "\"Pad 1\" Keyboard", true, true, { "\"Pad 1\"", "Keyboard" } },
        { "\"Pad 1\" Keyboard", false, false, { "\"Pad", "1\"", "Keyboard" } },
        { "\"Pad 1\" Keyboard", false, true, { "\"Pad", "1\"", "Keyboard" } },
        { "", true, false, {} },
        { "", false, false, {} },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::StringArray tokens ("before");
        const int added = skarn::tokenizeQuoted (tokens, c.text, c.preserveQuotes, c.keepQuotes);
        EXPECT_EQ (added, (int) c.tokens.size()) << c.text;
        ASSERT_EQ (tokens.size(), (int) c.tokens.size() + 1) << c.text;
        EXPECT_EQ (tokens[0], "before");
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ (tokens[(int) i + 1], c.tokens[i]) << c.text << " token " << i;
    }
}

TEST (TextHelpers, StringArrayStreamAppends)
{
    juce::StringArray list;
    skarn::StringArrayStream stream (list);
    stream << "one" << "two" << juce::String();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0], "one");
    EXPECT_EQ (list[1], "two");
    EXPECT_EQ (list[2], "");
    EXPECT_EQ (&stream.getStrings(), &list);
}
