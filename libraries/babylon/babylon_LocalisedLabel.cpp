#include <babylon/babylon_LocalisedLabel.h>

namespace babylon
{
LocalisedLabel::LocalisedLabel (const juce::String& englishText)
    : juce::Label (englishText, juce::translate (englishText))
{
}

void LocalisedLabel::languageChanged (Localisation&)
{
    setText (juce::translate (getName()), juce::dontSendNotification);
}
} // namespace babylon
