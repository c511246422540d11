#pragma once

// The two questions asked before an earlier-format library is migrated, the
// one asked at a start after a migration was cut short, and the ones asked
// for a damaged and for a locked collection. All are warning alert windows,
// run modally by the caller, answering the number of the chosen button.

#include <juce_gui_basics/juce_gui_basics.h>

namespace gorvi
{
/** "Migrate Now" (1, Return) or "Migrate Later" (2, Escape). */
class MigrationChoiceWindow : public juce::AlertWindow
{
public:
    MigrationChoiceWindow();
};

/** The message of a migration cut short, with "Migrate Again" (1, Return)
    or "Later" (2, Escape). */
class InterruptedMigrationWindow : public juce::AlertWindow
{
public:
    explicit InterruptedMigrationWindow (const juce::String& message);
};

/** "Merge" (1) or "Overwrite" (2). Return and Escape both pick "Merge": the
    destructive answer needs a click. */
class OverwriteChoiceWindow : public juce::AlertWindow
{
public:
    OverwriteChoiceWindow();
};
/** The locked collection's message with "Try Again" (1, Return). At the
    start it also offers "Create New Collection" (2, Escape) and "Quit" (3,
    the program's quit keys: Ctrl+Q);
    later "Cancel" (2, Escape), which keeps the open collection. */
class LockedCollectionWindow : public juce::AlertWindow
{
public:
    LockedCollectionWindow (const juce::String& message, bool atStart);
};

/** The damaged collection's message with "Open Repaired Copy" (1, Return:
    the damaged file is kept) or "Choose Another Collection" (2, Escape). */
class DamagedCollectionWindow : public juce::AlertWindow
{
public:
    explicit DamagedCollectionWindow (const juce::String& message);
};
} // namespace gorvi
