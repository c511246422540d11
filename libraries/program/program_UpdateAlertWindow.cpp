#include "program_UpdateAlertWindow.h"

namespace program
{
juce::String UpdateAlertWindow::makeTitle (const juce::String& versionTitle)
{
    return TRANS ("%s update available").replace ("%s", versionTitle, true);
}

UpdateAlertWindow::UpdateAlertWindow (const juce::String& versionTitle, const juce::String& desc)
    : AlertWindow (makeTitle (versionTitle), desc, juce::MessageBoxIconType::InfoIcon),
      description (desc)
{
    addButton (TRANS ("Download"), download, juce::KeyPress (juce::KeyPress::returnKey));
    addButton (TRANS ("Forget"), forget);
    addButton (TRANS ("Later"), later, juce::KeyPress (juce::KeyPress::escapeKey));
}
}
