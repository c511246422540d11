#include <stuff/stuff_MessagePack.h>

#include "RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
using Bytes = std::vector<uint8_t>;

/** Keeps every write apart, to see how the writer flushes. */
struct RecordingOutput : binary::Output
{
    bool isOpen() const override { return true; }
    void write (const uint8_t* bytes, size_t count) override { writes.emplace_back (bytes, bytes + count); }
    std::vector<Bytes> writes;
};

Bytes doubleBytes (double value)
{
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    Bytes bytes { 0xcb };
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back ((uint8_t) (bits >> shift));
    return bytes;
}

Bytes concat (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

TEST (MessagePackWriterTest, AnArrayHeaderGoesOutWithTheNextValue)
{
    RecordingOutput output;
    binary::MessagePackWriter writer (output);
    writer.packArray (2);
    EXPECT_TRUE (output.writes.empty());
    writer.packDouble (1.5);
    writer.packDouble (-0.25);

    ASSERT_EQ (output.writes.size(), 2u);
    EXPECT_EQ (output.writes[0], concat ({ 0x92 }, doubleBytes (1.5)));
    EXPECT_EQ (output.writes[1], doubleBytes (-0.25));
}

TEST (MessagePackWriterTest, Encodings)
{
    struct Case
    {
        const char* name;
        std::function<void (binary::MessagePackWriter&)> pack;
        Bytes expected;
    };
    const Case cases[] = {
        { "127", [] (auto& w) { w.packUInt8 (127); }, { 0x7f } },
        { "128", [] (auto& w) { w.packUInt8 (128); }, { 0xcc, 0x80 } },
        { "255", [] (auto& w) { w.packUInt8 (255); }, { 0xcc, 0xff } },
        { "empty array", [] (auto& w) { w.packArray (0); }, { 0x90 } },
        { "array of 15", [] (auto& w) { w.packArray (15); w.packUInt8 (0); }, { 0x9f, 0x00 } },
        { "array of 16", [] (auto& w) { w.packArray (16); w.packUInt8 (1); }, { 0xdc, 0x00, 0x10, 0x01 } },
        { "array of 65536", [] (auto& w) { w.packArray (65536); w.packUInt8 (1); }, { 0xdd, 0x00, 0x01, 0x00, 0x00, 0x01 } },
        { "whole-number double", [] (auto& w) { w.packDouble (1500.0); }, { 0xcb, 0x40, 0x97, 0x70, 0, 0, 0, 0, 0 } },
        { "zero", [] (auto& w) { w.packDouble (0.0); }, { 0xcb, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "minus one", [] (auto& w) { w.packDouble (-1.0); }, { 0xcb, 0xbf, 0xf0, 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bytes bytes;
        binary::ByteVectorOutput output (bytes);
        {
            binary::MessagePackWriter writer (output);
            c.pack (writer);
        }
        EXPECT_EQ (bytes, c.expected);
    }
}

TEST (MessagePackWriterTest, BufferedHeaderIsDroppedWithTheWriter)
{
    Bytes bytes;
    binary::ByteVectorOutput output (bytes);
    {
        binary::MessagePackWriter writer (output);
        writer.packArray (3);
    }
    EXPECT_TRUE (bytes.empty());
}

TEST (MessagePackReaderTest, NestedArraysRoundTrip)
{
    Bytes bytes;
    binary::ByteVectorOutput output (bytes);
    {
        binary::MessagePackWriter writer (output);
        writer.packArray (3);
        writer.packUInt8 (7);
        writer.packArray (2);
        writer.packDouble (1.25);
        writer.packArray (0);
        writer.packDouble (2.5);
        writer.packUInt8 (200);
    }

    binary::RawBytesInput input (bytes.data(), bytes.size());
    binary::MessagePackReader reader (input);
    uint32_t size = 0;
    uint8_t u = 0;
    double d = 0;

    ASSERT_TRUE (reader.readArray (size));
    EXPECT_EQ (size, 3u);
    ASSERT_TRUE (reader.readUInt8 (u));
    EXPECT_EQ (u, 7);
    ASSERT_TRUE (reader.readArray (size));
    EXPECT_EQ (size, 2u);
    ASSERT_TRUE (reader.readDouble (d));
    EXPECT_EQ (d, 1.25);
    ASSERT_TRUE (reader.readArray (size));
    EXPECT_EQ (size, 0u);
    ASSERT_TRUE (reader.readDouble (d));
    EXPECT_EQ (d, 2.5);
    ASSERT_TRUE (reader.readUInt8 (u)); // the next top-level value
    EXPECT_EQ (u, 200);
    EXPECT_FALSE (reader.next());
    EXPECT_FALSE (reader.next());
}

TEST (MessagePackReaderTest, WrongTypesAndBadStreamsGiveFalse)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::function<bool (binary::MessagePackReader&)> read;
    };
    uint8_t u = 0;
    double d = 0;
    uint32_t n = 0;
    const auto whole = doubleBytes (3.0);
    const auto cutDouble = Bytes (whole.begin(), whole.begin() + 5);
    const Case cases[] = {
        { "no bytes", {}, [&] (auto& r) { return r.next(); } },
        { "a cut double", cutDouble, [&] (auto& r) { return r.readDouble (d); } },
        { "negative integer as uint8", { 0xff }, [&] (auto& r) { return r.readUInt8 (u); } },
        { "256 as uint8", { 0xcd, 0x01, 0x00 }, [&] (auto& r) { return r.readUInt8 (u); } },
        { "integer as double", { 0x05 }, [&] (auto& r) { return r.readDouble (d); } },
        { "double as array", doubleBytes (1.0), [&] (auto& r) { return r.readArray (n); } },
        { "string as uint8", { 0xa1, 'x' }, [&] (auto& r) { return r.readUInt8 (u); } },
        { "reserved byte 0xc1", { 0xc1 }, [&] (auto& r) { return r.next(); } },
        { "array header beyond the limit", { 0xdd, 0xff, 0xff, 0xff, 0xff }, [&] (auto& r) { return r.readArray (n); } },
        { "map header beyond the limit", { 0xdf, 0xff, 0xff, 0xff, 0xff }, [&] (auto& r) { return r.next(); } },
        { "array announcing more than arrives", { 0x93, 0x01 }, [&] (auto& r) { return r.readArray (n); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        binary::RawBytesInput input (c.bytes.data(), c.bytes.size());
        binary::MessagePackReader reader (input);
        EXPECT_NO_THROW (EXPECT_FALSE (c.read (reader)));
    }
}

TEST (MessagePackReaderTest, AValueLargerThanTheLimitIsRefused)
{
    // A string header of 16 MiB followed by enough bytes: refused once more
    // than 10 MiB of it have arrived.
    const uint32_t length = 16u << 20;
    Bytes bytes { 0xdb, (uint8_t) (length >> 24), (uint8_t) (length >> 16), (uint8_t) (length >> 8), (uint8_t) length };
    bytes.resize (bytes.size() + length, 'a');

    binary::RawBytesInput input (bytes.data(), bytes.size());
    binary::MessagePackReader reader (input);
    EXPECT_FALSE (reader.next());
}

TEST (MessagePackReaderTest, NoContainerReservesMoreThanTheBytesLeftCouldHold)
{
    // Headers of 10,485,760 elements (the size limit) with a few bytes after
    // them: each is refused before msgpack-c reserves its elements (24 bytes
    // each); a record before the bad one still reads.
    const Bytes record { 0x92, 0x01, 0x02 };
    const struct { const char* name; Bytes header; } cases[] = {
        { "array", { 0xdd, 0x00, 0xa0, 0x00, 0x00 } },
        { "map", { 0xdf, 0x00, 0xa0, 0x00, 0x00 } },
        { "array inside an array", { 0x91, 0xdd, 0x00, 0xa0, 0x00, 0x00 } },
        { "array of 4 with 3 elements left", { 0x94 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = concat (record, c.header);
        bytes.resize (bytes.size() + 3, 0x00);
        binary::RawBytesInput input (bytes.data(), bytes.size());
        binary::MessagePackReader reader (input);
        uint32_t n = 0;
        uint8_t a = 0, b = 0;
        ASSERT_TRUE (reader.readArray (n) && reader.readUInt8 (a) && reader.readUInt8 (b));
        EXPECT_EQ (n, 2u);
        tandro::test::ScopedRealtimeCheck check;
        EXPECT_FALSE (reader.next());
        EXPECT_LT (check.bytesAllocated() + check.mallocBytes(), (size_t) 1 << 20);
    }
}

TEST (MessagePackReaderTest, RandomBytesNeverThrow)
{
    std::mt19937 random (1234);
    for (int round = 0; round < 500; ++round)
    {
        Bytes bytes ((size_t) (random() % 64));
        for (auto& b : bytes)
            b = (uint8_t) random();

        binary::RawBytesInput input (bytes.data(), bytes.size());
        binary::MessagePackReader reader (input);
        uint32_t n = 0;
        uint8_t u = 0;
        double d = 0;
        EXPECT_NO_THROW ({
            for (int i = 0; i < 32; ++i)
            {
                const bool ok = (i % 3 == 0) ? reader.readArray (n) : (i % 3 == 1 ? reader.readUInt8 (u) : reader.readDouble (d));
                if (! ok && ! reader.next())
                    break;
            }
        });
    }
}

TEST (ByteStreamsTest, RawBytesInputAndVectorOutput)
{
    const uint8_t data[] = { 1, 2, 3, 4, 5 };
    binary::RawBytesInput input (data, sizeof data);
    uint8_t buffer[3] = {};
    EXPECT_TRUE (input.hasMore());
    EXPECT_EQ (input.read (buffer, 3), 3u);
    EXPECT_EQ (buffer[2], 3);
    EXPECT_EQ (input.read (buffer, 3), 2u);
    EXPECT_EQ (buffer[1], 5);
    EXPECT_FALSE (input.hasMore());
    EXPECT_EQ (input.read (buffer, 3), 0u);

    Bytes bytes { 9 };
    binary::ByteVectorOutput output (bytes);
    EXPECT_TRUE (output.isOpen());
    output.write (data, 2);
    EXPECT_EQ (bytes, Bytes ({ 9, 1, 2 }));
}
}
