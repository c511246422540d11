#include <druvo/waveform/druvo_TimeView.h>

#include <cmath>

namespace druvo
{
namespace
{
constexpr double epsilon = 2.220446e-16;

bool differs (double a, double b) noexcept
{
    return std::abs (a - b) > epsilon;
}

bool replace (double& field, double value) noexcept
{
    if (! differs (field, value))
        return false;
    field = value;
    return true;
}
} // namespace

double ScrollFunction::getStartTime (double position, double, double, bool) const
{
    return position;
}

double ScrollFunction::getHeadFraction (double, double, double, bool) const
{
    return 0.0;
}

bool ScrollFunction::setParameters (double, double)
{
    return false;
}

double PagedScrollFunction::getStartTime (double position, double length, double, bool reversed) const
{
    const double pageLength = length * page;
    const double m = reversed ? 1.0 - margin - page : margin;
    const double inPage = pageLength != 0.0 ? std::fmod (position, pageLength) : 0.0;
    return position - inPage - length * m;
}

double PagedScrollFunction::getHeadFraction (double position, double length, double scale, bool reversed) const
{
    return length != 0.0 ? (position - getStartTime (position, length, scale, reversed)) / length : 0.0;
}

bool PagedScrollFunction::setParameters (double newMargin, double newPage)
{
    const bool a = replace (margin, newMargin);
    const bool b = replace (page, newPage);
    return a || b;
}

double SlidingScrollFunction::getStartTime (double position, double length, double, bool reversed) const
{
    return position - length * (reversed ? reverseFraction : forwardFraction);
}

double SlidingScrollFunction::getHeadFraction (double, double, double, bool reversed) const
{
    return reversed ? reverseFraction : forwardFraction;
}

bool SlidingScrollFunction::setParameters (double forward, double reverse)
{
    const bool a = replace (forwardFraction, forward);
    const bool b = replace (reverseFraction, reverse);
    return a || b;
}

double MultiScrollFunction::getStartTime (double position, double length, double scale, bool reversed) const
{
    switch (mode)
    {
        case 1: return paged.getStartTime (position, length, scale, reversed);
        case 2: return sliding.getStartTime (position, length, scale, reversed);
        default: return 0.0;
    }
}

double MultiScrollFunction::getHeadFraction (double position, double length, double scale, bool reversed) const
{
    switch (mode)
    {
        case 0: return length != 0.0 ? position / length : 0.0;
        case 1: return paged.getHeadFraction (position, length, scale, reversed);
        case 2: return sliding.getHeadFraction (position, length, scale, reversed);
        default: return 0.0;
    }
}

bool MoveThreshold::passes (double value, double threshold) noexcept
{
    if (last == 0.0 || std::abs (value - last) >= threshold)
    {
        last = value;
        return true;
    }
    return false;
}

//==============================================================================
void TimeView::setWidth (int pixels)
{
    if (pixels == width)
        return;
    width = pixels;
    updateTimeLength();
}

void TimeView::setTimeScale (double scale)
{
    if (! replace (timeScale, scale))
        return;
    updateTimeLength();
    updateStartTime();
    timeScaleChanged (scale);
}

void TimeView::setTimeLength (double length)
{
    if (! replace (timeLength, length))
        return;
    updateTimeScale();
    timeLengthChanged (length);
}

void TimeView::setCurrentTime (double time)
{
    if (! replace (currentTime, time))
        return;
    updateStartTime();
    currentTimeChanged (time);
}

void TimeView::setScrollFunction (ScrollFunction* rule)
{
    if (rule == scrollFunction)
        return;
    scrollFunction = rule;
    updateStartTime();
}

void TimeView::reversedChanged (bool isNowReversed)
{
    updateStartTime();
    timeDirectionChanged (isNowReversed);
}

void TimeView::updateStartTime()
{
    const double a = scrollFunction != nullptr ? scrollFunction->getStartTime (currentTime, timeLength, timeScale, reversed)
                                               : currentTime;
    const double candidate = timeScale != 0.0 && std::isfinite (a) ? a - std::fmod (a, timeScale) : a;
    if (replace (startTime, candidate))
        startTimeChanged (startTime);
}

void TimeView::updateTimeLength()
{
    if (width == 0)
        return;
    if (! replace (timeLength, width * timeScale))
        return;
    updateStartTime();
    timeLengthChanged (timeLength);
}

void TimeView::updateTimeScale()
{
    if (width == 0)
        return;
    if (! replace (timeScale, timeLength / width))
        return;
    updateStartTime();
    timeScaleChanged (timeScale);
}
} // namespace druvo
