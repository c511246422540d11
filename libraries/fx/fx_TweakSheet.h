#pragma once

// Tweak sheets: small binary blocks of named values that preset a tweakable.
// Little-endian: a 24-byte header (total size, header size 24, version 256,
// kind, record count, records size), records of 80 bytes (marker, channel,
// a 64-byte NUL-terminated name, a double value) and an 8-byte trailer
// (trailer size 8, CRC-16/XMODEM of the records' bytes).

#include <fx/fx_Tweakable.h>

#include <core/core_RefCounted.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace juce { class InputStream; }

namespace fx
{
constexpr int tweakSheetHeaderSize = 24;
constexpr int tweakSheetRecordSize = 80;
constexpr int tweakSheetTrailerSize = 8;
constexpr int tweakSheetNameSize = 64;
constexpr std::uint32_t tweakSheetVersion = 256;

/** Reads one sheet and applies it; lives for the duration of a load. */
class TweakSheetModel : public core::RefCounted
{
public:
    struct Record
    {
        std::uint32_t marker = 0;
        std::int32_t channel = 0;
        std::string name;
        double value = 0.0;
    };

    struct Header
    {
        std::uint32_t totalSize = 0, headerSize = 0, version = 0, kind = 0, count = 0, recordsSize = 0;
    };

    /** Reads and verifies header, records and trailer. False, keeping
        nothing, for a block that is short, inconsistent, has a record name
        without a NUL or a checksum that differs; nothing is allocated for a
        block whose sizes go beyond it. */
    bool read (juce::InputStream& stream);

    /** Sets each record's tweak (found by exact name; unknown ones are
        skipped), in file order, through setTweak. */
    bool applyTo (Tweakable& tweakable) const;

    const Header& getHeader() const noexcept { return header; }
    const std::vector<Record>& getRecords() const noexcept { return records; }

private:
    Header header;
    std::vector<Record> records;
};

/** Writes records as a sheet block of the given kind (marker, channel, name
    cut to 63 bytes, value per record), with its checksum. */
std::vector<unsigned char> writeTweakSheet (const std::vector<TweakSheetModel::Record>& records, std::uint32_t kind);

/** Reads the block and applies it; false, changing nothing, when rejected. */
bool loadTweakSheet (const void* data, std::size_t size, Tweakable& tweakable);

/** The first tweak index whose name is exactly the name, or -1. */
int findTweakByName (Tweakable& tweakable, const std::string& name);

/** CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR. */
std::uint16_t tweakSheetChecksum (const void* bytes, std::size_t length) noexcept;
}
