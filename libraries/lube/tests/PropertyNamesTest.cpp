#include <lube/objects/lube_PropertyNames.h>

#include <gtest/gtest.h>

TEST (PropertyNames, BothWays)
{
    auto* names = lube::PropertyNames::getInstance();
    ASSERT_NE (names, nullptr);
    EXPECT_TRUE (lube::getPropertyId ("never entered").isNull());
    EXPECT_EQ (lube::getPropertyName (lube::Id (987654)), "");

    names->add ("status", lube::Id (1));
    names->add ("name", lube::Id (1));
    EXPECT_EQ (lube::getPropertyName (lube::Id (1)), "name");
    EXPECT_EQ (lube::getPropertyId ("name"), lube::Id (1));
    EXPECT_EQ (lube::getPropertyId ("status"), lube::Id (1));

    names->add ("Title", lube::Id (0x3000));
    EXPECT_TRUE (lube::getPropertyId ("title").isNull());
    EXPECT_EQ (lube::getPropertyId ("Title"), lube::Id (0x3000));
}

TEST (PropertyNames, CreatedAgainAfterDeletion)
{
    lube::PropertyNames::getInstance()->add ("gone", lube::Id (77));
    lube::PropertyNames::deleteInstance();
    EXPECT_TRUE (lube::getPropertyId ("gone").isNull()); // no table: nothing, and none made
    auto* again = lube::PropertyNames::getInstance();
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->getId ("gone").isNull());
}
