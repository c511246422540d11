#include <druvo/waveform/druvo_TimeLinePlayer.h>

#include <cmath>

namespace druvo
{
TimeZoom::TimeZoom (double d, double mn, double mx, double s)
    : current (d), defaultZoom (d), step (s), minimum (mn), range (mx - mn), lowest (d / std::pow (s, steps)),
      highest (d * std::pow (s, steps))
{
}

TimeZoom TimeZoom::standard()
{
    return TimeZoom (10.0, 0.1, 100.0, 1.25);
}

void TimeZoom::zoomIn (double count) noexcept
{
    current = std::max (minimum, current / std::pow (step, count));
}

void TimeZoom::zoomOut (double count) noexcept
{
    current = std::min (getMaximum(), current * std::pow (step, count));
}

void TimeZoom::set (double value) noexcept
{
    if (std::isnan (value))
        return;
    current = std::clamp (value, minimum, getMaximum());
}

void TimeZoom::setPosition (double p) noexcept
{
    if (std::isnan (p))
        return;
    const double v = p >= 0.0 ? defaultZoom / std::pow (step, steps * p) : defaultZoom * std::pow (step, -steps * p);
    const float ratio = (float) (v - lowest) / (float) (highest - lowest);
    current = minimum + (double) ratio * range;
}

//==============================================================================
TimeLineView::TimeLineView() : Refreshable ("TimeLineView", true)
{
    setInterceptsMouseClicks (false, true);
}

TimeLineView::~TimeLineView()
{
    if (timeline != nullptr)
        timeline->removeListener (this);
}

void TimeLineView::setTimeLine (TimeLine* newTimeline)
{
    if (newTimeline == timeline)
        return;

    auto* previous = timeline;
    timeline = newTimeline;
    if (timeline != nullptr)
    {
        timeline->addListener (this);
        timeline->setTimeScale (getTimeScale());
        if (TimeView::getWidth() != 0)
            timeline->setTimeRange (getTimeRange());
    }
    refreshNow();
    if (previous != nullptr)
        previous->removeListener (this);
}

void TimeLineView::paint (juce::Graphics& g)
{
    if (getTimeLength() > 0.0 && timeline != nullptr)
        timeline->draw (g, { 0, 0, juce::Component::getWidth(), getHeight() }, getStartTime(), getTimeLength());
}

void TimeLineView::resized()
{
    TimeView::setWidth (juce::Component::getWidth());
}

void TimeLineView::passRange()
{
    if (TimeView::getWidth() != 0 && timeline != nullptr)
        timeline->setTimeRange (getTimeRange());
}

void TimeLineView::startTimeChanged (double)
{
    passRange();
    refreshNow();
}

void TimeLineView::timeLengthChanged (double)
{
    passRange();
    refreshNow();
}

void TimeLineView::timeScaleChanged (double scale)
{
    if (timeline != nullptr)
    {
        timeline->setTimeScale (scale);
        passRange();
    }
    refreshNow();
}

void TimeLineView::timeLineChanged (TimeLine*, const core::TimeRange&)
{
    refreshNow();
}

//==============================================================================
PlayHead::PlayHead()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void PlayHead::setColour (juce::Colour c)
{
    if (c == colour)
        return;
    colour = c;
    repaint();
}

void PlayHead::paint (juce::Graphics& g)
{
    g.fillAll (colour.withMultipliedAlpha (0.33f));
    g.setColour (colour);
    g.drawVerticalLine (getWidth() / 2, 0.0f, (float) getHeight());
}

//==============================================================================
TimeLinePlayer::TimeLinePlayer (bool withPlayHead, TimeZoom z) : Refreshable ("TimeLinePlayer", true), zoom (z)
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (view);
    if (withPlayHead)
    {
        playHead = std::make_unique<PlayHead>();
        addAndMakeVisible (*playHead);
    }
    setScrollFunction (&scrollRule);
    TimeView::setTimeScale (zoom.current);
}

TimeLinePlayer::~TimeLinePlayer()
{
    setScrollFunction (nullptr);
    view.setTimeLine (nullptr);
    if (timeline != nullptr)
        timeline->removeListener (this);
}

void TimeLinePlayer::setTimeLine (TimeLine* newTimeline)
{
    if (newTimeline == timeline)
        return;
    if (timeline != nullptr)
        timeline->removeListener (this);
    timeline = newTimeline;
    if (timeline != nullptr)
        timeline->addListener (this);
    view.setTimeLine (timeline);
}

void TimeLinePlayer::setPlayHead (PlayHead* head)
{
    if (head == playHead.get())
        return;
    if (playHead != nullptr)
        removeChildComponent (playHead.get());
    playHead.reset (head);
    if (playHead != nullptr)
    {
        addAndMakeVisible (*playHead);
        playHead->setSize (3, juce::Component::getHeight());
        placePlayHead();
    }
}

void TimeLinePlayer::setScrollMode (int mode, double first, double second)
{
    bool changed = false;
    if (mode != scrollRule.mode)
    {
        scrollRule.mode = mode;
        changed = true;
    }
    if (mode == 1)
        changed = scrollRule.paged.setParameters (first, second) || changed;
    else if (mode == 2)
        changed = scrollRule.sliding.setParameters (first, second) || changed;

    if (changed)
    {
        set (dirtyCurrentTime);
        updateStartTime();
    }
}

void TimeLinePlayer::setScrollModeOnly (int mode)
{
    if (mode == scrollRule.mode)
        return;
    scrollRule.mode = mode;
    set (dirtyCurrentTime);
    updateStartTime();
}

void TimeLinePlayer::applyZoom()
{
    TimeView::setTimeScale (zoom.current);
}

void TimeLinePlayer::zoomIn (double count)
{
    zoom.zoomIn (count);
    applyZoom();
}

void TimeLinePlayer::zoomOut (double count)
{
    zoom.zoomOut (count);
    applyZoom();
}

void TimeLinePlayer::resetZoom()
{
    zoom.reset();
    applyZoom();
}

void TimeLinePlayer::setZoom (double value)
{
    zoom.set (value);
    applyZoom();
}

void TimeLinePlayer::setZoomPosition (double position)
{
    zoom.setPosition (position);
    applyZoom();
}

void TimeLinePlayer::passRange()
{
    if (timeline != nullptr)
        timeline->setTimeRange (getTimeRange());
}

void TimeLinePlayer::startTimeChanged (double time)
{
    set (dirtyStartTime);
    passRange();
    if (startThreshold.passes (time, getTimeScale()))
        refreshNow();
}

void TimeLinePlayer::timeLengthChanged (double)
{
    set (dirtyTimeLength);
    passRange();
    refreshNow();
}

void TimeLinePlayer::timeScaleChanged (double)
{
    set (dirtyTimeScale);
    passRange();
    refreshNow();
}

void TimeLinePlayer::currentTimeChanged (double time)
{
    set (dirtyCurrentTime);
    passRange();
    if (currentThreshold.passes (time, getTimeScale()))
        refreshNow();
}

void TimeLinePlayer::timeDirectionChanged (bool)
{
    set (dirtyTimeDirection);
}

void TimeLinePlayer::timeLineChanged (TimeLine*, const core::TimeRange&)
{
    refreshNow();
}

void TimeLinePlayer::refresh (double)
{
    if (isSet (dirtyCurrentTime))
        placePlayHead();
    if (isSet (dirtyTimeDirection))
    {
        view.setReversed (isReversed());
        if (playHead != nullptr)
            playHead->setReversed (isReversed());
    }
    if (isSet (dirtyTimeScale))
    {
        view.setTimeScale (getTimeScale());
        zoom.current = getTimeScale();
    }
    if (isSet (dirtyTimeLength))
        view.setTimeLength (getTimeLength());
    if (isSet (dirtyStartTime))
        view.setCurrentTime (getStartTime());
    clearAll();
}

void TimeLinePlayer::resized()
{
    view.setBounds (getLocalBounds());
    TimeView::setWidth (juce::Component::getWidth());
    if (playHead != nullptr)
        playHead->setSize (3, juce::Component::getHeight());
    placePlayHead();
}

void TimeLinePlayer::placePlayHead()
{
    if (TimeView::getWidth() == 0 || playHead == nullptr)
        return;
    const double fraction = scrollRule.getHeadFraction (getCurrentTime(), getTimeLength(), getTimeScale(), isReversed());
    const double left = std::clamp (std::round (fraction * TimeView::getWidth()), -1.0e6, 1.0e6);
    playHead->setTopLeftPosition ((int) left - playHead->getWidth() / 2, 0);
}
} // namespace druvo
