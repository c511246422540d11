#pragma once

#include <lube/types/lube_StringType.h>

namespace lube
{
/** Multi-line text, stored unchanged. */
class TextType : public StringType
{
    LUBE_DECLARE_TYPE_INSTANCE (TextType)

protected:
    TextType() = default;
    juce::String cleanOnStore (const juce::String& text) const override { return text; }
    juce::String cleanOnAssign (const juce::String& text) const override { return text; }
};
}
