#pragma once

// A map from keys to reference-counted objects that also keeps the order of
// insertion: lookup by key and by position.

#include <core/core_RefCounted.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace core
{
template <class Key, class T, class KeyLess = std::less<Key>>
class IndexedMap
{
public:
    explicit IndexedMap (int initialCapacity = 64) { entries.reserve ((size_t) std::max (0, initialCapacity)); }

    IndexedMap (const IndexedMap&) = delete;
    IndexedMap& operator= (const IndexedMap&) = delete;
    virtual ~IndexedMap() = default;

    /** Appends the object under the key (taking a reference). A null object
        or a key already present is refused. */
    bool insert (const Key& key, T* object)
    {
        if (object == nullptr || byKey.find (key) != byKey.end())
            return false;
        entries.push_back ({ key, Ref<T> (object) });
        byKey.emplace (key, object);
        return true;
    }

    /** The object under the key, or null. */
    Ref<T> find (const Key& key) const
    {
        auto it = byKey.find (key);
        return it == byKey.end() ? Ref<T>() : Ref<T> (it->second);
    }

    bool contains (const Key& key) const { return byKey.find (key) != byKey.end(); }

    /** The object at a position of the insertion order, or null. */
    Ref<T> get (int position) const
    {
        if (position < 0 || position >= size())
            return {};
        return entries[(size_t) position].object;
    }

    /** The key at a position; false when there is no entry there. */
    bool getKey (int position, Key& out) const
    {
        if (position < 0 || position >= size())
            return false;
        out = entries[(size_t) position].key;
        return true;
    }

    /** The position of the object, or -1. */
    int indexOf (const T* object) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].object.get() == object)
                return (int) i;
        return -1;
    }

    /** Takes the entry of the key out and closes the gap. */
    bool removeKey (const Key& key)
    {
        auto it = byKey.find (key);
        if (it == byKey.end())
            return false;
        return removeObject (it->second);
    }

    /** Takes the object's entry out and closes the gap. */
    bool removeObject (const T* object)
    {
        const int index = indexOf (object);
        if (index < 0)
            return false;
        auto entry = std::move (entries[(size_t) index]); // released last
        entries.erase (entries.begin() + index);
        byKey.erase (entry.key);
        return true;
    }

    bool remove (const Key& key) { return removeKey (key); }
    bool remove (const T* object) { return removeObject (object); }

    void clear()
    {
        byKey.clear();
        entries.clear();
    }

    int size() const noexcept { return (int) entries.size(); }
    int getCount() const noexcept { return size(); }

private:
    struct Entry
    {
        Key key;
        Ref<T> object;
    };
    std::vector<Entry> entries;
    std::map<Key, T*, KeyLess> byKey;
};
} // namespace core
