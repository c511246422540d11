#pragma once

// How much of a WAV or AIFF file can really be decoded. The framework's
// readers take the length from the header's data-chunk size; a file cut
// short (an interrupted copy or download) then claims more samples than it
// holds, and the missing ones read as silence.

#include <juce_audio_formats/juce_audio_formats.h>

namespace tracks
{
/** The reader's length in samples, cut to the whole frames that the file's
    sound data chunk ("data" of RIFF WAVE, "SSND" of AIFF and AIFF-C) holds
    up to the end of the file. Other files, and files whose chunks cannot be
    walked, keep the reader's length. */
juce::int64 decodableLengthInSamples (const juce::File& file, const juce::AudioFormatReader& reader);
}
