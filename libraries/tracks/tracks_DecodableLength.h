#pragma once

// How much of a file can really be decoded. The framework's readers take the
// length from the header's data-chunk size; a file cut short (an interrupted
// copy or download) then claims more samples than it holds, and the missing
// ones read as silence. A compressed file's header (an MP3's frame count, an
// Ogg's last granule, a FLAC's sample count) can claim hours that its bytes
// cannot hold at any bit rate its format allows.

#include <juce_audio_formats/juce_audio_formats.h>

namespace tracks
{
/** The reader's length in samples, cut to the whole frames that the file's
    sound data chunk ("data" of RIFF WAVE, "SSND" of AIFF and AIFF-C) holds
    up to the end of the file; a FLAC file's as flacDecodableLength finds it.
    Other files, and files whose chunks cannot be walked, keep the reader's
    length. */
juce::int64 decodableLengthInSamples (const juce::File& file, const juce::AudioFormatReader& reader);

/** A FLAC stream's length as its frames show it: the claimed sample count
    (the stream header's) when the last frame in the file reaches it; else
    the end of that last frame when it ends the file whole, or its first
    sample when its rest is missing; 0 when the file ends before its first
    frame or within it (the metadata or a lone first frame cut). The claim
    when the stream is not FLAC or no two frame headers that follow each
    other are found near the end of a longer stream. */
juce::int64 flacDecodableLength (juce::InputStream& in, juce::int64 claimedSamples);

/** The longest a compressed file can play: its size at the lowest bit rate
    its format allows (8 kbit/s for MP3, 2 kbit/s for the others, which
    code silence smaller still). Negative for the PCM files (WAV, AIFF), whose
    length decodableLengthInSamples reads exactly. */
double longestPlausibleSeconds (const juce::File& file);

/** The duration (milliseconds) when the file can hold it, else 0: a length
    that is not known. */
double plausibleDurationMs (const juce::File& file, double durationMs);
}
