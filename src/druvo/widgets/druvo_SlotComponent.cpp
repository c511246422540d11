#include <druvo/widgets/druvo_SlotComponent.h>

namespace druvo
{
SlotComponent::SlotComponent (const juce::String& t, juce::Colour c) : text (t), colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void SlotComponent::setHighlighted (bool shouldHighlight)
{
    if (highlighted == shouldHighlight)
        return;
    highlighted = shouldHighlight;
    repaint();
}

juce::Colour SlotComponent::fillColour() const noexcept
{
    return highlighted ? colour.withAlpha (1.0f) : colour.withAlpha ((juce::uint8) 178);
}

void SlotComponent::paint (juce::Graphics& g)
{
    g.setColour (fillColour());
    g.fillRect (getLocalBounds());
    g.setColour (juce::Colours::black);
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
}

StereoSlotComponent::StereoSlotComponent (const juce::String& labelText, juce::Colour colour) : left (colour), right (colour)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

void StereoSlotComponent::addChildren()
{
    addAndMakeVisible (left);
    addAndMakeVisible (right);
    addAndMakeVisible (label);
}

void StereoSlotComponent::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (area.getHeight() / 2));
    left.setBounds (area.removeFromLeft (area.getWidth() / 2));
    right.setBounds (area);
}

void StereoSlotComponent::updateHighlight (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    const bool overLeft = left.getBounds().contains (position);
    const bool overRight = right.getBounds().contains (position);
    left.setHighlighted (overLeft || ! overRight);
    right.setHighlighted (overRight || ! overLeft);
}

void StereoSlotComponent::mouseExit (const juce::MouseEvent&)
{
    left.setHighlighted (false);
    right.setHighlighted (false);
}
} // namespace druvo
