#pragma once

// The audio engine of one deck: plays a media source through the warping
// source and the reversible transport, with pitch and key lock, cue, loops,
// quantized jumps, slip, brake and start ramps, jog wheels and the external
// control modes. It is also the deck's beat clock and the target of its
// quantized actions.
//
// Threads. The deck drives it from the message thread through parameters
// and the control operations; the session graph calls processBlock on the
// audio thread. Nothing is locked between them except the timed-offset back
// queue, which the audio thread only tries. Hand-overs:
//  - parameters: relaxed atomic floats of the parameter table;
//  - media source and beat grid: pending slots exchanged atomically; the
//    audio thread never deletes either (old grids go to the trasher, old
//    sources back to the deck, which deletes them on the message thread);
//  - seek requests and loop records: a whole record is written, then
//    published by a release store of its state byte; the audio thread's own
//    requests (a fired jump, the end of the track) use a record of its own;
//  - change messages sent while rendering go through the polled updater and
//    reach the listeners on the message thread.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_BeatGridTrasher.h>
#include <druvo/deck_engine/druvo_ControlFrame.h>
#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/base/druvo_PlaybackState.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck_engine/druvo_Predictor.h>
#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>
#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
/** A loop as the deck's loop controller hands it over. */
struct LoopRecord
{
    double startMs = 0.0;
    double lengthMs = 0.0;
    bool enabled = false;
    bool quantized = false;
    double activationMs = 0.0;
    bool seamless = false;
    double foldPeriodMs = 0.0;
    int resolution = resolutionNone;
    bool jump = false;
};

/** What a jog wheel or similar controller reports (filled by the deck's player callback). */
struct ControllerState
{
    enum Mode { defaultMode = 0, scratchMode = 1, searchMode = 2, bendMode = 3 };
    double positionMs = 0.0;
    double speed = 0.0;
    bool hasPosition = false;
    bool touched = false;
    bool moving = false;
    double timestampMs = 0.0;
    int mode = defaultMode;
};


/** A single record handed from one writer thread to the audio thread whole:
    the writer fills it and publishes it with a release store; the reader
    claims it (so the writer cannot overwrite it while it is copied), copies
    it and gives it back or empties it. */
template <class T>
class PublishedRecord
{
public:
    /** Writer thread. Waits only while the reader copies the record (a few instructions). */
    void publish (const T& value) noexcept
    {
        for (;;)
        {
            std::uint8_t s = state.load (std::memory_order_acquire);
            if (s == claimed)
                continue;
            if (state.compare_exchange_weak (s, writing, std::memory_order_acquire))
                break;
        }
        record = value;
        state.store (published, std::memory_order_release);
    }

    /** Writer thread: withdraws a published record. */
    void withdraw() noexcept
    {
        for (;;)
        {
            std::uint8_t s = state.load (std::memory_order_acquire);
            if (s == claimed)
                continue;
            if (s == empty || state.compare_exchange_weak (s, empty, std::memory_order_acq_rel))
                return;
        }
    }

    bool isPending() const noexcept { return state.load (std::memory_order_acquire) == published; }

    /** Reader: copies a published record; it stays published when keep, else it is emptied. */
    bool read (T& out, bool keep) noexcept
    {
        std::uint8_t s = published;
        if (! state.compare_exchange_strong (s, claimed, std::memory_order_acquire))
            return false;
        out = record;
        state.store (keep ? published : empty, std::memory_order_release);
        return true;
    }

private:
    enum : std::uint8_t { empty, writing, published, claimed };
    std::atomic<std::uint8_t> state { empty };
    T record {};
};

/** The deck's start and brake ramps and the glide after a released scratch. */
struct StartBrakeRamp
{
    double sampleRate = 44100.0;
    bool glideActive = false;
    double glideSlope = 0.0;
    double brakeTargetOffset = 2.0;
    bool brakeActive = false;
    int brakeProgress = 0;
    int brakeLength = 0;
    double brakeTimeMs = 0.0;
    double brakeStartValue = 0.0;
    bool startActive = false;
    int startProgress = 0;
    int startLength = 0;
    double startTimeMs = 0.0;
    double startTarget = 2.0;

    static int lengthFor (double ms, double rate) noexcept;
    void recompute() noexcept;
    /** Advances the brake; returns the number of frames it covered (0 when inactive). */
    int brakeStep (double& rate, int frames) noexcept;
    int startStep (double& rate, double target, int frames) noexcept;
    /** True while the glide runs. */
    bool glideStep (double& rate, double target, double base, double previousSpeed, int frames) noexcept;
    void beginBrake() noexcept;
    void beginStart() noexcept;
};

/** Moves the deck toward a target position at a bounded rate (holding, external control). */
struct ScratchFollower
{
    ScratchFollower() : predictor (0.0, 0.1, 0.2) {}
    bool running = false;
    int kindA = 0, kindB = 0;
    double accumulatedMs = 0.0;
    double targetMs = 0.0;
    double lowerMs = 0.0;
    double spanMs = 0.0;
    double previousTargetMs = 0.0;
    SimplePredictor predictor;

    void start (double positionMs, int a, int b) noexcept;
    void stop() noexcept { running = false; accumulatedMs = 0.0; }
    /** The rate that reaches the target from current within intervalMs. */
    double rateFor (double currentMs, double intervalMs) noexcept;
};

/** Where the deck is while the source position alone does not say it (stutter, scratch, external control). */
struct PositionTracker
{
    bool synchronised = false;
    double baseMs = 0.0;
    double offsetMs = 0.0;
    bool reverse = false;
    double lastDeltaMs = 0.0;
    double lastPositionMs = 0.0;

    void resynchronise (double positionMs) noexcept { synchronised = true; baseMs = positionMs; offsetMs = 0.0; }
    void rebase (double positionMs) noexcept { baseMs = positionMs; offsetMs = 0.0; }
    double position() const noexcept { return baseMs + offsetMs; }
};

class PlayerAudioProcessor : public DruvoAudioProcessor, public BeatClock, public QuantizedActionTarget
{
public:
    /** Parameter indices, in registration order. */
    enum Parameter : int
    {
        pitchModeParam,
        pitchRangeParam,
        pitchValueParam,
        vinylModeParam,
        slipModeParam,
        slipIsRunningParam,
        bpmParam,
        cueStateParam,
        playbackStateParam,
        bendStateParam,
        cuePointParam,
        pitchStateParam,
        pitchBendParam,
        resultantPitchParam,
        reverseModeParam,
        externalControlModeParam,
        relativeModeOutOfSyncParam,
        keylockParam,
        leadInParam,
        leadOutParam,
        loopingModeParam,
        externallyControlledParam,
        gainParam,
        audioPlaybackSettingsParam,
        relativeModeWithPosTrackingParam,
        loopChangedParam,
        waitQuantizeParam,
        loopAdjustModeParam,
        pioneerRestrictionsParam,
        loopInIsCuePointParam,
        loopAdjustingParam,
        parameterCount
    };

    enum PlaybackState { playing = 0, stopped = 1, playingFromCue = 2 };
    enum CueState { cueIdle = 0, cueHeld = 1, cueArmed = 2 };
    enum ExternalMode { absoluteMode = 0, relativeMode = 1, flexibleMode = 2, flexibleStoppedMode = 3 };
    enum SlipReason { slipLoop = 0, slipReverse = 1, slipScratch = 2, slipJump = 3 };
    enum FlushRequest { flushNone = 0, flushExecute = 1, flushJumpOnly = 2, flushDrop = 3 };

    static constexpr int numPitchRanges = 7;
    static constexpr double pitchRanges[numPitchRanges] { 0.04, 0.06, 0.08, 0.10, 0.16, 0.32, 1.0 };
    static constexpr double changeEpsilon = 2.220446049250313e-16;

    /** The rate of a view or player callback installed by the deck. */
    using DisplayCallback = double (*) (void* data);
    using PlayerCallback = bool (*) (void* data, ControllerState& state);

    explicit PlayerAudioProcessor (StretchEngineFactory engines = createRubberBandEngine);
    ~PlayerAudioProcessor() override;

    // juce::AudioProcessor
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isOutputChannelStereoPair (int index) const override { return index == 0; }
    void setParameter (int index, float value) override;

    // Process-wide values the deck and the session graph set.
    static std::atomic<float> bendAmount;              // 0.04 until the deck sets it
    static std::atomic<bool> automaticModeSwitching;   // on until the setting is read
    static std::atomic<bool> scratchInKeyLockModes;    // on until the setting is read
    /** The shared beat grid without beats. */
    static const tracks::BeatGridBase& sharedEmptyGrid();

    float getValue (int index) const noexcept { return parameters.getValue (index); }
    /** The integer state of an enumeration parameter of `steps` steps. */
    int getState (int index, int steps) const noexcept;
    PlaybackState getPlaybackState() const noexcept { return playbackStateOf<PlaybackState> (getValue (playbackStateParam)); }
    bool isOn (int index) const noexcept { return parameters.getValue (index) >= 0.5f; }

    //==============================================================================
    // Media and grids (message thread unless stated)
    void setPendingMediaSource (MediaSource* source);
    void clearPendingMediaSource();
    MediaSource* getMediaSource() const noexcept { return mediaSource.load (std::memory_order_acquire); }
    bool isLoadPending() const noexcept { return loadPending.load (std::memory_order_acquire) != 0; }
    bool isStuttering() const noexcept { return stuttering.load (std::memory_order_relaxed); }
    double getTrackLengthMs() const noexcept { return trackLengthMs.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getBlockSize() const noexcept { return blockSize.load (std::memory_order_relaxed); }

    /** The load hand-shake bytes the deck object lowers and raises while it changes the source. */
    std::atomic<std::uint8_t> loadConfirmed { 1 };
    std::atomic<std::uint8_t> sourceAdopted { 1 };

    void setPendingBeatGrid (const tracks::BeatGridBase& grid);
    /** Audio thread, before rendering (also done by processBlock). */
    void adoptPendingBeatGrid() noexcept;
    tracks::BeatGridBase* acquireBeatGrid() const noexcept;
    static void releaseBeatGrid (tracks::BeatGridBase* grid) noexcept;
    BeatGridTrasher& getBeatGridTrasher() noexcept { return trasher; }

    double gridPositionFor (double positionMs, int resolution) const;
    double quantizePosition (int resolution, double offset) const;

    //==============================================================================
    // Callbacks
    void setDisplayCallback (DisplayCallback function, void* data, int intervalSamples) noexcept;
    void setDisplayInterval (int intervalSamples) noexcept { displayInterval.store (intervalSamples); }
    void setPlayerCallback (PlayerCallback function, void* data) noexcept;

    /** Stops the deck made because its streamed file's reads failed (it ran
        dry at its last good frame): a count the deck compares, and the error
        of the last one (core::StreamHealth codes). Any thread. */
    std::uint32_t getReadFailureStops() const noexcept { return readFailureStops.load (std::memory_order_acquire); }
    int getReadFailureError() const noexcept { return readFailureError.load (std::memory_order_acquire); }

    //==============================================================================
    // Queries
    bool isPlaying() const noexcept;
    bool isCueing() const noexcept { return getState (cueStateParam, 2) == cueHeld; }
    bool isReverse() const override;
    bool isReverseParameterSet() const noexcept { return isOn (reverseModeParam); }
    bool isExternallyControlled() const noexcept { return isOn (externallyControlledParam); }
    bool isSlipRunning() const noexcept { return isOn (slipIsRunningParam); }
    bool hasPioneerRestrictions() const noexcept { return isOn (pioneerRestrictionsParam); }
    int getVinylMode() const noexcept { return getState (vinylModeParam, 1); }
    int getExternalControlMode() const noexcept { return getState (externalControlModeParam, 3); }
    int getLoopAdjustMode() const noexcept { return getState (loopAdjustModeParam, 2); }
    bool isHeldOrScratching() const noexcept { return held.load() || followerRunning.load(); }
    bool isHeld() const noexcept { return held.load(); }
    bool isInsideLoop() const noexcept { return insideLoop.load(); }
    /** The media source plays the active loop (the audio thread's view). */
    bool isLooping() const noexcept { return mediaLooping.load(); }
    double getElapsedPosition() const noexcept;
    double getPositionWithLeadIn() const noexcept { return getElapsedPosition() + getLeadInMs(); }
    double getPlayedFraction (bool withLead) const noexcept;
    double getTrackGainDb() const noexcept { return (double) (getValue (gainParam) * 100.0f) - 12.0; }
    static float normalizeTrackGain (double dB) noexcept { return (float) ((dB + 12.0) / 100.0); }
    void setTrackGainDb (double dB);
    double getSlipPosition() const noexcept { return slipBaseMs.load() + slipOffsetMs.load(); }
    core::TimeRange getLoopRange() const noexcept { return { loopStartMs.load(), loopLengthMs.load() }; }
    bool isStandingStill() const noexcept;
    bool isHeldOrTouched() const noexcept { return held.load() || (followerRunning.load() && lastTouched.load()); }
    bool canHold() const noexcept { return getVinylMode() == 0 && ! isExternallyControlled(); }
    BeatClock* getPendingActionClock() const noexcept { return pendingActionClock.load(); }
    /** Whether the last block's external control allows scratching. Audio thread. */
    bool mayControlScratch() const noexcept { return controlMayScratch; }
    void flushPendingAction (bool execute) noexcept;
    void requestClockResync() noexcept { clockResync.store (true); }
    void cancelClockResync() noexcept { clockResync.store (false); }
    static void acknowledgeClockResync (PlayerAudioProcessor* processor) noexcept { processor->clockResync.store (false); }
    void clearCueState();
    double getLeadInMs() const noexcept { return getValue (leadInParam) * 60000.0; }
    double getLeadOutMs() const noexcept { return getValue (leadOutParam) * 60000.0; }
    /** True while a quantized action waits (the audio thread's view). */
    bool isActionPending() const noexcept { return actionPending.load(); }
    bool isWaitRunning() const noexcept { return waitRunning.load(); }
    std::uint8_t getCueEnabled() const noexcept { return cueEnabled.load(); }

    //==============================================================================
    // Pitch, tempo and sync
    void setTempo (double faderPosition);
    double getTempoReference() const noexcept { return pitchFader.load(); }
    double getRatioFaderPosition() const noexcept { return heardRatioFader.load(); }
    void nudgePitchUp (int kind);
    void nudgePitchDown (int kind);
    void resetPitch();
    void bend (double amount);
    double getPitchRatio() const noexcept { return roundTo5 (heardRate.load()); }
    double getResultantPitch() const noexcept { return roundTo5 (heardRatio.load()); }
    double getRate() const noexcept { return std::abs (effectiveRate.load()); }
    double getEffectiveRate() const noexcept { return effectiveRate.load(); }
    int getPitchRangeIndex() const noexcept { return getState (pitchRangeParam, 6); }
    static core::TimeRange getPitchRangeBounds (int index) noexcept;
    double getMinRatio() const noexcept { return minRatio.load(); }
    double getMaxRatio() const noexcept { return maxRatio.load(); }
    /** The pitch ratio of a fader position in the current range. */
    double ratioForFader (double f) const noexcept { return minRatio.load() + (1.0 - f) * (maxRatio.load() - minRatio.load()); }
    double faderForRatio (double ratio) const noexcept;
    int selectPitchRange (double ratio) const noexcept;
    bool isPitchRangeAllowed (int index) const noexcept;
    int nextAllowedPitchRange (int wanted) const noexcept;
    bool isRatioWithinRange (int index) const noexcept;
    bool isPitchModeAllowed (int mode) const noexcept;
    int nextAllowedPitchMode (int wanted) const noexcept;
    void applyPitchRange();
    void applyPitchMode();
    /** Audio thread. */
    void applyPitch (bool toSource);
    void applyRate (double rate, bool addToSmoother, int frames);
    double getTempoAt (double positionMs) const;
    double getPitchedTempoAt (double positionMs, double factor) const { return getTempoAt (positionMs) * factor; }
    void updateTempoDisplay();
    void setBaseTempo (double bpm);
    static double roundTo5 (double x) noexcept { return std::round (std::abs (x) * 100000.0) / 100000.0; }

    // BeatClock
    double msToPreviousBeat (int resolution, double offset) const override;
    double msToNextBeat (int resolution, double offset) const override;
    double msToNearestBeat (int resolution, double offset) const override;
    double getTempo (bool withoutBend) const override { return withoutBend ? tempoWithoutBend.load() : tempoHeard.load(); }
    bool isRunning() const override;
    bool hasTempoChanged() const override;
    using BeatClock::syncTo;
    bool syncTo (BeatClock& other) override { return syncTo (other, false, tracks::BeatGridBase::oneBeat, false); }
    bool syncTo (BeatClock& other, bool tempoOnly, int resolution, bool withoutBend);
    double beatDistancePrevious (int resolution, double offset) const;
    double beatDistanceNext (int resolution, double offset) const;
    /** Audio thread (session graph). */
    void copyStateFrom (PlayerAudioProcessor& other);

    //==============================================================================
    // Transport, cue, seeking
    void startPlayback (bool immediate);
    void stopPlayback (bool immediate, bool noFade);
    void requestImmediateStart() noexcept { immediateStart.store (true); }
    void requestImmediateStop() noexcept { immediateStop.store (true); }
    void setCuePoint (double fraction);
    void seekToCuePoint (bool deferred);
    void setCueEnabled (bool enabled);
    void requestSeek (double positionMs, bool keepMode, bool deferred, bool keepSlip);
    void seekTo (double positionMs, int resolution, bool slipJump);
    void startQuantized (double positionMs, int resolution, BeatClock* clock);
    /** Audio thread. */
    void jumpTo (double positionMs);
    void pushTimedEvent (double offsetMs, int kind, int subKind);
    bool beginHold();
    void endHold() noexcept { held.store (false); }

    // Loops
    void setLoop (const LoopRecord& record);
    int setLoopAdjustMode (int mode);
    void endLoopAdjust();
    void adjustLoop (double deltaMs, int which);
    void adjustLoopBy (const ControllerState& state, int which);
    void enableLoop();
    void disableLoop();

    // Slip, stutter, reverse
    void holdSlip (int reason);
    void releaseSlip (int reason);
    void releaseAllSlip();
    void requestSlipReturn();
    bool startStutter (bool fromControl);
    void stopStutter();
    void setReverse (bool reverse, int resolution);

    void resetForLoad (bool resetCuePoint, bool restoreExternalMode, bool resetPitchToo);

    // QuantizedActionTarget (audio thread)
    void executeJump (double positionMs) override;
    void executeStart() override;
    void activateLoopAt (double positionMs) override;
    void applyReverse (bool reverse) override;

    //==============================================================================
    // Rendering (audio thread)
    void setExternalFrames (const ControlFrame* frames, int count, bool present) noexcept;
    void renderSegment (int frames, ControlFrame& frame);
    void applyLeadInOut();
    void setStartTime (double ms);
    void setBrakeTime (double ms);
    const StartBrakeRamp& getRamp() const noexcept { return ramp; }
    /** The ramp lengths (frames) for the times set last, at the prepared rate. */
    int getBrakeLength() const noexcept { return StartBrakeRamp::lengthFor (brakeTimeShared.load(), sampleRate.load()); }
    int getStartLength() const noexcept { return StartBrakeRamp::lengthFor (startTimeShared.load(), sampleRate.load()); }
    WarpingAudioSource& getWarpingSource() noexcept { return warping; }
    ReversibleAudioTransportSource& getTransport() noexcept { return transport; }
    double getWorkingPositionMs() const noexcept { return elapsedMs.load(); }
    /** The last controller state the player callback filled. */
    const ControllerState& getLastControllerState() const noexcept { return lastController; }
    bool isScratchFollowerRunning() const noexcept { return followerRunning.load(); }

    //==============================================================================
    // External control
    static int updateControlModeTransition (int from, int to) noexcept;
    /** Any thread. Asks the control input's next segment to restart at the
        control's start, as a control restart gesture does; the next segment
        without control input drops the request. */
    void requestRestart() noexcept { restartRequested.store (true, std::memory_order_release); }
    bool isRestartRequested() const noexcept { return restartRequested.load (std::memory_order_acquire); }
    void setSavedExternalMode (int mode) noexcept { savedExtMode.store (mode); }
    int getSavedExternalMode() const noexcept { return savedExtMode.load(); }
    int getPendingTransition() const noexcept { return transition.load(); }
    int getModeInUse() const noexcept { return extModeInt.load(); }
    void goAbsolute();
    bool setRateFromControl (double speed);
    void adoptRate (bool fromSpeedOne);
    void setRateRatio (double speed);
    void applyControlSpeed (double speed, bool average, int frames);
    void updateOutOfSync();
    /** The control channel's position-tracking flag, set by the session graph before a block. */
    void setPositionTracking (bool on) noexcept { positionTrackingFlag.store (on); }
    bool isControlIdle() const noexcept { return controlIdle.load(); }
    bool isWaitingForRestart() const noexcept { return waitForRestart; }
    double getAnchorControlMs() const noexcept { return anchorControlMs; }
    double getAnchorDeckMs() const noexcept { return anchorDeckMs; }

    /** Whether automatic switching may act now. */
    bool autoSwitchAllowed() const noexcept { return ! resetting.load() && automaticModeSwitching.load(); }

    struct TimedOffset
    {
        double offsetMs = 0.0;
        std::uint8_t kind = 0;
        std::uint8_t subKind = 0;
    };
    /** The entries waiting in the back queue (message thread; for tests). */
    int getQueuedOffsetCount();
    double getQueuedOffsetSum();

private:
    struct SeekRequest
    {
        double targetMs = 0.0;
        bool keepSlip = false;
        bool deferred = false;
    };

    struct Announcer final : MacFriendlyAsyncUpdater
    {
        explicit Announcer (PlayerAudioProcessor& p) : owner (p) {}
        void handleAsyncUpdate() override;
        PlayerAudioProcessor& owner;
    };

    struct IntervalCounter
    {
        int periodMs = 1000;
        int periodFrames = 44100;
        int elapsedFrames = 0;
        void setRate (double rate) noexcept { periodFrames = (int) std::lround (rate * periodMs / 1000.0); elapsedFrames = 0; }
        bool advance (int frames) noexcept
        {
            elapsedFrames += frames;
            if (elapsedFrames < periodFrames)
                return false;
            elapsedFrames = 0;
            return true;
        }
    };

    friend struct Announcer;

    bool onRenderingThread() const noexcept;
    /** Stores and announces a parameter. */
    void store (int index, float value);
    /** Stores a parameter without announcing it. */
    void storeQuietly (int index, float value) noexcept { parameters.setValue (index, value); }
    void notify (int index) { announce (index, parameters.getValue (index)); }
    void announce (int index, float value);

    void requestRelativeSwitch() noexcept;
    void pressCue();
    void releaseCue();
    void cueOnStopRule();
    double trackPosition() const noexcept;
    double positionForClock() const noexcept;
    bool inLoopRange (double positionMs, double widen) const noexcept;
    void flushAction (FlushRequest request) noexcept;
    void mirrorAction() noexcept;
    bool pendingIs (QuantizedActionSlot::Action a) const noexcept { return pendingActionKind.load() == (int) a; }
    tracks::BeatGridBase* grid() const noexcept { return beatGrid.load (std::memory_order_acquire); }

    // Rendering steps
    void adoptPendingSource (const ControlFrame* firstFrame);
    void takeLoopRequest();
    void renderAudio (int frames);
    void runTimedOffsets (double& position, bool& moved, bool& loopShifted);
    bool loopActivation();
    void jogAndScratch (const ControllerState& state, bool stateValid, double segmentMs, int frames);
    int controllerStateMode (const ControllerState& state) const noexcept;
    void ramps (int frames);
    void positionAndEnd (int blockFrames, int& targetState, bool& endOfTrack);
    void runPendingActionForStop();
    void externalSegmentStart (ControlFrame& frame, int frames);
    void externalSegment (ControlFrame& frame, int frames);
    void externalSegmentEnd (const ControlFrame& frame);
    void retakeAnchors (const ControlFrame& frame);
    void performTransition (const ControlFrame& frame);
    void standStill();
    void beginScratch (double positionMs, int kindA, int kindB);
    void scratchFromEvent (const ControllerState& state);
    void scratchStep (const ControllerState& state, double segmentMs, int frames);
    void endScratch (bool resume, bool releaseSlipHold);
    void jogBend (const ControllerState& state);
    void setWarpRate (double rate, bool transportRunning);

    //==============================================================================
    // Owned objects, in construction order
    MovingAverage rateSmoother { 1800 };
    MovingAverage controlSpeedAverage { 100 };
    MovingAverage snapSpeedAverage { 100 };
    MovingAverage snapSecondAverage { 100 };

    std::mutex offsetQueueLock;             // guards backQueue and dropBackQueue's effect
    std::vector<TimedOffset> frontQueue, backQueue;
    std::atomic<bool> dropBackQueue { false };

    juce::AudioSampleBuffer workBuffer; // refers to the output channels while a block renders
    IntervalCounter intervalCounter;

    std::atomic<tracks::BeatGridBase*> beatGrid { nullptr };
    std::atomic<tracks::BeatGridBase*> pendingBeatGrid { nullptr };
    BeatGridTrasher trasher;

    QuantizedActionSlot actionSlot { *this };
    QuantizedWaitTimer waitTimer;

    WarpingAudioSource warping;
    ReversibleAudioTransportSource transport { &warping, 0.0 };
    StartBrakeRamp ramp;

    bool allowedRanges[numPitchRanges] { false, true, false, true, true, false, true };
    bool allowedModes[3] { true, true, false };

    float* outputChannels[17] {};
    ScratchFollower follower;
    PositionTracker tracker;
    PlayerAudioCursor cursor;

    Announcer announcer { *this };
    std::atomic<std::uint32_t> pendingAnnouncements { 0 };
    std::atomic<float> announcedValues[parameterCount] {};

    //==============================================================================
    // State
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 128 };

    std::atomic<MediaSource*> mediaSource { nullptr };
    std::atomic<MediaSource*> pendingMediaSource;
    std::atomic<std::uint8_t> loadPending { 0 };
    std::atomic<double> trackLengthMs { 0.0 };
    std::atomic<double> elapsedMs { 0.0 };
    std::atomic<double> trackedPositionMs { 0.0 };
    std::atomic<bool> stuttering { false };
    std::atomic<double> loopStartMs { 0.0 }, loopLengthMs { 0.0 };
    std::atomic<bool> mediaLooping { false };

    PublishedRecord<LoopRecord> loopRequest;
    LoopRecord activeLoop;
    bool activeLoopPending = false;
    std::atomic<bool> insideLoop { false };

    PublishedRecord<SeekRequest> seekRequest;  // message thread → audio thread
    SeekRequest ownSeek;                       // the audio thread's own
    bool ownSeekPending = false;
    std::atomic<bool> jumpKeepsSlip { false };

    std::atomic<double> slipBaseMs { 0.0 }, slipOffsetMs { 0.0 };
    std::atomic<std::uint8_t> slipHolds { 0 };

    std::atomic<bool> held { false }, playAfterHold { false };
    std::atomic<bool> playAfterScratch { false };
    std::atomic<std::uint8_t> cueEnabled { 1 };

    std::atomic<int> flushRequest { flushNone };
    std::atomic<bool> slipReturnRequested { false }, loopOffWithSlipReturn { false };
    bool slipReturnJustRan = false;

    std::atomic<DisplayCallback> displayCallback { nullptr };
    std::atomic<void*> displayData { nullptr };
    std::atomic<int> displayInterval { 1024 };
    std::atomic<PlayerCallback> playerCallback { nullptr };
    std::atomic<void*> playerData { nullptr };

    std::atomic<bool> clockResync { false };
    std::atomic<bool> immediateStart { false }, immediateStop { false };
    std::atomic<bool> stopFromParameter { false };
    std::atomic<bool> startRampRequested { false }, brakeRequested { false }, cancelBrakeRequested { false };
    bool brakeFinished = false;      // audio thread: stop at the next segment
    bool brakeJustFinished = false;  // audio thread: for the target state
    std::atomic<bool> stutterEnded { false };
    std::atomic<std::uint32_t> readFailureStops { 0 };
    std::atomic<int> readFailureError { 0 };
    std::atomic<bool> stutterStartRequested { false }, stutterStopRequested { false };
    std::atomic<bool> resetting { false };
    std::atomic<bool> leadChanged { false };
    std::atomic<double> startTimeShared { 0.0 }, brakeTimeShared { 0.0 };
    std::atomic<bool> actionPending { false };
    std::atomic<int> pendingActionKind { 0 };     // the audio thread's action, for the message thread
    std::atomic<bool> waitRunning { false };
    std::atomic<bool> reverseQueued { false }, reverseQueuedDirection { false };
    std::atomic<BeatClock*> pendingActionClock { nullptr };
    std::atomic<bool> followerRunning { false };
    std::atomic<bool> lastTouched { false };
    std::atomic<double> lastAppliedSpeed { 0.0 };

    // Rate state
    std::atomic<double> minRatio { 0.96 }, maxRatio { 1.04 };
    std::atomic<double> pitchFader { 0.5 };
    std::atomic<double> effectiveRate { 1.0 }, ownRate { 1.0 }, pitchRatioSigned { 1.0 };
    std::atomic<double> heardRate { 1.0 }, heardRatio { 1.0 };
    std::atomic<double> heardRateFader { 0.5 }, heardRatioFader { 0.5 };
    std::atomic<double> tempoHeard { 0.0 }, tempoWithoutBend { 0.0 }, baseTempo { 0.0 };
    std::atomic<int> tempoChanged { 0 };
    bool scratchJustEnded = false;

    // Rendering state (audio thread)
    const ControlFrame* externalFrames = nullptr;
    int externalFrameCount = 0;
    bool framesPresent = false;
    ControlFrame staticFrame;
    int writeOffset = 0;
    ControllerState lastController, controllerStart;
    bool controllerValid = false;
    double trackerStartMs = 0.0;
    bool loopAdjustRemembered = false;
    ControllerState loopAdjustState;
    bool bendFromJog = false;
    bool glideRunning = false;
    bool glidePassedZero = false;
    double glideBase = 0.0, glidePrevious = 0.0;
    bool scratchResume = false;
    bool stutterFromControlRunning = false;
    ControllerState stutterState;
    bool previousReverse = false;
    double trackLengthAdopted = 0.0; // the length of the source the audio thread plays
    double appliedRate = 1.0;   // the signed rate last given to the warping source
    double rampRate = 0.0;      // the start or brake ramp's rate
    double blockPlayedMs = 0.0; // track time played in this block
    double leadInMs = 0.0, leadOutMs = 0.0, lowerBoundMs = 0.0, spanMs = 0.0;

    // External control state
    std::atomic<int> extModeInt { relativeMode };
    std::atomic<int> savedExtMode { relativeMode };
    std::atomic<int> transition { 0 };
    std::atomic<bool> positionTrackingFlag { false };
    bool previousPositionTracking = false;
    double anchorControlMs = 0.0, anchorDeckMs = 0.0, recordedOwnRate = 1.0, trackedAtBlockEnd = 0.0;
    bool positionTrackingActive = false;
    std::atomic<bool> controlIdle { true }, controlStanding { true };
    bool controlMayScratch = false;
    bool waitForRestart = false;
    bool restartPending = false;
    std::atomic<bool> restartRequested { false };
    bool returnCounting = false;
    int returnCountFrames = 0;
    bool transitionPerformed = false;
    bool anchorsRetaken = false;
    bool enteringFlexible = false, enteringFromFlexible = false;
    int lastTransitionCode = 0;
    double snappedSpeed = 0.0, snappedSecond = 0.0;

    JUCE_DECLARE_NON_COPYABLE (PlayerAudioProcessor)
};
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
