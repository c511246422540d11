#include <pipes/pipes_StringArrayPort.h>

namespace pipes
{
bool StringArrayPort::elementToString (const juce::String& element, juce::String& text)
{
    text = element;
    return true;
}

bool StringArrayPort::elementFromString (juce::String& element, const juce::String& text)
{
    element = text;
    return true;
}
}
