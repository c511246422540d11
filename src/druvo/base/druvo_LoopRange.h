#pragma once

// The loop (or locator) range of a deck or sample player, in milliseconds,
// with the flags that say how far it is defined and in which direction it is
// played: entered at its start and left at its end, or, reversed, entered at
// its end and left at its start. No operation that defines a loop leaves an
// active range shorter than kMinimumLength.

#include <core/core_TimeRange.h>

namespace druvo
{
class LoopRange
{
public:
    static constexpr double kMinimumLength = 10.0;

    LoopRange() = default;

    /** A defined loop of at least the minimum length, not engaged, not reversed. */
    void set (double start, double length);

    bool isActive() const noexcept { return valid && active; }
    bool isReversed() const noexcept { return reversed; }
    void setReversed (bool shouldReverse) noexcept { reversed = shouldReverse; }
    void setEngaged (bool shouldEngage) noexcept { engaged = shouldEngage; }

    double entryPosition() const noexcept { return reversed ? range.getEnd() : range.start; }
    double exitPosition() const noexcept { return reversed ? range.start : range.getEnd(); }

    /** Active, and the position lies within the range widened by the tolerance at both ends. */
    bool contains (double position, double tolerance) const noexcept;

    void setEntryPosition (double position);
    void setExitPosition (double position);
    /** Ignored below the minimum length; reversed, the end stays. */
    void setLength (double length);

    bool operator!= (const LoopRange& o) const noexcept
    {
        return valid != o.valid || active != o.active || engaged != o.engaged || reversed != o.reversed
               || range.start != o.range.start || range.length != o.range.length;
    }
    bool operator== (const LoopRange& o) const noexcept { return ! operator!= (o); }

    bool valid = false;
    bool active = false;
    bool engaged = false;
    bool reversed = false;
    core::TimeRange range;
};
} // namespace druvo
