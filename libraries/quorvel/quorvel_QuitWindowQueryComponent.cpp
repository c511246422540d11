#include "quorvel_QuitWindowQueryComponent.h"

namespace quorvel
{
QuitWindowQueryComponent::QuitWindowQueryComponent (const juce::String& text, juce::Component* toggleToShow)
    : toggle (toggleToShow)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    addAndMakeVisible (label);
    if (toggle != nullptr)
        addAndMakeVisible (toggle);
}

QuitWindowQueryComponent::~QuitWindowQueryComponent()
{
    if (toggle != nullptr)
        removeChildComponent (toggle);
}

void QuitWindowQueryComponent::resized()
{
    const int toggleWidth = toggle != nullptr ? toggle->getWidth() : 0;
    if (toggle != nullptr)
        toggle->setTopLeftPosition (getWidth() - toggleWidth, 0);
    const int textWidth = font.getStringWidth (label.getText());
    if (textWidth > getWidth() - toggleWidth - 11)
    {
        setSize (toggleWidth + textWidth + 11, getHeight()); // lays out again
        return;
    }
    label.setBounds (5, 0, textWidth + 8, getHeight());
    label.setTopLeftPosition (getWidth() - toggleWidth - label.getWidth(), 0);
}

void QuitWindowQueryComponent::paint (juce::Graphics&)
{
    if (auto* box = findParentComponentOfClass<juce::AlertWindow>())
        label.setColour (juce::Label::textColourId, box->findColour (juce::AlertWindow::textColourId));
}
}
