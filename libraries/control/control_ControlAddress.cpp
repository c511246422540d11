#include "control_ControlAddress.h"
#include "control_ControlScanner.h"

#include <lube/text/lube_StringTextSource.h>

namespace control
{
namespace
{
using juce::uint32;
using juce::uint8;

uint8 byteOf (uint32 v, int n) noexcept { return (uint8) (v >> (8 * n)); }

/** "[" + text + "]": empty for 0, "@" for maximum - 1, "*" for the maximum,
    otherwise lower-case hexadecimal. */
juce::String positionText (uint32 v, uint32 maximum)
{
    if (v == 0) return "[]";
    if (v == maximum - 1) return "[@]";
    if (v == maximum) return "[*]";
    return "[0x" + juce::String::toHexString ((juce::int64) v) + "]";
}

bool parseUnsignedSaturated (const juce::String& text, bool hex, uint32& out)
{
    juce::uint64 n = 0;
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-') { negative = true; ++p; }
    if (hex) p += 2; // "0x"
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (c) : (int) (c - '0');
        if (digit < 0 || digit >= (hex ? 16 : 10))
            break;
        n = n * (hex ? 16 : 10) + (juce::uint64) digit;
        if (n > 0xFFFFFFFFull)
            n = 0x100000000ull; // stays above the 32-bit range
    }
    if (negative && n != 0)
        out = 0;
    else
        out = (uint32) juce::jmin (n, (juce::uint64) 0xFFFFFFFFull);
    return true;
}

/** One bracketed position with maximum M (see the text form above). */
bool parsePosition (lube::TokenStream& s, uint32 maximum, uint32& out)
{
    if (! accept (s, ControlScanner::OpenBracket))
        return false;
    if (accept (s, ControlScanner::CloseBracket))
    {
        out = 0;
        return true;
    }

    uint32 v = 0;
    juce::String text;
    if (accept (s, ControlScanner::At))
        v = maximum - 1;
    else if (accept (s, ControlScanner::Star))
        v = maximum;
    else if (acceptSignedNumber (s, ControlScanner::IntegerNumber, ControlScanner::IntegerNumber, text))
    {
        parseUnsignedSaturated (text, false, v);
        v = juce::jmin (v, maximum);
    }
    else if (acceptSignedNumber (s, ControlScanner::HexNumber, ControlScanner::HexNumber, text))
    {
        parseUnsignedSaturated (text, true, v);
        v = juce::jmin (v, maximum);
    }
    else
        return false;

    if (! accept (s, ControlScanner::CloseBracket))
        return false;
    out = v;
    return true;
}

bool parsePrefix (lube::TokenStream& s, int keyword)
{
    if (s.peek (1) != ControlScanner::At || s.peek (2) != keyword)
        return false;
    accept (s, ControlScanner::At);
    accept (s, keyword);
    return true;
}

int compareUnsigned (uint32 a, uint32 b) noexcept { return a < b ? -1 : (a > b ? 1 : 0); }

// The spaces whose value is a row of byte positions (maximum 255 each, byte 0
// first) share these.

juce::String bytePositionsText (uint32 v, int numBytes)
{
    juce::String t;
    for (int i = 0; i < numBytes; ++i)
        t << positionText (byteOf (v, i), 255);
    return t;
}

bool parseBytePositions (lube::TokenStream& s, int numBytes, uint32& v)
{
    uint32 result = 0;
    for (int i = 0; i < numBytes; ++i)
    {
        uint32 b = 0;
        if (! parsePosition (s, 255, b))
            return false;
        result |= b << (8 * i);
    }
    v = result;
    return true;
}

int compareBytePositions (uint32 a, uint32 b, int numBytes) noexcept
{
    for (int i = 0; i < numBytes; ++i)
        if (auto c = compareUnsigned (byteOf (a, i), byteOf (b, i)))
            return c;
    return 0;
}

/** Each "*" byte stands for the 252 concrete positions. */
uint32 countConcreteBytePositions (uint32 v, int numBytes) noexcept
{
    uint32 n = 1;
    for (int i = 0; i < numBytes; ++i)
        if (byteOf (v, i) == 255)
            n *= 252;
    return n;
}

//==============================================================================
struct InvalidSpaceType final : ControlAddress::Space
{
    InvalidSpaceType() : Space (ControlAddress::InvalidSpace) {}
    juce::String toString (uint32) const override { return "@nil"; }
    bool parse (uint32&, lube::TokenStream& s) const override { return parsePrefix (s, ControlScanner::NilKeyword); }
    int compare (uint32, uint32) const noexcept override { return 0; }
    void increment (uint32&) const noexcept override {}
    int getSpaceKind (uint32) const noexcept override { return 0; }
    uint32 countConcrete (uint32) const noexcept override { return 0; }
};

struct ApplicationSpaceType final : ControlAddress::Space
{
    ApplicationSpaceType() : Space (ControlAddress::ApplicationSpace) {}
    juce::String toString (uint32 v) const override { return "@app" + positionText (v, ControlAddress::anyApplication); }
    bool parse (uint32& v, lube::TokenStream& s) const override
    {
        return parsePrefix (s, ControlScanner::AppKeyword) && parsePosition (s, ControlAddress::anyApplication, v);
    }
    int compare (uint32 a, uint32 b) const noexcept override
    {
        const auto x = (juce::int32) a, y = (juce::int32) b;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    void increment (uint32& v) const noexcept override { ++v; }
    int getSpaceKind (uint32 v) const noexcept override { return v != 0 ? 1 : 0; }
    uint32 countConcrete (uint32 v) const noexcept override { return v == ControlAddress::anyApplication ? 0x0FFFFFFCu : 1u; }
};

struct CommandSpaceType final : ControlAddress::Space
{
    CommandSpaceType() : Space (ControlAddress::CommandSpace) {}
    juce::String toString (uint32 v) const override { return "@cmd" + bytePositionsText (v, 2); }
    bool parse (uint32& v, lube::TokenStream& s) const override
    {
        return parsePrefix (s, ControlScanner::CmdKeyword) && parseBytePositions (s, 2, v);
    }
    int compare (uint32 a, uint32 b) const noexcept override { return compareBytePositions (a, b, 2); }
    void increment (uint32&) const noexcept override {}
    int getSpaceKind (uint32 v) const noexcept override
    {
        if (byteOf (v, 1) != 0) return 3;
        if (byteOf (v, 0) != 0) return 2;
        return 0;
    }
    uint32 countConcrete (uint32 v) const noexcept override { return countConcreteBytePositions (v, 2); }
};

struct ModifierSpaceType final : ControlAddress::Space
{
    ModifierSpaceType() : Space (ControlAddress::ModifierSpace) {}
    juce::String toString (uint32 v) const override { return "@mod" + positionText (byteOf (v, 0), 15); }
    bool parse (uint32& v, lube::TokenStream& s) const override
    {
        uint32 c = 0;
        if (! parsePrefix (s, ControlScanner::ModKeyword) || ! parsePosition (s, 15, c))
            return false;
        v = c;
        return true;
    }
    int compare (uint32 a, uint32 b) const noexcept override { return compareUnsigned (byteOf (a, 0), byteOf (b, 0)); }
    void increment (uint32& v) const noexcept override
    {
        const auto c = byteOf (v, 0);
        v = (v & ~0xFFu) | (c < 14 ? (uint32) c + 1 : 1u);
    }
    int getSpaceKind (uint32 v) const noexcept override { return byteOf (v, 0) != 0 ? 4 : 0; }
    uint32 countConcrete (uint32 v) const noexcept override { return byteOf (v, 0) == 15 ? 12u : 1u; }
};

struct ControlSpaceType final : ControlAddress::Space
{
    ControlSpaceType() : Space (ControlAddress::ControlSpace) {}
    juce::String toString (uint32 v) const override { return "@ctl" + bytePositionsText (v, 4); }
    bool parse (uint32& v, lube::TokenStream& s) const override
    {
        parsePrefix (s, ControlScanner::CtlKeyword); // optional
        return parseBytePositions (s, 4, v);
    }
    int compare (uint32 a, uint32 b) const noexcept override { return compareBytePositions (a, b, 4); }
    void increment (uint32& v) const noexcept override
    {
        uint8 bytes[4] = { byteOf (v, 0), byteOf (v, 1), byteOf (v, 2), byteOf (v, 3) };
        for (int i = 3; i >= 0; --i)
        {
            if (bytes[i] <= 252)
            {
                ++bytes[i];
                break;
            }
            bytes[i] = 1; // wraps and carries to the byte before
        }
        v = (uint32) bytes[0] | ((uint32) bytes[1] << 8) | ((uint32) bytes[2] << 16) | ((uint32) bytes[3] << 24);
    }
    int getSpaceKind (uint32 v) const noexcept override
    {
        for (int i = 3; i >= 0; --i)
            if (byteOf (v, i) != 0)
                return 5 + i;
        return 0;
    }
    uint32 countConcrete (uint32 v) const noexcept override { return countConcreteBytePositions (v, 4); }
};

const InvalidSpaceType invalidSpace;
const ApplicationSpaceType applicationSpace;
const CommandSpaceType commandSpace;
const ModifierSpaceType modifierSpace;
const ControlSpaceType controlSpace;

const ControlAddress::Space* const spaceTable[ControlAddress::numSpaces] = {
    &invalidSpace, &applicationSpace, &commandSpace, &modifierSpace, &controlSpace
};
}

//==============================================================================
juce::String getFamilyAliasName (juce::uint8 family)
{
    static const char* const names[] = { "", "Player", "Mixer", "SyncTools", "Tracker", "AudioController",
                                         "Fx", "Sampler", "Recorder", "Video" };
    return family < std::size (names) ? juce::String (names[family]) : juce::String();
}

const ControlAddress::Space& ControlAddress::Space::get (int number) noexcept
{
    return *spaceTable[(number >= 0 && number < numSpaces) ? number : 0];
}

ControlAddress::ControlAddress (int applicationCommand) noexcept
    : space (ApplicationSpace), value ((uint32) applicationCommand) {}

ControlAddress::ControlAddress (juce::uint8 channel) noexcept
    : space (ModifierSpace), value (channel) {}

ControlAddress::ControlAddress (uint8 family, uint8 index, uint8 sub, uint8 control) noexcept
    : space (ControlSpace),
      value ((uint32) family | ((uint32) index << 8) | ((uint32) sub << 16) | ((uint32) control << 24)) {}

ControlAddress::ControlAddress (uint8 family, uint8 index, uint8 control) noexcept
    : ControlAddress (family, index, 0, control) {}

const ControlAddress::Space& ControlAddress::getSpaceObject() const noexcept { return Space::get ((int) space); }

bool ControlAddress::operator== (const ControlAddress& other) const noexcept
{
    return space == other.space && getSpaceObject().compare (value, other.value) == 0;
}

bool ControlAddress::operator< (const ControlAddress& other) const noexcept
{
    if (space != other.space)
        return space < other.space;
    return getSpaceObject().compare (value, other.value) < 0;
}

bool ControlAddress::isPattern() const noexcept
{
    if (space != ControlSpace)
        return false;
    for (int i = 0; i < 4; ++i)
        if (getByte (i) >= currentByte)
            return true;
    return false;
}

int ControlAddress::getSpaceKind() const noexcept { return getSpaceObject().getSpaceKind (value); }
void ControlAddress::increment() noexcept { getSpaceObject().increment (value); }
juce::uint32 ControlAddress::countConcrete() const noexcept { return getSpaceObject().countConcrete (value); }

void ControlAddress::setField (int field, juce::uint32 v) noexcept
{
    switch (field)
    {
        case 0: space = InvalidSpace; break;
        case 1: value = v; break;
        case 2: case 4: case 5: setByte (0, (uint8) v); break;
        case 3: case 6: setByte (1, (uint8) v); break;
        case 7: setByte (2, (uint8) v); break;
        case 8: setByte (3, (uint8) v); break;
        default: break;
    }
}

juce::String ControlAddress::toString() const { return getSpaceObject().toString (value); }

bool ControlAddress::parse (lube::TokenStream& stream)
{
    for (int s = 0; s < numSpaces; ++s)
    {
        uint32 v = 0;
        if (spaceTable[s]->parse (v, stream))
        {
            space = (uint32) s;
            value = s == InvalidSpace ? 0u : v;
            return true;
        }
    }
    return false;
}

bool ControlAddress::parse (const juce::String& text)
{
    const juce::ScopedLock sl (ControlScanner::getLock());
    lube::StringTextSource source (text, 0, -1);
    lube::TokenStream stream (&source, &ControlScanner::getInstance());
    return parse (stream);
}
}
