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

LockedCollectionWindow::LockedCollectionWindow (const juce::String& message, bool atStart)
    : juce::AlertWindow (TRANS ("Collection Locked"), message, juce::MessageBoxIconType::WarningIcon)
{
    addButton (TRANS ("Try Again"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    if (atStart)
    {
        addButton (TRANS ("Create New Collection"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
        // The program's quit keys.
        addButton (TRANS ("Quit"), 3, juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0));
    }
    else
        addButton (TRANS ("Cancel"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
}

DamagedCollectionWindow::DamagedCollectionWindow (const juce::String& message)
    : juce::AlertWindow (TRANS ("Damaged Collection"), message, juce::MessageBoxIconType::WarningIcon)
{
    addButton (TRANS ("Open Repaired Copy"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton (TRANS ("Choose Another Collection"), 2, juce::KeyPress (juce::KeyPress::escapeKey));
}
} // namespace gorvi
