#pragma once

// A combo box of the registered languages, in registration order, that
// switches the language when the user chooses one and follows changes made
// elsewhere. Item ids are language id + 1.

#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace babylon
{
class Localisation;

class LanguageSelector : public juce::ComboBox,
                         public LocalisationListener,
                         private juce::ComboBox::Listener
{
public:
    explicit LanguageSelector (Localisation& localisation);
    ~LanguageSelector() override;

    void languageChanged (Localisation&) override;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    Localisation& localisation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageSelector)
};
} // namespace babylon
