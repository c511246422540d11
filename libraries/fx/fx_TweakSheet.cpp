#include <fx/fx_TweakSheet.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace fx
{
namespace
{
std::uint32_t word (const unsigned char* p) noexcept
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
         | (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

double littleEndianDouble (const unsigned char* p) noexcept
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    std::memcpy (&d, &bits, sizeof (d));
    return d;
}
}

std::uint16_t tweakSheetChecksum (const void* bytes, std::size_t length) noexcept
{
    const auto* p = static_cast<const unsigned char*> (bytes);
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        crc = static_cast<std::uint16_t> (crc ^ (static_cast<std::uint16_t> (p[i]) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t> ((crc << 1) ^ 0x1021) : static_cast<std::uint16_t> (crc << 1);
    }
    return crc;
}

bool TweakSheetModel::read (juce::InputStream& stream)
{
    header = {};
    records.clear();

    const auto length = stream.getTotalLength();
    if (length < 32 || stream.isExhausted())
        return false;

    unsigned char h[tweakSheetHeaderSize];
    if (stream.read (h, tweakSheetHeaderSize) != tweakSheetHeaderSize)
        return false;

    Header read;
    read.totalSize = word (h);
    read.headerSize = word (h + 4);
    read.version = word (h + 8);
    read.kind = word (h + 12);
    read.count = word (h + 16);
    read.recordsSize = word (h + 20);

    if (read.headerSize != tweakSheetHeaderSize || read.version != tweakSheetVersion || read.count == 0
        || read.recordsSize / read.count != tweakSheetRecordSize)
        return false;

    // Nothing is allocated for sizes that the block cannot hold.
    const auto remaining = length - stream.getPosition();
    if (read.recordsSize > static_cast<std::uint32_t> (std::numeric_limits<int>::max())
        || static_cast<juce::int64> (read.recordsSize) + tweakSheetTrailerSize > remaining)
        return false;

    juce::HeapBlock<unsigned char> bytes (read.recordsSize);
    if (stream.read (bytes.get(), static_cast<int> (read.recordsSize)) != static_cast<int> (read.recordsSize))
        return false;

    std::vector<Record> list;
    list.reserve (read.count);
    for (std::uint32_t i = 0; i < read.count; ++i)
    {
        const unsigned char* r = bytes.get() + static_cast<std::size_t> (i) * tweakSheetRecordSize;
        const char* name = reinterpret_cast<const char*> (r + 8);
        const auto* end = static_cast<const char*> (std::memchr (name, 0, tweakSheetNameSize));
        if (end == nullptr)
            return false;

        Record record;
        record.marker = word (r);
        record.channel = static_cast<std::int32_t> (word (r + 4));
        record.name.assign (name, end);
        record.value = littleEndianDouble (r + 72);
        list.push_back (std::move (record));
    }

    const auto checksum = tweakSheetChecksum (bytes.get(), read.recordsSize);

    unsigned char t[tweakSheetTrailerSize];
    if (stream.read (t, tweakSheetTrailerSize) != tweakSheetTrailerSize)
        return false;
    if (word (t) != tweakSheetTrailerSize || word (t + 4) != checksum)
        return false;

    header = read;
    records = std::move (list);
    return true;
}

bool TweakSheetModel::applyTo (Tweakable& tweakable) const
{
    for (const auto& record : records)
    {
        const int index = findTweakByName (tweakable, record.name);
        if (index < 0)
            continue;
        auto& tweak = tweakable.getTweak (index);
        tweak.setValue (record.value, record.channel);
        tweakable.setTweak (index, tweak);
    }
    return true;
}

namespace
{
void putWord (unsigned char* at, std::uint32_t w) noexcept
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char> (w >> (8 * i));
}
}

std::vector<unsigned char> writeTweakSheet (const std::vector<TweakSheetModel::Record>& records, std::uint32_t kind)
{
    const std::size_t n = records.size();
    const std::size_t recordsSize = n * tweakSheetRecordSize;
    std::vector<unsigned char> block (tweakSheetHeaderSize + recordsSize + tweakSheetTrailerSize, 0);
    unsigned char* b = block.data();
    putWord (b, static_cast<std::uint32_t> (block.size()));
    putWord (b + 4, tweakSheetHeaderSize);
    putWord (b + 8, tweakSheetVersion);
    putWord (b + 12, kind);
    putWord (b + 16, static_cast<std::uint32_t> (n));
    putWord (b + 20, static_cast<std::uint32_t> (recordsSize));
    for (std::size_t i = 0; i < n; ++i)
    {
        unsigned char* r = b + tweakSheetHeaderSize + i * tweakSheetRecordSize;
        const auto& record = records[i];
        putWord (r, record.marker);
        putWord (r + 4, static_cast<std::uint32_t> (record.channel));
        std::memcpy (r + 8, record.name.data(), std::min<std::size_t> (record.name.size(), tweakSheetNameSize - 1));
        std::uint64_t bits;
        std::memcpy (&bits, &record.value, sizeof (bits));
        for (int k = 0; k < 8; ++k)
            r[72 + k] = static_cast<unsigned char> (bits >> (8 * k));
    }
    unsigned char* t = b + tweakSheetHeaderSize + recordsSize;
    putWord (t, tweakSheetTrailerSize);
    putWord (t + 4, tweakSheetChecksum (b + tweakSheetHeaderSize, recordsSize));
    return block;
}

bool loadTweakSheet (const void* data, std::size_t size, Tweakable& tweakable)
{
    if (data == nullptr)
        return false;
    juce::MemoryInputStream stream (data, size, false);
    core::Ref<TweakSheetModel> model (new TweakSheetModel());
    if (! model->read (stream))
        return false;
    return model->applyTo (tweakable);
}

int findTweakByName (Tweakable& tweakable, const std::string& name)
{
    const int n = tweakable.getNumTweaks();
    for (int i = 0; i < n; ++i)
        if (tweakable.getTweakInfo (i).name == name)
            return i;
    return -1;
}
}
