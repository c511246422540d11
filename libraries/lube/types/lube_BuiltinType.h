#pragma once

#include <lube/types/lube_EmptyType.h>

namespace lube
{
/** A scalar held inline in the cell with its tag: copying copies the
    payload, nothing to destroy, comparable when both cells carry the tag. */
template <class S>
class BuiltinType : public EmptyType
{
public:
    using Scalar = S;
    using Payload = S;
    static constexpr int32_t tag = ValueData::tagOf<S>();

    void store (Data& data, const S& v) const { data.setScalar<S> (v); }
    void assign (Data& data, const S& v) const { data.setScalar<S> (v); }
    S read (const Data& data) const { return data.getScalar<S>(); }

    void copy (const Data& source, Data& destination) const override { destination = source; }
    void destroy (Data& data) const override { data.clear(); }

    bool isComparable (const Data&) const override { return true; }
    bool canCompare (const Data& a, const Data& b) const override { return a.tag == tag && b.tag == tag; }

    int32_t compare (const Data& a, const Data& b) const override
    {
        const S x = read (a), y = read (b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
};
}
