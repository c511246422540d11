#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_StringType.h>
#include <lube/selections/lube_ValuePort.h>
#include <pipes/pipes_Input.h>

#include <gtest/gtest.h>

namespace
{
struct Counter : pipes::ConnectionPortBaseListener
{
    int changes = 0;
    void portChanged (pipes::ConnectionPortBase*) override { ++changes; }
};
}

TEST (ValuePort, TextFormIsTheValuesAndABadTextKeepsIt)
{
    lube::ValuePort port (lube::Value (12));
    juce::String text;
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "12");

    Counter counter;
    port.addListener (&counter);
    EXPECT_TRUE (port.fromString ("34", true));
    EXPECT_EQ (port.getValue().get<lube::Int32Type>(), 34);
    EXPECT_EQ (counter.changes, 1);

    EXPECT_FALSE (port.fromString ("abc", true));
    EXPECT_EQ (counter.changes, 2); // notifies also after a failed parse
    EXPECT_EQ (port.getValue().get<lube::Int32Type>(), 34);
    port.removeListener (&counter);
}

TEST (ValuePort, InputPullsTheValue)
{
    lube::ValuePort source (lube::Value ("a"));
    pipes::Input<lube::ValuePort> input;
    ASSERT_TRUE (input.connect (&source, true));
    source.setValue (lube::Value ("b"));
    EXPECT_TRUE (input.isDirty());
    EXPECT_EQ (input.getValue().get<lube::StringType>(), "b");
}
