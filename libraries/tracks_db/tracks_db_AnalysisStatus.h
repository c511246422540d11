#pragma once

// The analysis state of a collection track, stored by its two-letter code.

#include <juce_core/juce_core.h>

namespace tracks_db
{
enum class AnalysisStatus : int
{
    missing = 0,
    queued,
    started,
    crashing,
    existing
};

/** "MI", "QU", "ST", "CR", "EX". */
juce::String getAnalysisStatusCode (AnalysisStatus status);
/** The status of a code; any other text is the default, missing. */
AnalysisStatus parseAnalysisStatus (const juce::String& code);
}
