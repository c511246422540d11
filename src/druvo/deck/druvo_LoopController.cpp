#include <druvo/deck/druvo_LoopController.h>

#include <algorithm>

namespace druvo
{
namespace
{
/** Tempos that say nothing count as 120 BPM. */
double beatMsAt (double bpm) noexcept
{
    return 60000.0 / (bpm > 0.0 ? bpm : 120.0);
}
} // namespace

void LoopController::refreshFlags()
{
    activeLoop.setReversed (isReversed());
    activeLoop.setEngaged (activeLoop.isActive() && isEngaged());
}

LoopRange LoopController::currentRange()
{
    refreshFlags();
    return activeLoop;
}

bool LoopController::requestRange (const LoopRange& range, bool engage)
{
    LoopRequest request;
    request.range = range;
    request.engage = engage;
    return requestLoop (request);
}

void LoopController::clampRange (LoopRange& range) const
{
    if (! range.isActive())
        return;
    double leadIn = 0.0, leadOut = 0.0;
    getLeadInOut (leadIn, leadOut);
    const double lowest = -leadIn, highest = trackLength + leadOut;
    auto& r = range.range;
    if (r.getEnd() > highest)
        r.length = std::max (0.0, highest - r.start);
    if (r.start < lowest)
    {
        r.length = std::max (0.0, r.getEnd() - lowest);
        r.start = lowest;
    }
    if (r.length < minimumLength)
        r.length = minimumLength;
}

void LoopController::setRange (const LoopRange& range, bool request)
{
    refreshFlags();
    activeLoop = range;
    clampRange (activeLoop);
    if (request)
        requestRange (activeLoop, activeLoop.engaged);
}

bool LoopController::setEngaged (bool engage, bool request)
{
    if (! engage)
    {
        if (request)
            requestRange (currentRange(), false);
        return false;
    }
    refreshFlags();
    return ! request || requestRange (activeLoop, true);
}

void LoopController::jumpToEntry (int gridSize, bool flag)
{
    LoopRequest request;
    request.range = currentRange();
    request.engage = true;
    request.jump = true;
    request.position = request.range.entryPosition();
    request.gridSize = gridSize;
    request.last = flag;
    requestLoop (request);
}

bool LoopController::resizeLoop (double factor)
{
    refreshFlags();
    if (! activeLoop.engaged)
        return false;
    auto changed = activeLoop;
    changed.setLength (activeLoop.range.length * factor);
    double leadIn = 0.0, leadOut = 0.0;
    getLeadInOut (leadIn, leadOut);
    if (changed.range.start < -leadIn || changed.range.getEnd() > trackLength + leadOut)
        return false;
    clampRange (changed);
    activeLoop = changed;
    return true;
}

void LoopController::halveLoop()
{
    const bool wasInside = isEngaged() && currentRange().contains (getPosition(), 0.0);
    if (! resizeLoop (0.5))
        return;
    LoopRequest request;
    request.range = activeLoop;
    request.engage = activeLoop.engaged;
    request.useBeatLength = true;
    request.beatLength = activeLoop.range.length;
    request.jump = wasInside;
    requestLoop (request);
}

void LoopController::doubleLoop()
{
    if (resizeLoop (2.0))
        requestRange (activeLoop, activeLoop.engaged);
}

bool LoopController::setLoopIn (double positionMs, bool request)
{
    refreshFlags();
    if (activeLoop.active && activeLoop.exitPosition() == positionMs)
    {
        if (activeLoop.engaged)
            return false;
        activeLoop = LoopRange();
    }
    activeLoop.setEntryPosition (positionMs);
    const bool atEntry = activeLoop.entryPosition() == positionMs;
    clampRange (activeLoop);
    if (request)
        requestRange (activeLoop, activeLoop.engaged);
    return atEntry;
}

bool LoopController::setLoopOut (double positionMs, bool request)
{
    refreshFlags();
    if (activeLoop.valid && activeLoop.entryPosition() == positionMs)
        return false;
    activeLoop.setExitPosition (positionMs);
    clampRange (activeLoop);
    const bool atExit = activeLoop.active && (float) activeLoop.exitPosition() == (float) positionMs;
    if (request && atExit)
        requestRange (activeLoop, activeLoop.engaged);
    return atExit;
}

bool LoopController::setLoopOutBeats (double positionMs, double beats, double offsetMs)
{
    if (! setLoopOut (positionMs, false) || ! activeLoop.isActive())
        return false;
    LoopRequest request;
    request.range = activeLoop;
    request.engage = true;
    if (beats == 0.0)
    {
        request.jump = true;
        request.position = activeLoop.entryPosition() + offsetMs;
    }
    else if (beats < 0.0)
    {
        request.position = activeLoop.entryPosition() + offsetMs;
    }
    else
    {
        request.useBeatLength = true;
        request.beatLength = beats * beatMsAt (loopTempo);
    }
    return requestLoop (request);
}

void LoopController::tempoChanged()
{
    double shortest = beatMsAt (loopTempo);
    while (shortest > LoopRange::kMinimumLength)
        shortest *= 0.5;
    minimumLength = shortest * 2.0;
    auto clamped = activeLoop;
    clampRange (clamped);
    if (clamped != activeLoop)
    {
        activeLoop = clamped;
        requestRange (activeLoop, true);
    }
}
} // namespace druvo
