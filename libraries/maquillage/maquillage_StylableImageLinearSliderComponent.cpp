#include "maquillage_StylableImageLinearSliderComponent.h"

#include "maquillage_GuiActionManager.h"
#include "maquillage_SkinSource.h"
#include "maquillage_XmlReader.h"

#include <cmath>

namespace maquillage
{
StylableImageLinearSliderComponent::StylableImageLinearSliderComponent()
{
    setTextBoxStyle (NoTextBox, false, 0, 0);
}

void StylableImageLinearSliderComponent::initialise (const LayoutComponentDescribedStyle& style, const juce::String&,
                                                     SkinSource* provider, GuiActionManager* engine,
                                                     const juce::XmlElement* element)
{
    const auto tag = element != nullptr ? element->getTagName() : getTagName();
    setSliderStyle (tag == "slider-vertical" ? LinearVertical : LinearHorizontal);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    if (engine != nullptr)
        addListener (engine);

    if (element != nullptr)
        for (auto* child : element->getChildWithTagNameIterator ("param"))
        {
            if (! detail::hasAttribute (*child, "name") || ! detail::hasAttribute (*child, "value"))
                continue;
            const auto name = detail::getAttribute (*child, "name");
            const auto value = detail::getAttribute (*child, "value");
            if (name == "position")
                setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, value.getDoubleValue())),
                          juce::sendNotificationAsync);
            else if (name == "tooltipText")
                setTooltip (value);
        }

    applyStyle (style, provider, false);
}

void StylableImageLinearSliderComponent::applyStyle (const LayoutComponentDescribedStyle& style, SkinSource* provider,
                                                     bool shouldRepaint)
{
    backgroundColour = style.backgroundColor;
    trackMode = style.backgroundRepeat;
    if (provider != nullptr)
    {
        const auto image = [provider] (const StyleProperty<juce::String>& name)
        { return name.isSet() && name.get().isNotEmpty() ? provider->getImage (name.get()) : juce::Image(); };
        trackImage = image (style.backgroundImage);
        thumbImage = image (style.buttonNormal);
        thumbOverImage = image (style.buttonOver);
    }
    paddingTop = style.paddingTop.get();
    paddingBottom = style.paddingBottom.get();
    paddingLeft = style.paddingLeft.get();
    paddingRight = style.paddingRight.get();
    if (shouldRepaint)
        repaint();
}

void StylableImageLinearSliderComponent::setValueSilently (double value)
{
    const auto constrained = snapValue (juce::jlimit (getMinimum(), getMaximum(), value), notDragging);
    const auto snapped = getInterval() > 0 ? getMinimum() + getInterval() * std::round ((constrained - getMinimum()) / getInterval())
                                           : constrained;
    const auto limited = juce::jlimit (getMinimum(), getMaximum(), snapped);
    if (limited != silentValue)
    {
        silentValue = limited;
        repaint();
    }
}

void StylableImageLinearSliderComponent::setValue (double newValue, juce::NotificationType notification)
{
    juce::Slider::setValue (newValue, notification);
    silentValue = getValue();
    repaint();
}

void StylableImageLinearSliderComponent::valueChanged()
{
    // Drags and clicks set the value through the slider itself: the faint thumb follows.
    silentValue = getValue();
    repaint();
}

void StylableImageLinearSliderComponent::setControlValue (const control::ControlValue& value)
{
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, value.getDouble())), juce::dontSendNotification);
}

control::ControlValue StylableImageLinearSliderComponent::getControlValue()
{
    return control::ControlValue::normal (valueToProportionOfLength (getValue()));
}

const juce::Image& StylableImageLinearSliderComponent::getCurrentThumbImage() const
{
    // A thumb without an over image keeps the normal thumb while hovered.
    const bool hovered = isMouseOverOrDragging();
    return hovered && thumbOverImage.isValid() ? thumbOverImage : thumbImage;
}

juce::Point<int> StylableImageLinearSliderComponent::getThumbPosition (double x) const
{
    const auto& thumb = getCurrentThumbImage();
    const double tw = thumb.getWidth(), th = thumb.getHeight();
    const double w = getWidth(), h = getHeight();
    if (getSliderStyle() == LinearHorizontal)
        return { (int) (x * (w - tw - paddingRight - paddingLeft) + paddingLeft), (int) (h / 2 - th / 2 + paddingTop) };
    if (getSliderStyle() == LinearVertical)
    {
        const double range = h - th - paddingBottom - paddingTop;
        return { (int) (getWidth() / 2 - tw / 2 + paddingLeft), (int) (range - x * range + paddingTop) };
    }
    return {};
}

void StylableImageLinearSliderComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (backgroundColour.isSet())
        g.fillAll (backgroundColour.get());

    if (trackImage.isValid())
    {
        const int iw = trackImage.getWidth(), ih = trackImage.getHeight();
        const auto even = [] (double v) { return (int) std::nearbyint (v); };
        g.setOpacity (1.0f);
        if (trackMode.get() == slicedX)
        {
            const int hw = even (iw / 2.0), y0 = even (H / 2.0 - ih / 2.0);
            g.drawImage (trackImage, 0, y0, hw, ih, 0, 0, hw, ih);
            if (W - iw > 0)
                g.drawImage (trackImage, hw, y0, W - iw, ih, hw, 0, 1, ih);
            g.drawImage (trackImage, W - hw, y0, hw, ih, hw, 0, hw, ih);
        }
        else if (trackMode.get() == slicedY)
        {
            const int hh = even (ih / 2.0), x0 = even (W / 2.0 - iw / 2.0);
            g.drawImage (trackImage, x0, 0, iw, hh, 0, 0, iw, hh);
            if (H - ih > 0)
                g.drawImage (trackImage, x0, hh, iw, H - ih, 0, hh, iw, 1);
            g.drawImage (trackImage, x0, H - hh, iw, hh, 0, hh, iw, hh);
        }
        else
        {
            g.drawImageWithin (trackImage, 0, 0, W, H, juce::RectanglePlacement (1));
        }
    }

    const auto& thumb = getCurrentThumbImage();
    if (! thumb.isValid())
        return;
    const double p = valueToProportionOfLength (getValue());
    const double q = valueToProportionOfLength (silentValue);
    if (q != p)
    {
        g.setOpacity (0.65f);
        g.drawImageAt (thumb, getThumbPosition (q).x, getThumbPosition (q).y);
    }
    g.setOpacity (1.0f);
    g.drawImageAt (thumb, getThumbPosition (p).x, getThumbPosition (p).y);
}
}
