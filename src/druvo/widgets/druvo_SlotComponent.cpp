#include <druvo/widgets/druvo_SlotComponent.h>

#include <druvo/widgets/druvo_Palette.h>

#include <algorithm>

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
    g.setColour (Palette::darkGrey());
    g.setFont ((float) getHeight() * 0.9f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
    g.drawRect (getLocalBounds(), 1);
}

StereoSlotComponent::StereoSlotComponent (const juce::String& labelText, juce::Colour colour)
    : StereoSlotComponent (labelText, colour, colour, true, false)
{
}

StereoSlotComponent::StereoSlotComponent (const juce::String& labelText, bool onTop)
    : StereoSlotComponent (labelText, juce::Colours::white, juce::Colour (255, 0, 0), onTop, true)
{
}

StereoSlotComponent::StereoSlotComponent (const juce::String& labelText, juce::Colour leftColour, juce::Colour rightColour,
                                          bool onTop, bool withChildren)
    : left (leftColour), right (rightColour), labelOnTop (onTop)
{
    label.setName ("StereoSlotLabel " + labelText);
    label.setText (labelText, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    if (withChildren)
        addChildren();
}

void StereoSlotComponent::addChildren()
{
    addAndMakeVisible (left);
    addAndMakeVisible (right);
    addAndMakeVisible (label);
}

void StereoSlotComponent::setName (const juce::String& text) { label.setText (text, juce::dontSendNotification); }

void StereoSlotComponent::addListener (StereoSlotComponentListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void StereoSlotComponent::removeListener (StereoSlotComponentListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void StereoSlotComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = (h - 9) / 2, boxHeight = h - c - 9, boxWidth = (w - 9) / 2;
    label.setFont (juce::Font ((float) juce::jmax (1, c)));
    if (labelOnTop)
    {
        label.setBounds (3, 3, w - 6, c);
        left.setBounds (3, c + 6, boxWidth, boxHeight);
        right.setBounds (boxWidth + 6, c + 6, boxWidth, boxHeight);
    }
    else
    {
        left.setBounds (3, 3, boxWidth, boxHeight);
        right.setBounds (boxWidth + 6, 3, boxWidth, boxHeight);
        label.setBounds (3, boxHeight + 6, w - 6, c);
    }
}

void StereoSlotComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}

void StereoSlotComponent::updateHighlight (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    const bool overLeft = left.getBounds().contains (position);
    const bool overRight = right.getBounds().contains (position);
    left.setHighlighted (overLeft || ! overRight);
    right.setHighlighted (overRight || ! overLeft);
    // Over the label or a gap both sides count.
    const bool l = overRight ? overLeft : true, r = overLeft ? overRight : true;
    for (auto* listener : std::vector<StereoSlotComponentListener*> (listeners))
        listener->slotHovered (*this, l, r);
}

void StereoSlotComponent::mouseExit (const juce::MouseEvent&)
{
    left.setHighlighted (false);
    right.setHighlighted (false);
    for (auto* listener : std::vector<StereoSlotComponentListener*> (listeners))
        listener->slotExited (*this);
}
} // namespace druvo
