#pragma once

#include <cstdint>
#include <vector>

namespace druvo
{
/** The segments a media source has played, in order: a start and a signed
    frame count (negative when played backwards). Room is reserved up front so
    that the audio thread normally appends without allocating. */
class PlayedSegments
{
public:
    struct Segment
    {
        std::int64_t start = 0;
        std::int64_t count = 0;
        std::int64_t getEnd() const noexcept { return start + count; }
        bool operator== (const Segment& o) const noexcept { return start == o.start && count == o.count; }
    };

    PlayedSegments() { segments.reserve (256); }

    /** Replaces an empty last segment, extends a contiguous one going the same
        way (an empty one going nowhere), or adds an entry: a turn at the last
        segment's end starts a new entry. */
    void append (std::int64_t start, std::int64_t count);
    /** The end of the last segment (0 when none); the list becomes that single empty segment. */
    std::int64_t takePlayedEnd();
    void resetTo (std::int64_t position);
    void clear() noexcept { segments.clear(); }

    std::vector<Segment>& get() noexcept { return segments; }
    const std::vector<Segment>& get() const noexcept { return segments; }

private:
    std::vector<Segment> segments;
};
} // namespace druvo
