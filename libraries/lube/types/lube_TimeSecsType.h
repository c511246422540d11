#pragma once

#include <lube/types/lube_TimeType.h>

namespace lube
{
/** A point in time shown as the local "%H:%M:%S". */
class TimeSecsType : public TimeType
{
    LUBE_DECLARE_TYPE_INSTANCE (TimeSecsType)

protected:
    TimeSecsType() = default;
    juce::String formatTime (juce::Time t) const override { return t.formatted ("%H:%M:%S"); }
};
}
