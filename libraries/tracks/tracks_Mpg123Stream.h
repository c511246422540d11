#pragma once

// The stream callbacks that every mpg123 reader of the program installs with
// mpg123_replace_reader_handle: its handle is a juce::InputStream.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <memory>
#include <sys/types.h>

struct mpg123_handle_struct;

namespace tracks
{
/** Reads up to bytes from the juce::InputStream behind handle into destination;
    returns the number of bytes the stream delivered (0 at its end, never negative
    for a valid stream; -1 for a null handle or destination). */
ssize_t mpg123StreamRead (void* handle, void* destination, size_t bytes);

/** Moves the juce::InputStream behind handle: whence SEEK_SET from the start,
    SEEK_CUR from the current position, SEEK_END from the end; returns the new
    position; -1 for a null handle, any other whence, a stream that cannot
    move there, or SEEK_END on a stream of unknown length. */
off_t mpg123StreamSeek (void* handle, off_t offset, int whence);

/** The sample rates and bit depths the program's MP3 formats list. */
juce::Array<int> mpg123SampleRates();
juce::Array<int> mpg123BitDepths();

/** True for result 0 and mpg123's negative status codes other than its
    general error (-1); false for -1 and positive codes, with a diagnostic
    (the prefix and the handle's error text) composed for a debugger and
    shown to nobody. */
bool checkMpg123Result (const char* prefix, long result, mpg123_handle_struct* handle);

/** A new mpg123 handle with the default decoder whose reads and seeks go to
    the juce::InputStream it is opened on (mpg123StreamRead, mpg123StreamSeek);
    null when the library makes none. */
mpg123_handle_struct* newMpg123StreamHandle();

/** A Reader on the stream, null when it found no sample rate; the stream is
    then deleted only when deleteStreamIfOpeningFails is set. */
template <class Reader>
juce::AudioFormatReader* makeMpg123Reader (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    if (stream == nullptr)
        return nullptr;
    auto reader = std::make_unique<Reader> (stream);
    if (reader->sampleRate > 0)
        return reader.release();
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}
} // namespace tracks
