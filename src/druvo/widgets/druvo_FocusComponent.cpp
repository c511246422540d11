#include <druvo/widgets/druvo_FocusComponent.h>

namespace druvo
{
void FocusComponent::setImage (int forState, const juce::Image& image)
{
    if (images.get (forState) == image && images.contains (forState) == image.isValid())
        return;
    images.set (forState, image);
    repaint();
}

void FocusComponent::setState (int newState)
{
    if (newState == state)
        return;
    state = newState;
    repaint();
}

void FocusComponent::paint (juce::Graphics& g)
{
    if (images.contains (state))
        g.drawImageAt (images.get (state), 0, 0, false);
}
}
