#include <lube/selections/lube_IdSelection.h>
#include <lube/types/lube_ObjectType.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/types/lube_Value.h>
#include <lube/text/lube_ValueScanner.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{
using lube::Id;
using lube::IdSelection;

std::set<uint64_t> members (const IdSelection& s)
{
    std::set<uint64_t> result;
    for (int i = 0; i < s.getNumIds(); ++i)
        result.insert (s.getId (i).get());
    return result;
}

TEST (IdSelectionTest, BuildingAndQueries)
{
    IdSelection empty;
    EXPECT_TRUE (empty.isEmpty());
    EXPECT_EQ (empty.getNumIds(), 0);

    IdSelection fromList (std::vector<Id> { 5, 17, 5, 0, 17 });
    EXPECT_EQ (fromList.getNumIds(), 3);
    EXPECT_TRUE (fromList.contains (5));
    EXPECT_TRUE (fromList.contains (0));
    EXPECT_FALSE (fromList.contains (6));

    fromList.add (5);
    EXPECT_EQ (fromList.getNumIds(), 3);
    fromList.add (~uint64_t (0));
    EXPECT_EQ (fromList.getNumIds(), 4);
    EXPECT_TRUE (fromList.contains (~uint64_t (0)));

    IdSelection copy (fromList);
    copy.add (99);
    EXPECT_FALSE (fromList.contains (99));
    EXPECT_EQ (members (copy).size(), 5u);

    copy = empty;
    EXPECT_TRUE (copy.isEmpty());

    fromList.clear();
    EXPECT_TRUE (fromList.isEmpty());
}

TEST (IdSelectionTest, UnionAgreesWithBruteForce)
{
    std::mt19937_64 random (99);
    std::uniform_int_distribution<uint64_t> smallId (0, 40);

    for (int round = 0; round < 200; ++round)
    {
        IdSelection a, b;
        std::set<uint64_t> sa, sb;
        for (int k = 0; k < round % 17; ++k)
        {
            const auto x = round % 3 == 0 ? random() : smallId (random);
            a.add (x);
            sa.insert (x);
            const auto y = smallId (random);
            b.add (y);
            sb.insert (y);
        }
        ASSERT_EQ (members (a), sa);
        EXPECT_EQ (a.getNumIds(), (int) sa.size());

        IdSelection u (a);
        u.addAll (b);
        std::set<uint64_t> expected (sa);
        expected.insert (sb.begin(), sb.end());
        EXPECT_EQ (members (u), expected);

        IdSelection self (a);
        self.addAll (self);
        EXPECT_EQ (members (self), sa);

        for (uint64_t id = 0; id <= 41; ++id)
            EXPECT_EQ (u.contains (id), expected.count (id) == 1);
    }
}

TEST (IdSelectionTest, WritesTextForms)
{
    EXPECT_EQ (IdSelection().serialize(), "@{  }");
    EXPECT_EQ (IdSelection (std::vector<Id> { 3 }).serialize(), "@{ @3 }");

    const auto two = IdSelection (std::vector<Id> { 5, 17 }).serialize();
    EXPECT_TRUE (two == "@{ @5, @17 }" || two == "@{ @17, @5 }") << two;

    EXPECT_EQ (IdSelection (std::vector<Id> { ~uint64_t (0) }).serialize(), "@{ @18446744073709551615 }");
}

struct ReadCase
{
    const char* text;
    bool ok;
    std::set<uint64_t> ids; // after the read; the selection held { 1, 2 } before
};

TEST (IdSelectionTest, ReadsTextForms)
{
    const ReadCase cases[] = {
        { "@{  }", true, {} },
        { "@{ @3 }", true, { 3 } },
        { "@{ @3, @3 }", true, { 3 } },
        { "@{@5,@17}", true, { 5, 17 } },
        { "@{ @5, @17 }", true, { 5, 17 } },
        { "@{ @18446744073709551615 }", true, { 18446744073709551615ull } },
        { "@{ @ }", true, {} },
        { "@{ @3, }", false, {} },
        { "@{ @3", false, { 3 } },
        { "@{ @3 @4 }", false, { 3 } },
        { "@{ @3, @x }", false, {} },
        { "@{ @18446744073709551616 }", false, {} },
        { "@{ @-4 }", false, {} },
        { "#{ @3 }", false, { 1, 2 } },
        { "{ @3 }", false, { 1, 2 } },
        { "@3", false, { 1, 2 } },
        { "", false, { 1, 2 } },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        IdSelection s (std::vector<Id> { 1, 2 });
        EXPECT_EQ (s.parseText (c.text), c.ok) << c.text;
        EXPECT_EQ (members (s), c.ids) << c.text;
    }
}

TEST (IdSelectionTest, WrittenFormReadsBack)
{
    std::mt19937_64 random (4242);
    for (int round = 0; round < 100; ++round)
    {
        IdSelection s;
        for (int k = 0; k < round % 13; ++k)
            s.add (round % 2 ? random() : random() % 1000);

        IdSelection back (std::vector<Id> { 7 });
        ASSERT_TRUE (back.parseText (s.serialize())) << s.serialize();
        EXPECT_EQ (members (back), members (s));
    }
}

TEST (IdSelectionTest, IsASerializableObject)
{
    core::Ref<IdSelection> shared (new IdSelection (std::vector<Id> { 8 }));
    lube::Object* object = shared.get();
    ASSERT_TRUE (object->isSerializable());
    EXPECT_EQ (object->asSerializable()->serialize(), "@{ @8 }");
    EXPECT_EQ (object->getClassName(), "Object");
}
}

namespace
{
TEST (IdSelectionTest, PositionsFollowOneIterationOrder)
{
    IdSelection s;
    for (uint64_t id = 1; id <= 500; ++id)
        s.add (id * 7919);

    juce::String written ("@{ ");
    const auto all = s.getIds();
    ASSERT_EQ ((int) all.size(), s.getNumIds());
    for (int i = 0; i < s.getNumIds(); ++i)
    {
        EXPECT_EQ (s.getId (i), all[(size_t) i]);
        written << (i > 0 ? ", @" : "@") << juce::String ((juce::uint64) s.getId (i).get());
    }
    written << " }";
    EXPECT_EQ (s.serialize(), written);

    s.add (3);
    EXPECT_EQ (s.getNumIds(), 501);
    bool seen = false;
    for (int i = 0; i < s.getNumIds(); ++i)
        seen = seen || s.getId (i) == Id (3);
    EXPECT_TRUE (seen) << "positions are renewed after a change";
}
}

namespace
{
TEST (IdSelectionTest, TravelsInAValue)
{
    using SelectionType = lube::ObjectRefType<IdSelection>;
    core::Ref<IdSelection> selection (new IdSelection (std::vector<Id> { 5 }));
    auto value = lube::Value::of<SelectionType> (selection);
    EXPECT_EQ (value.serialize(), "@{ @5 }");
    EXPECT_EQ (selection->getReferenceCount(), 2);

    lube::StringTextSource source ("@{ @6, @7 }", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    ASSERT_TRUE (value.parse (stream));
    EXPECT_EQ (selection->getNumIds(), 2) << "the shared selection read the text";
    EXPECT_TRUE (selection->contains (7));
}
}
