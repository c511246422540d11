#include <stuff/stuff_BinaryStreams.h>

#include <algorithm>
#include <cstring>

namespace binary
{
size_t RawBytesInput::read (uint8_t* destination, size_t maxCount)
{
    if (position >= size)
        return 0;

    const auto count = std::min (maxCount, size - position);
    std::memcpy (destination, data + position, count);
    position += count;
    return count;
}

void ByteVectorOutput::write (const uint8_t* data, size_t count)
{
    if (count == 0)
        return;
    bytes.reserve (bytes.size() + count);
    bytes.insert (bytes.end(), data, data + count);
}
}
