#include <tracks/tracks_Mpg123Stream.h>

#include <mpg123.h>

#include <climits>
#include <cstdio>

namespace tracks
{
ssize_t mpg123StreamRead (void* handle, void* destination, size_t bytes)
{
    if (handle == nullptr || destination == nullptr)
        return -1;
    auto* stream = static_cast<juce::InputStream*> (handle);
    const auto wanted = (int) juce::jmin (bytes, (size_t) INT_MAX);
    const auto got = stream->read (destination, wanted);
    return got > 0 ? (ssize_t) got : 0;
}

off_t mpg123StreamSeek (void* handle, off_t offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (handle);
    if (in == nullptr)
        return -1;
    juce::int64 target = 0;
    switch (whence)
    {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = in->getPosition() + offset; break;
        case SEEK_END:
            // A stream of unknown length has no end to seek from.
            if (in->getTotalLength() < 0)
                return -1;
            target = in->getTotalLength() + offset;
            break;
        default: return -1;
    }
    if (! in->setPosition (target))
        return -1;
    return (off_t) in->getPosition();
}

juce::Array<int> mpg123SampleRates()
{
    return { 22050, 32000, 44100, 48000 };
}

juce::Array<int> mpg123BitDepths()
{
    return { 16 };
}

bool checkMpg123Result (const char* prefix, long result, mpg123_handle* handle)
{
    if (result == MPG123_ERR || result > 0)
    {
        [[maybe_unused]] const auto text = juce::String (prefix) + (handle != nullptr ? mpg123_strerror (handle) : "");
        return false;
    }
    return true;
}

mpg123_handle* newMpg123StreamHandle()
{
    int error = MPG123_OK;
    auto* handle = mpg123_new (nullptr, &error);
    checkMpg123Result ("Mpg123 handle creation: ", error, handle);
    if (handle != nullptr)
        checkMpg123Result ("Mpg123 callbacks replacement: ",
                           mpg123_replace_reader_handle (handle, &mpg123StreamRead, &mpg123StreamSeek, nullptr), handle);
    return handle;
}
} // namespace tracks
