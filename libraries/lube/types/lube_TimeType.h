#pragma once

#include <lube/types/lube_Int64Type.h>

namespace lube
{
/** A point in time: milliseconds since 1 January 1970; 0 means no time.
    Display text: local time as "%m/%d/%y-%H:%M"; empty for 0. */
class TimeType : public Int64Type
{
    LUBE_DECLARE_TYPE_INSTANCE (TimeType)

public:
    juce::String prettyPrint (const Data& data) const override
    {
        const auto ms = read (data);
        return ms == 0 ? juce::String() : formatTime (juce::Time (ms));
    }

    juce::Time readTime (const Data& data) const { return juce::Time (read (data)); }

protected:
    TimeType() = default;
    virtual juce::String formatTime (juce::Time t) const { return t.formatted ("%m/%d/%y-%H:%M"); }
};
}
