#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>
#include <lube/types/lube_Values.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
lube::Values listOf (std::initializer_list<int> numbers)
{
    lube::Values list;
    for (int n : numbers)
        list.add (lube::Value (n));
    return list;
}

std::vector<int> numbersOf (const lube::Values& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.size(); ++i)
        out.push_back ((int) list.get (i).getNumeric());
    return out;
}
}

TEST (Values, SortAndRemoveDuplicates)
{
    struct Case { std::vector<int> input; bool sortFirst; std::vector<int> expected; };
    const Case cases[] = {
        { { 3, 1, 3, 2, 1 }, true, { 1, 2, 3 } },
        { { 1, 2, 1 }, false, { 1, 2, 1 } },
        { { 1, 1, 2, 2, 2 }, false, { 1, 2 } },
        { {}, true, {} },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        lube::Values list;
        for (int n : c.input)
            list.add (lube::Value (n));
        if (c.sortFirst)
            list.sort();
        list.removeDuplicates();
        EXPECT_EQ (numbersOf (list), c.expected);
    }
}

TEST (Values, ValuesOfTwoTypesNeverMerge)
{
    lube::Values list;
    list.add (lube::Value (1));
    list.add (lube::Value (juce::String ("1")));
    list.add (lube::Value (1));
    list.sort();
    list.removeDuplicates();
    EXPECT_EQ (list.size(), 2);
}

TEST (Values, TextFormAndRefusedParse)
{
    EXPECT_EQ (lube::Values().serialize(), "{}");
    EXPECT_EQ (listOf ({ 7 }).serialize(), "{ 7 }");
    EXPECT_EQ (listOf ({ 1, 2, 3 }).serialize(), "{ 1, 2, 3 }");
    auto list = listOf ({ 1, 2 });
    lube::StringTextSource source ("{ 3 }", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    EXPECT_FALSE (list.parse (stream));
    EXPECT_EQ (list.size(), 2);
}

TEST (Values, OutsideReadsGiveOneVoidValue)
{
    auto list = listOf ({ 4, 5 });
    EXPECT_TRUE (list.get (-1).isVoid());
    EXPECT_TRUE (list.get (2).isVoid());
    EXPECT_EQ (&list.get (-1), &list.get (2));
    EXPECT_EQ (list.get (1).getNumeric(), 5.0);
}

TEST (Values, CopiesAndClonesAreIndependent)
{
    auto list = listOf ({ 1, 2 });
    std::unique_ptr<lube::Values> clone (list.cloneValues());
    clone->add (lube::Value (3));
    clone->get (0).setNumeric (9);
    EXPECT_EQ (numbersOf (list), (std::vector<int> { 1, 2 }));
    lube::Values copy;
    copy = list;
    copy.insertFirst (lube::Value (0));
    EXPECT_EQ (numbersOf (copy), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (list.size(), 2);
    EXPECT_TRUE (copy.clear());
    EXPECT_TRUE (copy.isEmpty());
}

TEST (Values, SharedCopiesStayIndependent)
{
    // A copy shares the stored list until either side changes it.
    auto list = listOf ({ 1, 2 });
    lube::Values copy (list);
    EXPECT_EQ (&std::as_const (copy).get (0), &std::as_const (list).get (0)) << "one stored list";
    copy.get (1).setNumeric (7);
    list.add (lube::Value (3));
    EXPECT_EQ (numbersOf (list), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (numbersOf (copy), (std::vector<int> { 1, 7 }));

    // A value handed out for writing may change after a copy is taken: the
    // copy keeps what it saw.
    auto& held = list.get (0);
    lube::Values later (list);
    held.setNumeric (5);
    EXPECT_EQ (numbersOf (list), (std::vector<int> { 5, 2, 3 }));
    EXPECT_EQ (numbersOf (later), (std::vector<int> { 1, 2, 3 }));
    list.clear();
    EXPECT_EQ (numbersOf (later), (std::vector<int> { 1, 2, 3 }));
}

TEST (Values, AShowingListReadsItsKeepersValuesAndCopiesThemOnAChange)
{
    auto kept = std::make_shared<std::vector<lube::Value>> (std::vector<lube::Value> { lube::Value (1), lube::Value (juce::String ("two")), lube::Value (3) });
    std::weak_ptr<std::vector<lube::Value>> keeper = kept;
    lube::Values shown = lube::Values::showing (kept, { &(*kept)[2], &(*kept)[0] });
    kept.reset();
    ASSERT_FALSE (keeper.expired()) << "the list holds its keeper";
    ASSERT_EQ (shown.size(), 2);
    EXPECT_EQ (&std::as_const (shown).get (0), &(*keeper.lock())[2]) << "shown, not copied";
    EXPECT_EQ (shown.serialize(), "{ 3, 1 }");
    EXPECT_TRUE (std::as_const (shown).get (2).isVoid());

    lube::Values copy (shown);
    EXPECT_EQ (&std::as_const (copy).get (1), &std::as_const (shown).get (1)) << "copies show the same values";
    copy.add (lube::Value (4));
    EXPECT_EQ (copy.serialize(), "{ 3, 1, 4 }");
    EXPECT_NE (&std::as_const (copy).get (0), &std::as_const (shown).get (0)) << "a change copies first";
    copy.get (0) = lube::Value (7);
    EXPECT_EQ (shown.serialize(), "{ 3, 1 }") << "the keeper's values stay as they are";
    EXPECT_EQ ((*keeper.lock())[2].getNumeric(), 3.0);

    lube::Values sorted (shown);
    sorted.sort();
    EXPECT_EQ (numbersOf (sorted), (std::vector<int> { 1, 3 }));
    EXPECT_TRUE (lube::Values::showing (nullptr, {}).isEmpty());
    lube::Values another;
    another = shown;
    shown.clear();
    EXPECT_FALSE (keeper.expired()) << "still shown by one list";
    another.clear();
    EXPECT_TRUE (keeper.expired()) << "the sorted list and the changed copy hold their own values";
    EXPECT_EQ (numbersOf (sorted), (std::vector<int> { 1, 3 }));
}
