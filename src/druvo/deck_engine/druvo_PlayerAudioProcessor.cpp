#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <core/core_MessageThread.h>

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
namespace
{
/** The pending media slot holds this while it is empty (null means "unload"). */
MediaSource* emptySlot() noexcept
{
    static char marker;
    return reinterpret_cast<MediaSource*> (&marker);
}

/** The deck being rendered on this thread, if any. */
thread_local const PlayerAudioProcessor* renderingDeck = nullptr;

struct RenderingScope
{
    explicit RenderingScope (const PlayerAudioProcessor* p) noexcept : previous (renderingDeck) { renderingDeck = p; }
    ~RenderingScope() { renderingDeck = previous; }
    const PlayerAudioProcessor* previous;
};
} // namespace

std::atomic<float> PlayerAudioProcessor::bendAmount { 0.04f };
std::atomic<bool> PlayerAudioProcessor::automaticModeSwitching { true };
std::atomic<bool> PlayerAudioProcessor::scratchInKeyLockModes { true };

const tracks::BeatGridBase& PlayerAudioProcessor::sharedEmptyGrid()
{
    static const tracks::EmptyBeatGrid grid;
    return grid;
}

//==============================================================================
PlayerAudioProcessor::PlayerAudioProcessor (StretchEngineFactory engines)
    : DruvoAudioProcessor ("player", 0, 2), warping (std::move (engines))
{
    pendingMediaSource.store (emptySlot());
    for (auto* window : { &rateSmoother, &controlSpeedAverage, &snapSpeedAverage, &snapSecondAverage })
        window->configure (44100.0, 256);
    frontQueue.reserve (64);
    backQueue.reserve (64);
    intervalCounter.setRate (44100.0);

    auto* empty = sharedEmptyGrid().clone().release();
    empty->incReferenceCount();
    trasher.add (empty);
    beatGrid.store (empty);

    waitTimer.setRate (44100.0);
    ramp.sampleRate = 44100.0;
    ramp.recompute();

    // Registration order fixes the indices (see Parameter).
    parameters.add ("Pitch Mode", 0.5f);
    parameters.add ("Pitch Range", 0.0f);
    parameters.add ("Pitch Value", 0.5f);
    parameters.add ("Vinyl Mode", 0.0f);
    parameters.add ("Slip Mode", 1.0f);
    parameters.add ("Slip Is Running", 0.0f);
    parameters.add ("BPM", 0.0f);
    parameters.add ("Cue State", 0.0f);
    parameters.add ("Playback State", 0.5f);
    parameters.add ("Bend State", 0.0f);
    parameters.add ("Cue Point", 0.0f);
    parameters.add ("Pitch State", 0.0f);
    parameters.add ("Pitch Bend", 0.5f);
    parameters.add ("Resultant Pitch", 0.5f);
    parameters.add ("Reverse Mode", 0.0f);
    parameters.add ("External Control Mode", 1.0f / 3.0f);
    parameters.add ("Relative Mode Out Of Sync", 0.0f);
    parameters.add ("Keylock", 0.0f);
    parameters.add ("Lead In", 0.0f);
    parameters.add ("Lead Out", 0.0f);
    parameters.add ("Looping Mode", 0.0f);
    parameters.add ("Externally Controlled", 0.0f);
    parameters.add ("Gain", 0.12f);
    parameters.add ("Audio Playback Settings", 0.0f);
    parameters.add ("Relative Mode With Pos Tracking", 0.0f);
    parameters.add ("Loop Changed", 0.0f);
    parameters.add ("Wait Quantize", 0.0f);
    parameters.add ("Loop Adjust Mode", 0.0f);
    parameters.add ("Pioneer Restrictions", 0.0f);
    parameters.add ("Loop In Is Cue Point", 0.0f);
    parameters.add ("Loop Adjusting", 0.0f);
    jassert (parameters.size() == parameterCount);

    cursor.setSource (nullptr);
    warping.setWarpMode (1);
}

PlayerAudioProcessor::~PlayerAudioProcessor()
{
    announcer.cancelPendingUpdate();
    if (auto* g = beatGrid.exchange (nullptr))
        g->decReferenceCount();
    if (auto* g = pendingBeatGrid.exchange (nullptr))
        g->decReferenceCount();
    trasher.collect();
    transport.releaseResources();
    warping.setCursor (nullptr);
    warping.setMediaSource (nullptr, false);
    auto* pending = pendingMediaSource.exchange (emptySlot());
    auto* current = mediaSource.exchange (nullptr);
    if (pending != emptySlot() && pending != nullptr && pending != current)
    {
        pending->releaseResources();
        delete pending;
    }
    if (current != nullptr)
    {
        current->releaseResources();
        delete current;
    }
}

//==============================================================================
int PlayerAudioProcessor::getState (int index, int steps) const noexcept
{
    // In floats, as stored: k / n times n gives k back for every n used here.
    return (int) (parameters.getValue (index) * (float) steps);
}

bool PlayerAudioProcessor::onRenderingThread() const noexcept
{
    return renderingDeck != nullptr;
}

void PlayerAudioProcessor::store (int index, float value)
{
    parameters.setValue (index, value);
    announce (index, value);
}

void PlayerAudioProcessor::announce (int index, float value)
{
    if (! onRenderingThread() && core::isMessageThread())
    {
        sendParamChangeMessageToListeners (index, value);
        return;
    }
    announcedValues[index].store (value, std::memory_order_relaxed);
    pendingAnnouncements.fetch_or (1u << index, std::memory_order_release);
    announcer.triggerAsyncUpdate();
}

void PlayerAudioProcessor::Announcer::handleAsyncUpdate()
{
    const auto mask = owner.pendingAnnouncements.exchange (0, std::memory_order_acquire);
    for (int i = 0; i < parameterCount; ++i)
        if ((mask & (1u << i)) != 0)
            owner.sendParamChangeMessageToListeners (i, owner.announcedValues[i].load (std::memory_order_relaxed));
}

void PlayerAudioProcessor::requestRelativeSwitch() noexcept
{
    if (extModeInt.load() == absoluteMode && autoSwitchAllowed())
        transition.store (2);
}

//==============================================================================
void PlayerAudioProcessor::setParameter (int index, float value)
{
    if (index < 0 || index >= parameterCount)
        return;
    const float old = parameters.getValue (index);
    const bool absolute = getExternalControlMode() == absoluteMode;

    switch (index)
    {
        case bpmParam:
            announce (bpmParam, 0.0f);
            return;

        case pitchRangeParam:
            storeQuietly (pitchRangeParam, value);
            applyPitchRange();
            return;

        case cueStateParam:
        {
            const int n = (int) (value * 2.0f), o = getState (cueStateParam, 2);
            if (n == cueIdle)
            {
                if (o != cueIdle || isPlaying() || isHeldOrScratching())
                    releaseCue();
            }
            else if (n == cueHeld)
            {
                if (o != cueHeld)
                {
                    store (playbackStateParam, playbackValue (stopped));
                    pressCue();
                }
            }
            else
            {
                cueOnStopRule();
            }
            return;
        }

        case pitchModeParam:
            store (pitchModeParam, value);
            return;

        case bendStateParam:
        {
            const int n = (int) (value * 2.0f);
            const double amount = bendAmount.load();
            bend (n == 0 ? 0.0 : (n == 1 ? amount : -amount));
            if (absolute)
                requestRelativeSwitch();
            return;
        }

        case pitchBendParam:
        {
            const double b = (double) value * 2.0 - 1.0;
            bend (b);
            if (b != 0.0 && absolute)
                requestRelativeSwitch();
            return;
        }

        case cuePointParam:
            if (value != old)
                setCuePoint (value);
            return;

        case playbackStateParam:
        {
            const int n = (int) (value * 2.0f), o = getPlaybackState();
            if (n == playing)
            {
                if (o != playing)
                    startPlayback (immediateStart.load());
                immediateStart.store (false);
            }
            else if (n == stopped)
            {
                if (o == playing || o == playingFromCue)
                {
                    stopFromParameter.store (true);
                    stopPlayback (immediateStop.load(), false);
                }
                immediateStop.store (false);
            }
            return;
        }

        case pitchStateParam:
        {
            const int k = (int) (value * 7.0f);
            if (k == 0)
            {
                if (value != old)
                    store (pitchStateParam, value);
                return;
            }
            if (k == 7)
            {
                resetPitch();
                return;
            }
            if ((k & 1) != 0)
                nudgePitchUp (k);
            else
                nudgePitchDown (k);
            if (absolute)
                requestRelativeSwitch();
            return;
        }

        case leadInParam:
        case leadOutParam:
            // Applied by the audio thread at its next block.
            storeQuietly (index, value);
            leadChanged.store (true);
            return;

        case reverseModeParam:
        {
            const bool on = value >= 0.5f;
            if (on && isExternallyControlled() && absolute && ! autoSwitchAllowed())
                return;
            store (reverseModeParam, value);
            if (on && absolute)
                requestRelativeSwitch();
            return;
        }

        case slipModeParam:
            store (slipModeParam, value);
            if (value < 0.5f)
                releaseAllSlip();
            return;

        case pioneerRestrictionsParam:
            if (value == old)
                return;
            storeQuietly (pioneerRestrictionsParam, value);
            applyPitchRange();
            applyPitchMode();
            announce (resultantPitchParam, getValue (resultantPitchParam));
            announce (pitchRangeParam, getValue (pitchRangeParam));
            announce (pitchModeParam, getValue (pitchModeParam));
            return;

        default:
            break;
    }

    if (index == pitchValueParam || index == resultantPitchParam || value == old)
        return;

    if (index == externalControlModeParam)
    {
        const int wanted = (int) (value * 3.0f);
        const int code = transition.load();
        int from = getExternalControlMode();
        if (code != 0)
            from = (code == 1 || code == 2) ? absoluteMode
                 : (code == 3 || code == 4 || code == 7) ? flexibleMode
                 : (code == 5 || code == 6 || code == 8) ? flexibleStoppedMode
                                                          : relativeMode;
        transition.store (updateControlModeTransition (from, wanted));
        return;
    }

    store (index, value);
}

//==============================================================================
void PlayerAudioProcessor::prepareToPlay (double rate, int block)
{
    sampleRate.store (rate);
    blockSize.store (block);
    transport.prepareToPlay (std::max (block, 512), rate);
    if (auto* m = getMediaSource())
        m->prepareToPlay (std::max (block, 512), rate);
    for (auto* window : { &rateSmoother, &controlSpeedAverage, &snapSpeedAverage, &snapSecondAverage })
        window->configure (rate, block);
    intervalCounter.setRate (rate);
    ramp.sampleRate = rate;
    ramp.brakeTimeMs = brakeTimeShared.load();
    ramp.startTimeMs = startTimeShared.load();
    ramp.recompute();
    waitTimer.setRate (rate);
    setPlayConfigDetails (0, 2, rate, block);
    announce (audioPlaybackSettingsParam, 0.0f);
}

void PlayerAudioProcessor::releaseResources()
{
    transport.releaseResources();
    for (auto*& c : outputChannels)
        c = nullptr;
}

//==============================================================================
void PlayerAudioProcessor::setPendingMediaSource (MediaSource* source)
{
    double length = 0.0;
    if (source != nullptr)
    {
        const double rate = sampleRate.load();
        if (rate > 0.0)
            source->prepareToPlay (std::max (blockSize.load(), 512), rate);
        length = source->getLengthMs();
    }
    pendingMediaSource.exchange (source, std::memory_order_acq_rel);
    trackLengthMs.store (length);
    loadPending.store (1, std::memory_order_release);
}

void PlayerAudioProcessor::clearPendingMediaSource()
{
    loadPending.store (0, std::memory_order_release);
    // The source that stays is the one whose length the deck shows.
    auto* staying = getMediaSource();
    trackLengthMs.store (staying != nullptr ? staying->getLengthMs() : 0.0);
    auto* taken = pendingMediaSource.exchange (emptySlot(), std::memory_order_acq_rel);
    if (taken != emptySlot() && taken != nullptr && taken != getMediaSource())
    {
        taken->releaseResources();
        delete taken;
    }
}

void PlayerAudioProcessor::adoptPendingSource (const ControlFrame* firstFrame)
{
    if (loadPending.load (std::memory_order_acquire) == 0)
        return;
    auto* next = pendingMediaSource.exchange (emptySlot(), std::memory_order_acq_rel);
    if (next == emptySlot())
        return; // the deck took it back
    loadPending.store (0, std::memory_order_release);
    if (next == getMediaSource())
        return;

    cursor.setSource (next != nullptr ? &next->getPlayedSegmentList() : nullptr);
    warping.setMediaSource (next, false);
    transport.setNextReadPosition (0);
    tracker.baseMs = tracker.offsetMs = 0.0;
    stuttering.store (false);
    mediaLooping.store (false);
    loopStartMs.store (0.0);
    loopLengthMs.store (0.0);
    trackLengthAdopted = next != nullptr ? next->getLengthMs() : 0.0;
    applyLeadInOut();
    if (tracker.synchronised)
        tracker.resynchronise (0.0);
    // Published last: once the deck sees it, the old source is no longer touched.
    mediaSource.store (next, std::memory_order_release);
    sourceAdopted.store (1, std::memory_order_release);

    if (framesPresent && firstFrame != nullptr)
    {
        const double start = firstFrame->positionMs - leadInMs;
        if (extModeInt.load() == absoluteMode)
            jumpTo (start);
        anchorControlMs = std::max (firstFrame->positionMs, 0.0);
        anchorDeckMs = tracker.position();
    }
}

void PlayerAudioProcessor::setPendingBeatGrid (const tracks::BeatGridBase& source)
{
    if (auto* old = pendingBeatGrid.exchange (nullptr, std::memory_order_acq_rel))
        old->decReferenceCount();
    auto* clone = source.clone().release();
    clone->incReferenceCount();
    trasher.add (clone);
    if (auto* old = pendingBeatGrid.exchange (clone, std::memory_order_acq_rel))
        old->decReferenceCount();
}

void PlayerAudioProcessor::adoptPendingBeatGrid() noexcept
{
    auto* next = pendingBeatGrid.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    if (next == beatGrid.load (std::memory_order_relaxed))
    {
        next->decReferenceCount();
        return;
    }
    if (auto* old = beatGrid.exchange (next, std::memory_order_acq_rel))
        old->decReferenceCount();
}

tracks::BeatGridBase* PlayerAudioProcessor::acquireBeatGrid() const noexcept
{
    auto* g = grid();
    if (g != nullptr)
        g->incReferenceCount();
    return g;
}

void PlayerAudioProcessor::releaseBeatGrid (tracks::BeatGridBase* g) noexcept
{
    if (g != nullptr)
        g->decReferenceCount();
}

double PlayerAudioProcessor::gridPositionFor (double positionMs, int resolution) const
{
    auto* g = grid();
    if (g == nullptr || g->isEmpty())
        return positionMs;
    return g->getNearestBeat (positionMs, resolution, 0.0);
}

double PlayerAudioProcessor::quantizePosition (int resolution, double offset) const
{
    if (isLoadPending())
        return 0.0;
    auto* g = grid();
    const double p = trackPosition();
    if (g == nullptr || g->isEmpty())
        return 0.0;
    return g->getNearestBeat (p, resolution, offset) - p;
}

//==============================================================================
void PlayerAudioProcessor::setDisplayCallback (DisplayCallback function, void* data, int intervalSamples) noexcept
{
    displayCallback.store (nullptr);
    displayData.store (data);
    displayInterval.store (intervalSamples);
    displayCallback.store (function);
}

void PlayerAudioProcessor::setPlayerCallback (PlayerCallback function, void* data) noexcept
{
    playerCallback.store (nullptr);
    playerData.store (data);
    playerCallback.store (function);
}

//==============================================================================
bool PlayerAudioProcessor::isPlaying() const noexcept
{
    const int s = getPlaybackState();
    return s == playing || s == playingFromCue;
}

bool PlayerAudioProcessor::isReverse() const
{
    if (reverseQueued.load())
        return reverseQueuedDirection.load();
    return isOn (reverseModeParam);
}

double PlayerAudioProcessor::trackPosition() const noexcept
{
    return stuttering.load() ? trackedPositionMs.load() : elapsedMs.load();
}

double PlayerAudioProcessor::getElapsedPosition() const noexcept
{
    if (isLoadPending())
        return 0.0;
    return trackPosition();
}

double PlayerAudioProcessor::getPlayedFraction (bool withLead) const noexcept
{
    const double length = getTrackLengthMs();
    if (length <= 0.0)
        return 0.0;
    const double p = getElapsedPosition();
    if (! withLead)
        return p / length;
    return (p + getLeadInMs()) / (getLeadInMs() + getLeadOutMs() + length);
}

void PlayerAudioProcessor::setTrackGainDb (double dB)
{
    const float value = normalizeTrackGain (juce::jlimit (-12.0, 12.0, dB));
    if (value != getValue (gainParam))
        store (gainParam, value);
}

bool PlayerAudioProcessor::isStandingStill() const noexcept
{
    if (isExternallyControlled())
        return controlStanding.load();
    if (! held.load() && ! followerRunning.load())
        return ! isPlaying();
    if (held.load() || lastTouched.load())
        return std::abs (lastAppliedSpeed.load()) <= 0.001;
    return false;
}

void PlayerAudioProcessor::flushPendingAction (bool execute) noexcept
{
    if (actionPending.load() || waitRunning.load())
        flushRequest.store (execute ? flushExecute : flushDrop);
}

void PlayerAudioProcessor::flushAction (FlushRequest request) noexcept
{
    flushRequest.store (request);
}

void PlayerAudioProcessor::mirrorAction() noexcept
{
    const bool set = actionSlot.isSet();
    pendingActionKind.store ((int) actionSlot.getActive().action);
    actionPending.store (set);
    waitRunning.store (waitTimer.isActive());
    pendingActionClock.store (set ? actionSlot.getActive().clock : nullptr);
}

void PlayerAudioProcessor::clearCueState()
{
    if (getState (cueStateParam, 2) > 0)
        store (cueStateParam, 0.0f);
}

int PlayerAudioProcessor::getQueuedOffsetCount()
{
    CORE_ASSERT_MESSAGE_THREAD;
    std::lock_guard<std::mutex> lock (offsetQueueLock);
    return (int) backQueue.size();
}

double PlayerAudioProcessor::getQueuedOffsetSum()
{
    CORE_ASSERT_MESSAGE_THREAD;
    std::lock_guard<std::mutex> lock (offsetQueueLock);
    double sum = 0.0;
    for (const auto& e : backQueue)
        sum += e.offsetMs;
    return sum;
}

//==============================================================================
void PlayerAudioProcessor::setExternalFrames (const ControlFrame* frames, int count, bool present) noexcept
{
    externalFrames = frames;
    externalFrameCount = count;
    framesPresent = present && frames != nullptr && count > 0;
}

void PlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    RenderingScope scope (this);
    const int numFrames = buffer.getNumSamples();
    const int channels = std::min (16, std::max (buffer.getNumChannels(), 2));
    for (int c = 0; c < channels && c < buffer.getNumChannels(); ++c)
        outputChannels[c] = buffer.getWritePointer (c);
    workBuffer.setDataToReferTo (outputChannels, std::min (2, buffer.getNumChannels()), numFrames);
    for (int c = 2; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numFrames);
    writeOffset = 0;
    ramp.sampleRate = sampleRate.load();
    ramp.brakeTimeMs = brakeTimeShared.load();
    ramp.startTimeMs = startTimeShared.load();
    ramp.recompute();
    if (leadChanged.exchange (false))
        applyLeadInOut();

    // What the message thread handed over
    adoptPendingSource (framesPresent ? externalFrames : nullptr);
    adoptPendingBeatGrid();
    takeLoopRequest();

    // Slip return
    slipReturnJustRan = false;
    if (slipReturnRequested.exchange (false))
    {
        releaseSlip (slipJump);
        slipReturnJustRan = true;
        if (loopOffWithSlipReturn.exchange (false))
            disableLoop();
    }

    warping.setCursor (&cursor);

    // Gain
    const float g = (float) std::pow (10.0, getTrackGainDb() / 20.0);
    if (g != transport.getGain())
        transport.setGain (g);

    // Flush request, after taking a newly queued action over
    actionSlot.takeQueued (waitTimer);
    const int flush = flushRequest.exchange (flushNone);
    if (flush != flushNone)
    {
        waitTimer.reset();
        if (flush == flushJumpOnly)
            actionSlot.executeJumpOnly();
        else if (flush == flushExecute && actionSlot.isSet())
            actionSlot.execute();
        actionSlot.clear();
        mirrorAction();
    }

    // Wait
    if (! waitTimer.isActive() && actionSlot.isSet())
        actionSlot.computeWait (actionSlot.clockFor (*this), waitTimer);
    mirrorAction();

    const float waiting = waitTimer.isActive() ? 1.0f : 0.0f;
    if (waiting != getValue (waitQuantizeParam))
        store (waitQuantizeParam, waiting);

    // Segments
    const double rate = sampleRate.load();
    auto runFrame = [this, rate] (ControlFrame& frame, int r) {
        if (waitTimer.isActive() && r > 0)
        {
            double duration = r * 1000.0 / rate;
            if (waitTimer.consume (duration))
            {
                const int m = juce::jlimit (0, r, (int) std::lround (duration * rate / 1000.0));
                renderSegment (m, frame);
                if (actionSlot.isSet())
                    actionSlot.execute();
                mirrorAction();
                if (getValue (waitQuantizeParam) != 0.0f)
                    store (waitQuantizeParam, 0.0f);
                frame.positionMs += m * frame.speed * 1000.0 / rate;
                setLoopAdjustMode (getLoopAdjustMode());
                renderSegment (r - m, frame);
                return;
            }
        }
        renderSegment (r, frame);
    };

    if (framesPresent)
    {
        int done = 0;
        for (int i = 0; i < externalFrameCount && done < numFrames; ++i)
        {
            ControlFrame frame = externalFrames[i];
            const int r = std::min (frame.frames, numFrames - done);
            runFrame (frame, r);
            done += r;
        }
        if (done < numFrames)
        {
            ControlFrame frame = externalFrames[externalFrameCount - 1];
            runFrame (frame, numFrames - done);
        }
    }
    else
    {
        staticFrame = ControlFrame {};
        runFrame (staticFrame, numFrames);
    }

    // Key lock output
    {
        bool locked;
        if (transport.isPlaying())
            locked = warping.isKeyLocked();
        else
            locked = warping.keepsPitchAt (warping.getWarpMode(), (float) effectiveRate.load());
        const float v = locked ? 1.0f : 0.0f;
        if (v != getValue (keylockParam))
            store (keylockParam, v);
    }

    // Position and end of track
    int targetState = stopped;
    bool endOfTrack = false;
    positionAndEnd (numFrames, targetState, endOfTrack);

    updateTempoDisplay();
    if (targetState != getPlaybackState())
    {
        if (endOfTrack)
        {
            stopFromParameter.store (true);
            stopPlayback (true, false);
        }
        else
        {
            setParameter (playbackStateParam, (float) targetState / 2.0f);
        }
    }
    warping.setCursor (nullptr);
    if (framesPresent)
        updateOutOfSync();
    stutterEnded.store (false);
    brakeJustFinished = false;
}
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
