#pragma once

// The application module's start-up and shut-down: the application-wide
// objects that no window owns (the crash dumper of test builds, the mapping
// presets with their shared id counter, the mapping-graph plug-in, the
// analysis queue). Both run once, on the main thread, inside the program's
// start-up and shut-down, while the druvo::Engine (druvo_Engine.h) runs: its
// objects are made before the modules start and go after they end.

#include <juce_core/juce_core.h>

#include <vector>

namespace druvo
{
void initialiseModules();
void shutdownModules();

/** One row of the preset table: the id it gets, its registry and name. */
struct PresetRow
{
    int id;
    bool keyboard;          // else MIDI
    const char* className;
    const char* name;
    bool built;             // whether the program has the preset's class
};

/** The 51 preset rows in registration order (ids 1 to 51). */
const std::vector<PresetRow>& getPresetTable();

/** The "Crashes" folder of the program's application-data folder. */
juce::File getCrashFolder();
} // namespace druvo
