#pragma once

#include <lube/types/lube_BoolType.h>

namespace lube
{
/** A boolean shown as a translated "Yes" or "No". Not registered. */
class PrettyBoolSelectorType : public BoolType
{
    LUBE_DECLARE_TYPE_INSTANCE (PrettyBoolSelectorType)

public:
    juce::String prettyPrint (const Data& data) const override { return read (data) ? TRANS ("Yes") : TRANS ("No"); }

protected:
    PrettyBoolSelectorType() = default;
};
}
