#pragma once

// A recording cut short by a crash or a kill: its audio is on the disk, but
// its WAV header may tell an older length (the header is brought up to date
// twice a second while recording). The next start gives the header the
// length of the audio that is there.

#include <juce_core/juce_core.h>

namespace rec
{
/** Gives a WAV file's RIFF and "data" sizes the length of the audio the file
    holds, when they tell less (whole frames only); true when it changed the
    file. Files that are no plain RIFF WAVE with a "data" chunk stay as they are. */
bool repairCutRecording (const juce::File& file);

/** repairCutRecording for each ".wav" file in the folder (not below); the
    files it changed. */
juce::Array<juce::File> repairCutRecordings (const juce::File& folder);
} // namespace rec
