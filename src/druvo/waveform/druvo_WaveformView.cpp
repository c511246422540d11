#include <druvo/waveform/druvo_WaveformView.h>

#include <druvo/widgets/druvo_Palette.h>

#include <cmath>

namespace druvo
{
namespace
{
const double lowScale = WaveformView::referenceZoom / std::pow (WaveformView::zoomStep, TimeZoom::steps);
const double highScale = WaveformView::referenceZoom * std::pow (WaveformView::zoomStep, TimeZoom::steps);
} // namespace

WaveformView::WaveformView (WaveformDeck* d, juce::Colour colour) : deck (d)
{
    setInterceptsMouseClicks (true, false);
    player = std::make_unique<TimeLinePlayer> (true, TimeZoom (referenceZoom, 1.0, 100.0, zoomStep));
    addAndMakeVisible (*player);
    timeline = std::make_unique<PlayerTimeLine>();
    timeline->setColour (colour);
    timeline->setDeck (deck);
    player->setTimeLine (timeline.get());
    player->setScrollMode (scrollMode, 0.5, 0.5);
}

WaveformView::~WaveformView()
{
    if (deck != nullptr && deck->getDisplayCallback() == this)
        deck->setDisplayCallback (nullptr);
    player->setTimeLine (nullptr);
    timeline->setDeck (nullptr);
    removeAllChildren();
    timeline.reset();
    player.reset();
}

void WaveformView::setZoom (double value)
{
    if (value == player->getZoom())
        return;
    player->setZoom (value);
    sendChangeMessage();
}

void WaveformView::zoomIn (double steps)
{
    player->zoomIn (steps);
    if (steps != 0.0)
        sendChangeMessage();
}

void WaveformView::zoomOut (double steps)
{
    player->zoomOut (steps);
    if (steps != 0.0)
        sendChangeMessage();
}

void WaveformView::resetZoom()
{
    player->resetZoom();
    sendChangeMessage();
}

double WaveformView::getZoomRatio() const noexcept
{
    const double c = player->getZoom();
    const double s = lowScale + (c - 1.0) / 99.0 * (highScale - lowScale);
    const double logStep = std::log (zoomStep);
    const double k = std::log (referenceZoom / s) / logStep;
    if (k >= 0.0 && k <= TimeZoom::steps)
        return k / TimeZoom::steps;
    const double k2 = std::log (s / referenceZoom) / logStep;
    if (k2 >= 0.0 && k2 <= TimeZoom::steps)
        return -k2 / TimeZoom::steps;
    return 1.0 - 2.0 * (c - 1.0) / 99.0;
}

void WaveformView::setZoomRatio (double ratio)
{
    if (std::isnan (ratio))
        return;
    ratio = std::clamp (ratio, -1.0, 1.0);
    const double s = ratio >= 0.0 ? referenceZoom / std::pow (zoomStep, TimeZoom::steps * ratio)
                                  : referenceZoom * std::pow (zoomStep, TimeZoom::steps * -ratio);
    player->setZoom (1.0 + (s - lowScale) / (highScale - lowScale) * 99.0);
}

void WaveformView::setScrollMode (int mode)
{
    if (mode != scrollMode)
    {
        scrollMode = mode;
        sendChangeMessage();
    }
    if (! scrollModeLocked)
        player->setScrollModeOnly (mode);
}

void WaveformView::playerReset()
{
    player->setCurrentTime (0.0);
}

void WaveformView::positionChanged (double position)
{
    const bool adjusting = deck != nullptr && deck->isInLoopAdjustMode();
    player->setCurrentTime (adjusting ? deck->getDisplayPosition() : position);
}

void WaveformView::reverseChanged (bool reversed)
{
    player->setReversed (reversed);
}

void WaveformView::loopAdjustModeChanged (bool on)
{
    scrollModeLocked = on;
    player->setScrollModeOnly (on ? 2 : scrollMode);
    if (auto* head = player->getPlayHead())
        head->setColour (on ? Palette::orange() : juce::Colours::white);
}

double WaveformView::dragDelta (int x)
{
    double delta = (double) (x - lastX) * player->getTimeScale();
    if (player->getScrollMode() == 2)
        delta = -delta;
    lastX = x;
    return delta;
}

double WaveformView::getScratchOffset()
{
    return dragDelta (getMouseXYRelative().x);
}

void WaveformView::mouseDown (const juce::MouseEvent& e)
{
    if (dragging() || deck == nullptr)
        return;

    savedCursor = getMouseCursor();
    const int x = e.getPosition().x;

    if (deck->getDisplayCallback() != nullptr)
        return;

    if (deck->isInLoopAdjustMode())
    {
        deck->setDisplayCallback (this);
        lastX = x;
        setMouseCursor (arrowCursor);
        loopDrag = true;
    }
    else if (deck->isInVinylMode())
    {
        deck->setDisplayCallback (this);
        deck->startScratch();
        lastX = x;
        setMouseCursor (arrowCursor);
        scratchDrag = true;
    }
    else if (deck->setStutter (false))
    {
        lastX = x;
        setMouseCursor (beamCursor);
        seekDrag = true;
        beginDragAutoRepeat (50);
    }
}

void WaveformView::dragTo (int x)
{
    const bool allowed = deck->canStutter();
    if (allowed && ! deck->isStuttering())
        deck->setStutter (false);
    deck->pushTimedPositionEvent (dragDelta (x));
    if (! allowed)
        endDrag();
}

void WaveformView::mouseDrag (const juce::MouseEvent& e)
{
    if (seekDrag)
        dragTo (e.getPosition().x);
}

void WaveformView::endDrag()
{
    if (seekDrag)
    {
        deck->stopStutter();
        beginDragAutoRepeat (0);
    }
    if ((loopDrag || scratchDrag) && deck->getDisplayCallback() == this)
        deck->setDisplayCallback (nullptr);
    if (scratchDrag)
        deck->endScratch();
    seekDrag = scratchDrag = loopDrag = false;
    setMouseCursor (savedCursor);
}

void WaveformView::mouseUp (const juce::MouseEvent&)
{
    if (dragging())
        endDrag();
}

void WaveformView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wheelZoom || e.eventComponent != this)
        return;

    double v = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (e.mods.isShiftDown())
        v /= 10.0;
    if (e.mods.isCtrlDown())
        v *= 10.0;
    if (v < 0.0)
        player->zoomIn (-v);
    else if (v > 0.0)
        player->zoomOut (v);
    if (v != 0.0)
        sendChangeMessage();
}

void WaveformView::resized()
{
    player->setBounds (getLocalBounds());
}
} // namespace druvo
