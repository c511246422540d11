#include <druvo/widgets/druvo_ScrollingTextDisplay.h>

#include <cmath>

namespace druvo
{
ScrollingTextDisplay::ScrollingTextDisplay (int scrollMode, juce::Justification just)
    : ExtendedComponent<> (false), mode (scrollMode), justification (just)
{
    setSpeed (40.0);
}

ScrollingTextDisplay::~ScrollingTextDisplay() { setRefreshing (false); }

void ScrollingTextDisplay::setText (const juce::String& text)
{
    if (text == lines[0])
        return;
    lines = juce::StringArray (text);
    restartFromTheStart();
}

void ScrollingTextDisplay::restartFromTheStart()
{
    // The strip's width depends on the text's: the scrolling starts again.
    renderText();
    offset = 0;
    setSpeed (speed);
    if (isScrollable() && ! paused)
        scheduleScrolling (true);
    else
    {
        pausedAt = now();
        setRefreshing (false);
    }
    repaint();
}

void ScrollingTextDisplay::setJustification (juce::Justification newJustification)
{
    if (newJustification == justification)
        return;
    justification = newJustification;
    renderText();
    repaint();
}

void ScrollingTextDisplay::fontChanged (int index, const juce::Font& font)
{
    Typeset::fontChanged (index, font);
    if (index == 0)
        restartFromTheStart();
}

void ScrollingTextDisplay::colourChanged (int index, juce::Colour colour)
{
    renderText();
    Coloured::colourChanged (index, colour);
}

void ScrollingTextDisplay::setSpeed (double s)
{
    speed = s;
    if (! image.isValid())
        return;
    const double t = now();
    for (auto* c : { &wrapClock, &bounceClock })
    {
        c->startPhase = c->getPhase (t);
        c->startTime = t;
        c->frequency = s / image.getWidth();
    }
}

void ScrollingTextDisplay::resized()
{
    renderText();
    setSpeed (speed);
}

void ScrollingTextDisplay::renderText()
{
    if (getWidth() == 0 || getHeight() == 0)
        return;
    const int count = juce::jmax (1, lines.size());
    const int lineHeight = getHeight() / count;
    const auto& font = getFont (0);
    int widest = 0;
    for (auto& l : lines)
        widest = juce::jmax (widest, font.getStringWidth (l));
    const int width = juce::jmax (getWidth(), widest + 2 * margin);
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != getHeight())
        image = juce::Image (juce::Image::ARGB, width, getHeight(), true);
    juce::Graphics g (image);
    image.clear (image.getBounds(), getColour (backgroundColour));
    g.setColour (getColour (mainColour));
    g.setFont (font);
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], 0, (int) (font.getHeight() * (float) i), width, lineHeight, justification, false);
}

void ScrollingTextDisplay::scheduleScrolling (bool delay)
{
    if (! isScrollable())
        return;
    if (! isRefreshing())
        setRefreshing (true);
    const double t = now();
    for (auto* c : { &wrapClock, &bounceClock })
        c->startTime = delay ? t + startDelayMs : c->startTime + (t - pausedAt);
}

void ScrollingTextDisplay::togglePause()
{
    if (paused)
    {
        paused = false;
        scheduleScrolling (false);
    }
    else
    {
        paused = true;
        pausedAt = now();
        setRefreshing (false);
    }
}

void ScrollingTextDisplay::updateOffset()
{
    if (! isScrollable() || paused)
        return;
    const double t = now();
    int newOffset = 0;
    if (mode == wrap)
        newOffset = (int) std::lround (wrapClock.getPhase (t) * image.getWidth());
    else if (mode == bounce)
        newOffset = (int) std::lround ((std::sin (2.0 * juce::MathConstants<double>::pi * bounceClock.getPhase (t)
                                                  - juce::MathConstants<double>::halfPi)
                                        + 1.0)
                                       / 2.0 * (image.getWidth() - getWidth()));
    if (newOffset != offset)
    {
        offset = newOffset;
        repaint();
    }
}

void ScrollingTextDisplay::refresh (double) { updateOffset(); }

void ScrollingTextDisplay::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    g.drawImageAt (image, -offset, 0);
    const int end = image.getWidth() - offset;
    if (end < getWidth())
        g.drawImageAt (image, end, 0);
}

void ScrollingTextDisplay::mouseDown (const juce::MouseEvent&)
{
    dragStartOffset = (mode == bounce ? bounceClock : wrapClock).phaseOffset;
}

void ScrollingTextDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! image.isValid())
        return;
    const double dx = e.getDistanceFromDragStartX();
    const double w = mode == bounce ? image.getWidth() : getWidth();
    if (w <= 0.0)
        return;
    const double shift = std::fmod (-dx, w) / w + dragStartOffset;
    wrapClock.phaseOffset = shift;
    bounceClock.phaseOffset = shift;
    updateOffset();
}

void ScrollingTextDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        togglePause();
}

void ScrollingTextDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (mode == wrap)
        mode = bounce;
    else if (mode == bounce)
        mode = wrap;
    updateOffset();
}

void ScrollingTextDisplay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const double y = wheel.deltaY;
    const double step = y < 0.0 ? juce::jlimit (-10.0, -1.0, 10.0 * y) : juce::jlimit (1.0, 10.0, 10.0 * y);
    double newSpeed = std::round (speed + step);
    newSpeed = newSpeed <= 0.0 ? 1.0 : juce::jlimit (1.0, 1000.0, newSpeed);
    setSpeed (newSpeed);
}
}
