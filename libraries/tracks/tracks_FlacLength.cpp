#include <tracks/tracks_DecodableLength.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A FLAC file cut short keeps the stream header's sample count, so every
// reader takes the whole length and plays silence past the cut. The frames
// tell the truth: each frame header carries its frame (or first sample)
// number, guarded by a CRC-8. The last two headers near the end of the file
// that follow each other give where the audio really stops.

namespace tracks
{
namespace
{
struct StreamInfo
{
    int minBlock = 0, maxBlock = 0, maxFrameBytes = 0, rate = 0, channels = 0, bits = 0;
};

struct FrameHeader
{
    size_t at = 0; // where it starts in the bytes read
    bool variable = false;
    juce::int64 number = 0; // the frame number, or the first sample's with variable blocks
    int blockSize = 0;
};

std::optional<StreamInfo> readStreamInfo (juce::InputStream& in)
{
    std::array<std::uint8_t, 4 + 4 + 34> head {};
    if (! in.setPosition (0) || in.read (head.data(), (int) head.size()) != (int) head.size())
        return {};
    if (head[0] != 'f' || head[1] != 'L' || head[2] != 'a' || head[3] != 'C' || (head[4] & 0x7f) != 0)
        return {};
    const auto* b = head.data() + 8;
    StreamInfo s;
    s.minBlock = (b[0] << 8) | b[1];
    s.maxBlock = (b[2] << 8) | b[3];
    s.maxFrameBytes = (b[7] << 16) | (b[8] << 8) | b[9];
    s.rate = (b[10] << 12) | (b[11] << 4) | (b[12] >> 4);
    s.channels = ((b[12] >> 1) & 7) + 1;
    s.bits = (((b[12] & 1) << 4) | (b[13] >> 4)) + 1;
    if (s.minBlock < 16 || s.maxBlock < s.minBlock || s.rate == 0)
        return {};
    return s;
}

std::uint8_t crc8 (const std::uint8_t* data, size_t size)
{
    std::uint8_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

/** The header starting at data[at], checked against the stream header. */
std::optional<FrameHeader> parseHeader (const std::vector<std::uint8_t>& data, size_t at, const StreamInfo& info)
{
    const size_t n = data.size();
    if (at + 6 > n || data[at] != 0xff || (data[at + 1] & 0xfe) != 0xf8)
        return {};
    FrameHeader h;
    h.at = at;
    h.variable = (data[at + 1] & 1) != 0;
    const int blockCode = data[at + 2] >> 4, rateCode = data[at + 2] & 15;
    const int channelCode = data[at + 3] >> 4, sizeCode = (data[at + 3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sizeCode == 3 || sizeCode == 7 || (data[at + 3] & 1) != 0)
        return {};
    if ((channelCode < 8 ? channelCode + 1 : 2) != info.channels)
        return {};
    static constexpr int sizeBits[] = { 0, 8, 12, 0, 16, 20, 24, 0 };
    if (sizeCode != 0 && sizeBits[sizeCode] != info.bits)
        return {};

    // The frame or sample number, coded as UTF-8 is (up to 7 bytes, 36 bits).
    size_t p = at + 4;
    const std::uint8_t lead = data[p++];
    int extra = 0;
    juce::int64 value = 0;
    if (lead < 0x80)
        value = lead;
    else if ((lead & 0xe0) == 0xc0) { extra = 1; value = lead & 0x1f; }
    else if ((lead & 0xf0) == 0xe0) { extra = 2; value = lead & 0x0f; }
    else if ((lead & 0xf8) == 0xf0) { extra = 3; value = lead & 0x07; }
    else if ((lead & 0xfc) == 0xf8) { extra = 4; value = lead & 0x03; }
    else if ((lead & 0xfe) == 0xfc) { extra = 5; value = lead & 0x01; }
    else if (lead == 0xfe) { extra = 6; value = 0; }
    else
        return {};
    if (p + (size_t) extra > n)
        return {};
    for (int i = 0; i < extra; ++i)
    {
        const std::uint8_t c = data[p++];
        if ((c & 0xc0) != 0x80)
            return {};
        value = (value << 6) | (c & 0x3f);
    }
    h.number = value;

    if (blockCode == 1)
        h.blockSize = 192;
    else if (blockCode <= 5)
        h.blockSize = 576 << (blockCode - 2);
    else if (blockCode == 6)
    {
        if (p + 1 > n)
            return {};
        h.blockSize = data[p++] + 1;
    }
    else if (blockCode == 7)
    {
        if (p + 2 > n)
            return {};
        h.blockSize = ((data[p] << 8) | data[p + 1]) + 1;
        p += 2;
    }
    else
        h.blockSize = 256 << (blockCode - 8);
    if (rateCode == 12)
        p += 1;
    else if (rateCode == 13 || rateCode == 14)
        p += 2;
    if (p + 1 > n || h.blockSize > info.maxBlock)
        return {};
    if (crc8 (data.data() + at, p - at) != data[p])
        return {};
    return h;
}

std::uint16_t crc16 (const std::uint8_t* data, size_t size)
{
    std::uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= (std::uint16_t) (data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (std::uint16_t) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

/** The frame from data[at] ends the file whole: its CRC-16 is the last two bytes. */
bool endsTheFileWhole (const std::vector<std::uint8_t>& data, size_t at)
{
    if (data.size() < at + 8)
        return false;
    const auto end = data.size() - 2;
    return crc16 (data.data() + at, end - at) == (std::uint16_t) ((data[end] << 8) | data[end + 1]);
}

// Where the first frame starts: past the metadata blocks, each a 4-byte
// header (the last block flagged in its top bit) and its stated length.
// Beyond the end of the file when the blocks were cut; empty when they do
// not walk (no last block within a sane count).
std::optional<juce::int64> audioStart (juce::InputStream& in)
{
    juce::int64 at = 4;
    const auto total = in.getTotalLength();
    for (int block = 0; block < 4096; ++block)
    {
        std::array<std::uint8_t, 4> head {};
        if (at + 4 > total)
            return total + 1;
        if (! in.setPosition (at) || in.read (head.data(), 4) != 4)
            return {};
        at += 4 + ((juce::int64) head[1] << 16 | (juce::int64) head[2] << 8 | head[3]);
        if ((head[0] & 0x80) != 0)
            return at;
    }
    return {};
}

juce::int64 firstSampleOf (const FrameHeader& h, const StreamInfo& info)
{
    return h.variable ? h.number : h.number * (juce::int64) info.maxBlock;
}

bool follows (const FrameHeader& before, const FrameHeader& after, const StreamInfo& info)
{
    if (before.variable != after.variable)
        return false;
    if (after.variable)
        return before.number + before.blockSize == after.number;
    return before.number + 1 == after.number && before.blockSize == info.maxBlock;
}
} // namespace

juce::int64 flacDecodableLength (juce::InputStream& in, juce::int64 claimedSamples)
{
    const auto info = readStreamInfo (in);
    if (! info || claimedSamples <= 0)
        return claimedSamples;
    const auto total = in.getTotalLength();
    // Two whole frames at most, and a margin: the last header lies within.
    const juce::int64 frameBytes = info->maxFrameBytes > 0 ? info->maxFrameBytes
                                                           : (juce::int64) info->maxBlock * info->channels * ((info->bits + 7) / 8) + 1024;
    const juce::int64 window = juce::jlimit ((juce::int64) 4096, (juce::int64) 8 << 20, 2 * frameBytes + 4096);
    const auto from = juce::jmax ((juce::int64) 0, total - window);
    std::vector<std::uint8_t> data ((size_t) (total - from));
    if (data.empty() || ! in.setPosition (from) || in.read (data.data(), (int) data.size()) != (int) data.size())
        return claimedSamples;

    // From the end backwards: the last header that follows another header.
    // A chance match inside coded audio passes the CRC now and then, two
    // that number each other hardly ever; so the headers seen nearer the end
    // stay candidates until one of them is found to follow an earlier one.
    std::vector<FrameHeader> later;
    for (size_t at = data.size(); at-- > 0;)
    {
        const auto h = parseHeader (data, at, *info);
        if (! h)
            continue;
        for (const auto& candidate : later)
        {
            if (! follows (*h, candidate, *info))
                continue;
            const auto start = firstSampleOf (candidate, *info);
            if (start + candidate.blockSize >= claimedSamples)
                return claimedSamples;
            // The last frame is whole when the file ends with it (a header
            // that claims more than was ever written); else it was cut.
            const auto held = endsTheFileWhole (data, candidate.at) ? start + candidate.blockSize : start;
            return juce::jlimit ((juce::int64) 0, claimedSamples, held);
        }
        if (later.size() < 64)
            later.push_back (*h);
    }

    // No two frames in a window that reaches back to the first frame: the
    // audio there is one frame at most. A lone first frame counts when it
    // ends the file whole; else nothing of the audio is there.
    if (const auto start = audioStart (in); start && *start >= from)
    {
        if (*start >= total)
            return 0;
        const auto first = parseHeader (data, (size_t) (*start - from), *info);
        if (first && firstSampleOf (*first, *info) == 0 && endsTheFileWhole (data, first->at))
            return juce::jmin ((juce::int64) first->blockSize, claimedSamples);
        return 0;
    }
    return claimedSamples;
}
} // namespace tracks
