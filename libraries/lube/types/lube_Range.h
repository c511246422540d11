#pragma once

// Intervals whose limits each include or exclude their bound, written in the
// ISO 31-11 notation: [40, 500[ is 40 <= x < 500, ]0, 1[ the open unit interval.

#include <lube/objects/lube_Serializable.h>

#include <cstdint>

namespace lube
{
namespace detail
{
inline juce::String boundText (double bound) { return juce::String (bound); }
inline juce::String boundText (int64_t bound) { return juce::String ((juce::int64) bound); }
}

/** An interval over double or 64-bit signed integer bounds. Ranges are not
    read from text: parse() always answers false. */
template <typename T>
class Range : public Serializable
{
public:
    using BoundType = T;

    /** The lower limit: "]" before the bound when it is excluded, "[" when it
        is included. */
    class LeftLimit : public Serializable
    {
    public:
        LeftLimit() noexcept = default;
        LeftLimit (T limitBound, bool isOpen) noexcept : open (isOpen ? 1 : 0), bound (limitBound) {}

        bool isOpen() const noexcept { return open != 0; }
        T getBound() const noexcept { return bound; }

        /** True when x lies on the inner side of this limit. */
        bool admits (T x) const noexcept { return isOpen() ? x > bound : x >= bound; }

        juce::String serialize() const override { return (isOpen() ? "]" : "[") + detail::boundText (bound); }
        bool parse (TokenStream&) override { return false; }

    private:
        int32_t open = 1;
        T bound {};
    };

    /** The upper limit: the bound followed by "[" when it is excluded, by "]"
        when it is included. */
    class RightLimit : public Serializable
    {
    public:
        RightLimit() noexcept = default;
        RightLimit (T limitBound, bool isOpen) noexcept : open (isOpen ? 1 : 0), bound (limitBound) {}

        bool isOpen() const noexcept { return open != 0; }
        T getBound() const noexcept { return bound; }

        bool admits (T x) const noexcept { return isOpen() ? x < bound : x <= bound; }

        juce::String serialize() const override { return detail::boundText (bound) + (isOpen() ? "[" : "]"); }
        bool parse (TokenStream&) override { return false; }

    private:
        int32_t open = 1;
        T bound {};
    };

    /** The empty range ]0, 0[. */
    Range() noexcept = default;

    Range (T lowerBound, bool lowerOpen, T upperBound, bool upperOpen) noexcept
        : left (lowerBound, lowerOpen), right (upperBound, upperOpen)
    {
    }

    const LeftLimit& getLeft() const noexcept { return left; }
    const RightLimit& getRight() const noexcept { return right; }

    T getLowerBound() const noexcept { return left.getBound(); }
    T getUpperBound() const noexcept { return right.getBound(); }
    bool isLowerOpen() const noexcept { return left.isOpen(); }
    bool isUpperOpen() const noexcept { return right.isOpen(); }

    /** Above the lower bound (or on it when that limit is closed) and below
        the upper bound (or on it when closed). A range whose lower bound lies
        above its upper bound contains nothing. */
    bool contains (T x) const noexcept { return left.admits (x) && right.admits (x); }

    juce::String serialize() const override { return left.serialize() + ", " + right.serialize(); }
    bool parse (TokenStream&) override { return false; }

private:
    LeftLimit left;
    RightLimit right;
};

using NumberRange = Range<double>;
using Int64Range = Range<int64_t>;

/** One contiguous run of row indices [start, end[: start is the first index,
    end the index one past the last. */
class IndexRange : public Serializable
{
public:
    IndexRange() noexcept : IndexRange (0, 0) {}
    IndexRange (int64_t start, int64_t end) noexcept : range (start, false, end, true) {}

    int64_t getStart() const noexcept { return range.getLowerBound(); }
    int64_t getEnd() const noexcept { return range.getUpperBound(); }
    int64_t getLength() const noexcept { return getEnd() - getStart(); }

    const Int64Range& getRange() const noexcept { return range; }

    bool contains (int64_t index) const noexcept { return range.contains (index); }

    juce::String serialize() const override { return range.serialize(); }
    bool parse (TokenStream&) override { return false; }

private:
    Int64Range range;
};

/** What a numeric type reports about its values: a default, a step and the
    range of values it accepts. A plain record. */
class NumericRange
{
public:
    /** Default 0, step 0.01, range ]0, 1[. */
    NumericRange();
    NumericRange (const NumberRange& valueRange, double defaultValue, double stepSize);

    double getDefault() const noexcept { return defaultValue; }
    double getStep() const noexcept { return step; }
    const NumberRange& getRange() const noexcept { return range; }

    bool contains (double x) const noexcept { return range.contains (x); }

    /** The process-wide number range ]0, 1[. */
    static const NumberRange& getDefaultRange();

private:
    double defaultValue = 0.0;
    double step = 0.01;
    NumberRange range;
};
}
