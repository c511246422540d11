#pragma once

// A table of reference-counted items by key, each with a running registration
// id (counting from 1, never reused). Items are kept in the order of
// registration and found by key, by id and by item.

#include <core/core_RefCounted.h>

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace core
{
template <class Item, class Key, class Id = uint32_t, class KeyLess = std::less<Key>>
class Registry
{
public:
    explicit Registry (int initialCapacity = 64)
    {
        items.reserve ((size_t) std::max (0, initialCapacity));
        idOfItem.reserve ((size_t) std::max (0, initialCapacity));
    }

    Registry (const Registry&) = delete;
    Registry& operator= (const Registry&) = delete;

    virtual ~Registry() = default;

    /** The item registered under the key, or null. */
    virtual Ref<Item> find (const Key& key) const
    {
        auto it = byKey.find (key);
        return it == byKey.end() ? Ref<Item>() : Ref<Item> (it->second);
    }

    /** Every key, in key order. */
    virtual void getKeys (std::vector<Key>& out) const
    {
        out.clear();
        out.reserve (byKey.size());
        for (const auto& [k, item] : byKey)
            out.push_back (k);
    }

    /** Releases one reference to the item, deleting it at its last one. */
    virtual void releaseItem (Item* item)
    {
        if (item != nullptr && static_cast<const RefCounted*> (item)->release())
            delete static_cast<const RefCounted*> (item);
    }

    /** Registers the item under the key (taking a reference) and lists it
        last; returns its new id. A null item, an item already registered or a
        key already taken is refused with the null id 0. */
    Id add (Item* item, const Key& key)
    {
        if (item == nullptr || byKey.find (key) != byKey.end() || idOfItem.find (item) != idOfItem.end())
            return Id (0);

        const Id id = ++lastId;
        items.emplace_back (item);
        byId[id] = item;
        idOfItem[item] = id;
        byKey[key] = item;
        keyOfItem.emplace (item, key);
        return id;
    }

    /** Takes the item out of every index, releasing the registry's reference. */
    bool remove (Item* item)
    {
        auto idIt = idOfItem.find (item);
        if (idIt == idOfItem.end())
            return false;

        Ref<Item> keepAlive (item); // the maps let go before the last reference
        byId.erase (idIt->second);
        idOfItem.erase (idIt);
        if (auto keyIt = keyOfItem.find (item); keyIt != keyOfItem.end())
        {
            byKey.erase (keyIt->second);
            keyOfItem.erase (keyIt);
        }
        items.erase (std::find (items.begin(), items.end(), Ref<Item> (item)));
        return true;
    }

    /** The item at a position of the registration order, or null. */
    Ref<Item> getAt (int position) const
    {
        if (position < 0 || position >= (int) items.size())
            return {};
        return items[(size_t) position];
    }

    int size() const noexcept { return (int) items.size(); }
    int getNumItems() const noexcept { return size(); }

    /** The item with the id, or null. */
    Ref<Item> findById (Id id) const
    {
        auto it = byId.find (id);
        return it == byId.end() ? Ref<Item>() : Ref<Item> (it->second);
    }

    /** The id of a registered item, or the null id 0. */
    Id getId (const Item* item) const
    {
        auto it = idOfItem.find (const_cast<Item*> (item));
        return it == idOfItem.end() ? Id (0) : it->second;
    }

    /** The key of a registered item; false when it is not registered. */
    bool getKey (const Item* item, Key& out) const
    {
        auto it = keyOfItem.find (const_cast<Item*> (item));
        if (it == keyOfItem.end())
            return false;
        out = it->second;
        return true;
    }

    bool contains (const Key& key) const { return byKey.find (key) != byKey.end(); }

    /** Removes every item, releasing the registry's references. */
    void clear()
    {
        byKey.clear();
        keyOfItem.clear();
        byId.clear();
        idOfItem.clear();
        items.clear();
    }

private:
    std::vector<Ref<Item>> items;
    std::map<Id, Item*> byId;
    std::unordered_map<Item*, Id> idOfItem;
    std::map<Key, Item*, KeyLess> byKey;
    std::unordered_map<Item*, Key> keyOfItem;
    Id lastId = Id (0);
};
} // namespace core
