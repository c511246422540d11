#pragma once

// The base of the analysers that the analysis of a track feeds with the
// decoded track, block after block, on the analysing thread.

#include <juce_audio_basics/juce_audio_basics.h>

namespace druvo
{
class OfflineAudioProcess
{
public:
    virtual ~OfflineAudioProcess() = default;

    /** Takes one block (buffer, first sample, sample count); answers how many
        samples it consumed. The block may be changed in place. */
    virtual int process (const juce::AudioSourceChannelInfo& block) = 0;
};
} // namespace druvo
