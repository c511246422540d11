#pragma once

// Fixtures and reference decodes shared by the media-reading tests.

#include <druvo/media/druvo_MediaFormatManager.h>

#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <mpg123.h>

#include <vector>

namespace druvo::test
{
/** Sets the audio cache limit for its lifetime. */
struct CacheLimit
{
    explicit CacheLimit (int percent) : previous (MediaFormatManager::getAudioCacheLimit()) { MediaFormatManager::setAudioCacheLimit (percent); }
    ~CacheLimit() { MediaFormatManager::setAudioCacheLimit (previous); }
    CacheLimit (const CacheLimit&) = delete;
    CacheLimit& operator= (const CacheLimit&) = delete;
    int previous;
};

using TempFolder = tandro::test::TempFolder;

inline juce::File mediaFixture (const juce::String& name)
{
    return tandro::test::testDataFolder().getChildFile ("media").getChildFile (name);
}

/** The whole file decoded by the plain library (interleaved 16-bit, gapless
    off, no seeks): the reference a reader is compared with. */
inline std::vector<int16_t> decodeWithMpg123 (const juce::File& file)
{
    std::vector<int16_t> samples;
    int error = 0;
    mpg123_handle* mh = mpg123_new (nullptr, &error);
    if (mh == nullptr)
        return samples;
    mpg123_param (mh, MPG123_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param (mh, MPG123_RESYNC_LIMIT, 8192, 0.0);
    if (mpg123_open (mh, file.getFullPathName().toRawUTF8()) == MPG123_OK)
    {
        std::vector<int16_t> chunk (1 << 16);
        for (;;)
        {
            size_t done = 0;
            const int code = mpg123_read (mh, chunk.data(), chunk.size() * 2, &done);
            samples.insert (samples.end(), chunk.begin(), chunk.begin() + (long) (done / 2));
            if (code != MPG123_OK && code != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close (mh);
    }
    mpg123_delete (mh);
    return samples;
}

/** A file in the folder, named name. */
inline juce::File fileIn (const TempFolder& folder, const juce::String& name)
{
    return folder.getChildFile (name);
}

/** Writes a test signal (channel c: a ramp of frame index times (c + 1) modulo
    30000, as 16-bit values) through the framework's writer of the format. */
inline bool writeTestFile (juce::AudioFormat& format, const juce::File& file, int channels, int frames, double rate = 44100.0,
                           int bits = 16)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, format.isCompressed() ? 5 : 0));
    if (writer == nullptr)
        return false;
    stream.release();
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (float) ((i * (c + 1)) % 30000 - 15000) / 32768.0f);
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** The value writeTestFile stores at a frame of a channel. */
inline float testSignal (juce::int64 frame, int channel)
{
    return (float) ((frame * (channel + 1)) % 30000 - 15000) / 32768.0f;
}
} // namespace druvo::test
