#include <lube/text/lube_TextSearch.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

namespace
{
using lube::TextSearch;

struct MatchCase
{
    const char* pattern;
    int kind;
    bool matchCase;
    bool keepWhiteSpace;
    const char* candidate;
    bool expected;
};

TEST (TextSearchTest, MatchesTable)
{
    const MatchCase cases[] = {
        // an empty pattern passes everything, whatever the kind
        { "", 0, false, false, "anything", true },
        { "", 1, true, true, "", true },
        { "", 2, false, false, "x", true },
        { "", 3, false, true, "x", true },
        { "", -1, false, false, "x", true },
        // no kind: nothing passes
        { "abc", -1, false, false, "abc", false },
        { "abc", 7, false, false, "abc", false },
        // equal
        { "abc", 0, false, false, "ABC", true },
        { "abc", 0, true, false, "ABC", false },
        { "abc", 0, true, false, "abc", true },
        { "abc", 0, false, false, "abcd", false },
        // starts with
        { "ab", 1, false, false, "ABC", true },
        { "ab", 1, false, false, "a b c", false },
        { "a  b", 1, false, false, "a bc", true },
        { "a  b", 1, false, false, "a\tbc", true },
        { "a  b", 1, false, true, "a bc", false },
        { "a  b", 1, false, true, "a\tbc", false },
        { "a  b", 1, false, true, "a  bc", true },
        // contains
        { "bB", 2, false, false, "abba", true },
        { "bB", 2, true, false, "abba", false },
        { "Abba", 2, false, false, "Dancing Queen", false },
        { " queen", 2, false, false, "Dancing\t\tQueen", true },
        // ends with
        { "MIX", 3, false, false, "club mix", true },
        { "mix", 3, false, false, "mix edit", false },
        { "mix ", 3, false, false, "club mix\n", true },
        // reduced candidate with match case on
        { "a  b", 0, true, false, "a\tb", true },
        { "a  b", 0, true, false, "A b", false },
        // leading and trailing runs become one blank, nothing is trimmed
        { " a", 0, false, false, "\t\ta", true },
        { "a", 0, false, false, " a", false },
        // case folding is character by character, accents are kept
        { "\xc3\xa9t\xc3\xa9", 0, false, false, "\xc3\x89T\xc3\x89", true },
        { "ete", 0, false, false, "\xc3\xa9t\xc3\xa9", false },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const TextSearch search (juce::String::fromUTF8 (c.pattern), c.kind, c.matchCase, c.keepWhiteSpace);
        EXPECT_EQ (search.matches (juce::String::fromUTF8 (c.candidate)), c.expected)
            << "'" << c.pattern << "' kind " << c.kind << " against '" << c.candidate << "'";
    }
}

TEST (TextSearchTest, DefaultSearch)
{
    const TextSearch search;
    EXPECT_EQ (search.getKind(), -1);
    EXPECT_TRUE (search.getText().isEmpty());
    EXPECT_FALSE (search.isMatchingCase());
    EXPECT_FALSE (search.isKeepingWhiteSpace());
    EXPECT_TRUE (search.matches ("whatever"));
}

struct WriteCase
{
    TextSearch search;
    const char* text;
};

TEST (TextSearchTest, WritesTextForms)
{
    const WriteCase cases[] = {
        { TextSearch ("Abba", 2, false, false), "*/Abba" },
        { TextSearch ("Abba", 0, false, false), "*=Abba" },
        { TextSearch ("Abba", 1, false, false), "*^Abba" },
        { TextSearch ("Abba", 3, false, false), "*$Abba" },
        { TextSearch ("Abba", 2, false, true), "*/_Abba" },
        { TextSearch ("Abba", 2, true, false), "*/-Abba" },
        { TextSearch ("Abba", 2, true, true), "*/_-Abba" },
        { TextSearch ("a b", 2, false, false), "*/\"a b\"" },
        { TextSearch ("say \"hi\"", 0, false, false), "*=\"say \\\"hi\\\"\"" },
        { TextSearch ("back\\slash", 0, false, false), "*=\"back\\\\slash\"" },
        { TextSearch ("", 1, false, false), "*^\"\"" },
        { TextSearch ("now", 1, false, false), "*^\"now\"" },
        { TextSearch ("n", 1, false, false), "*^\"n\"" },
        { TextSearch ("42", 1, false, false), "*^\"42\"" },
        { TextSearch ("a_b", 1, false, false), "*^\"a_b\"" },
        { TextSearch ("nowhere", 1, false, false), "*^nowhere" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.search.serialize(), juce::String (c.text));
}

struct ReadCase
{
    const char* text;
    bool ok;
    int kind;
    bool matchCase;
    bool keepWhiteSpace;
    const char* pattern;
};

TEST (TextSearchTest, ReadsTextForms)
{
    const ReadCase cases[] = {
        { "*^\"Dancing Queen\"", true, 1, false, false, "Dancing Queen" },
        { "*=abc", true, 0, false, false, "abc" },
        { "*/ abc", true, 2, false, false, "abc" },
        { "*$abc", true, 3, false, false, "abc" },
        { "*/_Abba", true, 2, false, true, "Abba" },
        { "*/-Abba", true, 2, true, false, "Abba" },
        { "*/_-Abba", true, 2, true, true, "Abba" },
        { "*/-_Abba", true, 2, true, true, "Abba" },
        { "*=\"say \\\"hi\\\"\"", true, 0, false, false, "say \"hi\"" },
        { "*=\"  padded  \"", true, 0, false, false, "padded" },
        // failures: operator missing or not a text-search operator
        { "**abc", false, -1, false, false, "" },
        { "*.abc", false, -1, false, false, "" },
        { "*~abc", false, -1, false, false, "" },
        { "==abc", false, -1, false, false, "" },
        { "abc", false, -1, false, false, "" },
        // failures after the operator keep the kind and options read
        { "*=", false, 0, false, false, "" },
        { "*^42", false, 1, false, false, "" },
        { "*/--Abba", false, 2, true, false, "" },
        { "*/__Abba", false, 2, false, true, "" },
        { "*$\"open", false, 3, false, false, "" },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        TextSearch search;
        EXPECT_EQ (search.parseText (c.text), c.ok) << c.text;
        EXPECT_EQ (search.getKind(), c.kind) << c.text;
        EXPECT_EQ (search.isMatchingCase(), c.matchCase) << c.text;
        EXPECT_EQ (search.isKeepingWhiteSpace(), c.keepWhiteSpace) << c.text;
        EXPECT_EQ (search.getText(), juce::String (c.pattern)) << c.text;
    }
}

TEST (TextSearchTest, WrittenFormReadsBackWithItsOptions)
{
    const char* patterns[] = { "Abba", "Dancing Queen", "", "n", "true", "x1", "\"q\"", "back\\slash", "1,2", "caf\xc3\xa9" };

    for (const char* p : patterns)
        for (int kind = 0; kind <= 3; ++kind)
            for (int options = 0; options < 4; ++options)
            {
                const TextSearch search (juce::String::fromUTF8 (p), kind, (options & 1) != 0, (options & 2) != 0);
                TextSearch back ("old", 2, (options & 1) == 0, (options & 2) == 0);
                ASSERT_TRUE (back.parseText (search.serialize())) << search.serialize();
                EXPECT_EQ (back, search) << search.serialize();
            }
}

TEST (TextSearchTest, ReadFailureDoesNotTouchAnotherOperator)
{
    TextSearch search ("keep", 3, true, true);
    EXPECT_FALSE (search.parseText ("**keep"));
    EXPECT_EQ (search, TextSearch ("keep", 3, true, true));
}
}
