#pragma once

#include <lube/types/lube_CaseInsensitiveStringType.h>

namespace lube
{
/** White space collapsed to single blanks; case-insensitive order. */
class AtomicStringType : public CaseInsensitiveStringType
{
    LUBE_DECLARE_TYPE_INSTANCE (AtomicStringType)

protected:
    AtomicStringType() = default;
    juce::String cleanOnStore (const juce::String& text) const override { return replaceLineBreaks (collapseWhitespace (text)); }
    juce::String cleanOnAssign (const juce::String& text) const override { return replaceLineBreaks (collapseWhitespace (text).trim()); }
};
}
