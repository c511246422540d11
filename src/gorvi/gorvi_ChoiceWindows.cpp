#include "gorvi_ChoiceWindows.h"

namespace gorvi
{
MigrationChoiceWindow::MigrationChoiceWindow()
    : juce::AlertWindow (TRANS ("Tandro Collection Migration"),
                         TRANS ("The collection storage format has changed in this release."),
                         juce::MessageBoxIconType::WarningIcon)
{
    addButton (TRANS ("Migrate Now"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton (TRANS ("Migrate Later"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
}

InterruptedMigrationWindow::InterruptedMigrationWindow (const juce::String& message)
    : juce::AlertWindow (TRANS ("Tandro Collection Migration"), message, juce::MessageBoxIconType::WarningIcon)
{
    addButton (TRANS ("Migrate Again"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton (TRANS ("Later"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
}

OverwriteChoiceWindow::OverwriteChoiceWindow()
    : juce::AlertWindow (TRANS ("Tandro Collection Overwrite"),
                         TRANS ("The target collection already exists."),
                         juce::MessageBoxIconType::WarningIcon)
{
    addButton (TRANS ("Merge"), 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    addButton (TRANS ("Overwrite"), 2);
}

DamagedCollectionWindow::DamagedCollectionWindow (const juce::String& message)
    : juce::AlertWindow (TRANS ("Damaged Collection"), message, juce::MessageBoxIconType::WarningIcon)
{
    addButton (TRANS ("Open Repaired Copy"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton (TRANS ("Choose Another Collection"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
}
} // namespace gorvi
