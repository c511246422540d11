#include <lube/types/lube_AtomicStringType.h>
#include <lube/types/lube_CaseInsensitiveStringType.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_TextType.h>
#include <lube/types/lube_WhitespaceInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TextSearch.h>
#include <lube/types/lube_Value.h>

#include <gtest/gtest.h>

using lube::Value;

TEST (StringTypes, CleaningOnStoreAndAssign)
{
    Value v (" a\nb ");
    EXPECT_EQ (v.get<lube::StringType>(), " a b ");
    v.set<lube::StringType> (juce::String (" a\r\nb "));
    EXPECT_EQ (v.get<lube::StringType>(), "a  b");

    Value atomic (lube::TypeTag<lube::AtomicStringType>(), juce::String (" a \t\n b "));
    EXPECT_EQ (atomic.get<lube::AtomicStringType>(), " a b ");
    atomic.set<lube::AtomicStringType> (juce::String (" a \t b "));
    EXPECT_EQ (atomic.get<lube::AtomicStringType>(), "a b");

    Value limited (lube::TypeTag<lube::LimitedTextType>(), juce::String ("x"));
    limited.set<lube::LimitedTextType> (juce::String::repeatedString ("y", 300));
    EXPECT_EQ (limited.get<lube::LimitedTextType>().length(), 256);

    Value text (lube::TypeTag<lube::TextType>(), juce::String (" a\nb "));
    EXPECT_EQ (text.get<lube::TextType>(), " a\nb ");
}

TEST (StringTypes, TheTextLivesInTheCellAndCopiesShareItsCharacters)
{
    // Copies, assignments, swaps and parsing keep the characters shared or
    // replace them, and every value frees what it held (the checked build's
    // leak check sees any text left over).
    const juce::String text ("shared text");
    Value a (lube::TypeTag<lube::LimitedInsensitiveStringType>(), text);
    ASSERT_TRUE (a.getData().isPointer());
    const auto* characters = text.getCharPointer().getAddress();
    EXPECT_EQ (a.get<lube::LimitedInsensitiveStringType>().getCharPointer().getAddress(), characters);
    Value b (a);
    EXPECT_EQ (b.get<lube::LimitedInsensitiveStringType>().getCharPointer().getAddress(), characters);
    Value c ("other");
    c = a;
    EXPECT_EQ (c.get<lube::LimitedInsensitiveStringType>().getCharPointer().getAddress(), characters);
    c.set<lube::LimitedInsensitiveStringType> (juce::String ("changed"));
    EXPECT_EQ (c.get<lube::LimitedInsensitiveStringType>(), "changed");
    EXPECT_EQ (a.get<lube::LimitedInsensitiveStringType>(), "shared text");
    c.swap (b);
    EXPECT_EQ (c.get<lube::LimitedInsensitiveStringType>(), "shared text");
    EXPECT_EQ (b.get<lube::LimitedInsensitiveStringType>(), "changed");
    EXPECT_TRUE (b.parseText ("\"parsed\""));
    EXPECT_EQ (b.get<lube::LimitedInsensitiveStringType>(), "parsed");
    b.set<lube::Int32Type> (3);
    EXPECT_TRUE (b.is<lube::Int32Type>());
    b.set<lube::StringType> (juce::String ("back"));
    EXPECT_EQ (b.serialize(), "back");
}

TEST (StringTypes, Order)
{
    auto ci = [] (const char* s) { return Value (lube::TypeTag<lube::CaseInsensitiveStringType>(), juce::String (s)); };
    EXPECT_EQ (ci ("abc"), ci ("ABC"));
    EXPECT_NE (Value ("abc"), Value ("ABC"));
    EXPECT_LT (Value ("a"), Value ("b"));
}

TEST (StringTypes, QuotedStringsAndIdentifiers)
{
    Value v ("x");
    ASSERT_TRUE (v.parseText ("\"a \\\"b\\\" c\\\\d\""));
    EXPECT_EQ (v.get<lube::StringType>(), "a \"b\" c\\d");
    ASSERT_TRUE (v.parseText ("word"));
    EXPECT_EQ (v.get<lube::StringType>(), "word");
    EXPECT_FALSE (v.parseText ("12"));
    EXPECT_EQ (v.get<lube::StringType>(), "word");
}

TEST (StringTypes, SearchAndDisplay)
{
    Value v ("Hello World");
    EXPECT_TRUE (v.isSearchable());
    lube::TextSearch search;
    ASSERT_TRUE (search.parseText ("*/world"));
    EXPECT_EQ (v.matches (search), search.matches ("Hello World"));
    EXPECT_EQ (v.getPresentationText(), "Hello World");
    EXPECT_EQ (v.serialize(), "Hello World");
}

// The plain text form is unquoted; a writer that quotes it (as the criteria
// do) must get back any text, whatever its characters.
TEST (StringTypes, QuotedTextBeyondLatin1ReadsBack)
{
    const auto original = juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac \"q\""));
    Value v (original);
    Value back ("x");
    ASSERT_TRUE (back.parseText (lube::StringType::encodeQuoted (v.serialize()))) << v.serialize();
    EXPECT_EQ (back.get<lube::StringType>(), original);
}
