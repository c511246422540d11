#include <druvo/widgets/druvo_DigitalClock.h>

#include <babylon/babylon_Localisation.h>
#include <skarn/skarn_GraphicsHelpers.h>

#include <cmath>

namespace druvo
{
DigitalClock::DigitalClock() : Refreshable ("DigitalClock", true)
{
    setColour (juce::Label::textColourId, juce::Colour (204, 204, 204));
    setOpaque (true);
    setFont (skarn::getArialFont (16.0f, juce::Font::bold));
    setJustificationType (juce::Justification::centred);
    setRefreshInterval (refreshIntervalMs);
}

DigitalClock::~DigitalClock() = default;

juce::String DigitalClock::formatTimeOfDay (juce::Time time, bool twentyFourHour)
{
    return time.toString (false, true, false, twentyFourHour);
}

void DigitalClock::refresh (double)
{
    const auto now = timeSource ? timeSource() : juce::Time::getCurrentTime();
    const auto format = timeFormatSource ? timeFormatSource() : babylon::getUserTimeFormat();
    setText (formatTimeOfDay (now, babylon::isTwentyFourHourFormat (format)), juce::sendNotification);
}

void DigitalClock::setTimeSource (std::function<juce::Time()> source)
{
    timeSource = std::move (source);
}

void DigitalClock::setTimeFormatSource (std::function<juce::String()> source)
{
    timeFormatSource = std::move (source);
}

RenderedText::RenderedText() : ExtendedComponent<juce::Component> (false), lines ({}, "\n\r")
{
    setBufferedToImage (true);
}

void RenderedText::setText (const juce::String& text)
{
    if (text == lines.getText())
        return;
    lines.setText (text);
    if (autoHeight)
        fitHeight();
    repaint();
}

void RenderedText::setTextColour (juce::Colour colour)
{
    textColour = colour;
    repaint();
}

int RenderedText::getLineHeight() const
{
    return (int) std::ceil (getFont (0).getHeight());
}

void RenderedText::fitHeight()
{
    // The layout pass of this size change must not start another fit.
    const juce::ScopedValueSetter<bool> guard (fitting, true);
    setSize (getWidth(), getLineHeight() * lines.getNumLines());
}

void RenderedText::resized()
{
    if (autoHeight && ! fitting)
        fitHeight();
}

void RenderedText::fontChanged (int index, const juce::Font&)
{
    if (index != 0)
        return;
    if (autoHeight)
        fitHeight();
    repaint();
}

void RenderedText::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (getFont (0));
    const int lineHeight = getLineHeight();
    skarn::TextLines::Iterator it (lines);
    for (int row = 0; it.getIndex() != -1; ++row)
        g.drawText (it.next(), 0, row * lineHeight, getWidth(), lineHeight, juce::Justification::centred, true);
}
}
