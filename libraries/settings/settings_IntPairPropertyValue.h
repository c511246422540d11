#pragma once

// A setting value of two 32-bit integers (a range such as the tempo range of
// the beat analysis). Text form: the two numbers joined by a comma, no blanks
// ("75,150").

#include <settings/settings_CustomPropertyValue.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace settings
{
/** Reads exactly two decimal 32-bit integers separated by one of the
    separator characters (blanks around each number are allowed); empty for
    any other text. Shared by the pair values of the program. */
std::optional<std::pair<int32_t, int32_t>> readIntPair (const juce::String& text, const juce::String& separators);

class IntPairPropertyValue : public MonomorphicPropertyValue<IntPairPropertyValue>
{
public:
    IntPairPropertyValue() = default;
    IntPairPropertyValue (int32_t firstToUse, int32_t secondToUse) : first (firstToUse), second (secondToUse) {}

    /** The text before the first comma gives the first number, the text after
        it the second; a part that is no number gives 0. */
    void fromString (const juce::String& text) override;
    juce::String toString() const override;
    /** Two integers around a comma. */
    bool canRead (const juce::String& text) const override;
    const juce::String& getTypeName() const override;

    int32_t first = 0;
    int32_t second = 0;
};
} // namespace settings
