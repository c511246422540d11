#include <tracks/tracks_Mp3InfoReader.h>

#include <tracks/tracks_Mpg123Stream.h>

#include <mpg123.h>

#include <mutex>

namespace tracks
{
namespace
{
const char* const infoFormatName = "tracks MP3 file (mpg123)";

// The live-reader count and the library's one initialisation: readers are
// made on the message thread, the import and folder-scan threads and the
// task pool's threads.
std::mutex libraryLock;
int liveReaderCount = 0;
bool libraryInitialised = false;

/** The most samples the stream's bytes can hold at MP3's lowest bit rate
    (8 kbit/s); -1 when the stream's size is not known. */
juce::int64 mostSamplesHeldBy (juce::InputStream& stream, double rate)
{
    const auto bytes = stream.getTotalLength();
    if (bytes <= 0)
        return -1;
    return (juce::int64) ((double) bytes / 1000.0 * rate) + 1;
}

const char* modeText (int mode)
{
    switch (mode)
    {
        case MPG123_M_STEREO: return "Stereo";
        case MPG123_M_JOINT: return "Joint Stereo";
        case MPG123_M_DUAL: return "Dual Channel";
        case MPG123_M_MONO: return "Single Channel";
        default: return nullptr;
    }
}

const char* versionText (int version)
{
    switch (version)
    {
        case MPG123_1_0: return "1.0";
        case MPG123_2_0: return "2.0";
        case MPG123_2_5: return "2.5";
        default: return nullptr;
    }
}
} // namespace

//==============================================================================
MP3AudioFormatMPG123::MP3AudioFormatMPG123() : juce::AudioFormat (infoFormatName, ".mp3") {}

juce::Array<int> MP3AudioFormatMPG123::getPossibleSampleRates()
{
    return mpg123SampleRates();
}

juce::Array<int> MP3AudioFormatMPG123::getPossibleBitDepths()
{
    return mpg123BitDepths();
}

juce::AudioFormatReader* MP3AudioFormatMPG123::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    return makeMpg123Reader<Mpg123MP3InfoReader> (sourceStream, deleteStreamIfOpeningFails);
}

//==============================================================================
bool IMpg123MP3Reader::checkResult (const char* prefix, long result, mpg123_handle* mh)
{
    return checkMpg123Result (prefix, result, mh);
}

int IMpg123MP3Reader::liveReaders()
{
    const std::lock_guard<std::mutex> lock (libraryLock);
    return liveReaderCount;
}

IMpg123MP3Reader::IMpg123MP3Reader (juce::InputStream* stream) : juce::AudioFormatReader (stream, infoFormatName)
{
    sampleRate = 0;
    numChannels = 0;
    bitsPerSample = 16;
    lengthInSamples = 0;
    {
        const std::lock_guard<std::mutex> lock (libraryLock);
        if (liveReaderCount == 0 && ! libraryInitialised)
            libraryInitialised = checkResult ("Mpg123 library initialisation: ", mpg123_init(), nullptr);
        ++liveReaderCount;
    }

    handle = newMpg123StreamHandle();
}

IMpg123MP3Reader::~IMpg123MP3Reader()
{
    if (handle != nullptr)
        mpg123_delete (handle);
    const std::lock_guard<std::mutex> lock (libraryLock);
    --liveReaderCount;
}

//==============================================================================
Mpg123MP3InfoReader::Mpg123MP3InfoReader (juce::InputStream* stream) : IMpg123MP3Reader (stream)
{
    if (handle == nullptr || input == nullptr)
        return;
    const auto start = input->getPosition();
    if (! open (false))
        return;
    // A damaged Xing or Info header can claim days for minutes of sound: the
    // length is then estimated from the stream's size and bit rate.
    if (const auto most = mostSamplesHeldBy (*input, sampleRate); most >= 0 && lengthInSamples > most)
    {
        mpg123_close (handle);
        input->setPosition (start);
        if (! open (true) || lengthInSamples > most)
            lengthInSamples = 0;
    }
    if (lengthInSamples == 0)
        return;

    mpg123_frameinfo frame {};
    if (! checkResult ("Mpg123 stream info retrieving: ", mpg123_info (handle, &frame), handle))
        return;
    metadataValues.set ("bitrate", juce::String (frame.bitrate));
    if (const auto* mode = modeText (frame.mode))
        metadataValues.set ("mode", mode);
    if (const auto* version = versionText (frame.version))
        metadataValues.set ("version", version);
    metadataValues.set ("is_cbr", frame.vbr == MPG123_CBR ? "true" : "false");
}

bool Mpg123MP3InfoReader::open (bool ignoreInfoFrame)
{
    sampleRate = 0;
    numChannels = 0;
    lengthInSamples = 0;
    checkResult ("Mpg123 parameter setting: ",
                 mpg123_param (handle, MPG123_FLAGS, MPG123_QUIET | (ignoreInfoFrame ? MPG123_IGNORE_INFOFRAME : 0), 0.0), handle);
    if (! checkResult ("Mpg123 decoder opening: ", mpg123_open_handle (handle, input), handle))
        return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (! checkResult ("Mpg123 stream format retrieving: ", mpg123_getformat (handle, &rate, &channels, &encoding), handle)
        || rate <= 0 || channels <= 0)
        return false;
    sampleRate = (double) rate;
    numChannels = (unsigned int) channels;
    // The library answers -1 for a length it cannot tell: no length then.
    lengthInSamples = juce::jmax ((juce::int64) 0, (juce::int64) mpg123_length (handle));
    return true;
}

juce::int64 Mpg123MP3InfoReader::countLength()
{
    if (handle == nullptr || sampleRate <= 0)
        return lengthInSamples = 0;
    // A scan ignores the header's frame count once it has seen every frame.
    checkResult ("Mpg123 parameter setting: ", mpg123_param (handle, MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0), handle);
    if (! checkResult ("Mpg123 stream scanning: ", mpg123_scan (handle), handle))
        return lengthInSamples = 0;
    return lengthInSamples = juce::jmax ((juce::int64) 0, (juce::int64) mpg123_length (handle));
}

Mpg123MP3InfoReader::~Mpg123MP3InfoReader()
{
    if (handle != nullptr)
        mpg123_close (handle);
}
} // namespace tracks
