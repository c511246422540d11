#include <stuff/stuff_MessagePack.h>

#include <msgpack.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace binary
{
struct MessagePackWriter::State
{
    explicit State (Output& o) : output (o), buffer (8192), packer (buffer) {}

    Output& output;
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer;
};

MessagePackWriter::MessagePackWriter (Output& output) : state (std::make_unique<State> (output)) {}

MessagePackWriter::~MessagePackWriter() = default;

void MessagePackWriter::flush()
{
    if (state->buffer.size() > 0)
        state->output.write (reinterpret_cast<const uint8_t*> (state->buffer.data()), state->buffer.size());
    state->buffer.clear();
}

void MessagePackWriter::packArray (uint32_t numElements)
{
    state->packer.pack_array (numElements);
    if (numElements == 0)
        flush();
}

void MessagePackWriter::packUInt8 (uint8_t value)
{
    state->packer.pack_uint8 (value);
    flush();
}

void MessagePackWriter::packDouble (double value)
{
    // Always the 64-bit float form: msgpack-c's pack_double writes doubles
    // with a whole-number value as integers, which readers of the float form
    // refuse.
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    char bytes[9] = { (char) 0xcb };
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = (char) (uint8_t) (bits >> (56 - 8 * i));
    state->buffer.write (bytes, sizeof bytes);
    flush();
}

//==============================================================================
namespace
{
// No element of an array takes less than one byte, nor an entry of a map less
// than two, so no container of a value may announce more elements than the
// bytes left after its header could hold, and none is given more room than
// that: msgpack-c reserves a container's elements when it meets the header.
msgpack::unpack_limit limitsForBytesLeft (size_t bytesLeft)
{
    const auto left = std::min (bytesLeft, MessagePackReader::maximumValueSize);
    return msgpack::unpack_limit (left, left / 2, left, left, left);
}

// Strings, binaries and extensions are copied into the value's own zone, so
// that a value never points into the buffer the reader moves on.
bool copyEverything (msgpack::type::object_type, size_t, void*) { return false; }
}

struct MessagePackReader::State
{
    explicit State (Input& i) : input (i) {}

    struct Cursor
    {
        msgpack::object_array array;
        uint32_t next;
    };

    // Reads until the buffer holds more unread bytes than a value may take,
    // or the input ends.
    void fill()
    {
        if (parsed > 0 && parsed == buffer.size())
        {
            buffer.clear();
            parsed = 0;
        }
        while (input.hasMore() && buffer.size() - parsed <= maximumValueSize)
        {
            const auto before = buffer.size();
            buffer.resize (before + reserveStep);
            const auto received = input.read (reinterpret_cast<uint8_t*> (buffer.data() + before), reserveStep);
            buffer.resize (before + received);
            if (received == 0)
                break;
        }
    }

    Input& input;
    std::vector<char> buffer;
    size_t parsed = 0;
    msgpack::object_handle last;
    std::vector<Cursor> cursors;
    msgpack::object current;
};

MessagePackReader::MessagePackReader (Input& input) : state (std::make_unique<State> (input)) {}

MessagePackReader::~MessagePackReader() = default;

bool MessagePackReader::next()
{
    auto& s = *state;

    if (! s.cursors.empty())
    {
        auto& cursor = s.cursors.back();
        s.current = cursor.array.ptr[cursor.next++];
        if (cursor.next >= cursor.array.size)
            s.cursors.pop_back();
        return true;
    }

    try
    {
        s.fill();
        const auto left = s.buffer.size() - s.parsed;
        if (left == 0)
            return false;
        size_t offset = s.parsed;
        auto handle = msgpack::unpack (s.buffer.data(), s.buffer.size(), offset, &copyEverything, nullptr,
                                       limitsForBytesLeft (left));
        if (offset - s.parsed > maximumValueSize)
            return false;
        s.parsed = offset;
        s.last = std::move (handle);
        s.current = s.last.get();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        // msgpack-c reports malformed data, values the bytes cannot complete
        // and exceeded limits by throwing.
        return false;
    }
}

bool MessagePackReader::readArray (uint32_t& numElements)
{
    if (! next() || state->current.type != msgpack::type::ARRAY)
        return false;

    numElements = state->current.via.array.size;
    if (numElements > 0)
        state->cursors.push_back ({ state->current.via.array, 0 });
    return true;
}

bool MessagePackReader::readUInt8 (uint8_t& value)
{
    if (! next() || state->current.type != msgpack::type::POSITIVE_INTEGER || state->current.via.u64 > 255)
        return false;

    value = (uint8_t) state->current.via.u64;
    return true;
}

bool MessagePackReader::readDouble (double& value)
{
    if (! next())
        return false;

    const auto type = state->current.type;
    if (type != msgpack::type::FLOAT64 && type != msgpack::type::FLOAT32)
        return false;

    value = state->current.via.f64;
    return true;
}
}
