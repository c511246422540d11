#include <babylon/babylon_LanguageSelector.h>
#include <babylon/babylon_Localisation.h>

namespace babylon
{
LanguageSelector::LanguageSelector (Localisation& l)
    : juce::ComboBox ("LanguageSelector"), localisation (l)
{
    for (int32_t i = 0; i < localisation.getNumLanguages(); ++i)
    {
        const auto id = localisation.getLanguageAt (i);
        if (id >= 0 && indexOfItemId (id + 1) < 0) // an id registered twice is listed once
            addItem (getLanguageName (id), id + 1);
    }

    setSelectedId (localisation.getLanguage() + 1, juce::dontSendNotification);
    addListener (this);
}

LanguageSelector::~LanguageSelector()
{
    removeListener (this);
}

void LanguageSelector::languageChanged (Localisation& changed)
{
    setSelectedId (changed.getLanguage() + 1, juce::dontSendNotification);
}

void LanguageSelector::comboBoxChanged (juce::ComboBox*)
{
    const auto id = getSelectedId();
    if (id > 0)
        localisation.setLanguage (id - 1);
}
} // namespace babylon
