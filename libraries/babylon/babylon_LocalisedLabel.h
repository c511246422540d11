#pragma once

// A label whose text is the translation of its English name, redone whenever
// the interface language changes.

#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace babylon
{
class LocalisedLabel : public juce::Label, public LocalisationListener
{
public:
    /** The English text becomes the component's name; the label shows its translation. */
    explicit LocalisedLabel (const juce::String& englishText);

    void languageChanged (Localisation&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalisedLabel)
};
} // namespace babylon
