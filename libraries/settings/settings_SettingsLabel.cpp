#include <settings/settings_SettingsLabel.h>

namespace settings
{
SettingsLabel::SettingsLabel (const juce::String& name, const juce::String& text) : juce::Label (name, text)
{
    setFont (juce::Font (14.0f, juce::Font::bold));
    setJustificationType (juce::Justification::centredLeft);
}
} // namespace settings
