#include <druvo/base/druvo_PlayedSegments.h>

namespace druvo
{
void PlayedSegments::append (std::int64_t start, std::int64_t count)
{
    if (! segments.empty())
    {
        auto& last = segments.back();
        if (last.count == 0)
        {
            last = { start, count };
            return;
        }
        if (last.getEnd() == start && (count == 0 || (last.count > 0) == (count > 0)))
        {
            last.count += count;
            return;
        }
    }
    segments.push_back ({ start, count });
}

std::int64_t PlayedSegments::takePlayedEnd()
{
    const std::int64_t end = segments.empty() ? 0 : segments.back().start + segments.back().count;
    resetTo (end);
    return end;
}

void PlayedSegments::resetTo (std::int64_t position)
{
    segments.clear();
    segments.push_back ({ position, 0 });
}
} // namespace druvo
