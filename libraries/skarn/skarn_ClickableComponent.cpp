#include <skarn/skarn_ClickableComponent.h>

namespace skarn
{
ClickableComponent::ClickableComponent()
{
    setInterceptsMouseClicks (true, false);
}

void ClickableComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        rightClicked.fire();
    else
        clicked.fire();
}

void ClickableComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    doubleClicked.fire();
}

void ClickableComponent::resized()
{
    if (auto* child = getChildComponent (0))
        child->setBounds (getLocalBounds());
}
}
