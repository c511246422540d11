#pragma once

// The default folders of the program's own files. Each is created when it is
// missing (a failure is ignored: the path is returned all the same).

#include <juce_core/juce_core.h>

namespace druvo
{
/** The folder of collection files: the sub-folder of the user's music folder
    named after the running program's maker ("Quorvel" when no program runs). */
juce::File getDefaultCollectionFolder();
/** "Samples" inside the given folder (by default the collection folder). */
juce::File getDefaultSamplesFolder (const juce::File& collectionFolder = getDefaultCollectionFolder());
/** "Recordings" inside the given folder (by default the collection folder). */
juce::File getDefaultRecordingsFolder (const juce::File& collectionFolder = getDefaultCollectionFolder());
} // namespace druvo
