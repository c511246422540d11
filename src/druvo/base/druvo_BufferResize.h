#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace druvo
{
/** Gives a work buffer a new size, keeping its samples and its allocation:
    no memory is taken while the new size fits into what it holds. */
inline void resizeKeeping (juce::AudioSampleBuffer& b, int channels, int samples)
{
    b.setSize (channels, samples, true, false, true);
}
}
