#pragma once

// The box that offers an update: "<version> update available", the update's
// description and the choices Download (0, return key), Forget (1) and
// Later (-1, escape key).

#include <juce_gui_basics/juce_gui_basics.h>

namespace program
{
class UpdateAlertWindow : public juce::AlertWindow
{
public:
    enum Result { download = 0, forget = 1, later = -1 };

    UpdateAlertWindow (const juce::String& versionTitle, const juce::String& description);

    const juce::String& getDescription() const noexcept { return description; }

    static juce::String makeTitle (const juce::String& versionTitle);

private:
    juce::String description;
};
}
