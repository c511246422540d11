#pragma once

#include <lube/types/lube_TimeType.h>

namespace lube
{
/** A point in time shown as the user's short date. */
class DateType : public TimeType
{
    LUBE_DECLARE_TYPE_INSTANCE (DateType)

public:
    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const ValueEditor* editor) const override;

protected:
    DateType() = default;
    juce::String formatTime (juce::Time t) const override { return t.formatted ("%x"); }
};
}
