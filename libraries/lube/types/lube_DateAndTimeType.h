#pragma once

#include <lube/types/lube_TimeType.h>

namespace lube
{
/** A point in time shown as the user's short date, "-" and the time
    without seconds. Not registered. */
class DateAndTimeType : public TimeType
{
    LUBE_DECLARE_TYPE_INSTANCE (DateAndTimeType)

protected:
    DateAndTimeType() = default;
    juce::String formatTime (juce::Time t) const override { return t.formatted ("%x") + "-" + t.formatted ("%H:%M"); }
};
}
