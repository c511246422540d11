#pragma once

// Linear fades at the edges of a range of frames that is played in either
// direction: the first F frames after the entry rise from 0 (the k-th frame
// gets k / F) and the last F frames before the exit fall to 1 / F. Used at
// the ends of a file and at the edges of a loop, so that neither starts or
// stops on a click. Where the two regions overlap (a range shorter than 2F)
// both ramps apply.

#include <cstdint>

namespace druvo
{
/** A count of frames. */
struct FrameCount
{
    int64_t value = 0;
};

/** A position between frames, with comparisons that follow the playing direction. */
struct FramePosition
{
    int64_t value = 0;

    FramePosition operator+ (FrameCount c) const noexcept { return { value + c.value }; }
    FramePosition operator- (FrameCount c) const noexcept { return { value - c.value }; }
    FrameCount operator- (FramePosition o) const noexcept { return { value - o.value }; }

    /** This position comes strictly before the other one when playing forward (or reversed). */
    bool isBefore (FramePosition o, bool reversed) const noexcept { return reversed ? value > o.value : value < o.value; }
    bool isAtOrBefore (FramePosition o, bool reversed) const noexcept { return reversed ? value >= o.value : value <= o.value; }
    bool isAfter (FramePosition o, bool reversed) const noexcept { return o.isBefore (*this, reversed); }
    bool isAtOrAfter (FramePosition o, bool reversed) const noexcept { return o.isAtOrBefore (*this, reversed); }

    /** The position n frames further on in the playing direction. */
    FramePosition advancedBy (int64_t n, bool reversed) const noexcept { return { reversed ? value - n : value + n }; }
    /** Frames from this position to the other one in the playing direction. */
    int64_t framesTo (FramePosition o, bool reversed) const noexcept { return reversed ? value - o.value : o.value - value; }
};

class RangeEdgeFader
{
public:
    explicit RangeEdgeFader (int64_t fadeFrames) noexcept : fadeLength { fadeFrames } {}

    void setStart (int64_t frame) noexcept { start = { frame }; }
    void setEnd (int64_t frame) noexcept { end = { frame }; }
    void setReversed (bool playsBackwards) noexcept { reversed = playsBackwards; }
    /** The next process call leaves out the fade-in. */
    void suppressNextFadeIn() noexcept { suppress = true; }

    int64_t getStart() const noexcept { return start.value; }
    int64_t getEnd() const noexcept { return end.value; }
    int64_t getFadeLength() const noexcept { return fadeLength.value; }

    /** Applies the fades to a block of n frames played from position blockPosition
        on (in the playing direction; either channel may be null). */
    void process (float* left, float* right, int n, int64_t blockPosition) noexcept;

private:
    FramePosition start, end;
    bool reversed = false;
    FrameCount fadeLength;
    bool suppress = false;
};
} // namespace druvo
