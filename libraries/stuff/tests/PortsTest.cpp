#include "StuffTestModel.h"

#include <stuff/stuff_UriPort.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

struct ChangeCounter : pipes::ConnectionPortBaseListener
{
    void portChanged (pipes::ConnectionPortBase*) override { ++changes; }
    int changes = 0;
};

TEST (RepositoryPortsTest, UriPortTextForms)
{
    UriPort port;
    ChangeCounter counter;
    port.addListener (&counter);

    juce::String text;
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "null://");

    EXPECT_TRUE (port.fromString ("database-tracks:///Music/AllMusic/", true));
    EXPECT_EQ (counter.changes, 1);
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "database-tracks:///Music/AllMusic");

    EXPECT_FALSE (port.fromString ("database-tracks:///a b", true));
    EXPECT_FALSE (port.fromString ("database-tracks:///../x", true));
    EXPECT_EQ (port.getValue().toString(), "database-tracks:///Music/AllMusic");

    EXPECT_TRUE (port.fromString ({}, false));
    EXPECT_TRUE (port.getValue().isNull());
    EXPECT_EQ (counter.changes, 1);
    port.removeListener (&counter);
}

TEST (RepositoryPortsTest, PathPortTextForms)
{
    PathPort port;
    EXPECT_TRUE (port.fromString ("~/AllMusic", true));
    juce::String text;
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "~/AllMusic");

    EXPECT_FALSE (port.fromString ("/../x", true));
    EXPECT_EQ (port.getValue().toString(), "~/AllMusic");

    port.setValue (Path (Path::invalid));
    EXPECT_FALSE (port.toString (text));
}

TEST (RepositoryPortsTest, RowArrayPortWritesIdsAndReadsNothing)
{
    core::Ref<TestRows> rows (new TestRows());
    RowArrayPort port;
    port.setValue ({ core::Ref<Row> (rows->addRow (5)), core::Ref<Row> (rows->addRow (17)) });

    juce::String text;
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "[@5, @17]");
    EXPECT_FALSE (port.fromString ("[@5]", true));

    port.setValue ({});
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "[]");
}
}
