#include "skarn_Frame.h"

#include <cmath>

namespace skarn
{
namespace
{
/** Half of an inset, to the nearest integer, halves to the even one. */
int halfOf (int inset) { return (int) std::nearbyint (inset / 2.0); }
} // namespace

Frame::Frame (juce::Component* content, const juce::String& titleToUse, Insets insetsToUse)
    : title (titleToUse), insets (insetsToUse)
{
    if (content != nullptr)
        addAndMakeVisible (content);
}

void Frame::setTitle (const juce::String& text)
{
    if (text == title)
        return;
    title = text;
    repaint();
}

juce::Rectangle<int> Frame::getFrameRectangle() const
{
    const int left = halfOf (insets.left), top = halfOf (insets.top);
    return { left, top, getWidth() - left - halfOf (insets.right), getHeight() - top - halfOf (insets.bottom) };
}

juce::Font Frame::getTitleFont() const
{
    return juce::Font().boldened();
}

juce::Rectangle<int> Frame::getTitleArea() const
{
    if (title.isEmpty())
        return {};
    const auto r = getFrameRectangle();
    const int tw = getTitleFont().getStringWidth (title);
    const int m = (insets.left + insets.right) / 2;
    if (r.getWidth() < tw + 4 * m)
        return {};
    return { r.getX() + 2 * m, 0, tw, insets.top };
}

void Frame::paint (juce::Graphics& g)
{
    const auto r = getFrameRectangle();
    g.setColour (juce::Colour (85, 85, 85).withAlpha (0.5f));
    g.setFont (getTitleFont());
    const auto rx = (float) r.getX(), ry = (float) r.getY(), right = (float) r.getRight(), bottom = (float) r.getBottom();
    if (const auto area = getTitleArea(); ! area.isEmpty())
    {
        const int m = (insets.left + insets.right) / 2;
        g.drawLine (rx, ry, rx + (float) m, ry);
        g.drawLine (rx + (float) (area.getWidth() + 3 * m), ry, right, ry);
        g.drawText (title, area, juce::Justification::centred, false);
    }
    else
    {
        g.drawLine (rx, ry, right, ry);
    }
    g.drawLine (rx, ry, rx, bottom);
    g.drawLine (right, ry, right, bottom);
    g.drawLine (rx, bottom, right, bottom);
}

void Frame::resized()
{
    if (auto* content = getChildComponent (0))
        content->setBounds (getLocalBounds().withTrimmedTop (insets.top).withTrimmedLeft (insets.left)
                                .withTrimmedBottom (insets.bottom).withTrimmedRight (insets.right));
}
} // namespace skarn
