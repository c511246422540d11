#pragma once

#include <lube/types/lube_RelativeTimeType.h>

namespace lube
{
/** A duration in seconds, shown as [hh:]mm:ss:mmm. */
class RelativeTimeMsecType : public RelativeTimeType
{
    LUBE_DECLARE_TYPE_INSTANCE (RelativeTimeMsecType)

public:
    juce::String prettyPrint (const Data& data) const override { return numbertext::formatDuration (read (data), true); }

protected:
    RelativeTimeMsecType() = default;
};
}
