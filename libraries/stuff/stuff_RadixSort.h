#pragma once

// Sorting by a whole-number key in a few passes over the items, without
// comparisons.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace stuff
{
/** Sorts items by the 64-bit unsigned key that keyOf gives each, keeping the
    order of items with equal keys: a byte of the key a pass, the lowest
    first, a byte that every item has alike skipped. T is copied around;
    keep it small. */
template <class T, class KeyOf>
void radixSortByKey (T* items, size_t n, KeyOf keyOf)
{
    if (n < 2)
        return;
    if (n < 64)
    {
        std::stable_sort (items, items + n, [&] (const T& a, const T& b) { return keyOf (a) < keyOf (b); });
        return;
    }

    std::array<std::array<size_t, 256>, 8> counts {};
    for (size_t i = 0; i < n; ++i)
    {
        const uint64_t key = keyOf (items[i]);
        for (size_t b = 0; b < 8; ++b)
            ++counts[b][(size_t) ((key >> (8 * b)) & 0xFF)];
    }

    std::unique_ptr<T[]> scratch;
    T* from = items;
    T* to = nullptr;
    const uint64_t firstKey = keyOf (items[0]);
    for (size_t b = 0; b < 8; ++b)
    {
        auto& count = counts[b];
        if (count[(size_t) ((firstKey >> (8 * b)) & 0xFF)] == n)
            continue; // every item has this byte alike
        if (scratch == nullptr)
        {
            scratch.reset (new T[n]);
            to = scratch.get();
        }
        size_t sum = 0;
        for (auto& c : count)
        {
            const auto here = c;
            c = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(size_t) ((keyOf (from[i]) >> (8 * b)) & 0xFF)]++] = from[i];
        std::swap (from, to);
    }
    if (from != items)
        std::copy (from, from + n, items);
}
}
