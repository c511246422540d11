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

/** An MP3 file as an encoder writes one with a title: an ID3v2.3 tag (its
    TIT2 frame, then that many bytes of padding; none, as some encoders and
    taggers leave it, makes any new frame grow the file) ahead of that many
    MPEG-1 Layer III frames of silence (44.1 kHz, 128 kbit/s, 417 bytes each),
    and, when asked, an ID3v1 tag with the title at the end. */
juce::MemoryBlock mp3Bytes (int frames, const juce::String& title, int paddingBytes, bool withId3v1 = false);
bool writeMp3 (const juce::File& file, int frames, const juce::String& title, int paddingBytes, bool withId3v1 = false);
} // namespace tandro::test
