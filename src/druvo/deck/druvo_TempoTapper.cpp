#include <druvo/deck/druvo_TempoTapper.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
TempoTapper::TempoTapper() { enter(); }

TempoTapper::~TempoTapper()
{
    forgetTimer.stopTimer();
    beatTimer.stopTimer();
}

void TempoTapper::addListener (TempoTapperListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void TempoTapper::removeListener (TempoTapperListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void TempoTapper::setRange (double low, double high)
{
    if (low > high)
        std::swap (low, high);
    if (std::abs (low - minimum) >= 1.0 || std::abs (high - getMaximum()) >= 1.0)
        go (resting);
    if (low != minimum || high != getMaximum())
    {
        minimum = low;
        width = high - low;
    }
}

double TempoTapper::getEstimate() const noexcept
{
    if (count < 2 || lastTime <= firstTime)
        return 0.0;
    return 60000.0 * (count - 1) / (lastTime - firstTime);
}

int TempoTapper::getForgetPeriod() const noexcept
{
    return (int) std::lround (60000.0 / getMaximum() * 4.0 + 1000.0);
}

void TempoTapper::reportTempo (double bpm)
{
    notify ([bpm] (TempoTapperListener& l) { l.tempoTapped (bpm); });
}

void TempoTapper::CallbackTimer::timerCallback()
{
    if (isBeat)
    {
        owner.notify ([this] (TempoTapperListener& l) { l.tapperBeat (&owner); });
        return;
    }
    stopTimer();
    owner.timeout();
}

void TempoTapper::record()
{
    const double t = juce::Time::getMillisecondCounterHiRes();
    if (count == 0)
        firstTime = lastTime = t;
    else
        lastTime = t;
    ++count;
}

void TempoTapper::clearTaps()
{
    lastTempo = 0.0;
    firstTime = lastTime = 0.0;
    count = 0;
    confirmation = false;
}

void TempoTapper::go (int newState)
{
    exit();
    state = newState;
    enter();
}

void TempoTapper::estimateStep()
{
    const double estimate = getEstimate();
    if (! inRange (estimate))
    {
        go (error);
        return;
    }
    notify ([this, estimate] (TempoTapperListener& l) { l.tempoEstimated (this, estimate); });
    beatTimer.startTimer ((int) std::lround (60000.0 / estimate));
    forgetTimer.startTimer (getForgetPeriod());
}

void TempoTapper::enter()
{
    switch (state)
    {
        case resting:
            clearTaps();
            beatTimer.stopTimer();
            forgetTimer.stopTimer();
            notify ([this] (TempoTapperListener& l) { l.tapperReset (this); });
            break;
        case starting: forgetTimer.startTimer (getForgetPeriod()); break;
        case tapping: estimateStep(); break;
        case error:
            beatTimer.stopTimer();
            notify ([this] (TempoTapperListener& l) { l.tapperError (this); });
            forgetTimer.startTimer (1000);
            break;
        case validating:
            if (inRange (getEstimate()))
            {
                notify ([this] (TempoTapperListener& l) { l.tapperValidating (this); });
                forgetTimer.startTimer (5000);
            }
            else
                go (error);
            break;
        case validated:
        {
            lastTempo = getEstimate();
            const double tempo = lastTempo;
            notify ([tempo] (TempoTapperListener& l) { l.tempoTapped (tempo); });
            notify ([this] (TempoTapperListener& l) { l.tapperValidated (this); });
            forgetTimer.startTimer (1);
            break;
        }
        case discarded:
            notify ([this] (TempoTapperListener& l) { l.tapperDiscarded (this); });
            forgetTimer.startTimer (1);
            break;
        default: break;
    }
}

void TempoTapper::exit()
{
    switch (state)
    {
        case tapping: forgetTimer.stopTimer(); break;
        case validating:
            forgetTimer.stopTimer();
            beatTimer.stopTimer();
            break;
        default: break;
    }
}

void TempoTapper::tap()
{
    switch (state)
    {
        case resting:
            record();
            notify ([this] (TempoTapperListener& l) { l.tapperBeat (this); });
            go (starting);
            break;
        case starting:
            notify ([this] (TempoTapperListener& l) { l.tapWhileStarting (this); });
            record();
            notify ([this] (TempoTapperListener& l) { l.tapperBeat (this); });
            if (count >= 4)
                go (tapping);
            if (state == starting)
                forgetTimer.startTimer (getForgetPeriod());
            break;
        case tapping:
            record();
            notify ([this] (TempoTapperListener& l) { l.tapperBeat (this); });
            estimateStep();
            break;
        case validating:
            forgetTimer.stopTimer();
            beatTimer.stopTimer();
            clearTaps();
            notify ([this] (TempoTapperListener& l) { l.tapperReset (this); });
            go (starting);
            break;
        default: break;
    }
}

void TempoTapper::confirm()
{
    if (state != validating)
        return;
    confirmation = true;
    timeout();
}

void TempoTapper::discard()
{
    if (state == validating)
    {
        confirmation = false;
        timeout();
        return;
    }
    go (resting);
}

void TempoTapper::timeout()
{
    switch (state)
    {
        case starting:
            forgetTimer.stopTimer();
            go (resting);
            break;
        case tapping: go (validating); break;
        case error:
        case validated:
        case discarded: go (resting); break;
        case validating:
        {
            forgetTimer.stopTimer();
            beatTimer.stopTimer();
            const bool accepted = confirmation;
            confirmation = false;
            go (accepted ? validated : discarded);
            break;
        }
        default: break;
    }
}
} // namespace druvo
