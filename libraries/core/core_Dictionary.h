#pragma once

// An indexed registry of reference-counted entries: entries are kept in the
// order of addition and found by position and by key (and back from an entry
// to its position and its key). Destruction releases every entry.

#include <core/core_RefCounted.h>

#include <deque>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

namespace core
{
template <class Entry, class Key, class Id = int, class KeyLess = std::less<Key>>
class Dictionary
{
public:
    /** The invalid key (what getKeyAt answers for a position without an
        entry) is -1 for arithmetic keys and the default value otherwise. */
    explicit Dictionary (int initialCapacity = 64) : invalid (defaultInvalidKey())
    {
        (void) initialCapacity; // the node-based containers need no reservation
    }

    Dictionary (int initialCapacity, Key invalidKey) : invalid (std::move (invalidKey))
    {
        (void) initialCapacity;
    }

    static Key defaultInvalidKey()
    {
        if constexpr (std::is_arithmetic_v<Key>)
            return static_cast<Key> (-1);
        else
            return Key();
    }

    Dictionary (const Dictionary&) = delete;
    Dictionary& operator= (const Dictionary&) = delete;
    virtual ~Dictionary() = default;

    /** Appends the entry (taking a reference) under the key and returns its
        position. A key added again leads to the later entry from then on; both
        entries stay in the order. */
    Id add (const Key& key, Entry* entry)
    {
        const auto index = (Id) entries.size();
        entries.emplace_back (entry);
        indexOfEntry[entry] = index;
        byKey[key] = entry;
        keyOfEntry[entry] = key;
        return index;
    }

    /** The entry stored under the key, or null. */
    Ref<Entry> find (const Key& key) const
    {
        auto it = byKey.find (key);
        return it == byKey.end() ? Ref<Entry>() : Ref<Entry> (it->second);
    }

    bool contains (const Key& key) const { return byKey.find (key) != byKey.end(); }

    /** The entry at a position of the insertion order, or null. */
    Ref<Entry> getAt (Id index) const
    {
        if (index < 0 || (size_t) index >= entries.size())
            return {};
        return entries[(size_t) index];
    }

    /** The key under which the entry at the position was added, or the invalid key. */
    Key getKeyAt (Id index) const
    {
        if (index < 0 || (size_t) index >= entries.size())
            return invalid;
        auto it = keyOfEntry.find (entries[(size_t) index].get());
        return it == keyOfEntry.end() ? invalid : it->second;
    }

    /** The position of an entry (its latest addition), or -1. */
    Id indexOf (const Entry* entry) const
    {
        auto it = indexOfEntry.find (const_cast<Entry*> (entry));
        return it == indexOfEntry.end() ? (Id) -1 : it->second;
    }

    /** The key of an entry, or the invalid key. */
    Key getKeyOf (const Entry* entry) const
    {
        auto it = keyOfEntry.find (const_cast<Entry*> (entry));
        return it == keyOfEntry.end() ? invalid : it->second;
    }

    int size() const noexcept { return (int) entries.size(); }
    int getNumEntries() const noexcept { return size(); }
    bool isEmpty() const noexcept { return entries.empty(); }
    const Key& getInvalidKey() const noexcept { return invalid; }

    /** The entries by key, in ascending key order (held by the dictionary). */
    const std::map<Key, Entry*, KeyLess>& getEntriesByKey() const noexcept { return byKey; }

    /** Every key in ascending order. */
    void getKeys (std::vector<Key>& out) const
    {
        out.clear();
        for (const auto& [k, e] : byKey)
            out.push_back (k);
    }

    /** Empties the list and the three relations, releasing every entry. */
    void clear()
    {
        byKey.clear();
        keyOfEntry.clear();
        indexOfEntry.clear();
        entries.clear();
    }

private:
    Key invalid;
    std::deque<Ref<Entry>> entries;
    std::map<Entry*, Id> indexOfEntry;
    std::map<Key, Entry*, KeyLess> byKey; // the entries list holds the references
    std::map<Entry*, Key> keyOfEntry;
};
} // namespace core
