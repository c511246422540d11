#pragma once

#include <lube/types/lube_EmptyType.h>

namespace lube
{
/** The void type of a default value: no payload; display text and text form
    "?"; never read from text. */
class UndefinedType : public EmptyType
{
    LUBE_DECLARE_TYPE_INSTANCE (UndefinedType)

public:
    void copy (const Data&, Data& destination) const override { destination.clear(); }
    void destroy (Data& data) const override { data.clear(); }
    juce::String prettyPrint (const Data&) const override { return "?"; }
    juce::String serialize (const Data&) const override { return "?"; }
};
}
