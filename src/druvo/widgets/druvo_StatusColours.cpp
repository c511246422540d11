#include <druvo/widgets/druvo_StatusColours.h>

namespace druvo
{
juce::Colour statusColour (juce::uint8 statusType) noexcept
{
    switch (statusType)
    {
        case 1: return juce::Colour ((juce::uint8) 240, (juce::uint8) 200, (juce::uint8) 48);
        case 2: return juce::Colour ((juce::uint8) 240, (juce::uint8) 70, (juce::uint8) 48);
        default: return juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0);
    }
}
}
