#pragma once

#include <lube/types/lube_EmptyType.h>

#include <core/core_RefCounted.h>

#include <memory>

namespace lube
{
/** An object of class C held through a shared, reference-counted holder:
    copy shares the holder and adds a reference, destroy drops it (the holder
    and its object go with the last reference). */
template <class C>
class SharedPointerType : public EmptyType
{
public:
    using Data = ValueData;

    struct Holder : core::RefCounted
    {
        explicit Holder (C* o) : object (o) {}
        std::unique_ptr<C> object;
    };

    using Payload = core::Ref<Holder>;

    void store (Data& data, const Payload& holder) const
    {
        if (holder != nullptr)
        {
            holder->addRef();
            data.setPointer (holder.get());
        }
        else
        {
            data.setPointer (nullptr);
        }
    }

    void assign (Data& data, const Payload& holder) const
    {
        destroy (data);
        store (data, holder);
    }

    /** The shared object, or null. */
    C* read (const Data& data) const
    {
        auto* h = holder (data);
        return h != nullptr ? h->object.get() : nullptr;
    }

    void copy (const Data& source, Data& destination) const override
    {
        store (destination, Payload (holder (source)));
    }

    void destroy (Data& data) const override
    {
        if (auto* h = holder (data))
            if (h->release())
                delete h;
        data.clear();
    }

protected:
    static Holder* holder (const Data& data) noexcept
    {
        return data.isPointer() ? static_cast<Holder*> (data.getPointer()) : nullptr;
    }
};
}
