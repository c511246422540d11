#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Style.h>
#include "TracksTestItems.h"

#include <gtest/gtest.h>

namespace
{
using tracks::TrackStatus;
using tracks::TrackStatusType;
using namespace tracks::test;

class TrackStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { registerTestStatusItems(); }
};

TEST_F (TrackStatusTest, RegistrationOrderIsThePriority)
{
    auto* factory = tracks::TrackStatusFactory::getInstance();
    const int kinds[] = { 1, 2, 3, 6, 7, 8, 9, 5, 4 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (factory->findItem (kinds[i]), i) << "kind " << kinds[i];
    EXPECT_EQ (factory->findItem (42), tracks::TrackStatusFactory::unregisteredPriority);
    EXPECT_EQ (factory->getItem (42), nullptr);
    EXPECT_FALSE (factory->addItem (new TestStatusItem (8, true))); // a kind registers once

    auto a = factory->getItem (8), b = factory->getItem (8);
    ASSERT_NE (a, nullptr);
    EXPECT_NE (a.get(), b.get()); // clones, not the prototype
    EXPECT_EQ (factory->getEmptyItem()->getKind(), 0);
    EXPECT_EQ (factory->getEmptyItem().get(), factory->getEmptyItem().get());
}

TEST_F (TrackStatusTest, ShownKindFollowsPriority)
{
    struct Case
    {
        std::vector<int> add, remove;
        int shown;
    };
    const Case cases[] = {
        { {}, {}, 0 },
        { { 9, 8 }, {}, 8 },
        { { 9, 8, 1 }, {}, 1 },
        { { 9, 8, 1 }, { 1 }, 8 },
        { { 4, 5 }, {}, 5 },
        { { 8, 7 }, {}, 7 },
        { { 6, 3 }, {}, 3 },
        { { 9 }, { 9 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "add " << testing::PrintToString (c.add) << " remove "
                                         << testing::PrintToString (c.remove));
        TrackStatus status;
        for (int k : c.add)
            EXPECT_TRUE (status.setItem (k, 0.0f));
        for (int k : c.remove)
            status.removeItem (k);
        EXPECT_EQ (status.getShownKind(), c.shown);
        EXPECT_EQ (status.getShownItem()->getKind(), c.shown);
    }
}

TEST_F (TrackStatusTest, ReplacingAndUnknownKinds)
{
    TrackStatus status;
    status.setItem (9);
    status.setItem (8, 1.0f);
    auto first = status.getItem (8);
    status.setItem (8, 3.0f);
    EXPECT_EQ (status.getShownKind(), 8);
    EXPECT_NE (status.getItem (8).get(), first.get());
    EXPECT_FLOAT_EQ (status.getItem (8)->getParameter(), 3.0f);

    // A kind the factory does not hold changes nothing: no null item.
    const TrackStatus before = status;
    EXPECT_FALSE (status.setItem (42, 1.0f));
    EXPECT_FALSE (status.contains (42));
    EXPECT_TRUE (status == before);
    status.insertItem (nullptr);
    EXPECT_TRUE (status == before);
    status.removeItem (77);
    EXPECT_EQ (status.getShownKind(), 8);
}

TEST_F (TrackStatusTest, EqualityIsByItemIdentity)
{
    TrackStatus a, b;
    a.setItem (9);
    b.setItem (9);
    EXPECT_FALSE (a == b); // same kinds, other objects
    TrackStatus c = a;
    EXPECT_TRUE (a == c);
    EXPECT_EQ (a.getItem (9).get(), c.getItem (9).get());
    c.removeItem (9);
    EXPECT_TRUE (a.contains (9)); // the map is copied
    EXPECT_FALSE (a == c);
}

TEST_F (TrackStatusTest, ParameterSetterCallsTheHook)
{
    TrackStatus status;
    status.setItem (3, 25.0f);
    auto* item = dynamic_cast<TestStatusItem*> (status.getItem (3).get());
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->changes, 1);
    item->setParameter (50.0f);
    EXPECT_EQ (item->changes, 2);
    EXPECT_FLOAT_EQ (item->getParameter(), 50.0f);
}

TEST_F (TrackStatusTest, CopyingOntoARowKeepsItsOwnKinds)
{
    auto* factory = tracks::TrackStatusFactory::getInstance();
    TrackStatus source, row;
    source.setItem (1);
    source.setItem (6); // not copied: stays the source's own
    row.setItem (7);
    row.setItem (9); // dropped: the source has none

    factory->updateTrackStatus (source, row);
    EXPECT_TRUE (row.contains (7));
    EXPECT_TRUE (row.contains (1));
    EXPECT_FALSE (row.contains (6));
    EXPECT_FALSE (row.contains (9));
    EXPECT_EQ (row.getItem (1).get(), source.getItem (1).get());
    EXPECT_EQ (row.getShownKind(), 1);

    source.removeItem (1);
    factory->updateTrackStatus (source, row);
    EXPECT_EQ (row.getShownKind(), 7);
}

TEST_F (TrackStatusTest, TypeOrdersByShownKindNumber)
{
    auto valueOf = [] (std::initializer_list<int> kinds)
    {
        TrackStatus s;
        for (int k : kinds)
            s.setItem (k);
        return lube::Value::of<TrackStatusType> (s);
    };
    const auto& type = TrackStatusType::instance();
    const auto empty = valueOf ({}), missing = valueOf ({ 1 }), played = valueOf ({ 9 }),
               itunes = valueOf ({ 4, 5 }), playing = valueOf ({ 8, 9 });
    EXPECT_EQ (type.compare (empty.getData(), missing.getData()), -1);
    EXPECT_EQ (type.compare (missing.getData(), itunes.getData()), -1); // 1 before 5
    EXPECT_EQ (type.compare (itunes.getData(), playing.getData()), -1); // 5 before 8, against priority
    EXPECT_EQ (type.compare (played.getData(), playing.getData()), 1);
    EXPECT_EQ (type.compare (played.getData(), valueOf ({ 9 }).getData()), 0);
    EXPECT_FALSE (type.isSerializable (played.getData()));
    EXPECT_FALSE (type.isEditable (played.getData()));

    // The column is the shown item's: 30 wide, up to 100.
    lube::ColumnWidths widths;
    type.getWidths (played.getData(), widths, lube::Style::getDefault());
    EXPECT_EQ (widths.getMinimum(), 30);
    EXPECT_EQ (widths.getPreferred(), 30);
    EXPECT_EQ (widths.getMaximum(), 100);

    // A value holds its own copy: the items are shared, the map is not.
    TrackStatus back = played.get<TrackStatusType>();
    EXPECT_EQ (back.getShownKind(), 9);
}
}
