#pragma once

#include <lube/types/lube_EmptyType.h>

namespace lube
{
/** A class held as a heap copy of its own in the cell: copy makes a new
    heap copy, destroy deletes it. */
template <class C>
class CustomCopyableType : public EmptyType
{
public:
    using Data = ValueData;
    using Payload = C;

    void store (Data& data, const C& v) const { data.setPointer (new C (v)); }

    void assign (Data& data, const C& v) const
    {
        if (auto* p = pointer (data))
            *p = v;
        else
            store (data, v);
    }

    /** The held object; a default object when the cell holds none. */
    const C& read (const Data& data) const
    {
        if (auto* p = pointer (data))
            return *p;
        static const C none {};
        return none;
    }

    void copy (const Data& source, Data& destination) const override
    {
        if (auto* p = pointer (source))
            destination.setPointer (new C (*p));
        else
            destination.clear();
    }

    void destroy (Data& data) const override
    {
        delete pointer (data);
        data.clear();
    }

protected:
    static C* pointer (const Data& data) noexcept
    {
        return data.isPointer() ? static_cast<C*> (data.getPointer()) : nullptr;
    }
};
}
