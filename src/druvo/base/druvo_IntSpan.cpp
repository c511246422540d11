#include <druvo/base/druvo_IntSpan.h>

namespace druvo
{
void IntSpan::moveStartTo (std::int32_t p) noexcept
{
    const std::int32_t end = start + length;
    start = p;
    if (end < p)
        length = 0;
}

bool IntSpan::containsWithMargin (std::int32_t p, std::int32_t margin) const noexcept
{
    return start - margin <= p && p <= start + length + margin;
}
} // namespace druvo
