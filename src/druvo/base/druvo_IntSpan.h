#pragma once

// A span of integer positions given by its start and its length (covering
// start to start + length), moved by its start and tested with a margin. All
// arithmetic is signed 32-bit. Any thread; no state but its two fields.

#include <cstdint>

namespace druvo
{
struct IntSpan
{
    std::int32_t start = 0;
    std::int32_t length = 0;

    /** The start becomes p; the span keeps its length unless its old end lies
        before p, when it becomes empty. */
    void moveStartTo (std::int32_t p) noexcept;
    /** start - margin <= p <= start + length + margin (both bounds inclusive;
        a negative margin narrows the span). */
    bool containsWithMargin (std::int32_t p, std::int32_t margin) const noexcept;
};
} // namespace druvo
