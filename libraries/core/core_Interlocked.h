#pragma once

// Interlocked operations on 32-bit cells: each is one atomic operation with a
// full barrier. Cells may be plain integers (or floats), which are accessed
// atomically in place, or std::atomic cells.

#include <atomic>
#include <cstdint>

namespace core::Interlocked
{
/** Adds one; returns the new value. */
inline int32_t increment (std::atomic<int32_t>& cell) noexcept { return cell.fetch_add (1, std::memory_order_seq_cst) + 1; }
inline int32_t increment (int32_t& cell) noexcept { return std::atomic_ref<int32_t> (cell).fetch_add (1, std::memory_order_seq_cst) + 1; }

/** Subtracts one; returns the new value. */
inline int32_t decrement (std::atomic<int32_t>& cell) noexcept { return cell.fetch_sub (1, std::memory_order_seq_cst) - 1; }
inline int32_t decrement (int32_t& cell) noexcept { return std::atomic_ref<int32_t> (cell).fetch_sub (1, std::memory_order_seq_cst) - 1; }

/** Stores the value; returns the previous one. */
inline int32_t exchange (std::atomic<int32_t>& cell, int32_t value) noexcept { return cell.exchange (value, std::memory_order_seq_cst); }
inline int32_t exchange (int32_t& cell, int32_t value) noexcept { return std::atomic_ref<int32_t> (cell).exchange (value, std::memory_order_seq_cst); }

/** When the cell holds the comparand it takes the new value; returns the value
    the cell held before. With comparand == new value this is an atomic read. */
inline int32_t compareExchange (std::atomic<int32_t>& cell, int32_t comparand, int32_t newValue) noexcept
{
    cell.compare_exchange_strong (comparand, newValue, std::memory_order_seq_cst);
    return comparand; // holds the previous value either way
}

inline int32_t compareExchange (int32_t& cell, int32_t comparand, int32_t newValue) noexcept
{
    std::atomic_ref<int32_t> (cell).compare_exchange_strong (comparand, newValue, std::memory_order_seq_cst);
    return comparand;
}

/** The same on the bit patterns of a float cell; returns the float the cell
    held just before the exchange. */
inline float compareExchange (std::atomic<float>& cell, float comparand, float newValue) noexcept
{
    cell.compare_exchange_strong (comparand, newValue, std::memory_order_seq_cst);
    return comparand;
}

inline float compareExchange (float& cell, float comparand, float newValue) noexcept
{
    std::atomic_ref<float> (cell).compare_exchange_strong (comparand, newValue, std::memory_order_seq_cst);
    return comparand;
}
/** The same operations on cells given by address. */
inline int32_t increment (int32_t* cell) noexcept { return increment (*cell); }
inline int32_t decrement (int32_t* cell) noexcept { return decrement (*cell); }
inline int32_t exchange (int32_t* cell, int32_t value) noexcept { return exchange (*cell, value); }
inline int32_t compareExchange (int32_t* cell, int32_t comparand, int32_t newValue) noexcept { return compareExchange (*cell, comparand, newValue); }
inline float compareExchange (float* cell, float comparand, float newValue) noexcept { return compareExchange (*cell, comparand, newValue); }
inline int32_t increment (std::atomic<int32_t>* cell) noexcept { return increment (*cell); }
inline int32_t decrement (std::atomic<int32_t>* cell) noexcept { return decrement (*cell); }
inline int32_t exchange (std::atomic<int32_t>* cell, int32_t value) noexcept { return exchange (*cell, value); }
inline int32_t compareExchange (std::atomic<int32_t>* cell, int32_t comparand, int32_t newValue) noexcept { return compareExchange (*cell, comparand, newValue); }
inline float compareExchange (std::atomic<float>* cell, float comparand, float newValue) noexcept { return compareExchange (*cell, comparand, newValue); }
} // namespace core::Interlocked
