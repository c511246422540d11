// The deck's transport, cue, seeking, loops, slip, stutter, reverse and the
// reset on load.

#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
void PlayerAudioProcessor::startPlayback (bool immediate)
{
    if (held.load())
        playAfterHold.store (true);
    else if (followerRunning.load())
        playAfterScratch.store (true);
    else if (! immediate && getStartLength() > 0)
        startRampRequested.store (true);
    else
    {
        cancelBrakeRequested.store (true);
        brakeRequested.store (false);
        transport.start (true);
        warping.setPlaying (true);
    }
    store (playbackStateParam, getState (cueStateParam, 2) == cueHeld ? 1.0f : 0.0f);
    if (getState (cueStateParam, 2) == cueArmed)
        store (cueStateParam, 0.0f);
}

void PlayerAudioProcessor::stopPlayback (bool immediate, bool noFade)
{
    if (actionPending.load() || waitRunning.load())
        flushAction (pendingIs (QuantizedActionSlot::Action::jumpAndStart) ? flushJumpOnly : flushExecute);
    endLoopAdjust();

    bool stoppedNow = false;
    if (held.load())
        playAfterHold.store (false);
    else if (followerRunning.load())
        playAfterScratch.store (false);
    else if (immediate || getBrakeLength() < 1)
    {
        transport.stop (! noFade);
        warping.setPlaying (false);
        stoppedNow = stopFromParameter.exchange (false);
        startRampRequested.store (false);
    }
    else
    {
        startRampRequested.store (false);
        brakeRequested.store (true);
    }
    releaseAllSlip();
    store (playbackStateParam, playbackValue (stopped));
    if (stoppedNow)
        cueOnStopRule();
}

void PlayerAudioProcessor::pressCue()
{
    auto* media = getMediaSource();
    if (media == nullptr || isLoadPending())
        return;
    seekToCuePoint (false);
    store (cueStateParam, 0.5f);
    transport.start (true);
    warping.setPlaying (true);
    store (playbackStateParam, playbackValue (stopped));
}

void PlayerAudioProcessor::releaseCue()
{
    if (getPlaybackState() == playingFromCue)
    {
        store (playbackStateParam, playbackValue (playing));
        store (cueStateParam, 0.0f);
        return;
    }
    transport.stop (true);
    warping.setPlaying (false);
    store (playbackStateParam, playbackValue (stopped));
    seekToCuePoint (true);
    store (cueStateParam, 0.0f);
}

void PlayerAudioProcessor::cueOnStopRule()
{
    const int state = getState (cueStateParam, 2);
    if (cueEnabled.load() != 0 && ! isPlaying() && getMediaSource() != nullptr)
    {
        if (state != cueArmed)
            store (cueStateParam, 1.0f);
        else
            storeQuietly (cueStateParam, 1.0f);
    }
    else if (state > 0)
    {
        store (cueStateParam, 0.0f);
    }
}

void PlayerAudioProcessor::setCuePoint (double fraction)
{
    if (fraction < 0.0)
    {
        const double length = getTrackLengthMs();
        if (length <= 0.0)
            return;
        fraction = getElapsedPosition() / length;
    }
    store (cuePointParam, (float) fraction);
    if (getState (cueStateParam, 2) == cueArmed)
        store (cueStateParam, 0.0f);
}

void PlayerAudioProcessor::seekToCuePoint (bool deferred)
{
    const double length = getTrackLengthMs();
    if (length > 0.0)
        requestSeek (length * getValue (cuePointParam), true, deferred, false);
}

void PlayerAudioProcessor::setCueEnabled (bool enabled)
{
    cueEnabled.store (enabled ? 1 : 0);
    if (! enabled && getState (cueStateParam, 2) == cueArmed)
        store (cueStateParam, 0.0f);
}

void PlayerAudioProcessor::requestSeek (double positionMs, bool keepMode, bool deferred, bool keepSlip)
{
    if (getMediaSource() == nullptr && getTrackLengthMs() <= 0.0)
        return;
    if (! keepSlip && ! jumpKeepsSlip.load())
        releaseAllSlip();
    const SeekRequest request { positionMs, keepSlip, deferred };
    if (! keepMode && extModeInt.load() == absoluteMode)
        requestRelativeSwitch();

    if (onRenderingThread())
    {
        // The audio thread's own request; the back queue is dropped at its next swap.
        ownSeek = request;
        ownSeekPending = true;
        dropBackQueue.store (true);
    }
    else
    {
        seekRequest.publish (request);
        std::lock_guard<std::mutex> lock (offsetQueueLock);
        backQueue.clear();
    }
}

void PlayerAudioProcessor::seekTo (double positionMs, int resolution, bool asSlipJump)
{
    if (! asSlipJump)
        jumpKeepsSlip.store (false);
    if (isExternallyControlled() && extModeInt.load() == absoluteMode && ! autoSwitchAllowed())
        return;
    if (resolution != resolutionNone && isPlaying())
    {
        auto* g = acquireBeatGrid();
        const bool tempo = g != nullptr && ! g->isEmpty() && g->getTempoAt (positionMs) > 0.0;
        if (tempo)
        {
            // The jump fires on the current position's next boundary and lands
            // at the same phase from the target's nearest boundary.
            const double beat = g->getNearestBeat (positionMs, resolution, 0.0);
            releaseBeatGrid (g);
            if (asSlipJump)
                jumpKeepsSlip.store (true);
            flushRequest.store (flushNone);
            actionSlot.queueJump (resolution, positionMs, positionMs - beat, nullptr);
        actionPending.store (true);
            return;
        }
        releaseBeatGrid (g);
    }
    trackedPositionMs.store (positionMs);
    requestSeek (positionMs, false, false, asSlipJump && isPlaying());
}

void PlayerAudioProcessor::startQuantized (double positionMs, int resolution, BeatClock* clock)
{
    BeatClock& reference = clock != nullptr ? *clock : *this;
    if (resolution != resolutionNone && reference.isRunning())
    {
        const double snapped = gridPositionFor (positionMs, resolution);
        flushRequest.store (flushNone);
        actionSlot.queueJumpAndStart (resolution, snapped, 0.0, clock);
        actionPending.store (true);
        return;
    }
    requestSeek (positionMs, false, false, false);
    setParameter (playbackStateParam, playbackValue (playing));
}

void PlayerAudioProcessor::jumpTo (double positionMs)
{
    transport.setPositionMs (positionMs);
    tracker.rebase (positionMs);
    follower.targetMs = positionMs;
    follower.previousTargetMs = positionMs;
    trackedPositionMs.store (positionMs);
    elapsedMs.store (positionMs);
    trackerStartMs = positionMs;
    controllerStart = lastController;
    if (isOn (loopingModeParam) && getLoopAdjustMode() != 0 && ! inLoopRange (positionMs, 0.00001))
        endLoopAdjust();
}

void PlayerAudioProcessor::pushTimedEvent (double offsetMs, int kind, int subKind)
{
    bool nonEmpty;
    {
        std::lock_guard<std::mutex> lock (offsetQueueLock);
        if (! backQueue.empty() && backQueue.back().kind == kind && backQueue.back().subKind == subKind)
            backQueue.back().offsetMs += offsetMs;
        else
        {
            // Grown here only: the audio thread swaps the vectors, never resizes them.
            if (backQueue.size() == backQueue.capacity())
                backQueue.reserve (backQueue.capacity() * 2 + 16);
            backQueue.push_back ({ offsetMs, (std::uint8_t) kind, (std::uint8_t) subKind });
        }
        nonEmpty = ! backQueue.empty();
    }
    if (nonEmpty && extModeInt.load() == absoluteMode)
        requestRelativeSwitch();
}

bool PlayerAudioProcessor::beginHold()
{
    if (getVinylMode() != 0 || isExternallyControlled() || held.load() || followerRunning.load())
        return false;
    held.store (true);
    return true;
}

//==============================================================================
void PlayerAudioProcessor::setLoop (const LoopRecord& record)
{
    LoopRecord r = record;
    if (r.quantized && r.resolution != resolutionNone)
    {
        auto* g = acquireBeatGrid();
        if (g != nullptr && ! g->isEmpty() && g->getTempoAt (r.activationMs) > 0.0)
            r.activationMs = g->getNearestBeat (r.activationMs, r.resolution, 0.0);
        releaseBeatGrid (g);
        flushRequest.store (flushNone);
        actionSlot.queueLoopActivation (r.resolution, r.activationMs, 0.0, nullptr);
        actionPending.store (true);
    }
    loopRequest.publish (r);
}

bool PlayerAudioProcessor::inLoopRange (double positionMs, double widen) const noexcept
{
    const double start = loopStartMs.load(), length = loopLengthMs.load();
    return length != 0.0 && positionMs >= start - widen && positionMs <= start + length + widen;
}

int PlayerAudioProcessor::setLoopAdjustMode (int mode)
{
    if (mode != 0 && isPlaying() && ! inLoopRange (trackPosition(), 0.00001))
    {
        if (getValue (loopAdjustModeParam) != 0.0f)
            store (loopAdjustModeParam, 0.0f);
        return 0;
    }
    const float v = (float) mode / 2.0f;
    if (v != getValue (loopAdjustModeParam))
        store (loopAdjustModeParam, v);
    return mode;
}

void PlayerAudioProcessor::endLoopAdjust()
{
    if (getValue (loopAdjustModeParam) != 0.0f)
        setParameter (loopAdjustModeParam, 0.0f);
}

void PlayerAudioProcessor::adjustLoop (double deltaMs, int which)
{
    auto* media = getMediaSource();
    if (media == nullptr)
        return;
    const bool reverse = isOn (reverseModeParam);
    if (reverse)
        which = which == 1 ? 2 : 1;
    constexpr double minimum = 10.0;
    core::TimeRange range = media->getLoopRange();
    const double end = range.getEnd();
    if (which == 2)
    {
        const double newEnd = range.start + range.length + deltaMs;
        range.length = newEnd - range.start > minimum ? newEnd - range.start : minimum;
    }
    else
    {
        const double newStart = range.start + deltaMs;
        if (newStart >= end)
            range = { end - minimum, minimum };
        else if (end - newStart > minimum)
            range = { newStart, end - newStart };
        else
            range = { end - minimum, minimum };
    }

    const double position = trackPosition();
    double folded = position;
    const double newEnd = range.getEnd();
    if (range.length > 0.0)
    {
        const bool beyond = reverse ? position > newEnd : position >= newEnd;
        const bool before = reverse ? position <= range.start : position < range.start;
        if (beyond)
            folded = range.start + std::fmod (position - newEnd, range.length);
        else if (before)
            folded = newEnd - std::fmod (range.start - position, range.length);
    }

    const double length = getTrackLengthMs();
    if (isOn (loopInIsCuePointParam) && length > 0.0)
        store (cuePointParam, (float) ((reverse ? newEnd : range.start) / length));

    if (media->setLoopRange (range))
        announce (loopChangedParam, 0.0f);
    loopStartMs.store (range.start);
    loopLengthMs.store (range.length);
    if (folded != position)
        requestSeek (folded, true, false, true);
}

void PlayerAudioProcessor::adjustLoopBy (const ControllerState& state, int which)
{
    const double delta = loopAdjustRemembered ? state.positionMs - loopAdjustState.positionMs : 0.0;
    loopAdjustState = state;
    loopAdjustRemembered = true;
    if (delta != 0.0)
        adjustLoop (delta, which);
}

void PlayerAudioProcessor::enableLoop()
{
    auto* media = getMediaSource();
    if (media == nullptr)
        return;
    const bool wasOn = isOn (loopingModeParam);
    const bool absolute = extModeInt.load() == absoluteMode;
    if (! isExternallyControlled() || ! absolute || autoSwitchAllowed())
    {
        media->enableLooping();
        mediaLooping.store (true);
        if (! wasOn)
            store (loopingModeParam, 1.0f);
    }
    if (wasOn && ! media->isLooping())
        retakeAnchors (framesPresent ? externalFrames[0] : staticFrame);
    if (! wasOn && isExternallyControlled() && absolute && autoSwitchAllowed())
        requestRelativeSwitch();
}

void PlayerAudioProcessor::disableLoop()
{
    auto* media = getMediaSource();
    if (media != nullptr)
    {
        media->disableLooping();
        mediaLooping.store (false);
    }
    if (isOn (loopingModeParam))
    {
        store (loopingModeParam, 0.0f);
        releaseSlip (slipLoop);
        endLoopAdjust();
    }
}

//==============================================================================
void PlayerAudioProcessor::holdSlip (int reason)
{
    if (! isPlaying() || ! isOn (slipModeParam) || reason < 0 || reason > 3)
        return;
    const auto bit = (std::uint8_t) (1u << reason);
    const auto before = slipHolds.fetch_or (bit);
    if (before == 0)
    {
        slipBaseMs.store (getElapsedPosition());
        slipOffsetMs.store (0.0);
    }
    if (! isOn (slipIsRunningParam))
        store (slipIsRunningParam, 1.0f);
}

void PlayerAudioProcessor::releaseSlip (int reason)
{
    if (reason < 0 || reason > 3)
        return;
    const auto bit = (std::uint8_t) (1u << reason);
    const auto before = slipHolds.fetch_and ((std::uint8_t) ~bit);
    if ((before & bit) == 0)
        return;
    if ((before & ~bit) == 0 && isOn (slipIsRunningParam))
    {
        const double target = slipBaseMs.load() + slipOffsetMs.load();
        if (reason == slipScratch && onRenderingThread())
            jumpTo (target);
        else
            requestSeek (target, true, false, false);
        slipBaseMs.store (0.0);
        slipOffsetMs.store (0.0);
        store (slipIsRunningParam, 0.0f);
    }
}

void PlayerAudioProcessor::releaseAllSlip()
{
    slipBaseMs.store (0.0);
    slipOffsetMs.store (0.0);
    slipHolds.store (0);
    if (getValue (slipIsRunningParam) != 0.0f)
        store (slipIsRunningParam, 0.0f);
}

void PlayerAudioProcessor::requestSlipReturn()
{
    using A = QuantizedActionSlot::Action;
    if (isOn (slipModeParam) && (pendingIs (A::jump) || pendingIs (A::jumpAndStart) || pendingIs (A::loopActivation)))
        flushAction (pendingIs (A::jumpAndStart) ? flushJumpOnly : flushDrop);
    jumpKeepsSlip.store (false);
    slipReturnRequested.store (true);
}

bool PlayerAudioProcessor::startStutter (bool fromControl)
{
    auto* media = getMediaSource();
    if (media == nullptr || ! controlIdle.load())
        return false;
    if (isStuttering())
        return true;
    const bool external = isExternallyControlled();
    if (! external && (isPlaying() || isCueing()))
        return false;
    const double p = trackPosition();
    trackedPositionMs.store (p);
    if (! external || extModeInt.load() == flexibleStoppedMode)
    {
        if (! (external && fromControl))
            requestSeek (p, false, false, false);
        stutterStartRequested.store (true);
        stutterStopRequested.store (false);
        stuttering.store (true);
        if (! transport.isPlaying())
        {
            transport.start (true);
            warping.setPlaying (true);
        }
    }
    else
    {
        requestSeek (p, true, false, false);
        stutterStartRequested.store (true);
        stutterStopRequested.store (false);
        stuttering.store (true);
    }
    cueOnStopRule();
    return true;
}

void PlayerAudioProcessor::stopStutter()
{
    if (! isStuttering())
        return;
    if (! isExternallyControlled() || extModeInt.load() == flexibleStoppedMode)
    {
        transport.stop (true);
        warping.setPlaying (false);
    }
    stutterStopRequested.store (true);
    stutterStartRequested.store (false);
    stuttering.store (false);
    stutterEnded.store (true);
    requestSeek (trackedPositionMs.load(), true, false, false);
    cueOnStopRule();
}

void PlayerAudioProcessor::setReverse (bool reverse, int resolution)
{
    const bool external = isExternallyControlled();
    const bool absolute = extModeInt.load() == absoluteMode;
    if (external && absolute && ! autoSwitchAllowed())
        return;
    if (resolution != resolutionNone && isPlaying() && (! external || ! absolute || autoSwitchAllowed()))
    {
        if (reverse == isReverse())
            return;
        if (reverseQueued.load())
        {
            reverseQueued.store (false);
            actionSlot.cancelQueued();
            flushAction (flushDrop);
            return;
        }
        flushRequest.store (flushNone);
        auto* g = acquireBeatGrid();
        const double p = trackPosition();
        const double beat = g != nullptr && ! g->isEmpty() ? g->getNearestBeat (p, resolution, 0.0) : p;
        releaseBeatGrid (g);
        reverseQueuedDirection.store (reverse);
        reverseQueued.store (true);
        actionSlot.queueReverse (reverse, resolution, beat, 0.0, nullptr);
        actionPending.store (true);
        return;
    }
    setParameter (reverseModeParam, reverse ? 1.0f : 0.0f);
}

void PlayerAudioProcessor::resetForLoad (bool resetCuePoint, bool restoreExternalMode, bool resetPitchToo)
{
    resetting.store (true);
    if (resetPitchToo)
        resetPitch();
    store (reverseModeParam, 0.0f);
    loopRequest.publish (LoopRecord {});
    stopPlayback (true, false);
    if (! (isExternallyControlled() && extModeInt.load() == absoluteMode))
    {
        requestSeek (0.0, true, false, false);
        elapsedMs.store (0.0);
    }
    if (resetCuePoint)
        store (cuePointParam, 0.0f);
    if (getValue (cueStateParam) != 0.0f)
        store (cueStateParam, 0.0f);
    resetting.store (false);
    if (restoreExternalMode)
    {
        const int mode = savedExtMode.load();
        storeQuietly (externalControlModeParam, (float) mode / 3.0f);
        extModeInt.store (mode);
        notify (externalControlModeParam);
    }
    transition.store (0);
}

//==============================================================================
void PlayerAudioProcessor::executeJump (double positionMs)
{
    requestSeek (positionMs, true, false, jumpKeepsSlip.load());
    jumpKeepsSlip.store (false);
}

void PlayerAudioProcessor::executeStart()
{
    startPlayback (true);
}

void PlayerAudioProcessor::activateLoopAt (double positionMs)
{
    LoopRecord r;
    if (! loopRequest.read (r, true))
        return;
    if (r.resolution == resolutionNone || ! r.quantized)
        return;
    LoopRecord taken;
    if (! loopRequest.read (taken, false))
        return;
    taken.activationMs = positionMs;
    taken.resolution = resolutionNone;
    activeLoop = taken;
    activeLoopPending = true;
    enableLoop();
}

void PlayerAudioProcessor::applyReverse (bool reverse)
{
    reverseQueued.store (false);
    store (reverseModeParam, reverse ? 1.0f : 0.0f);
}
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
