#include "skarn_ComboBoxHelpers.h"

namespace skarn
{
void refillComboBox (juce::ComboBox& box, const juce::StringArray& items)
{
    const int selected = box.getSelectedItemIndex();
    box.clear (juce::sendNotification);
    box.addItemList (items, 1);
    box.setSelectedItemIndex (selected >= 0 ? selected : 0, juce::sendNotification);
}
}
