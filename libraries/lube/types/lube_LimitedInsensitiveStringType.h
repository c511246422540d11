#pragma once

#include <lube/types/lube_StringType.h>

namespace lube
{
/** At most 256 characters; case-insensitive order. */
class LimitedInsensitiveStringType : public StringType
{
    LUBE_DECLARE_TYPE_INSTANCE (LimitedInsensitiveStringType)

protected:
    LimitedInsensitiveStringType() = default;
    juce::String cleanOnStore (const juce::String& text) const override { return replaceLineBreaks (text.substring (0, 256)); }
    juce::String cleanOnAssign (const juce::String& text) const override { return replaceLineBreaks (text.trim().substring (0, 256).trim()); }
    bool ignoresCase() const override { return true; }
};
}
