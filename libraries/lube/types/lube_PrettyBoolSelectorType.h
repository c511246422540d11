#pragma once

#include <lube/types/lube_BoolType.h>

namespace lube
{
/** A boolean shown as a translated "Yes" or "No". Not registered. */
class PrettyBoolSelectorType : public BoolType
{
    LUBE_DECLARE_TYPE_INSTANCE (PrettyBoolSelectorType)

public:
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const ValueEditor* editor) const override;
    juce::String prettyPrint (const Data& data) const override { return read (data) ? TRANS ("Yes") : TRANS ("No"); }

protected:
    PrettyBoolSelectorType() = default;
};
}
