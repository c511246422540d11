#pragma once

// A 32-bit flag word (change masks in notifications).

#include <cstdint>

namespace core
{
struct Flags
{
    uint32_t word = 0;

    Flags() = default;
    Flags (uint32_t w) noexcept : word (w) {}

    bool operator== (uint32_t w) const noexcept { return word == w; }
    bool operator!= (uint32_t w) const noexcept { return word != w; }

    /** ORs the bits in; returns the bits given. */
    uint32_t set (uint32_t bits) noexcept
    {
        word |= bits;
        return bits;
    }

    /** Clears the bits; true when all of them were set before. */
    bool clear (uint32_t bits) noexcept
    {
        const bool allSet = (word & bits) == bits;
        word &= ~bits;
        return allSet;
    }

    /** True when any of the bits is set. */
    bool test (uint32_t bits) const noexcept { return (word & bits) != 0; }

    uint32_t get() const noexcept { return word; }
};
} // namespace core
