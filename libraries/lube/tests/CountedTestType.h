#pragma once

// A test type: an enumerable type of N items whose cell is an int32,
// printed "item i".

#include <lube/types/lube_EmptyType.h>

namespace lube_test
{
template <int N>
struct CountedType : lube::EmptyType
{
    LUBE_DECLARE_TYPE_INSTANCE (CountedType)
    using Payload = int32_t;
    void store (Data& d, int32_t v) const { d.setInt32 (v); }
    void assign (Data& d, int32_t v) const { d.setInt32 (v); }
    int32_t read (const Data& d) const { return d.getInt32(); }
    void copy (const Data& s, Data& d) const override { d = s; }
    void destroy (Data& d) const override { d.clear(); }
    bool isComparable (const Data&) const override { return true; }
    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override { return read (a) - read (b); }
    bool isEnumerable (const Data&) const override { return true; }
    lube::Index getNumItems (const Data&) const override { return lube::Index (N); }
    lube::Index getItemIndex (const Data& d) const override { return lube::Index (read (d)); }
    void setItemIndex (Data& d, lube::Index i) const override { d.setInt32 ((int32_t) i.get()); }
    juce::String prettyPrint (const Data& d) const override { return "item " + juce::String (read (d)); }
    juce::String serialize (const Data& d) const override { return juce::String (read (d)); }
};

} // namespace lube_test

using lube_test::CountedType;
