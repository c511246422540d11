#pragma once

// Small value types: a time range with proportional mapping onto integer
// ranges, an integer range and a quadruple of integers.

#include <cstdint>

namespace core
{
/** An integer interval given by its start and length. */
struct IntRange
{
    int32_t start = 0;
    int32_t length = 0;

    IntRange() = default;
    IntRange (int32_t s, int32_t l) noexcept : start (s), length (l) {}

    /** From one 64-bit word: the start in the low half, the length in the high half. */
    explicit IntRange (uint64_t word) noexcept
        : start ((int32_t) (uint32_t) (word & 0xffffffffu)), length ((int32_t) (uint32_t) (word >> 32))
    {
    }

    int32_t getEnd() const noexcept { return start + length; }

    /** (y, height) when vertical, otherwise (x, width). */
    static IntRange fromRectangle (int32_t x, int32_t y, int32_t width, int32_t height, bool vertical) noexcept
    {
        return vertical ? IntRange (y, height) : IntRange (x, width);
    }

    bool operator== (const IntRange& o) const noexcept { return start == o.start && length == o.length; }
    bool operator!= (const IntRange& o) const noexcept { return ! operator== (o); }
};

/** Four integers, stored in the order given (two start and length pairs). */
struct IntQuad
{
    int32_t a = 0, b = 0, c = 0, d = 0;

    IntQuad() = default;
    IntQuad (int32_t v1, int32_t v2, int32_t v3, int32_t v4) noexcept : a (v1), b (v2), c (v3), d (v4) {}

    bool operator== (const IntQuad& o) const noexcept { return a == o.a && b == o.b && c == o.c && d == o.d; }
    bool operator!= (const IntQuad& o) const noexcept { return ! operator== (o); }
};

/** A span of time in seconds. Mapping uses single precision, like the
    timelines and waveform columns that draw with it. Callers map only through
    ranges of positive length; times outside the range map outside. */
struct TimeRange
{
    double start = 0.0;
    double length = 0.0;

    TimeRange() = default;
    TimeRange (double s, double l) noexcept : start (s), length (l) {}

    double getEnd() const noexcept { return start + length; }

    /** Moves the start and keeps the length; a start after the end makes the length 0. */
    void setStart (double time) noexcept
    {
        if (time > start + length)
            length = 0.0;
        start = time;
    }

    /** The length becomes time - start, or 0 when the time lies before the start. */
    void setEnd (double time) noexcept { length = time < start ? 0.0 : time - start; }

    /** The integer range's start plus the product of its length and the time's
        fraction of this range, rounded to the nearest integer (halves to even). */
    int mapToIntRange (IntRange range, double time) const noexcept;

    /** The same without rounding, as a float. */
    float mapToFloatRange (IntRange range, double time) const noexcept;

    bool operator== (const TimeRange& o) const noexcept { return start == o.start && length == o.length; }
    bool operator!= (const TimeRange& o) const noexcept { return ! operator== (o); }
};
} // namespace core
