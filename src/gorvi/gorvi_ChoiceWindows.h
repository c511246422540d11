#pragma once

// The two questions asked before an earlier-format library is migrated. Both
// are warning alert windows, run modally by the caller, answering 1 or 2.

#include <juce_gui_basics/juce_gui_basics.h>

namespace gorvi
{
/** "Migrate Now" (1, Return) or "Migrate Later" (2, Escape). */
class MigrationChoiceWindow : public juce::AlertWindow
{
public:
    MigrationChoiceWindow();
};

/** "Merge" (1) or "Overwrite" (2). Return and Escape both pick "Merge": the
    destructive answer needs a click. */
class OverwriteChoiceWindow : public juce::AlertWindow
{
public:
    OverwriteChoiceWindow();
};
} // namespace gorvi
