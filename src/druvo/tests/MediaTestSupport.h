#pragma once

// Fixtures and reference decodes shared by the media-reading tests.

#include <druvo/media/druvo_MP3AudioFormatMPG123.h>
#include <druvo/media/druvo_MediaFormatManager.h>

#include <AudioFiles.h>
#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <mpg123.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace tandro::test
{
const char* writeAacToolPath() noexcept;
}

namespace druvo::test
{
/** Runs the command to its end: true when it ended well within two minutes. */
inline bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess tool;
    return tool.start (command) && tool.waitForProcessToFinish (120000) && tool.getExitCode() == 0;
}

/** The WAV file as the world writes the format of the extension: lame for
    MP3, FFmpeg for M4A, the framework's writers (bits per sample where the
    format keeps them) for WAV, AIFF, FLAC and Ogg. */
inline bool encodeWav (const juce::File& wav, const juce::File& file, int bits = 16)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".mp3")
        return runTool ({ "lame", "--quiet", "-b", "192", wav.getFullPathName(), file.getFullPathName() });
    if (extension == ".m4a")
        return runTool ({ tandro::test::writeAacToolPath(), file.getFullPathName(), "--input", wav.getFullPathName() });
    std::unique_ptr<juce::AudioFormatReader> in (juce::WavAudioFormat().createReaderFor (wav.createInputStream().release(), true));
    if (in == nullptr)
        return false;
    juce::AudioBuffer<float> buffer ((int) in->numChannels, (int) in->lengthInSamples);
    in->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::unique_ptr<juce::AudioFormat> format;
    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (extension == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (extension == ".ogg")
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        return false;
    return tandro::test::writeAudioFile (*format, file, buffer, in->sampleRate, extension == ".ogg" ? 16 : bits);
}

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

/** A file's bytes whose disk gives nothing from a byte on (a pulled stick):
    reads there give 0 bytes, the file keeps its size. */
class GivingOutStream : public juce::InputStream
{
public:
    GivingOutStream (juce::MemoryBlock bytes, juce::int64 givesOutAt) : data (std::move (bytes)), limit (givesOutAt) {}

    juce::int64 getTotalLength() override { return (juce::int64) data.getSize(); }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override
    {
        position = juce::jlimit ((juce::int64) 0, getTotalLength(), p);
        return true;
    }
    int read (void* destination, int maxBytes) override
    {
        const auto n = (int) juce::jmax ((juce::int64) 0, juce::jmin ((juce::int64) maxBytes, limit - position));
        std::memcpy (destination, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;
        return n;
    }

private:
    juce::MemoryBlock data;
    juce::int64 limit, position = 0;
};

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
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (float) ((i * (c + 1)) % 30000 - 15000) / 32768.0f);
    return tandro::test::writeAudioFile (format, file, buffer, rate, bits);
}

/** The value writeTestFile stores at a frame of a channel. */
inline float testSignal (juce::int64 frame, int channel)
{
    return (float) ((frame * (channel + 1)) % 30000 - 15000) / 32768.0f;
}

/** A deck's shared reader over a reader of the test (memory-resident unless
    told), as the media format manager hands them out. */
class TestDeckReader : public ExtendedAudioFormatReader
{
public:
    explicit TestDeckReader (juce::AudioFormatReader* wrapped, bool resident = true)
        : ExtendedAudioFormatReader (wrapped, true, resident, false) {}
    const LoadedRange& getLoadedRange() override { return range; }
    juce::int64 getMemoryLength() override { return lengthInSamples; }
    juce::int64 getNonFiniteSamples() const override { return 0; }

    LoadedRange range;
};

/** Float frames of a stereo sine (amplitude 0.5) or, at 0 Hz, of a constant 0.25. */
class ToneReader : public juce::AudioFormatReader
{
public:
    ToneReader (double hzToUse, juce::int64 length, double rate = 44100.0) : juce::AudioFormatReader (nullptr, "Tone"), hz (hzToUse)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = length;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < n; ++i)
                    reinterpret_cast<float*> (dest[c])[offset + i] = valueAt (start + i);
        return true;
    }

    float valueAt (juce::int64 frame) const noexcept
    {
        if (hz <= 0.0)
            return 0.25f;
        return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) frame / sampleRate);
    }

private:
    double hz;
};

/** Writes a stereo 16-bit WAV of a sine of amplitude 0.5 at 44100 Hz. */
inline juce::File writeToneWav (const juce::File& file, double seconds, double hz)
{
    const int frames = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (2, frames);
    ToneReader tone (hz, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, tone.valueAt (i));
    tandro::test::writeWav (file, buffer, 44100.0);
    return file;
}
/** A WAV file under the ".slow" extension whose opening waits until the
    test lets it open or makes it fail: the disk of a stick waking up, or one
    that gives up. */
class GatedWavFormat : public juce::AudioFormat
{
public:
    GatedWavFormat() : juce::AudioFormat ("Gated WAV", ".slow") {}

    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        bool fail = false;
        {
            std::unique_lock<std::mutex> held (lock);
            ++waiting;
            changed.notify_all();
            changed.wait (held, [this] { return opens > 0 || failing; });
            --waiting;
            fail = opens == 0;
            if (! fail)
                --opens;
        }
        if (fail)
        {
            if (deleteStreamIfOpeningFails)
                delete in;
            return nullptr;
        }
        return wav.createReaderFor (in, deleteStreamIfOpeningFails);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    /** Lets the next waiting (or coming) open read its file. */
    void letOneOpen()
    {
        const std::lock_guard<std::mutex> held (lock);
        ++opens;
        changed.notify_all();
    }

    /** Every open from now on fails, as on a disk that gave up. */
    void failEveryOpen()
    {
        const std::lock_guard<std::mutex> held (lock);
        failing = true;
        changed.notify_all();
    }

    int getWaiting()
    {
        const std::lock_guard<std::mutex> held (lock);
        return waiting;
    }

private:
    juce::WavAudioFormat wav;
    std::mutex lock;
    std::condition_variable changed;
    int waiting = 0, opens = 0;
    bool failing = false;
};

/** A WAV file under the ".gone" extension on a disk that gives nothing more
    from a third of its sound on: reads there give no byte (a stick pulled out
    while a deck or a pad decodes the file). */
class GivingOutWavFormat : public juce::AudioFormat
{
public:
    GivingOutWavFormat() : juce::AudioFormat ("Giving-out WAV", ".gone") {}

    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        juce::MemoryBlock bytes;
        in->readIntoMemoryBlock (bytes);
        if (deleteStreamIfOpeningFails)
            delete in;
        const auto third = (juce::int64) bytes.getSize() / 3;
        return wav.createReaderFor (new GivingOutStream (std::move (bytes), third), true);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    juce::WavAudioFormat wav;
};
} // namespace druvo::test
