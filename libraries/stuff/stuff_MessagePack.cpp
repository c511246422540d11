#include <stuff/stuff_MessagePack.h>

#include <msgpack.hpp>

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
// No element of an array or a map takes less than one byte, so a header that
// announces more than the size limit can hold is refused before msgpack-c
// reserves memory for its elements.
msgpack::unpack_limit readerLimits()
{
    constexpr auto limit = MessagePackReader::maximumValueSize;
    return msgpack::unpack_limit (limit, limit / 2, limit, limit, limit);
}
}

struct MessagePackReader::State
{
    explicit State (Input& i) : input (i), unpacker (nullptr, nullptr, initialBufferSize, readerLimits()) {}

    struct Cursor
    {
        msgpack::object_array array;
        uint32_t next;
    };

    Input& input;
    msgpack::unpacker unpacker;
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
        for (;;)
        {
            if (s.unpacker.nonparsed_size() == 0 && ! s.input.hasMore())
                return false;

            if (s.unpacker.buffer_capacity() < reserveStep)
                s.unpacker.reserve_buffer (reserveStep);

            const auto received = s.input.read (reinterpret_cast<uint8_t*> (s.unpacker.buffer()), s.unpacker.buffer_capacity());
            s.unpacker.buffer_consumed (received);

            if (s.unpacker.parsed_size() + s.unpacker.nonparsed_size() > maximumValueSize)
                return false;

            msgpack::object_handle handle;
            if (s.unpacker.next (handle))
            {
                s.last = std::move (handle);
                s.current = s.last.get();
                return true;
            }

            // An incomplete value that no more bytes can complete.
            if (! s.input.hasMore())
                return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        // msgpack-c reports malformed data and exceeded limits by throwing.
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
