#pragma once

// Factories that create products by key, and the factory that clones
// registered prototypes.

#include <functional>
#include <map>
#include <vector>

namespace core
{
template <class Product, class Key>
class Factory
{
public:
    virtual ~Factory() = default;

    /** A new product that the caller owns, or null when the key is unknown. */
    virtual Product* create (const Key& key) const = 0;

    /** Replaces the vector's contents with every key that create accepts. */
    virtual void getKeys (std::vector<Key>& out) const = 0;
};

/** Creates products by cloning the prototype registered under the key. The
    product class derives from core::Clonable of itself. The factory owns its
    prototypes and deletes them outright when it is destroyed. */
template <class Product, class Key, class KeyLess = std::less<Key>>
class PrototypeFactory : public Factory<Product, Key>
{
public:
    PrototypeFactory() = default;
    PrototypeFactory (const PrototypeFactory&) = delete;
    PrototypeFactory& operator= (const PrototypeFactory&) = delete;

    ~PrototypeFactory() override
    {
        for (auto& [key, prototype] : prototypes)
            delete prototype;
    }

    /** Enters the prototype, which the factory owns from then on. When the key
        is already present the first prototype stays, the new one is deleted
        and the answer is false. */
    bool addPrototype (const Key& key, Product* prototype)
    {
        auto [it, inserted] = prototypes.try_emplace (key, prototype);
        if (! inserted)
            delete prototype;
        return inserted;
    }

    /** The same, with the arguments the other way round. */
    bool registerPrototype (Product* prototype, const Key& key) { return addPrototype (key, prototype); }

    Product* create (const Key& key) const override
    {
        auto it = prototypes.find (key);
        if (it == prototypes.end() || it->second == nullptr)
            return nullptr;
        return it->second->clone();
    }

    void getKeys (std::vector<Key>& out) const override
    {
        out.resize (prototypes.size());
        size_t i = 0;
        for (const auto& [key, prototype] : prototypes)
            out[i++] = key;
    }

    int getNumPrototypes() const noexcept { return (int) prototypes.size(); }

    /** The registered prototype (still owned by the factory), or null. */
    const Product* getPrototype (const Key& key) const
    {
        auto it = prototypes.find (key);
        return it == prototypes.end() ? nullptr : it->second;
    }

private:
    std::map<Key, Product*, KeyLess> prototypes;
};
} // namespace core
