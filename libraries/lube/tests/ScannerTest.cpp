#include <lube/text/lube_Automaton.h>
#include <lube/text/lube_Scanner.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Tokens = std::vector<std::pair<int, juce::String>>;

/** Every token of the text up to and including the end (or the first error). */
Tokens scanAll (const lube::Scanner& scanner, const juce::String& text)
{
    lube::StringTextSource source (text, 0, -1);
    Tokens tokens;
    for (int guard = 0; guard < 1000; ++guard)
    {
        juce::String t;
        const int kind = scanner.scan (&source, t);
        tokens.emplace_back (kind, t);
        if (kind == scanner.getEndKind())
            break;
    }
    return tokens;
}

std::vector<int> kindsOf (const Tokens& tokens)
{
    std::vector<int> kinds;
    for (auto& t : tokens)
        kinds.push_back (t.first);
    return kinds;
}

struct TestScanner : lube::Scanner
{
    TestScanner() : lube::Scanner (-1, -2) {}
};

/** A scanner made of one case's literal rules. */
struct Rules
{
    std::vector<std::pair<int, std::string>> first, second;
};

struct ScanCase
{
    const char* name;
    Rules rules;
    juce::String input;
    Tokens expected;
};

class ScannerCases : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P (ScannerCases, ScansTokens)
{
    const auto& c = GetParam();
    TestScanner scanner;
    for (auto& [kind, text] : c.rules.first)
        scanner.addRule (kind, text);
    for (auto& [kind, text] : c.rules.second)
        scanner.automaton.addFallbackRule (kind, lube::Automaton::literal (text));

    EXPECT_EQ (scanAll (scanner, c.input), c.expected);
}

const Rules lessRules { { { 10, "<" }, { 11, "<=" } }, {} };
const Rules aAbcRules { { { 1, "a" }, { 2, "abc" } }, {} };
const Rules aAbRules { { { 1, "a" }, { 2, "ab" }, { 3, "c" } }, {} };

INSTANTIATE_TEST_SUITE_P (
    Automaton, ScannerCases,
    ::testing::Values (
        ScanCase { "empty", lessRules, "", { { -1, "" } } },
        ScanCase { "longestMatch", lessRules, "<<=", { { 10, "<" }, { 11, "<=" }, { -1, "" } } },
        ScanCase { "noFallBackToShorterPrefix", aAbcRules, "abx", { { -2, "abx" }, { -1, "" } } },
        ScanCase { "incompleteAtEnd", aAbcRules, "ab", { { -2, "ab" }, { -1, "" } } },
        ScanCase { "twoSymbolRule", aAbRules, "ab", { { 2, "ab" }, { -1, "" } } },
        ScanCase { "oneSymbolAtEnd", aAbRules, "a", { { 1, "a" }, { -1, "" } } },
        ScanCase { "oneSymbolBeforeOther", aAbRules, "ac", { { 1, "a" }, { 3, "c" }, { -1, "" } } },
        ScanCase { "firstSymbolUnknown", aAbRules, "xab", { { -2, "xab" }, { -1, "" } } },
        ScanCase { "onlyFallback", Rules { {}, { { 5, "ab" } } }, "ab", { { 5, "ab" }, { -1, "" } } }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

} // namespace

TEST (Automaton, NoRulesIsAnErrorForEveryInput)
{
    TestScanner scanner;
    lube::StringTextSource empty ("", 0, -1), some ("abc", 0, -1);
    juce::String t;
    EXPECT_EQ (scanner.scan (&empty, t), -2);
    EXPECT_EQ (scanner.scan (&some, t), -2);
}

TEST (Automaton, FirstGroupWinsEvenWhenAddedLater)
{
    TestScanner scanner;
    scanner.automaton.addFallbackRule (1, lube::Automaton::literal ("if"));
    scanner.addRule (2, "if");
    EXPECT_EQ (kindsOf (scanAll (scanner, "if")), (std::vector<int> { 2, -1 }));

    TestScanner within;
    within.addRule (3, "x");
    within.addRule (4, "x");
    EXPECT_EQ (kindsOf (scanAll (within, "x")), (std::vector<int> { 3, -1 }));
}

TEST (Automaton, SkippedTextOnly)
{
    TestScanner scanner;
    scanner.addSkipRule (" \t");
    scanner.addRule (1, "a");
    EXPECT_EQ (scanAll (scanner, "  \t "), (Tokens { { -1, "" } }));
    EXPECT_EQ (scanAll (scanner, " a  a "), (Tokens { { 1, "a" }, { 1, "a" }, { -1, "" } }));
}

TEST (Automaton, RuleAddedAfterScanTakesEffect)
{
    TestScanner scanner;
    scanner.addRule (1, "a");
    EXPECT_EQ (kindsOf (scanAll (scanner, "b")), (std::vector<int> { -2, -1 }));
    scanner.addRule (2, "b");
    EXPECT_EQ (kindsOf (scanAll (scanner, "ab")), (std::vector<int> { 1, 2, -1 }));
    scanner.automaton.clear();
    lube::StringTextSource source ("a", 0, -1);
    juce::String text;
    EXPECT_EQ (scanner.scan (&source, text), -2); // no rules left
}

TEST (Automaton, RulesCloneDeeply)
{
    std::unique_ptr<lube::Automaton::Rule> original (lube::Automaton::literal ("abc"));
    std::unique_ptr<lube::Automaton::Rule> copy (original->clone());
    original.reset();
    TestScanner scanner;
    scanner.automaton.addRule (7, copy.release());
    EXPECT_EQ (scanAll (scanner, "abc"), (Tokens { { 7, "abc" }, { -1, "" } }));

    lube::Automaton::TokenRule token (3, lube::Automaton::anyOf ("xy"));
    lube::Automaton::TokenRule tokenCopy (token);
    EXPECT_NE (token.rule.get(), tokenCopy.rule.get());
}

TEST (Automaton, BuildersMatchTheirTexts)
{
    struct Case { const char* name; lube::Automaton::Rule* (*make)(); const char* text; bool matches; };
    const Case cases[] = {
        { "range", [] { return lube::Automaton::symbolRange ('b', 'd'); }, "c", true },
        { "rangeLow", [] { return lube::Automaton::symbolRange ('b', 'd'); }, "a", false },
        { "anyOf", [] { return lube::Automaton::anyOf ("xyz"); }, "y", true },
        { "optionalEmpty", [] { return lube::Automaton::concatenation (lube::Automaton::optional (lube::Automaton::literal ("-")), lube::Automaton::literal ("1")); }, "1", true },
        { "optionalPresent", [] { return lube::Automaton::concatenation (lube::Automaton::optional (lube::Automaton::literal ("-")), lube::Automaton::literal ("1")); }, "-1", true },
        { "anyExceptOther", [] { return lube::Automaton::anyExcept ('a', 'b'); }, "c", true },
        { "anyExceptA", [] { return lube::Automaton::anyExcept ('a', 'b'); }, "a", false },
        { "anyExceptEuro", [] { return lube::Automaton::anyExcept ('a', 'b'); }, "\xe2\x82\xac", true },
        { "letter", [] { return lube::Automaton::letter(); }, "Q", true },
        { "letterNotDigit", [] { return lube::Automaton::letter(); }, "1", false },
        { "letterOrDigit", [] { return lube::Automaton::letterOrDigit(); }, "7", true },
        { "integerZero", [] { return lube::Automaton::integerNumber(); }, "0", true },
        { "integerMinusZero", [] { return lube::Automaton::integerNumber(); }, "-0", false },
        { "integerNegative", [] { return lube::Automaton::integerNumber(); }, "-120", true },
        { "quoted", [] { return lube::Automaton::quotedString ('\'', '\\'); }, "'a\\'b\\\\'", true },
        { "quotedUnicode", [] { return lube::Automaton::quotedString ('\'', '\\'); }, "'\xf0\x9f\x8e\xb5\xe2\x82\xac'", true },
        { "quotedOpen", [] { return lube::Automaton::quotedString ('\'', '\\'); }, "'abc", false },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        TestScanner scanner;
        scanner.automaton.addRule (1, c.make());
        const auto text = juce::String::fromUTF8 (c.text);
        const auto tokens = scanAll (scanner, text);
        const bool whole = tokens.size() == 2 && tokens[0].first == 1 && tokens[0].second == text;
        EXPECT_EQ (whole, c.matches) << c.name;
    }
}

TEST (StringTextSource, ReadsCodePoints)
{
    const auto text = juce::String::fromUTF8 ("a\xf0\x9f\x8e\xb5z");
    lube::StringTextSource source (text, 0, -1);
    std::vector<unsigned int> symbols;
    while (source.remains())
        symbols.push_back (source.read());
    EXPECT_EQ (symbols, (std::vector<unsigned int> { 'a', 0x1f3b5, 'z' }));

    lube::StringTextSource part ("hello", 1, 3);
    std::vector<unsigned int> partSymbols;
    while (part.remains())
        partSymbols.push_back (part.read());
    EXPECT_EQ (partSymbols, (std::vector<unsigned int> { 'e', 'l' }));
}

TEST (TokenStream, PeekThenNextUsesQueue)
{
    struct CountingScanner : lube::Scanner
    {
        CountingScanner() : lube::Scanner (-1, -2)
        {
            addSkipRule (" ");
            addRule (1, "a");
            addRule (2, "b");
        }
    } scanner;

    lube::StringTextSource source ("a b a", 0, -1);
    lube::TokenStream stream (&source, &scanner);
    EXPECT_EQ (stream.peek (2), 2);
    EXPECT_EQ (stream.peek (1), 1);

    // The source has been read just past "b"; the queue hands out both tokens.
    juce::String text;
    EXPECT_EQ (stream.next (text), 1);
    EXPECT_EQ (text, juce::String ("a"));
    EXPECT_EQ (stream.next (text), 2);
    EXPECT_EQ (text, juce::String ("b"));

    // With an empty queue next scans directly.
    EXPECT_FALSE (stream.accept (2));
    EXPECT_TRUE (stream.accept (1));
    EXPECT_EQ (stream.peek (1), -1);
    EXPECT_EQ (stream.next(), -1);
    EXPECT_EQ (stream.next(), -1);

    lube::TokenStream copy (stream); // copies share the stream
    EXPECT_EQ (copy.peek (1), -1);
}

TEST (TokenStream, CopiesShareTheQueue)
{
    lube::StringTextSource source ("1 2", 0, -1);
    lube::TokenStream a (&source, &lube::ValueScanner::getInstance());
    EXPECT_EQ (a.peek (2), lube::ValueScanner::IntegerNumber);
    lube::TokenStream b (a);
    juce::String text;
    b.next (text);
    EXPECT_EQ (text, juce::String ("1"));
    a.next (text);
    EXPECT_EQ (text, juce::String ("2"));
}

TEST (Automaton, ConcurrentScansOfSharedScanner)
{
    auto& scanner = lube::ValueScanner::getInstance();
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] {
            for (int i = 0; i < 300; ++i)
            {
                const auto tokens = scanAll (scanner, "#{ n=28; { [1, 5], 7 } } \"x\\\"y\" 0x1F -2.5");
                if (kindsOf (tokens) != std::vector<int> { 19, 42, 6, 56, 5, 9, 7, 56, 1, 56, 8, 1, 56, 10, 10, 60, 57, 58, -1 })
                    ++mismatches;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (mismatches.load(), 0);
}
