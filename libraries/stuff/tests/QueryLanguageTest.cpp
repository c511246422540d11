#include "StuffTestModel.h"

#include <stuff/stuff_ComposedQuery.h>
#include <stuff/stuff_ParsedQuery.h>
#include <stuff/stuff_QueryParser.h>
#include <stuff/stuff_QueryScanner.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/text/lube_StringTextSource.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace stuff;
using namespace stuff::test;

constexpr uint64_t artistColumn = 9101, songColumn = 9102, genreColumn = 9103, yearColumn = 9104;

/** Songs with an artist, a title, a genre and a year (a number). */
class SongRows : public TestRows
{
public:
    void fillColumns (lube::Columns& columnsToUse) const override
    {
        columnsToUse.add (artistColumn, lube::Value (juce::String()));
        columnsToUse.add (songColumn, lube::Value (juce::String()));
        columnsToUse.add (genreColumn, lube::Value (juce::String()));
        columnsToUse.add (yearColumn, lube::Value (0));
    }

    void addSong (uint64_t id, const char* artist, const char* song, const char* genre, int year)
    {
        auto* row = addRow (id);
        row->storeValue (artistColumn, lube::Value (juce::String (artist)));
        row->storeValue (songColumn, lube::Value (juce::String (song)));
        row->storeValue (genreColumn, lube::Value (juce::String (genre)));
        row->storeValue (yearColumn, lube::Value (year));
    }
};

using Kept = std::vector<int64_t>;

struct QueryLanguageTest : ::testing::Test
{
    QueryLanguageTest()
    {
        auto* names = lube::PropertyNames::getInstance();
        names->add ("artist", artistColumn);
        names->add ("title", songColumn);
        names->add ("genre", genreColumn);
        names->add ("year", yearColumn);

        rows->addSong (11, "The Beatles", "Help", "Pop", 1965);
        rows->addSong (12, "the  Clash", "London Calling", "Punk", 1979);
        rows->addSong (13, "THE Cure", "Lullaby", "New Wave", 1989);
        rows->addSong (14, "Daft Punk", "One More Time", "French House", 2000);
        rows->addSong (15, "Theo Parrish", "Summertime is here", "Deep House", 1999);
        rows->addSong (16, "Adele", "Hello", "Soul", 2015);
    }

    Kept kept (const Query& query, lube::IndexFilter* out = nullptr) const
    {
        lube::IndexFilter filter;
        query.select (rows.get(), filter);
        Kept result;
        for (int64_t i = 0; i < filter.getNumVisible().get(); ++i)
            result.push_back (filter.toSourceIndex (i).get());
        if (out != nullptr)
            *out = filter;
        return result;
    }

    core::Ref<SongRows> rows { new SongRows() };
};

const Kept everyRow { 0, 1, 2, 3, 4, 5 };

TEST_F (QueryLanguageTest, TextsGiveTreesRowsAndValidity)
{
    struct Case
    {
        const char* text;
        const char* tree; // the text that the tree writes
        Kept rows;
        bool valid;
        bool readsBack = true; // the tree's text reads back into the same tree
    };
    const Case cases[] = {
        { "", "", {}, false },
        { "none", "", {}, true },
        { "all", "all", everyRow, true },
        { "(all)", "all", everyRow, true },
        { "  all & anything at all", "all", everyRow, true },
        { "(all&x)", "", {}, false },
        { "all*/x", "all", everyRow, true },
        { "artist*^the", "artist*^the", { 0, 1, 2, 4 }, true },
        { "artist*^-the", "artist*^-the", { 1 }, true },
        { "artist*^_the", "artist*^_the", { 0, 1, 2, 4 }, true },
        { "artist*=\"the clash\"", "artist*=\"the clash\"", { 1 }, true },
        { "artist*=_\"the clash\"", "artist*=_\"the clash\"", {}, true },
        { "artist*=_\"the  Clash\"", "artist*=_\"the  Clash\"", { 1 }, true },
        { "artist*$punk", "artist*$punk", { 3 }, true },
        { "genre*/HOUSE", "genre*/HOUSE", { 3, 4 }, true },
        { "artist*^the|genre*/house", "(artist*^the|genre*/house)", { 0, 1, 2, 3, 4 }, true },
        { "artist*^the&genre*/house", "(artist*^the&genre*/house)", { 4 }, true },
        { "title*/o|artist*^the&genre*/house", "(title*/o|(artist*^the&genre*/house))", { 1, 3, 4, 5 }, true },
        { "(title*/o|artist*^the)&genre*/house", "((title*/o|artist*^the)&genre*/house)", { 3, 4 }, true },
        { "a*/x|b*/y|c*/z", "((a*/x|b*/y)|c*/z)", {}, true },
        { "genre*/house&(all)", "(genre*/house&all)", { 3, 4 }, true, false },
        { "genre*/house|(none)", "(genre*/house|)", { 3, 4 }, true, false },
        { "genre*/house&all", "", {}, false },
        { "Title*/o", "Title*/o", {}, true },
        { "title*/\"\"", "title*/\"\"", everyRow, true },
        { "year*/\"19\"", "year*/\"19\"", { 0, 1, 2, 4 }, true },
        { "year==\"1999\"", "year==\"1999\"", { 4 }, true },
        { "year==\"nineteen\"", "year==\"nineteen\"", {}, true },
        { "artist==\"\\\"Adele\\\"\"", "artist==\"\\\"Adele\\\"\"", { 5 }, true },
        { "year==1999", "", {}, false },
        { "month*/x", "", {}, false },
        { "day*/x", "", {}, false },
        { "n*/x", "", {}, false },
        { "title*/abc)", "title*/abc", {}, true },
        { "(title*/abc", "", {}, false },
        { "title*/hello world", "title*/hello", { 5 }, true },
        { "title*/1999", "", {}, false },
        { "title*/\"1999\"", "title*/\"1999\"", {}, true },
        { "title*/in", "title*/in", { 1 }, true }, // a search for a word of the language, as a search writes it
        { "title!=x", "", {}, false },
        { "title*~x", "", {}, false },
        { "title:x", "", {}, false },
        { "title", "", {}, false },
        { "title*/o&", "", {}, false },
        { "|title*/o", "", {}, false },
        { "!title*/o", "", {}, false },
        { "@ in @{ @12, @14 }", "@ in @{ @12, @14 }", { 1, 3 }, true },
        { "@ @{ @12 }", "", {}, false },
        { "@ in @{ 12 }", "", {}, false },
        { "# in #{ n = 6; { [ 0, 1 ], [ 4, 4 ] } }", "# in #{ n = 6; { [ 0, 1 ], [ 4, 4 ] } }", { 0, 1, 4 }, true },
        { "# in #{ n = 10; { [ 4, 9 ] } }", "# in #{ n = 10; { [ 4, 9 ] } }", { 4, 5 }, true },
        { "# in #{ n = 2; { [ 0, 1 ] } }", "# in #{ n = 2; { [ 0, 1 ] } }", { 0, 1 }, true },
        { "# #{ n = 6; { } }", "", {}, false },
        { "genre*/house&@ in @{ @15, @16 }", "(genre*/house&@ in @{ @15, @16 })", { 4 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ParsedQuery query (c.text);
        EXPECT_EQ (query.isValid(), c.valid);
        EXPECT_EQ (query.toString(), c.text);
        EXPECT_EQ (query.serialize(), c.valid ? juce::String (c.text) : juce::String());
        EXPECT_EQ (query.getBuiltQuery().toString(), c.tree);
        EXPECT_EQ (kept (query), c.rows);

        // The clone reads nothing again and selects the same.
        std::unique_ptr<Query> clone (query.clone());
        EXPECT_EQ (clone->toString(), c.text);
        EXPECT_EQ (kept (*clone), c.rows);

        // A valid tree's own text reads back to the same tree.
        if (c.valid && c.readsBack && juce::String (c.tree).isNotEmpty())
        {
            ParsedQuery again (c.tree);
            EXPECT_TRUE (again.isValid());
            EXPECT_EQ (again.getBuiltQuery().toString(), c.tree);
        }
    }
}

TEST_F (QueryLanguageTest, TheWorkingSetAlwaysHasTheRowsCount)
{
    lube::IndexFilter filter;
    EXPECT_EQ (kept (ParsedQuery ("# in #{ n = 10; { [ 4, 9 ] } }"), &filter), Kept ({ 4, 5 }));
    EXPECT_EQ (filter.getSize(), lube::Index (6));
    EXPECT_EQ (filter.toSourceIndex (2), lube::Index (-1));

    // A filter that held something else before starts again from all rows.
    lube::IndexFilter stale (40);
    stale.add (4);
    ParsedQuery ("genre*/house").select (rows.get(), stale);
    EXPECT_EQ (stale.getSize(), lube::Index (6));
    EXPECT_EQ (stale.getNumVisible(), lube::Index (2));
}

TEST_F (QueryLanguageTest, WrittenEqualityQueriesReadBackToTheSameRows)
{
    struct Case
    {
        const char* column;
        lube::Value value;
        Kept rows;
    };
    const Case cases[] = {
        { "year", lube::Value (1999), { 4 } },
        { "artist", lube::Value ("the  Clash"), { 1 } },
        { "genre", lube::Value ("French \"House\""), {} },
        { "title", lube::Value ("Hello"), { 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.column);
        std::unique_ptr<Query> built (ComposedQuery::makeValueQuery (c.column, c.value));
        EXPECT_EQ (kept (*built), c.rows);

        const auto text = built->serialize();
        EXPECT_TRUE (text.startsWith (juce::String (c.column) + "==\"")) << text;

        ParsedQuery read (text);
        ASSERT_TRUE (read.isValid()) << text;
        EXPECT_EQ (read.getBuiltQuery().toString(), text);
        EXPECT_EQ (kept (read), c.rows);
    }
}

TEST_F (QueryLanguageTest, SearchesForTheLanguagesOwnWordsReadBack)
{
    // A one-word search text is written bare, also "in" or "all", which the
    // query scanner reads as words of its own.
    const struct { const char* search; Kept rows; } cases[] = {
        { "*/in", { 1 } },
        { "*/_in", { 1 } },
        { "*/-all", { 1 } },
        { "*^_-out", {} },
        { "*$none", {} },
        { "*=\"in\"", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.search);
        lube::TextSearch search;
        ASSERT_TRUE (search.parseText (c.search));
        std::unique_ptr<Query> built (ComposedQuery::makeTextSearchQuery ("title", search));
        const auto text = built->serialize();
        ParsedQuery read (text);
        ASSERT_TRUE (read.isValid()) << text;
        EXPECT_EQ (read.getBuiltQuery().toString(), text);
        EXPECT_EQ (kept (read), c.rows);
        EXPECT_EQ (kept (*built), c.rows);

        ParsedQuery inAnd ("(" + text + "&artist*/the)");
        EXPECT_TRUE (inAnd.isValid()) << "the word ends the search text";
    }
}

TEST_F (QueryLanguageTest, AndAndOrWithAnInvalidOperand)
{
    auto search = [] { return ComposedQuery::makeTextSearchQuery ("genre", lube::TextSearch ("house", lube::TextSearch::contains, false, false)); };

    std::unique_ptr<Query> conjunction (ComposedQuery::makeAnd (new InvalidQuery(), search()));
    std::unique_ptr<Query> disjunction (ComposedQuery::makeOr (search(), new InvalidQuery()));
    std::unique_ptr<Query> withNone (ComposedQuery::makeOr (new NoneQuery(), search()));

    EXPECT_TRUE (conjunction->isValid());
    EXPECT_TRUE (disjunction->isValid());
    EXPECT_EQ (kept (*conjunction), Kept());
    EXPECT_EQ (kept (*disjunction), Kept ({ 3, 4 }));
    EXPECT_EQ (kept (*withNone), Kept ({ 3, 4 }));
    EXPECT_EQ (conjunction->serialize(), "(&genre*/house)");

    // The clone owns copies: deleting the original leaves it whole.
    std::unique_ptr<Query> clone (disjunction->clone());
    const auto text = disjunction->serialize();
    disjunction.reset();
    EXPECT_EQ (clone->serialize(), text);
    EXPECT_EQ (kept (*clone), Kept ({ 3, 4 }));
}

TEST_F (QueryLanguageTest, ColumnsAreChosenByExactNamesAndAnyOfThemMayMatch)
{
    ComposedQuery::NamedColumnsSelector selector (juce::StringArray ("title", "Genre", "artist"));
    lube::IndexSelection columns;
    selector.selectColumns (rows.get(), columns);
    EXPECT_EQ (columns.getSize(), lube::Index (4));
    EXPECT_EQ (columns.serialize(), "#{ n = 4; { [ 0, 1 ] } }");
    EXPECT_EQ (selector.serialize(), "title, Genre, artist");

    ComposedQuery::AnyColumnValuesQuery both (new ComposedQuery::NamedColumnsSelector (juce::StringArray ("title", "genre")),
                                              new lube::TextSearchValueCriterion (lube::TextSearch ("o", lube::TextSearch::contains, false, false)));
    // Title or genre contains "o": Pop, London Calling, One More Time, French House, Deep House, Hello and Soul.
    EXPECT_EQ (kept (both), Kept ({ 0, 1, 3, 4, 5 }));
    EXPECT_EQ (both.serialize(), "title, genre*/o");
    EXPECT_TRUE (both.matchesRow (*rows->getRow (3), columns, 2));
    EXPECT_FALSE (both.matchesRow (*rows->getRow (2), columns, 2));
}

TEST_F (QueryLanguageTest, BuiltQueriesHoldTreesMadeElsewhere)
{
    BuiltQuery built;
    EXPECT_FALSE (built.isValid());
    EXPECT_EQ (built.toString(), "");
    EXPECT_EQ (kept (built), Kept());

    built.setQuery (ComposedQuery::makeTextSearchQuery ("artist", lube::TextSearch ("the", lube::TextSearch::startsWith, true, false)));
    EXPECT_TRUE (built.isValid());
    EXPECT_EQ (built.toString(), "artist*^-the");
    EXPECT_EQ (kept (built), Kept ({ 1 }));

    lube::IndexSelection positions (10);
    positions.addRange (0, 2);
    positions.addRange (5, 5);
    built.setQuery (new IndexSelectionQuery (positions));
    EXPECT_EQ (built.toString(), "# in #{ n = 10; { [ 0, 2 ], [ 5, 5 ] } }");
    EXPECT_EQ (kept (built), Kept ({ 0, 1, 2, 5 }));

    built.reset();
    EXPECT_FALSE (built.isValid());
}

TEST_F (QueryLanguageTest, ParsingTheSameTextAgainChangesNothing)
{
    ParsedQuery query ("genre*/house");
    const auto* tree = query.getParsed();
    ASSERT_NE (tree, nullptr);
    EXPECT_TRUE (query.parse ("genre*/house"));
    EXPECT_EQ (query.getParsed(), tree);
    EXPECT_FALSE (query.parse ("genre*/"));
    EXPECT_EQ (query.getParsed(), nullptr);
    EXPECT_TRUE (query.parse (""));
    EXPECT_FALSE (query.isValid());
}

TEST (QueryScannerTest, TokenKinds)
{
    struct Case
    {
        const char* text;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        { "( ) {{ }} [[ ]] ! & | : ^ ~ $", { 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73 } },
        { "in out all none", { 74, 75, 76, 77 } },
        { "inx allx nonex outer", { 59, 59, 59, 59 } },
        { "year years month", { 46, 46, 47 } },
        { "<<=", { 31, 32 } },
        { "*= *^ */ *$ ** *. *~ _ -", { 33, 34, 35, 36, 37, 38, 39, 40, 41 } },
        { "\"a b\" 12 0x1F 1.5 abc", { 60, 56, 57, 58, 59 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        lube::StringTextSource source (c.text, 0, -1);
        lube::TokenStream stream (&source, &QueryScanner::getInstance());
        std::vector<int> kinds;
        while (stream.peek() != QueryScanner::End && stream.peek() != QueryScanner::Error)
            kinds.push_back (stream.next());
        EXPECT_EQ (kinds, c.kinds);
        EXPECT_EQ (stream.peek(), QueryScanner::End);
    }

    EXPECT_EQ (&QueryScanner::getInstance(), &QueryScanner::getInstance());
}

TEST_F (QueryLanguageTest, DeepBracketsGiveAnInvalidQuery)
{
    for (int depth : { 10, QueryParser::maxDepth, QueryParser::maxDepth + 1, 5000, 100000 })
    {
        SCOPED_TRACE (depth);
        const auto text = juce::String::repeatedString ("(", depth) + "genre*/house" + juce::String::repeatedString (")", depth);
        ParsedQuery query (text);
        EXPECT_EQ (query.isValid(), depth <= QueryParser::maxDepth);
        EXPECT_EQ (kept (query), depth <= QueryParser::maxDepth ? Kept ({ 3, 4 }) : Kept());
    }

    EXPECT_FALSE (ParsedQuery (juce::String::repeatedString ("(", 100000)).isValid());
    EXPECT_FALSE (ParsedQuery (juce::String::repeatedString ("genre*/x|", 20000)).isValid());
    EXPECT_TRUE (ParsedQuery (juce::String::repeatedString ("genre*/x|", 20000) + "genre*/house").isValid());
}

TEST_F (QueryLanguageTest, FuzzedTextsNeverCrash)
{
    static const char* const pieces[] = {
        "(", ")", "&", "|", "#", "@", "in", "all", "none", "artist", "year", "month", "genre", "*=", "*^", "*/",
        "*$", "**", "_", "-", "\"x y\"", "\"", "\\", "==", "!", "{", "}", "@{", "#{", "n", "=", ";", "[", "]",
        ",", "@5", "12", "-3", "0x", "1.", " ", "\r", "\n", "\xc3\xa9", "{{", "]]", ":", "~", "$",
    };

    std::mt19937 random (20);
    std::uniform_int_distribution<int> piece (0, (int) std::size (pieces) - 1), length (0, 24), byte (1, 255);

    for (int i = 0; i < 4000; ++i)
    {
        juce::String text;
        const int n = length (random);
        for (int j = 0; j < n; ++j)
            text << juce::String::fromUTF8 (pieces[piece (random)]);

        ParsedQuery query (text);
        (void) kept (query);
        (void) query.getBuiltQuery().toString();

        // Any characters (a text always reaches the parser as a valid string).
        juce::String chars;
        for (int j = 0; j < n; ++j)
            chars += juce::String::charToString ((juce::juce_wchar) byte (random));
        ParsedQuery raw (chars);
        (void) kept (raw);
    }
}
}

namespace
{
TEST (PreparedTextSearchTest, AgreesWithTheTextSearch)
{
    const char* const patterns[] = { "", "the", "THE", "the clash", "the  clash", " ", "\xc3\x89t\xc3\xa9", "stra\xc3\x9f" "e", "x", "a\tb" };
    const char* const candidates[] = {
        "", "The Clash", "the  Clash", "THE\tCLASH", "  the clash  ", "\xc3\xa9t\xc3\xa9 indien", "Stra\xc3\x9f" "e", "STRASSE", "a b", "a\t\tb", "xx", "Theo",
    };

    for (const char* pattern : patterns)
        for (int kind = -1; kind <= 4; ++kind)
            for (bool matchCase : { false, true })
                for (bool keepWhiteSpace : { false, true })
                {
                    const lube::TextSearch search (juce::String::fromUTF8 (pattern), kind, matchCase, keepWhiteSpace);
                    const stuff::ComposedQuery::PreparedTextSearch prepared (search);
                    for (const char* candidate : candidates)
                    {
                        const auto text = juce::String::fromUTF8 (candidate);
                        SCOPED_TRACE (search.serialize() + " on " + text);
                        EXPECT_EQ (prepared.matchesText (text), search.matches (text));
                        EXPECT_EQ (prepared.matches (lube::Value (text)), lube::TextSearchValueCriterion (search).matches (lube::Value (text)));
                    }
                    EXPECT_EQ (prepared.matches (lube::Value (1999)), lube::TextSearchValueCriterion (search).matches (lube::Value (1999)));
                    EXPECT_FALSE (prepared.matches (lube::Value()));
                }
}
}
