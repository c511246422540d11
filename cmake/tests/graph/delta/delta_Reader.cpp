#include <juce_core/juce_core.h>

std::unique_ptr<juce::XmlElement> readSettings (const juce::String& text)
{
    return juce::parseXML (text);
}
