#pragma once

// The test programs' one writer of audio files: a buffer written through the
// framework's writer of a format, WAV unless told otherwise.
//
//     juce::AudioBuffer<float> tone (2, 44100);
//     ... fill it ...
//     ASSERT_TRUE (tandro::test::writeWav (folder.getChildFile ("tone.wav"), tone, 44100.0));

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

namespace tandro::test
{
/** Writes the buffer's channels into the file (replaced when it exists, its
    folder made when it does not) through the format's writer. A compressed
    format writes at its quality option 5 unless told. False when the file
    cannot be opened or the format refuses the layout. */
bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer,
                     double sampleRate, int bitsPerSample = 16, int qualityOption = -1);

/** writeAudioFile as a WAV file (32 bits: floating point). */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample = 16);

/** The bytes of the buffer as a WAV file, for readers over memory. */
juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample = 16);
} // namespace tandro::test
