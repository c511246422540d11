#pragma once

// Combo-box helpers of the widget library.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
/** Clears the box and adds the items with ids 1, 2, 3, ...; the index that
    was selected is selected again (the first item when none was). Clearing
    and selecting each send the box's change notification. */
void refillComboBox (juce::ComboBox& box, const juce::StringArray& items);
}
