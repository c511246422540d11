#include <druvo/base/druvo_LoopRange.h>

#include <algorithm>

namespace druvo
{
void LoopRange::set (double start, double length)
{
    valid = active = true;
    engaged = reversed = false;
    range = { start, std::max (length, kMinimumLength) };
}

bool LoopRange::contains (double position, double tolerance) const noexcept
{
    return isActive() && range.start - tolerance <= position && position <= range.getEnd() + tolerance;
}

void LoopRange::setEntryPosition (double x)
{
    const double start = range.start, end = range.getEnd();
    const bool inside = isActive() && start <= x && x <= end;

    core::TimeRange candidate;
    if (! reversed)
        candidate = x <= end ? core::TimeRange (x, end - x) : core::TimeRange (end, 0.0);
    else
        candidate = x >= start ? core::TimeRange (start, x - start) : core::TimeRange (start, 0.0);

    if (candidate.length >= kMinimumLength)
    {
        range = candidate;
        valid = true;
    }
    else if (inside)
    {
        if (! reversed)
            range = { end - kMinimumLength, kMinimumLength };
        else
            range.length = kMinimumLength;
        valid = true;
    }
    else
    {
        range = { x, 0.0 };
        valid = true;
        active = false;
    }
}

void LoopRange::setExitPosition (double x)
{
    const double start = range.start, end = range.getEnd();
    core::TimeRange candidate;
    if (! reversed)
        candidate = x >= start ? core::TimeRange (start, x - start) : core::TimeRange (start, 0.0);
    else
        candidate = x <= end ? core::TimeRange (x, end - x) : core::TimeRange (end, 0.0);

    if (candidate.length < kMinimumLength)
    {
        if (reversed)
            candidate.start = candidate.start + candidate.length - kMinimumLength;
        candidate.length = kMinimumLength;
    }
    range = candidate;
    active = true;
}

void LoopRange::setLength (double x)
{
    if (x < kMinimumLength)
        return;
    if (reversed)
        range.start = range.getEnd() - x;
    range.length = x;
}
} // namespace druvo
