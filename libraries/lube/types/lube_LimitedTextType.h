#pragma once

#include <lube/types/lube_StringType.h>

namespace lube
{
/** Multi-line text of at most 256 characters. */
class LimitedTextType : public StringType
{
    LUBE_DECLARE_TYPE_INSTANCE (LimitedTextType)

protected:
    LimitedTextType() = default;
    juce::String cleanOnStore (const juce::String& text) const override { return text.substring (0, 256); }
    juce::String cleanOnAssign (const juce::String& text) const override { return text.trim().substring (0, 256); }
};
}
