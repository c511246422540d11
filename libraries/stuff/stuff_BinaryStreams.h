#pragma once

// Minimal byte source and sink, and their in-memory forms.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace binary
{
/** A source of bytes. */
class Input
{
public:
    virtual ~Input() = default;
    virtual bool hasMore() const = 0;
    /** Copies up to maxCount bytes; answers how many. */
    virtual size_t read (uint8_t* destination, size_t maxCount) = 0;
};

/** Reads a range of bytes that the caller owns and keeps alive. */
class RawBytesInput : public Input
{
public:
    RawBytesInput (const void* bytes, size_t numBytes) : data (static_cast<const uint8_t*> (bytes)), size (numBytes) {}

    bool hasMore() const override { return position < size; }
    size_t read (uint8_t* destination, size_t maxCount) override;

private:
    size_t position = 0;
    const uint8_t* data;
    size_t size;
};

/** A sink of bytes. */
class Output
{
public:
    virtual ~Output() = default;
    virtual bool isOpen() const = 0;
    virtual void write (const uint8_t* bytes, size_t count) = 0;
};

/** Appends to a byte vector that the caller owns. */
class ByteVectorOutput : public Output
{
public:
    explicit ByteVectorOutput (std::vector<uint8_t>& target) : bytes (target) {}

    bool isOpen() const override { return true; }
    void write (const uint8_t* data, size_t count) override;

private:
    std::vector<uint8_t>& bytes;
};
}
