#pragma once

// A combo box whose users fill it with translated item texts.

#include <juce_gui_basics/juce_gui_basics.h>

namespace babylon
{
class LocalisedComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;
};
} // namespace babylon
