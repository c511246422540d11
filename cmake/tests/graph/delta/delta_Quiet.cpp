#include <juce_core/juce_core.h>

int countLines (const juce::String& text)
{
    return juce::StringArray::fromLines (text).size();
}
