// The deck driven by a control deck (timecode vinyl or CD): the absolute,
// relative, flexible and flexible-stopped modes and the moves between them.

#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
namespace
{
constexpr int transitionTable[4][4] {
    { 0, 2, 1, 0 },  // from absolute
    { 9, 0, 10, 0 }, // from relative
    { 3, 4, 0, 7 },  // from flexible
    { 5, 6, 8, 0 },  // from flexible stopped
};

double round3 (double x) noexcept
{
    return std::round (x * 1000.0) / 1000.0;
}

double snap (double value, double average) noexcept
{
    if (average != 0.0 && std::abs (value - average) <= std::abs (average) * 0.01)
        return average;
    return value;
}
} // namespace

int PlayerAudioProcessor::updateControlModeTransition (int from, int to) noexcept
{
    if (from < 0 || from > 3 || to < 0 || to > 3)
        return 0;
    return transitionTable[from][to];
}

void PlayerAudioProcessor::goAbsolute()
{
    storeQuietly (externalControlModeParam, 0.0f);
    resetPitch();
    setParameter (reverseModeParam, 0.0f);
    disableLoop();
}

void PlayerAudioProcessor::retakeAnchors (const ControlFrame& frame)
{
    anchorDeckMs = tracker.position();
    if (! tracker.synchronised)
        anchorDeckMs = transport.getPositionMs();
    anchorControlMs = std::max (frame.positionMs, 0.0);
    recordedOwnRate = ownRate.load();
    anchorsRetaken = true;
}

void PlayerAudioProcessor::performTransition (const ControlFrame& frame)
{
    const int code = transition.load();
    if (code == 0)
        return;
    switch (code)
    {
        case 1: case 10: case 8:
            storeQuietly (externalControlModeParam, 2.0f / 3.0f);
            extModeInt.store (flexibleMode);
            enteringFlexible = code != 8;
            break;
        case 2: case 4: case 6:
            storeQuietly (externalControlModeParam, 1.0f / 3.0f);
            extModeInt.store (relativeMode);
            retakeAnchors (frame);
            break;
        case 7:
            storeQuietly (externalControlModeParam, 1.0f);
            extModeInt.store (flexibleStoppedMode);
            break;
        case 3: case 5: case 9:
            goAbsolute();
            extModeInt.store (absoluteMode);
            break;
        default:
            break;
    }
    lastTransitionCode = code;
    transitionPerformed = true;
    int expected = code;
    transition.compare_exchange_strong (expected, 0);
}

void PlayerAudioProcessor::standStill()
{
    warping.setPlaying (false);
    setWarpRate (0.0, false);
    if (transport.isPlaying())
        transport.stop (true);
}

bool PlayerAudioProcessor::setRateFromControl (double speed)
{
    if (speed == 0.0)
        return true;
    const double r = roundTo5 (heardRate.load());
    if (r < minRatio.load() || r > maxRatio.load())
        setParameter (pitchRangeParam, (float) selectPitchRange (r) / 6.0f);
    setTempo (faderForRatio (r));
    setParameter (reverseModeParam, speed < 0.0 ? 1.0f : 0.0f);
    applyPitch (true);
    appliedRate = effectiveRate.load();
    return false;
}

void PlayerAudioProcessor::adoptRate (bool fromSpeedOne)
{
    const double r = fromSpeedOne ? 1.0 : roundTo5 (heardRate.load());
    const bool backwards = ! fromSpeedOne && effectiveRate.load() < 0.0;
    if (r < minRatio.load() || r > maxRatio.load())
        setParameter (pitchRangeParam, (float) selectPitchRange (r) / 6.0f);
    setTempo (faderForRatio (r));
    if (isOn (reverseModeParam) != backwards)
        setParameter (reverseModeParam, backwards ? 1.0f : 0.0f);
    applyPitch (true);
    appliedRate = effectiveRate.load();
}

void PlayerAudioProcessor::setRateRatio (double speed)
{
    const double r = speed != 0.0 ? roundTo5 (heardRate.load()) / std::abs (speed) : 1.0;
    if (r < minRatio.load() || r > maxRatio.load())
        setParameter (pitchRangeParam, (float) selectPitchRange (r) / 6.0f);
    setTempo (faderForRatio (r));
    applyPitch (false);
    setWarpRate (speed * std::abs (ownRate.load()), true);
}

void PlayerAudioProcessor::applyControlSpeed (double speed, bool average, int frames)
{
    applyPitch (false);
    const double rate = std::abs (ownRate.load()) * speed;
    effectiveRate.store (rate);
    const double heard = average ? rateSmoother.push (rate, frames) : rate;
    heardRate.store (heard);
    setWarpRate (rate, true);
}

void PlayerAudioProcessor::updateOutOfSync()
{
    const double r = ratioForFader (pitchFader.load()) + ((double) getValue (pitchBendParam) * 2.0 - 1.0);
    const float v = (std::lround (1000.0 * r) != 1000 || isOn (reverseModeParam)) ? 1.0f : 0.0f;
    if (v != getValue (relativeModeOutOfSyncParam))
        store (relativeModeOutOfSyncParam, v);
}

//==============================================================================
void PlayerAudioProcessor::externalSegmentStart (ControlFrame& frame, int frames)
{
    transitionPerformed = false;
    anchorsRetaken = false;
    performTransition (frame);

    // Averages, idle and standing
    const double average = controlSpeedAverage.push (frame.speed, frames);
    const int mode = extModeInt.load();
    const bool speedZero = std::abs (average) < 1.0e-9;
    controlIdle.store (mode == flexibleStoppedMode || (mode != flexibleMode && speedZero));
    controlStanding.store (mode == flexibleMode || mode == flexibleStoppedMode || speedZero);
    controlMayScratch = frame.speedUnsteady && (getState (pitchModeParam, 2) == 0 || scratchInKeyLockModes.load());
    snappedSpeed = round3 (snap (frame.speed, snapSpeedAverage.push (frame.speed, frames)));
    snappedSecond = round3 (snap (frame.secondSpeed, snapSecondAverage.push (frame.secondSpeed, frames)));

    // Newly controlled
    if (! isOn (externallyControlledParam))
    {
        if (follower.running)
            endScratch (false, false);
        retakeAnchors (frame);
        if (mode != relativeMode)
        {
            storeQuietly (externalControlModeParam, 1.0f / 3.0f);
            extModeInt.store (relativeMode);
            transition.store (0);
        }
    }
    const bool tracking = positionTrackingFlag.load();
    if (tracking != previousPositionTracking)
    {
        previousPositionTracking = tracking;
        retakeAnchors (frame);
    }

    // Restart at the control's start
    if (restartRequested.exchange (false, std::memory_order_acq_rel))
        restartPending = true;
    if (isControlRestart (frame.state) || restartPending)
    {
        if (frame.positionMs < 0.0)
            restartPending = true;
        else
        {
            restartPending = false;
            const int m = extModeInt.load();
            if (m == flexibleMode || m == flexibleStoppedMode)
            {
                const int saved = savedExtMode.load();
                storeQuietly (externalControlModeParam, (float) saved / 3.0f);
                transition.store (updateControlModeTransition (m, saved));
                setTempo (faderForRatio (1.0));
                setParameter (reverseModeParam, 0.0f);
            }
            else if (m == relativeMode)
            {
                const double limit = std::max (leadInMs, 5000.0);
                const double target = frame.positionMs <= limit ? frame.positionMs - leadInMs : -leadInMs;
                jumpTo (target);
            }
            tracker.rebase (transport.getPositionMs());
            retakeAnchors (frame);
        }
    }

    // Loss of signal in flexible mode
    const double rate = sampleRate.load();
    if (frame.noSignal && extModeInt.load() == flexibleMode && ! returnCounting)
    {
        returnCounting = true;
        returnCountFrames = 0;
    }
    else if (returnCounting && ! frame.noSignal)
    {
        returnCountFrames += frames;
        if (returnCountFrames >= (int) std::lround (rate))
        {
            returnCounting = false;
            int saved = savedExtMode.load();
            const double limit = tracking ? 80.0 : 100.0;
            if (saved == absoluteMode && std::abs (transport.getPositionMs() - (frame.positionMs - leadInMs)) > limit)
                saved = relativeMode;
            storeQuietly (externalControlModeParam, (float) saved / 3.0f);
            transition.store (updateControlModeTransition (flexibleMode, saved));
            performTransition (frame);
            tracker.rebase (transport.getPositionMs());
            retakeAnchors (frame);
        }
    }

    // Leaving the track; standing control
    const int now = extModeInt.load();
    if ((now == absoluteMode || now == relativeMode) && ((frame.state == 2 && snappedSpeed > 0.0) || frame.state == 4))
    {
        transition.store (0);
        lastTransitionCode = now == absoluteMode ? 1 : 10;
        transitionPerformed = true;
        enteringFlexible = true;
        storeQuietly (externalControlModeParam, 2.0f / 3.0f);
        extModeInt.store (flexibleMode);
    }
    if (frame.state == 5)
        snappedSpeed = 0.0;
}

void PlayerAudioProcessor::externalSegment (ControlFrame& frame, int frames)
{
    const double lower = -leadInMs, upper = getTrackLengthMs() + leadOutMs;
    switch (extModeInt.load())
    {
        case absoluteMode:
        {
            const double target = frame.positionMs - leadInMs;
            if (! follower.running)
            {
                tracker.resynchronise (target);
                follower.start (target, 0, 0);
                followerRunning.store (true);
            }
            applyRate (snappedSpeed, ! frame.speedUnsteady, frames);
            const double tracked = tracker.position();
            if ((tracked < lower || tracked > upper) && (target < lower || target > upper))
            {
                standStill();
                break;
            }
            if (frame.positionReliable)
            {
                transport.setPositionMs (target);
                tracker.rebase (target);
            }
            applyPitchMode();
            if (controlMayScratch)
                warping.setWarpMode (0);
            setWarpRate (snappedSpeed, true);
            break;
        }

        case relativeMode:
        {
            const bool standState = frame.state == 4 || frame.state == 5 || frame.state == 6;
            if (sourceAdopted.load() == 0 || standState || waitForRestart)
            {
                standStill();
                if (! (waitForRestart && standState))
                {
                    follower.stop();
                    followerRunning.store (false);
                    tracker.synchronised = false;
                }
                break;
            }
            if (! follower.running)
            {
                tracker.resynchronise (transport.getPositionMs());
                follower.start (tracker.position(), 0, 0);
                followerRunning.store (true);
            }
            if (enteringFromFlexible)
                setRateRatio (snappedSecond);
            else
                applyControlSpeed (snappedSpeed, ! frame.speedUnsteady, frames);
            const double own = ownRate.load();
            if (own != recordedOwnRate && own >= 0.0 && ! anchorsRetaken)
                retakeAnchors (frame);
            else if (frame.positionReliable && positionTrackingActive)
            {
                const double target = anchorDeckMs + (frame.positionMs - anchorControlMs) * std::abs (own);
                const double tracked = trackedAtBlockEnd;
                if (std::abs (target - tracked) > 1.0 && target >= lower && target <= upper)
                {
                    jumpTo (transport.getPositionMs() + (target - tracked));
                }
            }
            const double p = transport.getPositionMs();
            if ((p >= upper && appliedRate > 0.0) || (p <= lower && appliedRate < 0.0))
                standStill();
            recordedOwnRate = ownRate.load();
            break;
        }

        case flexibleMode:
        {
            if (! transport.isPlaying())
            {
                transport.start (true);
                warping.setPlaying (true);
            }
            if (enteringFlexible && setRateFromControl (snappedSpeed))
            {
                storeQuietly (externalControlModeParam, 1.0f);
                extModeInt.store (flexibleStoppedMode);
                standStill();
                break;
            }
            applyPitchMode();
            applyPitch (true);
            appliedRate = effectiveRate.load();
            const double p = transport.getPositionMs();
            const bool loopHolds = mediaLooping.load() && inLoopRange (p, 0.00001);
            const auto at = [] (double x) { return std::floor (x * 1000.0 + 0.5); };
            if (! loopHolds && ((at (p) >= at (upper) && appliedRate > 0.0) || (at (p) <= at (lower) && appliedRate < 0.0)))
            {
                const double bound = appliedRate > 0.0 ? upper : lower;
                transport.setPositionMs (bound);
                tracker.rebase (bound);
                transition.store (7);
                standStill();
            }
            break;
        }

        case flexibleStoppedMode:
        default:
            applyPitchMode();
            applyPitch (true);
            appliedRate = effectiveRate.load();
            if (isStuttering())
            {
                if (! transport.isPlaying())
                    transport.start (true);
            }
            else if (transport.isPlaying())
                standStill();
            break;
    }
    enteringFlexible = false;
    enteringFromFlexible = lastTransitionCode == 4 && transitionPerformed;
}

void PlayerAudioProcessor::externalSegmentEnd (const ControlFrame& frame)
{
    if (anchorsRetaken || positionTrackingActive)
        positionTrackingActive = positionTrackingFlag.load() && ownRate.load() >= 0.0;
    const float tracking = positionTrackingActive ? 1.0f : 0.0f;
    if (tracking != getValue (relativeModeWithPosTrackingParam))
        store (relativeModeWithPosTrackingParam, tracking);
    if (! isOn (externallyControlledParam))
        store (externallyControlledParam, 1.0f);
    if (loadConfirmed.load() != 0)
    {
        if (frame.state == 4 || frame.state == 5 || frame.state == 6)
            waitForRestart = true;
        else if (frame.state == 1 && sourceAdopted.load() != 0)
            waitForRestart = false;
        else if (frame.state == 2 && frame.positionMs > 0.0)
            waitForRestart = false;
    }
    if (transitionPerformed)
    {
        notify (externalControlModeParam);
        transitionPerformed = false;
    }
    trackedAtBlockEnd = transport.getPositionMs();
}
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
