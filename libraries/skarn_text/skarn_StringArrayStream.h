#pragma once

#include <juce_core/juce_core.h>

namespace skarn
{
/** Appends to a string list with <<. */
class StringArrayStream
{
public:
    explicit StringArrayStream (juce::StringArray& target) noexcept : strings (target) {}

    StringArrayStream& operator<< (const juce::String& text)
    {
        strings.add (text);
        return *this;
    }

    juce::StringArray& getStrings() noexcept { return strings; }

private:
    juce::StringArray& strings;
};
}
