#include <skarn/skarn_ComboBoxHelpers.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ChangeCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};
}

TEST (ComboBoxHelpers, RefillKeepsTheSelectedIndex)
{
    juce::ComboBox box;
    ChangeCounter counter;
    box.addListener (&counter);

    box.addItemList ({ "a", "b", "c" }, 1);
    box.setSelectedItemIndex (1, juce::dontSendNotification);
    skarn::refillComboBox (box, { "x", "y", "z", "w" });
    EXPECT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemId (3), 4);
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    EXPECT_EQ (box.getText(), "y");

    // The third item was selected; a list of two has none there.
    box.setSelectedItemIndex (2, juce::dontSendNotification);
    skarn::refillComboBox (box, { "p", "q" });
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getSelectedItemIndex(), -1);

    // Nothing selected: the first item is.
    skarn::refillComboBox (box, { "m", "n" });
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_EQ (box.getText(), "m");

    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counter.changes > 0; }));
    box.removeListener (&counter);
}
