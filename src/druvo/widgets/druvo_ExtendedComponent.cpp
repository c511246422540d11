#include <druvo/widgets/druvo_ExtendedComponent.h>

namespace druvo
{
const juce::StringArray& getColourPropertyNames()
{
    static const juce::StringArray names { "backgroundColour", "shadingColour", "lightShadingColour",
                                           "mainColour", "goofyColour", "regularColour" };
    return names;
}
}
