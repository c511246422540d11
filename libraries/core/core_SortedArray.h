#pragma once

// An array kept in ascending order in a vector.

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace core
{
/** Orders pairs by their first members; also compares a pair with a bare key. */
struct CompareFirst
{
    template <class T>
    static const auto& firstOf (const T& v)
    {
        if constexpr (requires { v.first; })
            return v.first;
        else
            return v;
    }

    template <class A, class B>
    bool operator() (const A& a, const B& b) const { return firstOf (a) < firstOf (b); }
};

template <class T, class Less = std::less<>>
class SortedArray
{
public:
    /** Inserts before the first element that is not smaller (a new value goes
        before equal ones); returns its index. */
    int add (const T& value)
    {
        auto it = std::lower_bound (items.begin(), items.end(), value, less);
        const int index = (int) (it - items.begin());
        items.insert (it, value);
        return index;
    }

    /** The index of the first element equal to the key, or -1. */
    template <class K>
    int indexOf (const K& key) const
    {
        auto it = std::lower_bound (items.begin(), items.end(), key, less);
        if (it == items.end() || less (key, *it))
            return -1;
        return (int) (it - items.begin());
    }

    /** Removes the first element equal to the key, closing the gap. */
    template <class K>
    bool remove (const K& key)
    {
        const int index = indexOf (key);
        if (index < 0)
            return false;
        removeAt (index);
        return true;
    }

    void removeAt (int index) { items.erase (items.begin() + index); }

    const T& operator[] (int index) const { return items[(size_t) index]; }
    T& operator[] (int index) { return items[(size_t) index]; }
    int size() const noexcept { return (int) items.size(); }
    bool isEmpty() const noexcept { return items.empty(); }
    void clear() noexcept { items.clear(); }
    auto begin() const noexcept { return items.begin(); }
    auto end() const noexcept { return items.end(); }

private:
    std::vector<T> items;
    Less less;
};
} // namespace core
