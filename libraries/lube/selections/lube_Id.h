#pragma once

#include <cstdint>
#include <functional>

namespace lube
{
/** An unsigned 64-bit identifier of types, properties, columns and rows; 0 is
    the null id. Its text form is "@" followed by the decimal number. */
class Id
{
public:
    static constexpr uint64_t null = 0;

    constexpr Id() noexcept = default;
    constexpr Id (uint64_t v) noexcept : value (v) {}

    constexpr uint64_t get() const noexcept { return value; }

    constexpr bool isValid() const noexcept { return value != null; }
    constexpr bool isNull() const noexcept { return value == null; }

    constexpr bool operator== (const Id& o) const noexcept { return value == o.value; }
    constexpr bool operator!= (const Id& o) const noexcept { return value != o.value; }
    constexpr bool operator< (const Id& o) const noexcept { return value < o.value; }
    constexpr bool operator<= (const Id& o) const noexcept { return value <= o.value; }
    constexpr bool operator> (const Id& o) const noexcept { return value > o.value; }
    constexpr bool operator>= (const Id& o) const noexcept { return value >= o.value; }

private:
    uint64_t value = null;
};
}

template <>
struct std::hash<lube::Id>
{
    size_t operator() (const lube::Id& id) const noexcept { return std::hash<uint64_t>() (id.get()); }
};
