#pragma once

// The choice lists shared by the settings catalogue and the preference pages.

#include <juce_core/juce_core.h>

namespace druvo
{
/** Appends "Line" and "Phono", translated now. */
void fillLineLevelList (juce::StringArray& list);
/** Appends "Custom", "Constant Volume", "Constant Power", "Mix" (not translated). */
void fillCrossfaderCurveList (juce::StringArray& list);
/** Appends the names of the sync modes 0, 1 and 2 ("Beat", "Bar", "Cycle"). */
void fillSyncModeList (juce::StringArray& list);
/** The program's one list of languages, holding "English" (added by the
    first call; later calls do not add it again). Message thread. */
juce::StringArray& getLanguageList();
} // namespace druvo
