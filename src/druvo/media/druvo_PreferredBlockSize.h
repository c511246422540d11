#pragma once

// The block granularity at which a reader decodes, stated beside the
// framework's reader fields. The sparse block cache sizes its blocks from it.

#include <juce_audio_formats/juce_audio_formats.h>

namespace druvo
{
/** Mixed into the program's own readers. */
class PreferredBlockSize
{
public:
    virtual ~PreferredBlockSize() = default;
    /** Frames per decoding step; 0 when none is stated. */
    virtual int getPreferredBlockSize() const noexcept = 0;
};

/** The reader's preferred block size: its own statement when it makes one, 1
    for the framework's WAV, AIFF, FLAC and Ogg Vorbis readers, 0 otherwise. */
int preferredBlockSizeOf (const juce::AudioFormatReader* reader) noexcept;
} // namespace druvo
