#include <lube/selections/lube_IdSelectionPort.h>
#include <lube/selections/lube_IndexSelectionPort.h>
#include <pipes/pipes_Input.h>

#include <gtest/gtest.h>

namespace
{
using lube::Id;
using lube::IdSelection;
using lube::IdSelectionPort;
using lube::Index;
using lube::IndexSelection;
using lube::IndexSelectionPort;

struct ChangeCounter : pipes::ConnectionPortBaseListener
{
    void portChanged (pipes::ConnectionPortBase*) override { ++count; }
    int count = 0;
};

TEST (SelectionPortTest, IdSelectionPortText)
{
    IdSelectionPort port (IdSelection (std::vector<Id> { 4 }));
    ChangeCounter counter;
    port.addListener (&counter);

    juce::String text;
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "@{ @4 }");

    EXPECT_FALSE (port.fromString ("@{ @9, }", true));
    EXPECT_EQ (counter.count, 0);
    EXPECT_TRUE (port.getValue().contains (4));
    EXPECT_FALSE (port.getValue().contains (9));

    EXPECT_FALSE (port.fromString ("@{ @9", true)) << "an unclosed list is refused";
    EXPECT_TRUE (port.getValue().contains (4));

    ASSERT_TRUE (port.fromString ("@{ @9, @10 }", false));
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (port.getValue().getNumIds(), 2);
    EXPECT_FALSE (port.getValue().contains (4));

    ASSERT_TRUE (port.fromString ("@{  }", true));
    EXPECT_EQ (counter.count, 1);
    EXPECT_TRUE (port.getValue().isEmpty());

    port.removeListener (&counter);
}

TEST (SelectionPortTest, IndexSelectionPortText)
{
    IndexSelection start (Index (10));
    start.addRange (Index (2), Index (4));
    IndexSelectionPort port (start);
    ChangeCounter counter;
    port.addListener (&counter);

    juce::String text;
    ASSERT_TRUE (port.toString (text));
    EXPECT_EQ (text, "#{ n = 10; { [ 2, 4 ] } }");

    EXPECT_FALSE (port.fromString ("#{ n = 5; { [ 1, 2 ], } }", true));
    EXPECT_FALSE (port.fromString ("#{ n = 5000000000; {  } }", true));
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (port.getValue(), start);

    ASSERT_TRUE (port.fromString ("#{ n = 5; { [ 0, 0 ], [ 3, 4 ] } }", true));
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (port.getValue().getSize().get(), 5);
    EXPECT_EQ (port.getValue().getNumSelected().get(), 3);

    port.removeListener (&counter);
}

TEST (SelectionPortTest, InputsPullTheSelection)
{
    IdSelectionPort source;
    pipes::Input<IdSelectionPort> input;
    ASSERT_TRUE (input.connect (&source, false));

    ChangeCounter counter;
    input.addListener (&counter);

    source.setValue (IdSelection (std::vector<Id> { 1, 2, 3 }));
    EXPECT_EQ (counter.count, 1);
    EXPECT_TRUE (input.isDirty());
    EXPECT_EQ (input.getValue().getNumIds(), 3);

    juce::String text;
    source.setValue (IdSelection (std::vector<Id> { 8 }));
    ASSERT_TRUE (input.toString (text));
    EXPECT_EQ (text, "@{ @8 }");

    IndexSelectionPort indexSource;
    pipes::Input<IndexSelectionPort> indexInput;
    ASSERT_TRUE (indexInput.connect (&indexSource, true));
    IndexSelection rows (Index (3));
    rows.selectAll();
    indexSource.setValue (rows);
    EXPECT_EQ (indexInput.getValue(), rows);

    input.removeListener (&counter);
}
}
