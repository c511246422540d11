// The audio-thread side of the deck: segments, ramps, loops, timed offsets,
// jog wheels, holding, the slip shadow and the end of the track.

#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
namespace
{
constexpr double loopTolerance = 0.00001;

double thousandths (double ms) noexcept
{
    return std::floor (ms * 1000.0 + 0.5);
}
} // namespace

//==============================================================================
int StartBrakeRamp::lengthFor (double ms, double rate) noexcept
{
    return (int) std::lround (ms * 2.0 * rate / 1000.0);
}

void StartBrakeRamp::recompute() noexcept
{
    brakeLength = lengthFor (brakeTimeMs, sampleRate);
    startLength = lengthFor (startTimeMs, sampleRate);
}

void StartBrakeRamp::beginBrake() noexcept
{
    brakeProgress = 0;
    brakeActive = brakeLength >= 1;
}

void StartBrakeRamp::beginStart() noexcept
{
    startProgress = 0;
    startActive = startLength >= 1;
}

int StartBrakeRamp::brakeStep (double& p, int frames) noexcept
{
    if (! brakeActive)
        return 0;
    if (brakeProgress == 0)
        brakeStartValue = p - brakeTargetOffset;
    if (brakeProgress + frames >= brakeLength)
    {
        p = 0.0;
        brakeActive = false;
        return 0;
    }
    p += (brakeStartValue - p) / (double) (brakeLength - brakeProgress) * frames;
    brakeProgress += frames;
    if (p < 0.0)
    {
        p = 0.0;
        brakeActive = false;
    }
    return frames;
}

int StartBrakeRamp::startStep (double& p, double target, int frames) noexcept
{
    if (! startActive)
        return 0;
    if (startProgress + frames < startLength)
    {
        p += (startTarget - p) / (double) (startLength - startProgress) * frames;
        startProgress += frames;
        if (p > target)
        {
            p = target;
            startActive = false;
        }
        return frames;
    }
    p = target;
    startActive = false;
    return frames;
}

bool StartBrakeRamp::glideStep (double& p, double target, double base, double previousSpeed, int frames) noexcept
{
    if (std::abs (p) <= 0.001)
        p = target;
    else if (target == 0.0)
    {
    }
    else if ((p * target < 0.0 && std::abs (p) < 0.1) || (p * target > 0.0 && std::abs (p) < std::abs (target)))
        p = target;
    else
    {
        if (p != previousSpeed)
            glideSlope = -previousSpeed / ((p - previousSpeed) / frames);
        p = glideSlope != 0.0 ? base + frames * ((target - base) / glideSlope) : base;
    }
    glideActive = std::abs (p - target) > 0.001;
    return glideActive;
}

//==============================================================================
void ScratchFollower::start (double positionMs, int a, int b) noexcept
{
    running = true;
    kindA = a;
    kindB = b;
    accumulatedMs = 0.0;
    targetMs = previousTargetMs = positionMs;
    predictor.reset (0.0);
}

double ScratchFollower::rateFor (double currentMs, double intervalMs) noexcept
{
    double target = currentMs + (accumulatedMs - (currentMs - previousTargetMs));
    target = juce::jlimit (lowerMs, lowerMs + spanMs, target);
    accumulatedMs = 0.0;
    previousTargetMs = targetMs = target;
    if (std::abs (target - currentMs) > 0.022675736961451247 && intervalMs > 0.0)
        return juce::jlimit (-20.0, 20.0, (target - currentMs) / intervalMs);
    return 0.0;
}

//==============================================================================
void PlayerAudioProcessor::setStartTime (double ms)
{
    startTimeShared.store (ms); // the ramp takes it at the next block
}

void PlayerAudioProcessor::setBrakeTime (double ms)
{
    brakeTimeShared.store (ms);
}

void PlayerAudioProcessor::applyLeadInOut()
{
    const double rate = sampleRate.load();
    leadInMs = getLeadInMs();
    leadOutMs = getLeadOutMs();
    lowerBoundMs = -leadInMs;
    spanMs = leadInMs + trackLengthAdopted + leadOutMs;
    follower.lowerMs = lowerBoundMs;
    follower.spanMs = spanMs;
    juce::ignoreUnused (rate);
    const double p = elapsedMs.load();
    if (p < lowerBoundMs || p > lowerBoundMs + spanMs)
    {
        const double clamped = p < lowerBoundMs ? lowerBoundMs : lowerBoundMs + spanMs;
        if (! (isExternallyControlled() && extModeInt.load() == absoluteMode && ! autoSwitchAllowed()))
        {
            trackedPositionMs.store (clamped);
            requestSeek (clamped, true, false, false);
        }
    }
}

void PlayerAudioProcessor::setWarpRate (double rate, bool transportRunning)
{
    warping.setTargetSpeed (rate);
    appliedRate = rate;
    if (transportRunning && ! transport.isPlaying())
    {
        transport.start (true);
        warping.setPlaying (true);
    }
}

void PlayerAudioProcessor::renderAudio (int frames)
{
    if (frames <= 0)
        return;
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&workBuffer, writeOffset, frames));
    writeOffset += frames;
    const double rate = sampleRate.load();
    if (transport.isPlaying())
        blockPlayedMs += appliedRate * frames * 1000.0 / rate;
}

void PlayerAudioProcessor::takeLoopRequest()
{
    LoopRecord r;
    if (loopRequest.isPending() && loopRequest.read (r, true) && (r.resolution == resolutionNone || ! r.quantized))
    {
        if (loopRequest.read (r, false))
        {
            // A request that ends the loop leaves it where it plays.
            if (! r.enabled && mediaLooping.load())
                if (auto* media = getMediaSource())
                    media->leaveLoop();
            activeLoop = r;
            activeLoopPending = true;
        }
    }
    if (activeLoopPending)
    {
        if (activeLoop.enabled)
            enableLoop();
        else
            disableLoop();
    }
}

bool PlayerAudioProcessor::loopActivation()
{
    auto* media = getMediaSource();
    if (! activeLoopPending || media == nullptr)
        return false;
    if (activeLoop.jump && slipReturnJustRan)
        return false;
    activeLoopPending = false;

    const bool wasLooping = mediaLooping.load();
    const core::TimeRange range (activeLoop.startMs, activeLoop.lengthMs);
    const bool changed = media->setLoopRange (range);
    loopStartMs.store (range.start);
    loopLengthMs.store (range.length);
    if (activeLoop.enabled)
    {
        media->enableLooping();
        mediaLooping.store (true);
    }

    const double position = transport.getPositionMs();
    bool folded = false;
    double foldedTo = position;
    const double period = activeLoop.foldPeriodMs;
    if (activeLoop.seamless && (changed || (activeLoop.enabled && ! wasLooping)) && period > 0.0)
    {
        const double end = range.getEnd();
        if (! isOn (reverseModeParam) && position >= end)
        {
            foldedTo = range.start + std::fmod (position - end, period);
            folded = true;
        }
        else if (isOn (reverseModeParam) && position <= range.start)
        {
            foldedTo = range.start + range.length - std::fmod (range.start - position, period);
            folded = true;
        }
        if (folded)
            activeLoop.activationMs = foldedTo;
    }

    const bool outside = ! (position >= range.start - loopTolerance && position <= range.getEnd() + loopTolerance);
    if (activeLoop.enabled && (! wasLooping || outside) && ! activeLoop.jump)
    {
        if (! folded)
            holdSlip (slipLoop);
        else if (range.length != 0.0 && foldedTo >= range.start - loopTolerance && foldedTo <= range.getEnd() + loopTolerance)
            holdSlip (slipLoop);
    }
    if (changed)
    {
        announce (loopChangedParam, 0.0f);
        if (! (framesPresent && extModeInt.load() == absoluteMode))
            warping.resync = true;
    }
    if (folded && ! ownSeekPending)
    {
        ownSeek = { foldedTo, activeLoop.jump, false };
        ownSeekPending = true;
        if (activeLoop.jump)
            loopOffWithSlipReturn.store (true);
    }
    return folded;
}

void PlayerAudioProcessor::runTimedOffsets (double& p, bool& moved, bool& loopShifted)
{
    if (! offsetQueueLock.try_lock())
        return; // the entries wait for the next segment
    if (dropBackQueue.exchange (false))
        backQueue.clear();
    std::swap (frontQueue, backQueue);
    offsetQueueLock.unlock();

    if (frontQueue.empty())
        return;
    double start = loopStartMs.load(), length = loopLengthMs.load();
    const double lower = -leadInMs, upper = getTrackLengthMs() + leadOutMs;
    auto inLoop = [&] (double x) { return length != 0.0 && x >= start - loopTolerance && x <= start + length + loopTolerance; };

    for (const auto& e : frontQueue)
    {
        const double o = e.offsetMs;
        if (! (lower <= p + o && p + o < upper))
            continue;
        const bool wasInLoop = inLoop (p);
        double next = p;
        if (e.kind != 0 && wasInLoop)
        {
            if (start + o < lower || start + o + length > upper)
                continue;
            start += o;
            loopShifted = true;
            if (! inLoop (p))
                next = p + o;
        }
        else if (e.kind == 0)
        {
            if (! (loopShifted && inLoop (p)))
                next = p + o;
        }
        if (e.subKind != 0 && wasInLoop && length > 0.0 && next != p)
        {
            if (next < start)
                next = start + length - std::fmod (start - next, length);
            else if (next > start + length)
                next = start + std::fmod (next - start, length);
        }
        if (next != p)
        {
            p = next;
            moved = true;
        }
    }
    frontQueue.clear();

    if (loopShifted)
    {
        auto* media = getMediaSource();
        if (media != nullptr && media->setLoopRange ({ start, length }))
        {
            if (! (framesPresent && extModeInt.load() == absoluteMode))
                warping.resync = true;
        }
        loopStartMs.store (start);
        announce (loopChangedParam, 0.0f);
    }
}

//==============================================================================
void PlayerAudioProcessor::renderSegment (int frames, ControlFrame& frame)
{
    if (frames <= 0)
        return;
    const double rate = sampleRate.load();
    const double segmentMs = frames * 1000.0 / rate;

    if (cancelBrakeRequested.exchange (false))
    {
        ramp.brakeActive = false;
        brakeFinished = false;
    }

    if (brakeFinished)
    {
        brakeFinished = false;
        brakeJustFinished = true;
        stopPlayback (true, true);
    }

    const bool reverse = isOn (reverseModeParam);
    if (reverse != tracker.reverse)
    {
        tracker.reverse = reverse;
        if (reverse)
            holdSlip (slipReverse);
        else
            releaseSlip (slipReverse);
    }

    if (framesPresent)
        externalSegmentStart (frame, frames);
    else
    {
        controlIdle.store (true);
        controlStanding.store (true);
        restartRequested.store (false, std::memory_order_relaxed);
    }
    warping.setSpeedGainFromWarp (framesPresent && positionTrackingFlag.load());

    auto* media = getMediaSource();
    if (media == nullptr || loadConfirmed.load (std::memory_order_acquire) == 0)
    {
        controlStanding.store (true);
        transition.store (0);
        SeekRequest dropped;
        seekRequest.read (dropped, false);
        ownSeekPending = false;
        applyPitchMode();
        applyPitch (true);
        appliedRate = effectiveRate.load();
        renderAudio (frames);
        return;
    }

    loopActivation();

    ControllerState state;
    bool valid = false;
    if (auto* callback = playerCallback.load())
        valid = callback (playerData.load(), state);
    controllerValid = valid;

    bool adjusting = false;
    const int m = getLoopAdjustMode();
    if (m == 0)
        loopAdjustRemembered = false;
    if (followerRunning.load() || isStuttering() || held.load())
    {
        if (m != 0)
            endLoopAdjust();
    }
    else if (m != 0)
    {
        adjusting = true;
        if (valid)
        {
            announce (loopAdjustingParam, 0.0f);
            if (bendFromJog)
            {
                bendFromJog = false;
                bend (0.0);
            }
            if (state.touched || state.moving)
                adjustLoopBy (state, m);
            else
            {
                loopAdjustState = state;
                loopAdjustRemembered = true;
            }
        }
        else if (auto* view = displayCallback.load())
        {
            const double delta = view (displayData.load());
            if (delta != 0.0)
            {
                adjustLoop (delta, m);
                announce (loopAdjustingParam, 0.0f);
            }
        }
    }

    // Seeks (the message thread's request becomes the audio thread's own)
    SeekRequest fromMessage;
    if (seekRequest.read (fromMessage, false))
    {
        ownSeek = fromMessage;
        ownSeekPending = true;
    }
    if (ownSeekPending && framesPresent && extModeInt.load() == absoluteMode)
        ownSeekPending = false; // the control decides the position
    if (ownSeekPending && ! ownSeek.deferred)
    {
        if (ownSeek.keepSlip)
            holdSlip (slipJump);
        jumpTo (ownSeek.targetMs);
        ownSeekPending = false;
    }
    if (stutterStopRequested.exchange (false))
        media->setStutterActive (false);
    if (stutterStartRequested.exchange (false))
        media->setStutterActive (true);
    double position = transport.getPositionMs();

    bool moved = false, shifted = false;
    runTimedOffsets (position, moved, shifted);
    if (moved)
    {
        jumpTo (position);
        if (framesPresent)
            retakeAnchors (frame);
    }

    if (framesPresent)
    {
        externalSegment (frame, frames);
    }
    else
    {
        if (! adjusting)
            jogAndScratch (state, valid, segmentMs, frames);
        if (! held.load() && ! (follower.running && follower.kindB != 0))
            ramps (frames);
    }

    renderAudio (frames);

    if (framesPresent)
        externalSegmentEnd (frame);
    else if (isOn (externallyControlledParam))
    {
        if (follower.running && follower.kindA == 0 && follower.kindB == 0)
        {
            follower.stop();
            followerRunning.store (false);
        }
        adoptRate (false);
        store (externallyControlledParam, 0.0f);
    }
    if (ownSeekPending && ownSeek.deferred)
        ownSeek.deferred = false;
    else
        ownSeekPending = false;
}

void PlayerAudioProcessor::ramps (int frames)
{
    if (follower.running && follower.kindB == 0)
        endScratch (playAfterHold.load(), true);
    applyPitchMode();
    applyPitch (false);
    const double own = std::abs (ownRate.load());
    const double sign = isOn (reverseModeParam) ? -1.0 : 1.0;

    if (startRampRequested.exchange (false))
    {
        ramp.brakeActive = false;
        if (! ramp.startActive)
        {
            rampRate = transport.isPlaying() ? std::abs (appliedRate) : 0.0;
            ramp.beginStart();
        }
    }
    if (brakeRequested.exchange (false))
    {
        ramp.startActive = false;
        if (! ramp.brakeActive)
        {
            rampRate = transport.isPlaying() ? std::abs (appliedRate) : 0.0;
            ramp.beginBrake();
        }
    }

    if (ramp.startActive)
    {
        ramp.startStep (rampRate, own, frames);
        setWarpRate (sign * rampRate, true);
        if (! ramp.startActive && (slipHolds.load() & (1u << slipScratch)) != 0)
            releaseSlip (slipScratch);
        effectiveRate.store (sign * rampRate);
    }
    else if (ramp.brakeActive)
    {
        ramp.brakeStep (rampRate, frames);
        if (rampRate < 1.0)
            warping.setWarpMode (0);
        setWarpRate (sign * rampRate, false);
        effectiveRate.store (sign * rampRate);
        if (! ramp.brakeActive)
            brakeFinished = true;
    }
    else
    {
        setWarpRate (effectiveRate.load(), false);
    }
}

//==============================================================================
void PlayerAudioProcessor::jogBend (const ControllerState& state)
{
    if (state.moving)
    {
        bendFromJog = true;
        bend (juce::jlimit (-1.0, 1.0, state.speed / 20.0));
    }
    else if (bendFromJog)
    {
        bendFromJog = false;
        bend (0.0);
    }
}

void PlayerAudioProcessor::beginScratch (double positionMs, int kindA, int kindB)
{
    clearCueState();
    const bool wasPlaying = transport.isPlaying() && ! ramp.brakeActive;
    if (kindB == 0)
        playAfterHold.store (wasPlaying);
    else
        playAfterScratch.store (wasPlaying);
    tracker.resynchronise (positionMs);
    follower.start (positionMs, kindA, kindB);
    followerRunning.store (true);
    warping.startScratch (false, false);
    cueOnStopRule();
    if ((slipHolds.load() & (1u << slipScratch)) == 0)
        holdSlip (slipScratch);
}

void PlayerAudioProcessor::scratchFromEvent (const ControllerState& state)
{
    ramp.startActive = false;
    controllerStart = state;
    trackerStartMs = tracker.position();
    beginScratch (trackerStartMs, 0, 1);
    if ((! state.moving || std::abs (state.speed) <= 0.001) && ramp.brakeLength > 0)
    {
        rampRate = std::abs (appliedRate);
        ramp.beginBrake();
    }
    glideRunning = false;
}

void PlayerAudioProcessor::scratchStep (const ControllerState& state, double segmentMs, int frames)
{
    juce::ignoreUnused (segmentMs);
    if (ramp.brakeActive)
    {
        if (state.touched && (! state.moving || std::abs (state.speed) < 0.001))
        {
            ramp.brakeStep (rampRate, frames);
            if (rampRate < 1.0)
                warping.setWarpMode (0);
            setWarpRate ((isOn (reverseModeParam) ? -1.0 : 1.0) * rampRate, true);
            lastController = state;
            return;
        }
        ramp.brakeActive = false;
        controllerStart = state;
        trackerStartMs = tracker.position();
    }

    auto deadZone = [] (double s) { s = juce::jlimit (-20.0, 20.0, s); return (s > -0.001 && s < 0.001) ? 0.0 : s; };
    double speed = deadZone (state.speed);
    double error = 0.0;
    if (state.hasPosition && state.touched)
        error = (tracker.position() - trackerStartMs) - (state.positionMs - controllerStart.positionMs);

    bool finishedGlide = false;
    if (! state.touched && state.moving)
    {
        const double target = playAfterScratch.load() ? ownRate.load() : 0.0;
        if (! glideRunning)
        {
            glideRunning = true;
            glideBase = lastAppliedSpeed.load();
            glidePrevious = lastAppliedSpeed.load();
            glidePassedZero = false;
        }
        double p = lastAppliedSpeed.load();
        const double before = p;
        const bool still = ramp.glideStep (p, target, glideBase, glidePrevious, frames);
        glidePrevious = before;
        if (p * before < 0.0 || p == 0.0)
            glidePassedZero = true;
        speed = p;
        if (! still)
        {
            finishedGlide = true;
            glideRunning = false;
            if (glidePassedZero && playAfterScratch.load())
                startRampRequested.store (true);
        }
    }
    if (state.touched)
        ramp.startActive = false;

    const double pos = transport.getPositionMs();
    const double lower = lowerBoundMs, upper = lowerBoundMs + spanMs;
    if ((thousandths (pos) >= thousandths (upper) && speed > 0.0) || (thousandths (pos) <= thousandths (lower) && speed < 0.0))
    {
        const double bound = speed > 0.0 ? upper : lower;
        transport.setPositionMs (bound);
        tracker.rebase (bound);
        setWarpRate (0.0, false);
        transport.stop (true);
        speed = 0.0;
    }
    else
    {
        if (state.touched && state.moving && speed != 0.0)
            speed = deadZone (speed * (1.0 - error / (speed * 150.0)));
        warping.setWarpMode (0);
        if (finishedGlide)
        {
            if (playAfterScratch.load())
                setWarpRate (ownRate.load(), true);
            else
                setWarpRate (0.0, false);
            releaseSlip (slipScratch);
        }
        else
            setWarpRate (speed, true);
    }
    tracker.offsetMs += appliedRate * frames * 1000.0 / sampleRate.load();
    lastController = state;
    lastTouched.store (state.touched);
    lastAppliedSpeed.store (speed);
    if (std::abs (speed) <= 0.001)
        cueOnStopRule();
    else
        clearCueState();
}

void PlayerAudioProcessor::endScratch (bool resume, bool releaseSlipHold)
{
    follower.stop();
    followerRunning.store (false);
    tracker.offsetMs = tracker.baseMs = 0.0;
    tracker.synchronised = false;
    warping.stopScratch (false);
    warping.setPlaying (resume);
    scratchJustEnded = true;
    glideRunning = false;
    if (resume)
    {
        if (! transport.isPlaying())
            transport.start (true);
    }
    else if (transport.isPlaying())
        transport.stop (false);
    cueOnStopRule();
    if (releaseSlipHold)
        releaseSlip (slipScratch);
}

void PlayerAudioProcessor::jogAndScratch (const ControllerState& state, bool valid, double segmentMs, int frames)
{
    const double rate = sampleRate.load();
    if (held.load())
    {
        const double position = transport.getPositionMs();
        if (! follower.running)
            beginScratch (position, 1, 0);
        double delta = 0.0;
        if (auto* view = displayCallback.load())
            delta = view (displayData.load());
        follower.accumulatedMs += delta;
        const int interval = std::max (displayInterval.load(), frames);
        const int rounded = ((interval + frames - 1) / frames) * frames;
        const double speed = follower.rateFor (position, rounded * 1000.0 / rate);
        warping.setWarpMode (0);
        setWarpRate (speed, true);
        lastAppliedSpeed.store (speed);
        return;
    }
    if (! valid)
    {
        if (follower.running && follower.kindB != 0)
            scratchStep (lastController, segmentMs, frames);
        return;
    }

    switch (controllerStateMode (state))
    {
        case ControllerState::bendMode:
            jogBend (state);
            break;

        case ControllerState::searchMode:
            if (getVinylMode() != 1)
                store (vinylModeParam, 1.0f);
            if (follower.running && follower.kindB != 0)
                endScratch (playAfterScratch.load(), true);
            if (state.touched || state.moving)
            {
                if (! isStuttering())
                {
                    if (startStutter (true))
                        stutterState = state;
                }
                else
                {
                    const double predicted = (state.timestampMs - stutterState.timestampMs) * stutterState.speed;
                    if (std::abs (predicted - (state.positionMs - stutterState.positionMs)) > 250.0)
                    {
                        stutterStartRequested.store (true);
                        stutterState = state;
                    }
                    const double step = state.positionMs - lastController.positionMs;
                    if (step != 0.0)
                        jumpTo (trackedPositionMs.load() + step);
                }
            }
            else if (isStuttering())
                stopStutter();
            else
                jogBend (state);
            break;

        default:
            if (bendFromJog)
            {
                bendFromJog = false;
                bend (0.0);
            }
            if (getVinylMode() != 0)
                store (vinylModeParam, 0.0f);
            if (isStuttering())
                stopStutter();
            if (state.touched)
            {
                if (! follower.running || follower.kindB == 0)
                {
                    if (follower.running)
                        endScratch (false, false);
                    scratchFromEvent (state);
                }
                scratchStep (state, segmentMs, frames);
            }
            else if (follower.running && follower.kindB != 0)
            {
                if (state.moving || glideRunning)
                    scratchStep (state, segmentMs, frames);
                else
                    endScratch (playAfterScratch.load(), true);
            }
            break;
    }
    lastController = state;
}

int PlayerAudioProcessor::controllerStateMode (const ControllerState& state) const noexcept
{
    if (state.mode != ControllerState::defaultMode)
        return state.mode;
    return getVinylMode() == 0 ? ControllerState::scratchMode : ControllerState::searchMode;
}

//==============================================================================
void PlayerAudioProcessor::runPendingActionForStop()
{
    // A jump-and-start only jumps when the deck stops; anything else runs.
    if (actionSlot.isSet())
    {
        if (actionSlot.isJumpAndStart())
            actionSlot.executeJumpOnly();
        else
            actionSlot.execute();
        mirrorAction();
    }
}

void PlayerAudioProcessor::positionAndEnd (int blockFrames, int& targetState, bool& endOfTrack)
{
    juce::ignoreUnused (blockFrames);
    targetState = getPlaybackState();
    auto* media = getMediaSource();
    if (media == nullptr)
    {
        if (getValue (cueStateParam) != 0.0f)
            setParameter (cueStateParam, 0.0f);
        elapsedMs.store (0.0);
        insideLoop.store (false);
        targetState = stopped;
        blockPlayedMs = 0.0;
        return;
    }

    if (stutterEnded.load() && ! media->isStutterActive())
    {
        const double t = trackedPositionMs.load();
        transport.setPositionMs (t);
        tracker.rebase (t);
    }
    const double position = transport.getPositionMs();
    elapsedMs.store (position);
    if (! stuttering.load())
        trackedPositionMs.store (position);
    tracker.lastDeltaMs = blockPlayedMs;
    tracker.lastPositionMs = position;

    if (isOn (slipIsRunningParam))
    {
        const auto holds = slipHolds.load();
        double delta = blockPlayedMs;
        if ((holds & (1u << slipScratch)) != 0)
            delta = std::abs (effectiveRate.load()) * blockFrames * 1000.0 / sampleRate.load();
        if ((holds & (1u << slipReverse)) != 0 || (holds & (1u << slipScratch)) != 0)
            delta = std::abs (delta);
        const double base = slipBaseMs.load();
        const double before = base + slipOffsetMs.load();
        double offset = slipOffsetMs.load() + delta;
        const double start = loopStartMs.load(), length = loopLengthMs.load();
        const bool shadowInLoop = length > 0.0 && before >= start - loopTolerance && before <= start + length + loopTolerance;
        if (mediaLooping.load() && (holds & (1u << slipLoop)) == 0 && shadowInLoop)
        {
            double s = base + offset;
            if (isOn (reverseModeParam) && (holds & (1u << slipReverse)) == 0)
            {
                if (s <= start)
                    s = start + length - std::fmod (start - s, length);
            }
            else if (s >= start + length)
                s = start + std::fmod (s - (start + length), length);
            offset = s - base;
        }
        slipOffsetMs.store (offset);
        if (base + offset >= getTrackLengthMs())
            releaseAllSlip();
    }
    blockPlayedMs = 0.0;

    insideLoop.store (inLoopRange (position, loopTolerance));

    const bool forward = ! isOn (reverseModeParam);
    const double length = getTrackLengthMs();
    const bool atEnd = (forward && position >= length + leadOutMs) || (! forward && position <= -leadInMs);
    const bool free = ! held.load() && ! followerRunning.load() && ! stuttering.load() && ! isExternallyControlled();

    // A streamed file whose disk refuses its reads: the deck played what its
    // window held and stops at the last good frame, its time with it.
    auto* window = media->getBufferingSource();
    if (window != nullptr && window->hasRunDry() && (isPlaying() || isCueing()) && media->getSampleRate() > 0.0)
    {
        if (isCueing())
            setParameter (cueStateParam, 0.0f);
        targetState = stopped;
        endOfTrack = true;
        readFailureError.store (window->getReadError(), std::memory_order_release);
        readFailureStops.fetch_add (1, std::memory_order_acq_rel);
        runPendingActionForStop();
        requestSeek ((double) window->getLastGoodFrame() * 1000.0 / media->getSampleRate(), true, false, false);
        return;
    }
    if (atEnd && (isPlaying() || isCueing()) && free)
    {
        if (isCueing())
        {
            setParameter (cueStateParam, 0.0f);
            elapsedMs.store (0.0);
            insideLoop.store (false);
        }
        else
        {
            targetState = stopped;
            endOfTrack = true;
        }
        runPendingActionForStop();
        requestSeek (0.0, true, false, false);
        return;
    }

    const bool wasPlaying = targetState == playing || targetState == playingFromCue;
    if (! isExternallyControlled())
    {
        if (! held.load() && ! followerRunning.load() && ! stuttering.load() && ! isCueing())
        {
            const bool stopping = ! ramp.startActive && (ramp.brakeActive || brakeFinished || brakeJustFinished || ! transport.isPlaying());
            targetState = stopping ? stopped : (wasPlaying ? targetState : playing);
        }
    }
    else
    {
        if (controlStanding.load() || ! transport.isPlaying())
        {
            targetState = stopped;
            runPendingActionForStop();
        }
        else
            targetState = wasPlaying ? targetState : playing;
    }
}
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
