#include <lube/objects/lube_Columns.h>

#include <gtest/gtest.h>

namespace
{
TEST (ColumnsTest, OrderIdsPrototypesAndFlags)
{
    lube::Columns columns;
    EXPECT_EQ (columns.getNumColumns(), 0);
    EXPECT_EQ (columns.getColumn (0), nullptr);
    EXPECT_EQ (columns.getColumnId (0), lube::Id());

    columns.add (7, lube::Value (juce::String ("text")));
    columns.add (3, lube::Value (42));

    EXPECT_EQ (columns.getNumColumns(), 2);
    EXPECT_EQ (columns.getColumnId (0), lube::Id (7));
    EXPECT_EQ (columns.getColumnId (1), lube::Id (3));
    EXPECT_EQ (columns.getColumnId (2), lube::Id());
    EXPECT_EQ (columns.getColumnId (-1), lube::Id());
    EXPECT_TRUE (columns.contains (3));
    EXPECT_FALSE (columns.contains (4));
    EXPECT_EQ (columns.getPrototype (3).serialize(), "42");
    EXPECT_TRUE (columns.getPrototype (4).isVoid());

    std::vector<lube::Id> ids { 99 };
    columns.getIds (ids);
    EXPECT_EQ (ids, std::vector<lube::Id> ({ 7, 3 }));

    EXPECT_FALSE (columns.getColumn (1)->getFlag());
    columns.setColumnFlag (3, true);
    columns.setColumnFlag (4, true);
    EXPECT_TRUE (columns.getColumn (1)->getFlag());
    EXPECT_FALSE (columns.getColumn (0)->getFlag());

    columns.clear();
    EXPECT_TRUE (columns.isEmpty());
}
}
