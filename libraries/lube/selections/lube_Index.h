#pragma once

#include <cstdint>

namespace lube
{
/** A signed 64-bit row or item index; -1 is the invalid index. Its text form
    is "#" followed by the decimal number. */
class Index
{
public:
    static constexpr int64_t invalid = -1;

    constexpr Index() noexcept = default;
    constexpr Index (int64_t v) noexcept : value (v) {}

    constexpr int64_t get() const noexcept { return value; }

    constexpr bool isValid() const noexcept { return value != invalid; }
    constexpr bool isInvalid() const noexcept { return value == invalid; }

    constexpr Index& operator++() noexcept { ++value; return *this; }
    constexpr Index& operator--() noexcept { --value; return *this; }

    constexpr Index& operator+= (int64_t d) noexcept { value += d; return *this; }
    constexpr Index& operator-= (int64_t d) noexcept { value -= d; return *this; }
    constexpr Index operator+ (int64_t d) const noexcept { return Index (value + d); }
    constexpr Index operator- (int64_t d) const noexcept { return Index (value - d); }

    constexpr bool operator== (const Index& o) const noexcept { return value == o.value; }
    constexpr bool operator!= (const Index& o) const noexcept { return value != o.value; }
    constexpr bool operator< (const Index& o) const noexcept { return value < o.value; }
    constexpr bool operator<= (const Index& o) const noexcept { return value <= o.value; }
    constexpr bool operator> (const Index& o) const noexcept { return value > o.value; }
    constexpr bool operator>= (const Index& o) const noexcept { return value >= o.value; }

    /** The index itself when it lies in [first, end - 1]; first below that,
        end - 1 above it. */
    constexpr Index clamp (const Index& first, const Index& end) const noexcept
    {
        if (value < first.value)
            return first;
        if (value > end.value - 1)
            return Index (end.value - 1);
        return *this;
    }

private:
    int64_t value = invalid;
};
}
