#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A vector of strings; text form "[a, b]". */
class StringArrayPort : public ConnectionArrayPort<juce::String>
{
public:
    bool elementToString (const juce::String& element, juce::String& text) override;
    bool elementFromString (juce::String& element, const juce::String& text) override;
};
}
