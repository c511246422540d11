#include <tracks/tracks_CueLoops.h>

#include <stuff/stuff_MessagePack.h>

#include <cmath>

namespace tracks
{
namespace
{
constexpr double changeThreshold = 2.220446049250313e-16; // 2^-52

/** A total order of doubles: a NaN sorts after every number. */
int compareDoubles (double a, double b) noexcept
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    return std::isnan (a) ? (std::isnan (b) ? 0 : 1) : -1;
}

/** The bytes cut to at most maximumBytes without splitting a UTF-8 sequence. */
juce::String nameFromBytes (const std::vector<uint8_t>& bytes, size_t maximumBytes)
{
    size_t length = std::min (bytes.size(), maximumBytes);
    if (length < bytes.size())
        while (length > 0 && (bytes[length] & 0xc0) == 0x80)
            --length;
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), (int) length);
}
}

// The names are kept only up to the last slot that has one: most sets have
// none, and a collection holds a set for each of its tracks.
CueLoops::CueLoops() = default;

void CueLoops::storeName (int index, const juce::String& name)
{
    if (name.isEmpty() && index >= names.size())
        return;
    while (names.size() <= index)
        names.add ({});
    names.set (index, name);
}

CueLoops::CueLoops (const CueLoops& other)
    : lube::Object (other), lube::Comparable (other), slots (other.slots), mask (other.mask), names (other.names)
{
}

CueLoops& CueLoops::operator= (const CueLoops& other)
{
    slots = other.slots;
    mask = other.mask;
    names = other.names;
    return *this;
}

CueLoops::~CueLoops() = default;

const juce::String& CueLoops::getClassName() const
{
    static const juce::String name ("CueLoops");
    return name;
}

bool CueLoops::contains (int index) const
{
    return isValidIndex (index) && (mask & (1u << index)) != 0;
}

int CueLoops::getNumOccupied() const
{
    int pointCount = 0;
    for (int i = 0; i < numSlots; ++i)
        if (contains (i))
            ++pointCount;
    return pointCount;
}

bool CueLoops::getCueLoop (int index, double& start, double& end) const
{
    if (! contains (index))
        return false;
    start = slots[(size_t) index].start;
    end = slots[(size_t) index].end;
    return true;
}

juce::String CueLoops::getName (int index) const
{
    return contains (index) ? names[index] : juce::String();
}

bool CueLoops::setCueLoop (int index, double start, double end)
{
    if (! isValidIndex (index))
        return false;

    auto& slot = slots[(size_t) index];
    if (! contains (index))
    {
        mask |= 1u << index;
        slot.start = start;
        slot.end = end;
        return true;
    }

    bool changed = false;
    if (std::abs (slot.start - start) > changeThreshold)
    {
        slot.start = start;
        changed = true;
    }
    if (std::abs (slot.end - end) > changeThreshold)
    {
        slot.end = end;
        changed = true;
    }
    return changed;
}

bool CueLoops::setName (int index, const juce::String& text)
{
    if (! contains (index))
        return false;

    const auto cut = text.substring (0, maximumNameLength);
    if (cut == names[index])
        return false;

    storeName (index, cut);
    return true;
}

bool CueLoops::remove (int index)
{
    if (! contains (index))
        return false;

    mask &= ~(1u << index);
    slots[(size_t) index] = {};
    storeName (index, {});
    return true;
}

void CueLoops::pack (binary::Output& output) const
{
    const int occupied = getNumOccupied();
    if (occupied == 0)
        return;

    binary::MessagePackWriter writer (output);
    writer.packArray ((uint32_t) occupied);

    for (int i = 0; i < numSlots; ++i)
    {
        if (! contains (i))
            continue;

        const auto& name = names[i];
        writer.packArray (name.isEmpty() ? 3u : 4u);
        writer.packUInt8 ((uint8_t) i);
        writer.packDouble (slots[(size_t) i].start);
        writer.packDouble (slots[(size_t) i].end);

        if (name.isNotEmpty())
        {
            const auto* utf8 = name.toRawUTF8();
            const auto numBytes = name.getNumBytesAsUTF8();
            writer.packArray ((uint32_t) numBytes);
            for (size_t b = 0; b < numBytes; ++b)
                writer.packUInt8 ((uint8_t) utf8[b]);
        }
    }
}

bool CueLoops::unpack (binary::Input& input)
{
    if (! input.hasMore())
        return true;

    binary::MessagePackReader reader (input);
    uint32_t pointCount = 0;
    if (! reader.readArray (pointCount))
        return false;

    for (uint32_t element = 0; element < pointCount; ++element)
    {
        uint32_t items = 0;
        if (! reader.readArray (items) || (items != 3 && items != 4))
            return false;

        uint8_t index = 0;
        if (! reader.readUInt8 (index) || ! isValidIndex (index))
            return false;

        double start = 0, end = 0;
        if (! reader.readDouble (start) || ! reader.readDouble (end))
            return false;

        auto& slot = slots[index];
        slot.start = start;
        slot.end = end;

        if (items == 4)
        {
            uint32_t numBytes = 0;
            if (reader.readArray (numBytes))
            {
                std::vector<uint8_t> bytes;
                uint8_t byte = 0;
                for (uint32_t b = 0; b < numBytes && reader.readUInt8 (byte); ++b)
                    bytes.push_back (byte);
                storeName (index, nameFromBytes (bytes, (size_t) maximumStoredNameBytes));
            }
        }

        mask |= 1u << index;
    }

    return true;
}

bool CueLoops::canCompare (const lube::Comparable& other) const
{
    return dynamic_cast<const CueLoops*> (&other) != nullptr;
}

int32_t CueLoops::compare (const lube::Comparable& other) const
{
    const auto* o = dynamic_cast<const CueLoops*> (&other);
    if (o == nullptr || o == this)
        return 0;

    if (const int d = getNumOccupied() - o->getNumOccupied(); d != 0)
        return d < 0 ? -1 : 1;

    for (int i = 0; i < numSlots; ++i)
    {
        const bool here = contains (i), there = o->contains (i);
        if (here != there)
            return here ? -1 : 1; // the set whose occupied slots come first sorts first
        if (! here)
            continue;

        const auto& a = slots[(size_t) i];
        const auto& b = o->slots[(size_t) i];
        if (const int c = compareDoubles (a.start, b.start); c != 0)
            return c;
        if (const int c = compareDoubles (a.end, b.end); c != 0)
            return c;
        if (const int c = names[i].compare (o->names[i]); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool CueLoops::operator== (const CueLoops& other) const
{
    return compare (other) == 0;
}
}
