#pragma once

#include <lube/types/lube_DoubleType.h>

namespace lube
{
/** A duration in seconds, shown as [hh:]mm:ss. */
class RelativeTimeType : public DoubleType
{
    LUBE_DECLARE_TYPE_INSTANCE (RelativeTimeType)

public:
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const ValueEditor* editor) const override;
    juce::String prettyPrint (const Data& data) const override { return numbertext::formatDuration (read (data), false); }

protected:
    RelativeTimeType() = default;
};
}
