#pragma once

// The title of one row on a property page: bold 14-pixel text, left-justified
// and centred vertically.

#include <juce_gui_basics/juce_gui_basics.h>

namespace settings
{
class SettingsLabel : public juce::Label
{
public:
    SettingsLabel (const juce::String& name, const juce::String& text);
};
} // namespace settings
