#pragma once

#include <lube/types/lube_DoubleType.h>

namespace lube
{
/** A duration in seconds, shown as [hh:]mm:ss. */
class RelativeTimeType : public DoubleType
{
    LUBE_DECLARE_TYPE_INSTANCE (RelativeTimeType)

public:
    juce::String prettyPrint (const Data& data) const override { return numbertext::formatDuration (read (data), false); }

protected:
    RelativeTimeType() = default;
};
}
