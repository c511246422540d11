#pragma once

// MessagePack writing and reading of small records (arrays, unsigned 8-bit
// integers and doubles) over the byte streams. Both live on the caller's
// stack for one encoding or decoding; neither throws.

#include <stuff/stuff_BinaryStreams.h>

#include <memory>

namespace binary
{
/** Packs into a buffer and hands the buffer to the output in one write after
    each value, so an array header never goes out on its own: it waits for
    the next value (an empty array goes out at once). Bytes still buffered
    when the writer is destroyed are not written. */
class MessagePackWriter
{
public:
    explicit MessagePackWriter (Output& output);
    ~MessagePackWriter();

    void packArray (uint32_t numElements);
    void packUInt8 (uint8_t value);
    void packDouble (double value);

private:
    void flush();

    struct State;
    std::unique_ptr<State> state;
};

/** Reads values one at a time and walks into arrays: after readArray the
    following reads return its elements, then the enclosing array goes on.
    Every read answers false at the end of the input, on malformed bytes, on
    a value of another type, on a value larger than 10 MiB, on an array or
    map that announces more elements than the bytes left could hold (refused
    before anything is reserved for them) and when memory runs out; the out
    value is then unspecified. */
class MessagePackReader
{
public:
    static constexpr size_t reserveStep = 32768;
    static constexpr size_t maximumValueSize = 10485760;

    explicit MessagePackReader (Input& input);
    ~MessagePackReader();

    /** Advances to the next value: the next element of the innermost open
        array, else the next top-level value of the input. */
    bool next();

    /** An array; its elements follow (an empty one opens nothing). */
    bool readArray (uint32_t& numElements);
    /** An integer from 0 to 255. */
    bool readUInt8 (uint8_t& value);
    /** A floating-point value; integers are not converted. */
    bool readDouble (double& value);

private:
    struct State;
    std::unique_ptr<State> state;
};
}
