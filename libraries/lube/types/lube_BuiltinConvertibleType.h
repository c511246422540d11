#pragma once

#include <lube/types/lube_BuiltinType.h>

namespace lube
{
/** A class (Index, Id) stored in the cell as its 64-bit integer. */
template <class C, class S>
class BuiltinConvertibleType : public BuiltinType<S>
{
public:
    using Data = ValueData;
    using Payload = C;

    void store (Data& data, const C& v) const { data.setScalar<S> ((S) v.get()); }
    void assign (Data& data, const C& v) const { data.setScalar<S> ((S) v.get()); }
    C read (const Data& data) const { return C (data.template getScalar<S>()); }

    /** No display text. */
    bool isPrettyPrintable (const Data&) const override { return false; }
    juce::String prettyPrint (const Data&) const override { return {}; }
};
}
