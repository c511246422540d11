#pragma once

// A bounded cache: entries newest first, looked up by key without being
// reordered, so the oldest inserted entries are dropped first.

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <utility>

namespace core
{
template <class Key, class Value, class KeyLess = std::less<Key>>
class Cache
{
public:
    /** When a put makes the cache hold more than capacity entries, the
        evictionCount oldest are removed at once (at least the excess). */
    Cache (int capacityToUse, int evictionCountToUse) : capacity (std::max (0, capacityToUse)), evictionCount (std::max (0, evictionCountToUse)) {}

    Cache (const Cache&) = delete;
    Cache& operator= (const Cache&) = delete;
    virtual ~Cache() = default;

    /** Stores the value under the key as the newest entry (replacing an earlier one). */
    void put (const Key& key, const Value& value)
    {
        remove (key);
        entries.emplace_front (key, value);
        positions[key] = entries.begin();

        const int count = size();
        if (count > capacity)
        {
            const int toRemove = std::max (evictionCount, count - capacity);
            for (int i = 0; i < toRemove && ! entries.empty(); ++i)
            {
                positions.erase (entries.back().first);
                entries.pop_back();
            }
        }
    }

    bool contains (const Key& key) const { return positions.find (key) != positions.end(); }

    /** The stored value, or null; the entry keeps its place. */
    const Value* get (const Key& key) const
    {
        auto it = positions.find (key);
        return it == positions.end() ? nullptr : &it->second->second;
    }

    /** Copies the stored value; false when there is none. */
    bool find (const Key& key, Value& out) const
    {
        if (auto* v = get (key))
        {
            out = *v;
            return true;
        }
        return false;
    }

    bool remove (const Key& key)
    {
        auto it = positions.find (key);
        if (it == positions.end())
            return false;
        entries.erase (it->second);
        positions.erase (it);
        return true;
    }

    void clear()
    {
        positions.clear();
        entries.clear();
    }

    int size() const noexcept { return (int) positions.size(); }
    int getCapacity() const noexcept { return capacity; }
    int getEvictionCount() const noexcept { return evictionCount; }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    Entries entries; // newest first
    std::map<Key, typename Entries::iterator, KeyLess> positions;
    int capacity;
    int evictionCount;
};
} // namespace core
