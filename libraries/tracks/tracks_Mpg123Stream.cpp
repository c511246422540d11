#include <tracks/tracks_Mpg123Stream.h>

#include <juce_core/juce_core.h>

#include <climits>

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
} // namespace tracks
