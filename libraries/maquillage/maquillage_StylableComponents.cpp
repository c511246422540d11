#include "maquillage_StylableComponents.h"

#include <cstdlib>

namespace maquillage
{
void StylableEmptyComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource*, bool shouldRepaint)
{
    colour = style.backgroundColor.isSet() ? style.backgroundColor.get() : juce::Colour (0xFFFFC0CB);
    if (shouldRepaint)
        repaint();
}

void StylableEmptyComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                         SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
}

void StylableEmptyComponent::paint (juce::Graphics& g)
{
    if (! colour.isTransparent())
        g.fillAll (colour);
}

//==============================================================================
void StylableDebugComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource*, bool shouldRepaint)
{
    if (style.backgroundColor.isSet())
        colour = style.backgroundColor.get();
    else
        colour.reset();
    if (shouldRepaint)
        repaint();
}

void StylableDebugComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                         SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    applyStyle (style, provider, false);
}

juce::String StylableDebugComponent::getLabel() const
{
    return getName() + " - " + juce::String (getWidth()) + "x" + juce::String (getHeight());
}

void StylableDebugComponent::paint (juce::Graphics& g)
{
    const auto fill = colour.has_value()
                          ? *colour
                          : juce::Colour ((juce::uint8) (std::rand() % 255), (juce::uint8) (std::rand() % 255),
                                          (juce::uint8) (std::rand() % 255));
    g.fillAll (fill);
    g.setColour (fill.contrasting (1.0f));

    const auto label = getLabel();
    const auto area = getLocalBounds();
    g.drawText (label, area, juce::Justification::centred, true);
    g.drawText (label, area, juce::Justification::bottomLeft, true);
    g.drawText (label, area, juce::Justification::bottomRight, true);
    g.drawText (label, area, juce::Justification::topLeft, true);
    g.drawText (label, area, juce::Justification::topRight, true);
}

//==============================================================================
StylableGenericComponent::StylableGenericComponent()
{
    textPainter.setOwner (this);
}

void StylableGenericComponent::updateBuffering()
{
    setBufferedToImage (background.hasContent() && textPainter.isStatic());
    setOpaque (background.isOpaque());
}

void StylableGenericComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource* provider,
                                           bool shouldRepaint)
{
    background.setStyle (style, provider);
    textPainter.setStyle (style, provider);
    border.setStyle (style, provider);
    updateBuffering();
    if (shouldRepaint)
        repaint();
}

void StylableGenericComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String& text,
                                           SkinSource* provider, GuiActionManager*, const juce::XmlElement*)
{
    textPainter.setOwner (this);
    applyStyle (style, provider, false);
    textPainter.setText (text);
    updateBuffering();
}

void StylableGenericComponent::setText (const juce::String& text)
{
    textPainter.setText (text);
    updateBuffering();
    repaint();
}

void StylableGenericComponent::setBackgroundColour (const juce::String& colourText)
{
    background.setBackgroundColour (colourText);
    updateBuffering();
    repaint();
}

void StylableGenericComponent::setControlValue (const control::ControlValue& value)
{
    if (value.getType() == control::ControlValue::stringType)
        setText (value.getString());
    else if (value.getType() == control::ControlValue::realType)
        setText (juce::String (value.getDouble()));
    else
        setText ({});
}

control::ControlValue StylableGenericComponent::getControlValue()
{
    return control::ControlValue::string (textPainter.getText());
}

void StylableGenericComponent::resized()
{
    background.setSize (getWidth(), getHeight());
    textPainter.setSize (getWidth(), getHeight());
    border.setSize (getWidth(), getHeight());
    updateBuffering();
}

void StylableGenericComponent::paint (juce::Graphics& g)
{
    background.paint (g);
    textPainter.paint (g);
    border.paint (g);
}
}
