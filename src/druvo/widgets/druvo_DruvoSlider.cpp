#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <cmath>

namespace druvo
{
DruvoSlider::DruvoSlider (const juce::String& name, int hCap, int vCap, int wAdjust, int hAdjust)
    : juce::Slider (name), heightAdjustment (hAdjust), widthAdjustment (wAdjust), horizontalTrackCap (hCap),
      verticalTrackCap (vCap)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    getValueObject().addListener (&valueFollower);
}

DruvoSlider::~DruvoSlider()
{
    getValueObject().removeListener (&valueFollower);
}

void DruvoSlider::setImageMargins (int hCap, int vCap, int wAdjust, int hAdjust)
{
    horizontalTrackCap = hCap;
    verticalTrackCap = vCap;
    widthAdjustment = wAdjust;
    heightAdjustment = hAdjust;
}

void DruvoSlider::setNormalImages (const skarn::ImageMap& images)
{
    normalImages = images;
    knobHitOutline.clear();
    if (normalImages.contains (9))
    {
        juce::RectangleList<int> area;
        normalImages.getReference (9).createSolidAreaMask (area, 0.1f);
        knobHitOutline = area.toPath();
    }
}

bool DruvoSlider::isHoveredOrDragged() const
{
    return isMouseOverOrDragging();
}

const skarn::ImageMap& DruvoSlider::getActiveImages() const
{
    return isHoveredOrDragged() ? overImages : normalImages;
}

bool DruvoSlider::hasOwnSliderImages (int style) const
{
    const int first = style == 0 ? 0 : style == 1 ? 3 : -1;
    return first >= 0 && normalImages.contains (first) && normalImages.contains (first + 1)
           && normalImages.contains (first + 2);
}

int DruvoSlider::getFilmStripFrameCount (int baseSlot) const
{
    if (baseSlot != 9 && baseSlot != 74)
        return 0;
    return getActiveImages().highestFilledSlot (baseSlot, baseSlot + 64) + 1 - baseSlot;
}

juce::Image DruvoSlider::getFilmStripFrame (float& angle, int baseSlot) const
{
    const int count = getFilmStripFrameCount (baseSlot);
    if (count < 1 || ! std::isfinite (angle))
        return {};
    const float twoPi = juce::MathConstants<float>::twoPi;
    float a = std::fmod (angle, twoPi);
    if (a < 0.0f)
        a += twoPi;
    const int index = (int) std::lround (a / twoPi * (float) count) % count;
    angle = std::fmod ((float) index * twoPi / (float) count, twoPi);
    return getActiveImages().get (baseSlot + index);
}

void DruvoSlider::setTooltip (const juce::String& text)
{
    juce::Slider::setTooltip (text);
    // The framework makes the increment button first, then the decrement one.
    int buttons = 0;
    for (auto* child : getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setTooltip (text + (buttons++ == 0 ? " +" : " -"));
        else if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (text);
    }
}

void DruvoSlider::setTakeOverValue (double value)
{
    const auto range = getRange();
    const double interval = getInterval();
    if (interval > 0.0)
        value = range.getStart() + interval * std::floor ((value - range.getStart()) / interval + 0.5);
    value = range.clipValue (value);
    if (isThreeValue())
        value = juce::jlimit (getMinValue(), getMaxValue(), value);
    if (value == takeOverValue)
        return;
    takeOverValue = value;
    repaint();
}

void DruvoSlider::valueChanged()
{
    followValue();
}

void DruvoSlider::followValue()
{
    takeOverValue = getValue();
    repaint();
}

void DruvoSlider::paintOverChildren (juce::Graphics& g)
{
    auto* parent = getParentComponent();
    if (isEnabled() || parent == nullptr || ! parent->isEnabled())
        return;
    g.setColour (juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, 0.5f));
    g.fillRect (0, 0, getWidth() + widthAdjustment, getHeight() + heightAdjustment);
}

void DruvoSlider::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized)
        setSize (getWidth(), component.getHeight() + 2 * verticalTrackCap - heightAdjustment);
}

bool DruvoSlider::hitTest (int x, int y)
{
    if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&getLookAndFeel()))
        return lf->hitTestSlider (*this, x, y);
    return juce::Slider::hitTest (x, y);
}
}
