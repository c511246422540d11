#include <druvo/media/druvo_MP3AudioFormatMPG123.h>

#include <lunet/lunet_Primitives.h>
#include <tracks/tracks_Mpg123Stream.h>

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>

namespace druvo
{
namespace
{
const char* const mp3FormatName = "druvo MP3 file (mpg123)";

// The live-reader count and the library's initialisation and shut-down go
// together under one lock: readers are made on the message thread and on the
// analysis thread.
std::mutex libraryLock;
int liveReaderCount = 0;

void retainLibrary()
{
    const std::lock_guard<std::mutex> lock (libraryLock);
    if (liveReaderCount == 0)
        mpg123_init();
    ++liveReaderCount;
}

void releaseLibrary()
{
    const std::lock_guard<std::mutex> lock (libraryLock);
    if (--liveReaderCount == 0)
        mpg123_exit();
}

constexpr auto checkResult = &tracks::checkMpg123Result;
} // namespace

MP3AudioFormatMPG123::MP3AudioFormatMPG123() : juce::AudioFormat (mp3FormatName, ".mp3") {}

juce::Array<int> MP3AudioFormatMPG123::getPossibleSampleRates()
{
    return tracks::mpg123SampleRates();
}

juce::Array<int> MP3AudioFormatMPG123::getPossibleBitDepths()
{
    return tracks::mpg123BitDepths();
}

juce::AudioFormatReader* MP3AudioFormatMPG123::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    return tracks::makeMpg123Reader<Mpg123MP3Reader> (sourceStream, deleteStreamIfOpeningFails);
}

int Mpg123MP3Reader::liveReaders()
{
    const std::lock_guard<std::mutex> lock (libraryLock);
    return liveReaderCount;
}

off_t Mpg123MP3Reader::streamSeek (void* h, off_t offset, int whence)
{
    return tracks::mpg123StreamSeek (h, offset, whence);
}

Mpg123MP3Reader::Mpg123MP3Reader (juce::InputStream* in) : juce::AudioFormatReader (in, mp3FormatName), stream (in)
{
    sampleRate = 0;
    numChannels = 0;
    bitsPerSample = 16;
    usesFloatingPointData = true;

    retainLibrary();

    handle = tracks::newMpg123StreamHandle();
    if (handle == nullptr)
        return;

    // The flag call replaces the whole set: quiet only, so gapless decoding is
    // off and stored cue points keep their places.
    checkResult ("Mpg123 parameter setting: ", mpg123_param (handle, MPG123_VERBOSE, 2, 0.0), handle);
    checkResult ("Mpg123 parameter setting: ", mpg123_param (handle, MPG123_FLAGS, MPG123_QUIET, 0.0), handle);
    checkResult ("Mpg123 parameter setting: ", mpg123_param (handle, MPG123_RESYNC_LIMIT, 8192, 0.0), handle);
    // After a seek the decoder runs through the frames before the target to
    // rebuild the bit reservoir and the synthesis filter: the library's four
    // leave the first frames after a seek silent or wrong in low-rate VBR
    // files, twelve cover the reservoir of any Layer III stream.
    checkResult ("Mpg123 parameter setting: ", mpg123_param (handle, MPG123_PREFRAMES, 12, 0.0), handle);

    if (! checkResult ("Mpg123 decoder opening: ", mpg123_open_handle (handle, stream), handle))
        return;
    checkResult ("Mpg123 stream scan: ", mpg123_scan (handle), handle);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (! checkResult ("Mpg123 stream info retrieving: ", mpg123_getformat (handle, &rate, &channels, &encoding), handle))
        return;
    // Only the library's 16-bit signed output is decoded below.
    if (rate <= 0 || channels <= 0 || channels > 2 || encoding != MPG123_ENC_SIGNED_16)
        return;

    const auto length = mpg123_length (handle);
    lengthInSamples = length > 0 ? (juce::int64) length : 0;
    numChannels = (unsigned int) channels;
    sampleRate = (double) rate;

    const auto seeked = mpg123_seek (handle, 0, SEEK_SET);
    if (seeked == MPG123_ERR || seeked > 0)
    {
        checkResult ("Mpg123 stream seeking :", (long) seeked, handle);
        sampleRate = 0;
        return;
    }
    positionKnown = seeked == 0;
    nextPosition = 0;
}

Mpg123MP3Reader::~Mpg123MP3Reader()
{
    if (handle != nullptr)
    {
        mpg123_close (handle);
        mpg123_delete (handle);
    }
    if (decodeBuffer != nullptr)
        lunet::freeAligned (decodeBuffer);
    releaseLibrary();
}

bool Mpg123MP3Reader::ensureDecodeCapacity (int samples)
{
    if (samples <= decodeCapacity)
        return true;
    auto* grown = lunet::allocateInt16 (samples, 32);
    if (grown == nullptr)
        return false;
    if (decodeBuffer != nullptr)
        lunet::freeAligned (decodeBuffer);
    decodeBuffer = grown;
    decodeCapacity = samples;
    return true;
}

void Mpg123MP3Reader::zeroDestinations (int* const* destChannels, int numDestChannels, int offset, int count) const
{
    if (count <= 0)
        return;
    for (int c = 0; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            lunet::zeroInt32 (destChannels[c] + offset, count);
}

namespace
{
/** A request split into zeros before the file, frames to decode and zeros after it. */
struct RequestSpan
{
    RequestSpan (juce::int64 start, int count, juce::int64 length) : position (start), wanted (count)
    {
        if (start < 0)
        {
            lead = (int) juce::jmin (-start, (juce::int64) count);
            wanted = count - lead;
            position = 0;
        }
        const auto requestEnd = start + count;
        if (requestEnd > length)
            wanted -= (int) juce::jmin ((juce::int64) wanted, requestEnd - length);
    }

    juce::int64 position;
    int wanted;
    int lead = 0;
};

/** Source channel c of interleaved 16-bit frames into outRows[c]; a mono
    piece goes to both rows, and a stereo piece for a single row is its mid,
    as readSamples gives one destination. */
void storeInterleaved (std::int16_t* const* outRows, int offset, const std::int16_t* in, int channels, int frames, bool singleRow)
{
    auto* left = outRows[0] != nullptr ? outRows[0] + offset : nullptr;
    auto* right = outRows[1] != nullptr ? outRows[1] + offset : nullptr;
    if (channels == 1)
    {
        for (auto* row : { left, right })
            if (row != nullptr)
                std::memcpy (row, in, (size_t) frames * sizeof (std::int16_t));
        return;
    }
    if (singleRow)
    {
        if (left != nullptr)
            for (int f = 0; f < frames; ++f)
            {
                // (L + R) / 2, halves rounded away from zero.
                const int sum = in[2 * f] + in[2 * f + 1];
                left[f] = (std::int16_t) ((sum + (sum > 0) - (sum < 0)) / 2);
            }
        return;
    }
    if (left != nullptr && right != nullptr)
        for (int f = 0; f < frames; ++f)
        {
            left[f] = in[2 * f];
            right[f] = in[2 * f + 1];
        }
    else if (left != nullptr)
        for (int f = 0; f < frames; ++f)
            left[f] = in[2 * f];
    else if (right != nullptr)
        for (int f = 0; f < frames; ++f)
            right[f] = in[2 * f + 1];
}
} // namespace

template <typename Deliver>
int Mpg123MP3Reader::decode (juce::int64 position, int wanted, Deliver&& deliver)
{
    positionKnown = positionKnown && nextPosition == position;
    int done = 0;
    int formatChanges = 0;
    if (handle == nullptr || sampleRate <= 0)
        wanted = 0;

    while (done < wanted)
    {
        const int channels = juce::jmax (1, (int) numChannels);
        // One decoding step covers at most 4096 frames: the decode buffer
        // stays small and in the processor's cache until its samples are
        // stored, and a request of any size asks the library the same way.
        constexpr int stepFrames = 4096;
        const auto remaining = juce::jmin (wanted - done, stepFrames);
        if (! ensureDecodeCapacity (2 * stepFrames))
            break;
        const size_t bytes = (size_t) channels * (size_t) remaining * 2;

        if (! positionKnown)
        {
            const auto target = position + done;
            const auto seeked = mpg123_seek (handle, (off_t) target, SEEK_SET);
            if (seeked < 0 || (juce::int64) seeked != target)
            {
                checkResult ("Mpg123 stream seeking :", seeked < 0 ? (long) seeked : (long) MPG123_ERR, handle);
                break;
            }
            positionKnown = true;
        }

        size_t decoded = 0;
        const int code = mpg123_read (handle, decodeBuffer, bytes, &decoded);
        decoded = juce::jmin (decoded, bytes);
        bool failed = false;
        if (code == MPG123_OUT_OF_SYNC || code == MPG123_RESYNC_FAIL || code == MPG123_DONE || code == MPG123_ERR)
        {
            checkResult ("Mpg123 stream decoding :", code == MPG123_ERR ? MPG123_ERR : MPG123_OK, handle);
            std::memset (reinterpret_cast<char*> (decodeBuffer) + decoded, 0, bytes - decoded);
            decoded = bytes;
            failed = true;
        }

        const int frames = (int) (decoded / ((size_t) channels * 2));
        if (code == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int newChannels = 0, encoding = 0;
            if (mpg123_getformat (handle, &rate, &newChannels, &encoding) != MPG123_OK || rate <= 0 || newChannels <= 0
                || newChannels > 2 || encoding != MPG123_ENC_SIGNED_16 || ++formatChanges > 4)
                break;
            sampleRate = (double) rate;
            numChannels = (unsigned int) newChannels;
        }

        if (frames > 0)
            deliver (done, decodeBuffer, channels, frames);
        done += frames;
        // After a failure the stream position is no longer what was asked for.
        positionKnown = ! failed;
        nextPosition = position + done;
        if (frames <= 0 && code != MPG123_NEW_FORMAT)
            break;
    }
    return done;
}

bool Mpg123MP3Reader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    if (numSamples <= 0 || destChannels == nullptr)
        return true;

    std::fill (std::begin (channelTable), std::end (channelTable), nullptr);
    const RequestSpan span (startSampleInFile, numSamples, lengthInSamples);
    const int lead = span.lead;

    // The deinterleaver serves one or two destinations; more than two are
    // zeroed below, so a stream that changes its channel count never writes
    // beyond the channels the caller gave.
    const int served = juce::jmin (numDestChannels, 2);
    const int done = decode (span.position, span.wanted, [&] (int at, const std::int16_t* in, int channels, int frames)
    {
        for (int c = 0; c < served; ++c)
            channelTable[c] = destChannels[c] != nullptr
                                  ? reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + lead + at
                                  : nullptr;
        if (served == 2 && channelTable[0] == nullptr)
            std::swap (channelTable[0], channelTable[1]);
        if (channelTable[0] != nullptr)
            lunet::convertInt16InterleavedToFloat (channelTable, in, channels, frames);
    });

    zeroDestinations (destChannels, numDestChannels, startOffsetInDestBuffer, lead);
    zeroDestinations (destChannels, numDestChannels, startOffsetInDestBuffer + lead + done, numSamples - lead - done);
    for (int c = 2; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            lunet::zeroInt32 (destChannels[c] + startOffsetInDestBuffer, numSamples);
    return true;
}

void Mpg123MP3Reader::readInt16 (std::int16_t* const* outRows, int numRows, juce::int64 start, int count)
{
    if (count <= 0 || outRows == nullptr || numRows <= 0)
        return;
    std::int16_t* served[2] = { outRows[0], numRows > 1 ? outRows[1] : nullptr };
    const RequestSpan span (start, count, lengthInSamples);
    const int done = decode (span.position, span.wanted, [&] (int at, const std::int16_t* in, int channels, int frames)
    {
        storeInterleaved (served, span.lead + at, in, channels, frames, numRows == 1);
    });
    for (int r = 0; r < numRows; ++r)
        if (auto* row = outRows[r])
        {
            std::fill (row, row + span.lead, (std::int16_t) 0);
            std::fill (row + span.lead + done, row + count, (std::int16_t) 0);
            if (r >= 2)
                std::fill (row, row + count, (std::int16_t) 0);
        }
}
} // namespace druvo
