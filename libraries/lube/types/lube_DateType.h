#pragma once

#include <lube/types/lube_TimeType.h>

namespace lube
{
/** A point in time shown as the user's short date. */
class DateType : public TimeType
{
    LUBE_DECLARE_TYPE_INSTANCE (DateType)

protected:
    DateType() = default;
    juce::String formatTime (juce::Time t) const override { return t.formatted ("%x"); }
};
}
