#include "control_ControlInfo.h"
#include "control_ControlValue.h"

namespace control
{

void ControlInfo::setFromCommandFlags (int flags) noexcept
{
    enabled = (flags & disabledFlag) == 0;
    ticked = (flags & tickedFlag) != 0;
    hidden = (flags & hiddenFlag) != 0;
    // The framework's own 0x40 (no alert sound) is set on the main window's
    // commands: the bit does not make a command unmappable when read.
}

void ControlInfo::toCommandFlags (int& flags) const noexcept
{
    flags &= ~(disabledFlag | tickedFlag | hiddenFlag | unmappableFlag);
    if (! enabled) flags |= disabledFlag;
    if (ticked) flags |= tickedFlag;
    if (hidden) flags |= hiddenFlag;
    if (! mappable) flags |= unmappableFlag;
}

juce::String ControlInfo::toString() const
{
    juce::String t = address.toString() + " .: " + ControlValue::getTypeName (valueType) + " (" + name;
    if (category.isNotEmpty())
        t << ", of " << category;
    if (group.isNotEmpty())
        t << ", in " << group;
    return t + ")";
}
}
