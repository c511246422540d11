#include "maquillage_StylableImageRotarySliderComponent.h"

#include "maquillage_GuiActionManager.h"
#include "maquillage_SkinSource.h"
#include "maquillage_Style.h"
#include "maquillage_XmlReader.h"

#include <cmath>

namespace maquillage
{
StylableImageRotarySliderComponent::StylableImageRotarySliderComponent()
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 0, 0);
}

int StylableImageRotarySliderComponent::getFrameForAngle (double angle, int n)
{
    if (n <= 0 || angle == 0.0)
        return 0;
    const auto turn = juce::MathConstants<double>::twoPi;
    const auto frame = (int) std::trunc (std::fmod (angle, turn) / turn * n);
    return ((frame % n) + n) % n;
}

double StylableImageRotarySliderComponent::angleOf (double value)
{
    return startAngle + (endAngle - startAngle) * valueToProportionOfLength (value);
}

int StylableImageRotarySliderComponent::getCurrentFrame()
{
    return getFrameForAngle (angleOf (getValue()), frameCount);
}

void StylableImageRotarySliderComponent::setValue (double newValue, juce::NotificationType notification)
{
    juce::Slider::setValue (newValue, notification);
    ghostValue = getValue();
    repaint();
}

void StylableImageRotarySliderComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                                     SkinSource* provider, GuiActionManager* engine,
                                                     const juce::XmlElement* element)
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    if (element != nullptr)
        for (auto* child : element->getChildWithTagNameIterator ("param"))
        {
            if (! detail::hasAttribute (*child, "name") || ! detail::hasAttribute (*child, "value"))
                continue;
            const auto name = detail::getAttribute (*child, "name");
            const double value = detail::getAttribute (*child, "value").getDoubleValue();
            if (name == "position")
                juce::Slider::setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, value)), juce::sendNotificationAsync);
            else if (name == "start")
                originAngle = startAngle + value * (endAngle - startAngle);
        }
    applyStyle (style, provider, false);
    if (engine != nullptr)
        addListener (engine);
}

void StylableImageRotarySliderComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource* provider,
                                                     bool shouldRepaint)
{
    if (provider != nullptr)
    {
        const auto image = [provider] (const StyleProperty<juce::String>& name)
        { return name.get().isNotEmpty() ? provider->getImage (name.get()) : juce::Image(); };
        backgroundImage = image (style.backgroundImage);
        stripImage = image (style.buttonNormal);
        hoverStripImage = image (style.buttonOver);
        maskImage = image (style.buttonMask);
        ghostStripImage = image (style.buttonGhost);
    }
    const auto pi = juce::MathConstants<double>::pi;
    if (style.buttonAngleOrigin.isSet())
        originAngle = style.buttonAngleOrigin.get() * pi;
    if (style.buttonAngleStart.isSet())
        startAngle = style.buttonAngleStart.get() * pi;
    if (style.buttonAngleEnd.isSet())
        endAngle = style.buttonAngleEnd.get() * pi;
    if (style.backgroundColor.isSet())
        trackColour = style.backgroundColor.get();
    if (style.color.isSet())
        valueColour = style.color.get();
    if (style.buttonSliceCount.isSet())
        frameCount = style.buttonSliceCount.get();
    if (style.buttonSliceHorizontal.isSet())
        horizontalStrip = style.buttonSliceHorizontal.get();
    if (shouldRepaint)
        repaint();
}

void StylableImageRotarySliderComponent::setControlValue (const control::ControlValue& value)
{
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, value.getDouble())), juce::dontSendNotification);
}

control::ControlValue StylableImageRotarySliderComponent::getControlValue()
{
    return control::ControlValue::normal (valueToProportionOfLength (getValue()));
}

juce::Rectangle<int> StylableImageRotarySliderComponent::frameRectangle (const juce::Image& strip, int frame) const
{
    const int n = juce::jmax (1, frameCount);
    if (horizontalStrip)
    {
        const int w = juce::roundToInt (strip.getWidth() / (double) n);
        return { frame * w, 0, w, strip.getHeight() };
    }
    const int h = juce::roundToInt (strip.getHeight() / (double) n);
    return { 0, frame * h, strip.getWidth(), h };
}

juce::Image StylableImageRotarySliderComponent::makeArc (int width, int height, double from, double to,
                                                         juce::Colour colour, const juce::Image& mask) const
{
    juce::Image arc (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (arc);
        const float r = (float) juce::jmin (width / 2.0, height / 2.0);
        juce::Path pie;
        pie.addPieSegment (width / 2.0f - r, height / 2.0f - r, 2 * r, 2 * r, (float) from, (float) to, 0.0f);
        g.setColour (colour);
        g.fillPath (pie);
    }
    const auto scaledMask = mask.rescaled (width, height);
    juce::Image::BitmapData arcData (arc, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData maskData (scaledMask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The arcs show where the mask is transparent.
            const int keep = 256 - maskData.getPixelColour (x, y).getAlpha();
            auto* p = reinterpret_cast<juce::PixelARGB*> (arcData.getPixelPointer (x, y));
            p->setARGB ((juce::uint8) (p->getAlpha() * keep / 256), (juce::uint8) (p->getRed() * keep / 256),
                        (juce::uint8) (p->getGreen() * keep / 256), (juce::uint8) (p->getBlue() * keep / 256));
        }
    return arc;
}

void StylableImageRotarySliderComponent::paint (juce::Graphics& g)
{
    const double angle = angleOf (getValue());
    const int frame = getFrameForAngle (angle, frameCount);
    const bool hovered = isMouseOverOrDragging() && hoverStripImage.isValid();
    const auto& strip = hovered ? hoverStripImage : stripImage;
    const auto source = strip.isValid() ? frameRectangle (strip, frame) : juce::Rectangle<int>();

    juce::Image trackArc, valueArc;
    juce::Rectangle<float> fitted;
    if (maskImage.isValid() && ! source.isEmpty())
    {
        fitted = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                     .appliedTo (source.toFloat(), getLocalBounds().toFloat());
        const int l = juce::roundToInt (fitted.getWidth()), m = juce::roundToInt (fitted.getHeight());
        if (l > 0 && m > 0)
        {
            valueArc = makeArc (l, m, originAngle, angle, valueColour, maskImage);
            trackArc = makeArc (l, m, startAngle, endAngle, trackColour, maskImage);
        }
    }

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());

    if (trackArc.isValid())
    {
        g.drawImageAt (trackArc, juce::roundToInt (fitted.getX()), juce::roundToInt (fitted.getY()));
        g.drawImageAt (valueArc, juce::roundToInt (fitted.getX()), juce::roundToInt (fitted.getY()));
    }

    const auto drawFrame = [&] (const juce::Image& image, juce::Rectangle<int> r)
    {
        const int x = juce::roundToInt (getWidth() / 2.0 - r.getWidth() / 2.0);
        const int y = juce::roundToInt (getHeight() / 2.0 - r.getHeight() / 2.0);
        g.drawImage (image, x, y, r.getWidth(), r.getHeight(), r.getX(), r.getY(), r.getWidth(), r.getHeight());
    };
    if (! source.isEmpty())
        drawFrame (strip, source);

    const double ghostAngle = angleOf (ghostValue);
    if (ghostAngle != angle && ghostStripImage.isValid())
        drawFrame (ghostStripImage, frameRectangle (ghostStripImage, getFrameForAngle (ghostAngle, frameCount)));
}
}
