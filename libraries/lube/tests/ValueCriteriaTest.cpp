#include <lube/types/lube_FileType.h>
#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueCriteria.h>
#include <lube/text/lube_ValueScanner.h>

#include <gtest/gtest.h>

namespace
{
using lube::TextSearch;

TEST (ValueCriteriaTest, EqualityCriterion)
{
    const lube::EqualityValueCriterion criterion (lube::Value (juce::String ("Abba")));
    EXPECT_TRUE (criterion.matches (lube::Value (juce::String ("Abba"))));
    EXPECT_FALSE (criterion.matches (lube::Value (juce::String ("abba"))));
    EXPECT_FALSE (criterion.matches (lube::Value (5)));
    EXPECT_EQ (criterion.serialize(), "==\"Abba\"");

    const lube::EqualityValueCriterion number (lube::Value (5));
    EXPECT_TRUE (number.matches (lube::Value (5)));
    EXPECT_FALSE (number.matches (lube::Value (6)));
    EXPECT_EQ (number.serialize(), "==\"5\"");

    const lube::EqualityValueCriterion quoted (lube::Value (juce::String ("a \"b\" \\c")));
    EXPECT_EQ (quoted.serialize(), "==\"a \\\"b\\\" \\\\c\"");

    // Values whose type cannot compare never pass, even with the same data.
    const auto file = lube::Value::of<lube::FileType> (juce::File ("/tmp/x.mp3"));
    const lube::EqualityValueCriterion fileCriterion (file);
    EXPECT_FALSE (fileCriterion.matches (file));
    EXPECT_FALSE (lube::EqualityValueCriterion (lube::Value()).matches (lube::Value()));

    std::unique_ptr<lube::ValueCriterion> copy (criterion.clone());
    EXPECT_TRUE (copy->matches (lube::Value (juce::String ("Abba"))));
    EXPECT_EQ (copy->serialize(), criterion.serialize());
}

TEST (ValueCriteriaTest, TextSearchCriterion)
{
    const lube::TextSearchValueCriterion criterion (TextSearch ("que", 2, false, false));
    EXPECT_TRUE (criterion.matches (lube::Value (juce::String ("Dancing Queen"))));
    EXPECT_FALSE (criterion.matches (lube::Value (juce::String ("Waterloo"))));
    EXPECT_FALSE (criterion.matches (lube::Value (true))) << "a bool is not searchable";
    EXPECT_FALSE (criterion.matches (lube::Value())) << "void is not searchable";
    EXPECT_EQ (criterion.serialize(), "*/que");

    std::unique_ptr<lube::ValueCriterion> copy (criterion.clone());
    EXPECT_TRUE (copy->matches (lube::Value (juce::String ("QUEEN"))));
    EXPECT_EQ (copy->serialize(), "*/que");
}

TEST (ValueCriteriaTest, CriteriaAreNotReadFromText)
{
    lube::TextSearchValueCriterion search (TextSearch ("que", 2, false, false));
    lube::EqualityValueCriterion equality (lube::Value (3));

    lube::StringTextSource source ("*/abc", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    EXPECT_FALSE (search.parse (stream));
    EXPECT_FALSE (equality.parse (stream));
    EXPECT_EQ (stream.peek (1), lube::ValueScanner::StarSlash) << "nothing was taken";
    EXPECT_EQ (search.serialize(), "*/que");
}
}
