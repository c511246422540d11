#include <tracks/tracks_RatingFrame.h>

#include <cstring>

namespace tracks
{
RatingFrame RatingFrame::parseFields (const void* bytes, size_t size)
{
    RatingFrame frame;
    const auto* data = static_cast<const uint8_t*> (bytes);
    if (data == nullptr || size < 6)
        return frame;
    const auto* end = static_cast<const uint8_t*> (std::memchr (data, 0, size));
    if (end == nullptr || end + 1 >= data + size)
        return frame;
    const auto ownerLength = (size_t) (end - data);
    for (size_t i = 0; i < ownerLength; ++i)
        frame.owner += (juce::juce_wchar) data[i]; // Latin-1
    frame.rating = end[1];
    for (const auto* at = end + 2; at < data + size && at < end + 6; ++at)
        frame.counter = (frame.counter << 8) | *at;
    return frame;
}

juce::MemoryBlock RatingFrame::renderFields() const
{
    juce::MemoryOutputStream out;
    for (auto c : owner)
        out.writeByte ((char) (c < 256 ? c : '?'));
    out.writeByte (0);
    out.writeByte ((char) rating);
    out.writeIntBigEndian ((int) counter);
    return out.getMemoryBlock();
}
} // namespace tracks
