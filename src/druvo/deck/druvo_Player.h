#pragma once

// One deck of the session: the message-thread side of a playing deck. It loads
// and unloads tracks, binds its audio processor, keeps the parameter values it
// was given before a processor existed, and turns the processor's parameter
// changes (on any thread) into notifications that its listeners hear on the
// message thread.

#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_LoopController.h>
#include <druvo/base/druvo_LoopRange.h>
#include <druvo/base/druvo_ParameterTable.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/widgets/druvo_Refreshable.h>
#include <druvo/deck/druvo_TempoTapper.h>
#include <druvo/media/druvo_TrackFileOpener.h>
#include <pipes/pipes_PortHolder.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_Row.h>
#include <tracks/tracks_CueLoops.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace nolva { class Module; }

namespace druvo
{
class BeatClock;
class MediaSource;
class ExtendedSampleMemoryReadWriter;
class Player;
class PlayerAudioProcessor;

/** Whether autoplay is running or has a transition pending. The browser
    module installs the question; without one autoplay is never busy. */
void setAutoplayBusyQuestion (std::function<bool()> question);
bool isAutoplayBusy();
struct ControllerState;

/** The arguments of one posted notification; only the fields of its own
    operation are meaningful. */
struct PostedArguments
{
    LoopRange loop;
    bool flags[3] {};
    int integers[3] {};
    double doubles[2] {};
    float gain = 0.0f;
    LoadProgress progress;
};

/** One deck notification carried from another thread to the message thread. */
struct PostedNotification
{
    using Operation = void (*) (Player&);

    PostedArguments arguments;
    Operation operation = nullptr;
    Player* deck = nullptr;
};

/** The deck's queue of posted notifications: at most one record waits per
    operation, with the latest arguments. Records are preallocated, so posting
    never allocates; the lock covers one search and one copy. */
class PostedNotificationQueue
{
public:
    static constexpr int capacity = 48;

    /** Any thread. Replaces the waiting record of the same operation and deck
        in place, else appends. False only when every record is in use. */
    bool post (const PostedNotification& record) noexcept;
    /** Copies the front record out and removes it; false when empty. */
    bool takeFront (PostedNotification& out) noexcept;
    bool isEmpty() const noexcept;
    int size() const noexcept;

private:
    mutable juce::SpinLock lock;
    std::array<PostedNotification, capacity> records {};
    int head = 0;
    int count = 0;
};

/** The notifications of the deck, numbered in the listener's slot order. */
enum class PlayerNotification : int
{
    trackChanging = 1, trackChanged, positionChanged, directionChanged, playbackStateChanged,
    pitchChanged, pitchModeChanged, pitchRangeChanged, vinylModeChanged, cueStateChanged,
    cuePointChanged, locatorChanged, loopEngaged, loopDisengaged, activeLoopChanged,
    tempoChanged, bendStateChanged, pitchStepStateChanged, endOfTrackAlarmChanged, beatFlashChanged,
    trackModified, externallyControlledChanged, externalControlStateChanged, leadInOutChanged, keylockChanged,
    gainChanged, loadProgressChanged, audioPlaybackSettingsChanged, smartSeekLengthChanged, smartSeekChanged,
    loadingStateChanged, slipStateChanged, slipPositionChanged, waitQuantizeChanged, loopAdjustModeChanged,
    duplicateRequested, artworkChanged, peaksChanged, safelyBreakableChanged
};

/** Touching ranges overlap too. */
bool timeRangesOverlap (const core::TimeRange& a, const core::TimeRange& b) noexcept;

class Player : public juce::MultiTimer,
               public Refreshable,
               public juce::AudioProcessorListener,
               public settings::SettingsListener,
               public pipes::PortHolder,
               public stuff::RowListener,
               public tracks_db::AnalysisResultListener,
               public gorvi::Player,
               public gorvi::TrackHolder,
               public TempoTapperListener,
               public LoopController
{
public:
    /** Load error codes of the media reading. */
    enum LoadError { noError = 0, tooBig = 1, unknownFormat = 2, invalidFile = 3, restricted = 4,
                     unspecified = 5, fileNotFound = 6, noAudioThread = 7 };

    /** The settings are read at every call and watched; null reads the defaults. */
    explicit Player (const int& deckNumber, settings::SettingsManager* settings = nullptr);
    ~Player() override;

    //==============================================================================
    // Binding and listeners
    void setAudioProcessor (PlayerAudioProcessor* processor);
    PlayerAudioProcessor* getAudioProcessor() const noexcept { return processor; }

    /** Appends the listener (no duplicate check) and sets its back pointer. */
    void addListener (PlayerListener* listener);
    /** Removes the listener's first occurrence and clears its back pointer. */
    void removeListener (PlayerListener* listener);
    int getNumListeners() const noexcept { return (int) listeners.size(); }
    PlayerListener* getListener (int index) const noexcept { return listeners[(size_t) index]; }

    using gorvi::Player::addListener;
    using gorvi::Player::removeListener;

    /** Brings one of the deck's listeners up to date with its current
        values, in a fixed order; nothing for a listener it does not have. */
    void sendCurrentState (PlayerListener* listener);
    /** The pitch counts as at unity: within 0.0001 of 1, or, externally
        controlled, within 0.001 while no quantized action waits. */
    static bool isAtUnity (const PlayerAudioProcessor& processor);

    //==============================================================================
    // Refresh
    void refresh (double elapsedMilliseconds) override;
    void timerCallback (int timerId) override;
    /** The text a stop for refused reads shows ("The disk of "Gone FLAC"
        cannot be read: deck A stopped."); error in core::StreamHealth codes. */
    juce::String readFailureText (int error) const;
    /** Delivers the notifications other threads posted. */
    void drainPostedNotifications();
    PostedNotificationQueue& getPostedNotifications() noexcept { return queue; }

    //==============================================================================
    // Loading

    /** How loadTrack loads. */
    struct LoadOptions
    {
        /** Loads even while the deck refuses a load (canLoad), and brings
            back the processor's saved external control mode. */
        bool force = false;
        /** A failed load shows no message. */
        bool silent = false;
        /** The result is kept for getLastLoadResult; such a load also takes
            the track the other deck holds. */
        bool recordResult = false;
        /** False: nothing is loaded; with announce the plug-ins are told and
            the track gets its load status item all the same. */
        bool load = true;
        /** The plug-ins are told of the load; without it the new track takes
            over the position and the playing state of the one it replaces. */
        bool announce = true;
        /** Who asked (null: the deck's own manual controller). */
        const gorvi::PlayerController* requester = nullptr;
    };
    /** True when the track is loaded, or when its file is being opened on a
        thread of its own (a file no deck holds yet, whose disk did not answer
        within quickOpenMs): the deck then shows that it loads and takes the
        track when the file is open, unless a newer load or an unload came
        first; a file that cannot be opened is said as any refused load is. */
    bool loadTrack (core::Ref<tracks::Track> track, const LoadOptions& options);
    /** loadTrack by the manual controller, forced, silent and recorded. */
    bool loadTrackWithDefaults (core::Ref<tracks::Track> track);
    /** How long a load waits for a file's disk before it goes on in the
        background (a local disk opens a track well within it). */
    static constexpr int quickOpenMs = 200;
    /** Whether the loaded track's file took longer than quickOpenMs to open,
        or its disk gives its bytes slowly (MediaFormatManager::readsSlowly):
        nothing more of it is read on the message thread. */
    bool wasLoadedInBackground() const noexcept { return lastLoadInBackground; }

    /** How unloadTrack unloads. */
    struct UnloadOptions
    {
        /** No message when the audio thread does not let the track go. */
        bool silent = false;
        /** The processor goes back to its saved external control mode. */
        bool restoreExternalMode = false;
        /** Refuses while the deck refuses a load (canLoad). */
        bool onlyWhenLoadable = false;
        /** The plug-ins are told that the deck is empty. */
        bool announce = true;
        /** Who asked (null: the deck's own manual controller). */
        const gorvi::PlayerController* requester = nullptr;
    };
    bool unloadTrack (const UnloadOptions& options);
    void resetForNewTrack (bool clearLocators, bool option, bool resetLoop, bool resetBeatGrid, bool resetPitch);
    bool isTrackLoaded() const noexcept { return trackLoaded; }
    /** From a load's start until the deck holds its track or gave it up:
        the file of a track being opened on its own thread too. */
    bool isLoading() const noexcept { return loading; }
    /** The track whose file is being opened (null when none). */
    core::Ref<tracks::Track> getOpeningTrack() const { return opening != nullptr ? opening->track : core::Ref<tracks::Track>(); }
    const core::Ref<tracks_db::CollectionTrack>& getLoadedTrack() const noexcept { return loadedTrack; }
    /** The result of the last load that recorded it, for all decks. */
    static bool getLastLoadResult() noexcept;

    /** The session's other deck, for the duplicate check. */
    void setOtherDeck (Player* other) noexcept;
    Player* getOtherDeck() const noexcept { return otherDeck; }

    /** Analyses a collection track at once for the missing parts (the
        analysis task owner's load analysis). */
    using Analyzer = std::function<void (tracks_db::CollectionTrack& track, uint32_t missingParts)>;
    void setAnalyzer (Analyzer analyzer);

    /** The options of the next load that arrives through the track port;
        every port load puts them back to these defaults. */
    struct PortLoadOptions
    {
        bool force = false;
        bool load = true;
        bool announce = true;
        const gorvi::PlayerController* requester = nullptr;
    };
    void setPortLoadOptions (const PortLoadOptions& options) noexcept { portLoadOptions = options; }
    const PortLoadOptions& getPortLoadOptions() const noexcept { return portLoadOptions; }

    /** The port whose track the deck loads when its source sets one. It
        holds the loaded track (set without telling anybody). */
    gorvi::TrackPort& getTrackPort() noexcept { return trackPort; }
    gorvi::CollectionTrackUnloader& getCollectionTrackUnloader() noexcept { return unloader; }

    // pipes::PortHolder
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "Player"; }

    /** The remote-control module the decks report to; null (the default)
        means the program's module. */
    static void setRemoteModule (nolva::Module* module) noexcept;
    static nolva::Module* getRemoteModule();

    /** Applies the analysis of the collection track; answers the missing parts. */
    uint32_t applyAnalysisResult (tracks_db::CollectionTrack& track);
    /** Starts a sync with the deck's sampler clock when the deck stands and
        that clock runs linked to it; otherwise withdraws the processor's clock
        resync request (raised by the load) and returns false. */
    bool requestSyncWithSamplerClock();
    /** The session's part of that sync: when the deck's sampler clock runs
        linked, it asks the clocks to be aligned and answers the clock the
        deck's start is to wait for; otherwise null. */
    using SamplerClockSync = std::function<BeatClock* (Player& deck)>;
    static void setSamplerClockSync (SamplerClockSync sync);
    /** Tells the plug-ins which file the deck holds (none: an empty path),
        while port loads announce themselves. */
    void forwardTrackToPlugins();

    //==============================================================================
    // gorvi::Player
    bool loadTrack (const gorvi::PlayerController* requester, core::Ref<tracks::Track> track, bool option) override;
    bool unloadTrack (const gorvi::PlayerController* requester) override;
    void play() override;
    bool isPlaying() const override;
    core::Ref<tracks::Track> getTrack() const override;
    void setPosition (const gorvi::PlayerController* requester, double positionMs) override;
    double getPosition() const override;
    void setValue (const gorvi::PlayerController* requester, double value) override;
    double getLengthMs() const override;
    bool canLoad() const override;
    bool canUnload() const override;
    bool isExternallyControlled() const override;
    juce::String getLoadErrorMessage (int code) const override;
    void handleAsyncUpdate() override;

    // gorvi::TrackHolder
    void releaseTrack() override;

    const gorvi::PlayerController& getManualController() const noexcept { return manual; }

    /** The display hook the processor's relay calls every 1024 samples (0 without one). */
    using DisplayHook = double (*) (void* context);
    using TimeDisplayHook = bool (*) (void* context, ControllerState& state);
    void setDisplayHook (DisplayHook hook, void* context) noexcept;
    void setTimeDisplayHook (TimeDisplayHook hook, void* context) noexcept;

    /** Set when a notification was posted since the last refresh (any thread). */
    bool isDirty() const noexcept { return dirty.load (std::memory_order_acquire); }

    //==============================================================================
    // Transport and state
    /** Pauses through "Playback State", as a controller does: the paused
        deck arms its cue button (its next press sets the cue point). */
    void pause();
    /** pause(), at once (no brake) when instant. */
    void pause (bool instant);
    /** With restart the control input starts over at its start. */
    void play (bool restart);
    /** play (restart), at once (no start ramp) when instant. */
    void play (bool restart, bool instant);
    /** Plays a stuttering or stopped deck, else pauses it. */
    void togglePlayPause();
    void startCue();
    /** Plays from the cue gesture at once. */
    void cuePlay();
    /** Ends the cue gesture ("Cue State" 0). */
    void cueRelease();
    /** Whether a pause arms the cue button; cleared, an armed cue ends. */
    void setPauseCueFlag (bool on);
    /** The pitch fader back to the centre. */
    void resetPitch();
    /** "Cue State": 0 none, 1 cueing, 2 cue preview requested. */
    int getCueState() const noexcept;
    /** A relative move the processor merges with the waiting ones of its kind. */
    void nudgePosition (double deltaMs, bool kind, bool startCue);

    bool isCdMode() const noexcept;
    bool isStuttering() const noexcept;
    bool isCueing() const noexcept;
    bool isActionPending() const noexcept;
    bool isKeylock() const noexcept;
    bool isWaitQuantize() const noexcept;
    bool isVinylModeOff() const noexcept;
    double getElapsedPosition() const noexcept;
    double getPlayedFraction() const noexcept;
    double getTempoRatio() const noexcept;
    /** "CD", "1/8" ... "32" for the smart-seek step sizes 0 to 9; else empty. */
    static juce::String getSeekLengthLabel (int index);
    /** The beat clock's tempo within 0 to 999.99. */
    double getDisplayBpm() const;
    /** Less than an eighth of a beat from the grid's nearest beat. */
    bool isNearBeat (double positionMs) const;
    /** The tempo fader (0 to 1), absolute or added to the current one. */
    void setTempo (double value, bool relative);
    /** Starts a stutter (refused while the deck plays or cues, unless
        externally controlled); with autoStop it ends after 100 ms. */
    bool setStutter (bool autoStop);
    /** The pitch fader set to play at the ratio; may change the range, and
        may halve a ratio that no range holds (the tempo multiplier is then 2). */
    bool setTargetPitch (double ratio, bool mayChangeRange, bool mayHalve);
    double getTempoMultiplier() const noexcept { return tempoMultiplier; }
    /** 0 CD mode, 1 vinyl mode; force stops a stutter (to CD) or cancels a
        waiting quantized action (to vinyl), which otherwise keep the mode. */
    void setVinylMode (int mode, bool force);
    void setPitchBend (bool active, bool up);
    void endPitchBend();
    bool isBendActive (bool up) const noexcept;
    bool isNotBending() const noexcept;
    void setPitchState (int code);
    void setPitchStateTop();
    void setExternalControlMode (int mode);
    int getExternalControlMode() const noexcept;
    void seek (double positionMs, bool quantize);
    /** Moves to the position, kept within the lead-in and lead-out, with wrap
        folded into a playing loop that holds the play position; quantized it
        waits for the quantize grid. startCue arms the cue button. */
    void seek (double positionMs, bool quantize, bool wrap, bool startCue, bool processorFlag);
    void seekToFraction (bool snap, double fraction, bool wrap, bool startCue);
    void seekToFractionSnapped (double fraction, bool wrap, bool startCue);
    /** Back to the cue point (quantized while the quantize grid is on). */
    void returnToCuePoint();
    void cancelPendingAction();
    void stopStutter();
    bool isIdle() const;
    /** Idle (neither playing nor cueing, no pending quantised action, no
        ready media source) while autoplay does not run: an input may then
        take the deck under external control. */
    bool isIdleAndEmpty() const;
    double getAdjustPosition() const;

    void setTrackGain (double gainDb, bool writeToCollection);
    float getTrackGain() const noexcept { return trackGain; }
    /** False for a mode outside 0 to 2 (nothing changes). */
    bool setPitchMode (int mode);
    /** False for an index outside 0 to 6 (nothing changes). */
    bool setPitchRangeIndex (int index);
    void applyTappedTempo (double tempo);
    void tempoTapped (double tempo) override;
    TempoTapper& getTempoTapper() noexcept { return tempoTapper; }

    ParameterTable& getParameterTable() noexcept { return parameters; }
    const ParameterTable& getParameterTable() const noexcept { return parameters; }

    const tracks::CueLoops& getCueLoops() const noexcept { return cueLoops; }
    /** The cue point, or -1 when none. */
    double getCuePointPosition() const;
    /** Sets the cue point at a position in ms (-1: the play position), moved
        by the snap grid's offset at the play position with snap, kept within
        the track. The processor, the deck's cue loops and the loaded
        collection track take it; announce tells the deck's listeners at
        once. Needs a media source and a track length; false without. */
    bool setCuePoint (bool snap, double positionMs, bool announce);
    /** setCuePoint, snapped while the snap grid is on. */
    bool setCuePointSnapped (double positionMs, bool announce);
    /** The load's recall: a track's cue point (entry 8) becomes the deck's,
        and the deck waits there unless an absolute external control places
        it. Nothing when the cue loops hold none. */
    void recallCuePointFromTrack (const tracks::CueLoops& loops);
    /** Locator n (0 to 7) as a cue loop; (-1, -1) when absent. */
    /** The active loop, its reversed and engaged flags refreshed. */
    LoopRange getActiveLoop() const;
    double getTrackLengthMs() const noexcept { return trackLength; }
    double getTempo() const;
    bool getEndOfTrackAlarm() const noexcept { return endOfTrackAlarm; }
    bool getBeatFlash() const noexcept { return beatFlash; }
    double getLastPosition() const noexcept { return lastPosition; }
    const LoadProgress& getLoadProgress() const noexcept { return loadProgress; }
    /** The end-of-track alarm threshold in ms (all decks). */
    static double getEndOfTrackAlarmMs() noexcept;
    static void setEndOfTrackAlarmMs (double ms) noexcept;

    //==============================================================================
    // Quantize, direction, smart seek and pitch steps (message thread)
    /** The grid size index of quantized actions: "quantizeMode" while
        "quantizeActive" is on, else 8 (at once); 3 (one beat) until a
        setting says otherwise. */
    int getQuantizeSizeIndex() const noexcept { return quantizeSizeIndex; }
    /** The grid size index that positions set by hand snap to: "snapMode"
        while "snapActive" is on, else 8 (no snapping); 3 (one beat) until a
        setting says otherwise. */
    int getSnapSizeIndex() const noexcept { return snapSizeIndex; }
    /** The play direction; quantized, a playing deck turns at the next point
        of the quantize grid (at once with the quantize size 8 or when it
        does not play). Needs a media source. */
    void setReverse (bool reverse, bool quantized);

    /** The smart-seek step: index 0 one CD frame (1000 / 75 ms), 1 to 9
        1/8, 1/4, 1/2, 1, 2, 4, 8, 16 and 32 beats. */
    void setSmartSeekLength (int index);
    int getSmartSeekStepIndex() const noexcept { return seekStepIndex; }
    /** One step of a size index at the tempo at a position (120 BPM without
        one); 0 for an index outside 0 to 9. */
    double getBeatLengthMs (double positionMs, int stepIndex) const;
    /** A press (held) moves at once by the amount's steps (at most 5); a
        release, or a single seek, by the amount's steps. An engaged loop
        keeps the position inside it. */
    void smartSeek (bool backward, bool pressed, double amount);
    /** The release of a held smart seek (nothing when none is held). */
    void stopSeek();
    /** Moves count steps backward or forward. */
    void smartSeekStep (bool backward, int count);
    bool isSeekHeld() const noexcept { return seekPressed; }

    /** A held pitch step: kind 0 normal, 1 fine, 2 coarse. Held past 250 ms
        the step repeats every millisecond; released earlier it steps once. */
    void startPitchStep (bool up, int kind);
    void endPitchStep();
    static constexpr int pitchStepDelayMs = 250, pitchStepRepeatMs = 1;

    //==============================================================================
    // Loops and locators (message thread; nothing happens without a media source)
    /** The slots of the track's cue loops: the saved loop, the cue point, then the locators. */
    static constexpr int savedLoopEntry = 0, cuePointEntry = 8, firstLocatorEntry = 9, numLocators = 8;
    bool hasMediaSource() const noexcept;
    /** The tempo at a position (the grid's, else the track's) times the factor. */
    double getTempoAt (double positionMs, double factor) const;

    // LoopController
    bool requestLoop (const LoopRequest& request) override;
    bool isReversed() const override;
    bool isEngaged() const override;
    void getLeadInOut (double& leadInMs, double& leadOutMs) const override;

    /** Tells the listeners of the active loop, its flags refreshed. */
    void announceActiveLoop();
    /** The processor leaves the loop; the range stays the active loop. */
    void reapplyActiveLoop();
    /** The media source loops and the active loop holds the position (0.05 ms). */
    bool isInActiveLoop (double positionMs);
    bool isPositionInActiveLoop();
    /** Engages or ends the active loop through the loop controller and
        tells the listeners; answers the controller's result. */
    bool setLoopFlags (bool engage, bool request);

    /** The loop-in at the play position, snapped while the snap grid is on. */
    bool loopIn();
    /** The loop-in at the play position (with quantize moved to the snap
        grid); under "Pioneer Restrictions" it is the cue point as well. */
    bool setLoopInAtPlayhead (bool quantize);
    bool setLoopInAt (double positionMs);
    /** The loop-out after a loop-in, and the loop engaged: at the play
        position (quantized: at the snap grid's point, the next one when that
        is the entry), or beats > 0 beats from the entry. A stopped deck
        waits at the loop's entry. */
    bool setLoopOut (bool quantized, double beats);
    /** The loop controller's out point at a position (hidden by the control's form above). */
    using LoopController::setLoopOut;
    bool setLoopOutSnapped (double beats);
    /** Reloop: back into the active loop at its entry (quantized); exit: the loop ends. */
    bool reloopOrExit (bool reloop);
    void jumpIntoLoop (bool flag);
    /** A slice of the track for a sample pad: amount 0 cuts a new one (the
        active loop while the source loops, else the auto-loop length from the
        position, snapped, before it while playing backwards); another amount
        varies the last one by mode (1 shift by slices, 2 length × 2^amount,
        3 major and 4 minor scale degrees, 5 semitones). Result 1 and the new
        memory (one reference for the caller), -1 when the slice lies outside
        the track, 0 otherwise (no processor, source or reader; no memory). */
    ExtendedSampleMemoryReadWriter* cutSlice (int& result, core::TimeRange& range, int amount, int mode);
    const core::TimeRange& getLastSliceRange() const noexcept { return lastSlice; }
    /** The rate the deck plays at (its processor's; 0 without one). */
    double getSampleRate() const noexcept;
    int getLastSliceSemitones() const noexcept { return lastSliceSemitones; }
    /** The semitones of amount scale degrees (mode 3 major, 4 minor, 5
        semitones themselves); amounts beyond 7 degrees stop at the octave. */
    static int sliceSemitones (int mode, int amount) noexcept;
    double getAutoLoopBeats() const noexcept { return autoLoopBeats; }
    void setAutoLoopBeats (double beats) noexcept { autoLoopBeats = beats; }
    /** Answers whether the mode was taken. */
    bool setLoopAdjustMode (int mode);
    int getLoopAdjustMode() const noexcept;
    bool isSourceLooping() const noexcept;
    /** The engaged loop while the source plays it; else what is left of the
        track from the last refreshed position (from the start to it while
        playing backwards); empty without a source. */
    core::TimeRange getRemainingRange() const;
    /** In CD mode, a quantized action given up by a cue edit ends the stutter. */
    void armPendingActionInCdMode();
    bool hasPioneerRestrictions() const noexcept;
    void setPioneerRestrictions (bool on);
    void setLoopInIsCuePoint (bool on);

    /** Locator n (0 to 7) as a cue loop; (-1, -1) when absent. */
    tracks::CueLoop getLocatorLoop (int index) const;
    tracks::CueLoop getLocator (int index) const { return getLocatorLoop (index); }
    bool hasLocator (int index) const;
    juce::String getLocatorName (int index) const;
    /** Stores locator n: the loop given, else the play position (moved to
        the snap grid with quantize); the playing loop when the position lies
        in it and no other locator holds it. With storeInTrack the collection
        track keeps it. */
    bool storeLocator (int index, bool quantize, const tracks::CueLoop& loop, bool storeInTrack);
    /** The collection track takes locator n as the deck holds it. */
    void storeLocatorInTrack (int index);
    bool setLocatorName (int index, const juce::String& name);
    bool removeLocator (int index);
    bool swapLocators (int a, int b);
    void setLocatorFromLoop (int index, const tracks::CueLoop& loop);
    /** The load's recall of a track's saved loop, cue point and locators. */
    void applyTrackCueLoops (const tracks::CueLoops& loops);
    void applyTrackLocator (const tracks::CueLoops& loops, int index);
    /** Recalls locator n without starting: a point is sought, a loop engaged
        and entered. An absent locator takes the deck to the track's start. */
    void playLocator (int index);
    /** Recalls locator n and plays from it. */
    void triggerLocator (int index);
    /** The hot-cue press: triggers the locator; a paused deck plays from it
        until the press ends (endLocatorPreview) or it is recalled. */
    bool pressLocator (int index);
    /** Ends the playing a press started: pauses back at its locator. */
    void endLocatorPreview();
    /** Keeps the playing a press started (play was pressed meanwhile). */
    void keepLocatorPreview() noexcept { previewLocator = -1; }
    bool isLocatorPreviewRunning() const noexcept { return previewLocator >= 0; }
    /** Brings the deck's listeners up to date with its play state. */
    void requestStateRefresh (bool full);

    //==============================================================================
    // Announcing: on the message thread at once, from any other thread posted.
    void announceTrackChanging();
    void announceTrackChanged();
    void announcePositionChanged();
    void announceDirectionChanged();
    void announcePlaybackStateChanged();
    void announcePitchChanged();
    void announcePitchModeChanged();
    void announcePitchRangeChanged();
    void announceVinylModeChanged();
    void announceCueStateChanged();
    void announceCuePointChanged();
    void announceLocatorChanged (int locatorIndex);
    void announceLoopEngaged();
    void announceLoopDisengaged();
    void announceActiveLoopChanged (const LoopRange& loop);
    void announceTempoChanged();
    void announceBendStateChanged (bool up, bool down);
    void announcePitchStepStateChanged (bool a, bool b, bool c);
    void announceEndOfTrackAlarmChanged (bool alarm);
    void announceBeatFlashChanged (bool nearBeat);
    void announceTrackModified();
    void announceExternallyControlledChanged (bool on);
    void announceExternalControlStateChanged (int mode, bool outOfSync, bool positionTracking);
    void announceLeadInOutChanged (double leadInMs, double leadOutMs);
    void announceKeylockChanged (bool on);
    void announceGainChanged (float gainDb);
    void announceLoadProgressChanged (const LoadProgress& progress);
    void announceAudioPlaybackSettingsChanged (double sampleRate, int blockSize);
    void announceSmartSeekLengthChanged (int index);
    void announceSmartSeekChanged (bool backward, bool forward);
    void announceLoadingStateChanged (bool loading, bool loaded);
    void announceSlipStateChanged (bool slipMode, bool slipRunning);
    void announceSlipPositionChanged();
    void announceWaitQuantizeChanged (bool waiting);
    void announceLoopAdjustModeChanged (int mode);
    void announceDuplicateRequested();
    void announceArtworkChanged();
    void announcePeaksChanged();
    void announceSafelyBreakableChanged (bool on);

    //==============================================================================
    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override {}
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

    // settings::SettingsListener
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    // stuff::RowListener
    void rowChanged (stuff::Row* row, lube::Id column, const lube::Value& value) override;
    // tracks_db::AnalysisResultListener
    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;

    /** The arguments of the posted notification being delivered. */
    const PostedArguments& getDeliveryArguments() const noexcept { return deliveryArguments; }

private:
    struct Deliveries;
    friend struct Deliveries;

    void announce (PostedNotification::Operation operation, const PostedArguments& arguments);
    template <class Call>
    void callListeners (Call&& call);
    /** Publishes the source (null: none) to the processor and waits for the
        audio thread to take it (druvo_HandOver.h). */
    bool handOver (MediaSource* source);
    void dropLoadedTrack();
    /** The track port and the unloader's input take the track quietly. */
    void setTrackPorts (tracks::Track* track);
    void fillDefaults();
    std::pair<double, double> getBpmDetectionRange() const;
    /** One step of a held smart seek (timer 2, and the press itself). */
    void smartSeekRepeat();
    /** The held pitch step's timer 3. */
    void pitchStepTick();
    static double displayRelay (void* data);
    static bool timeDisplayRelay (void* data, ControllerState& state);
    /** Timer 0 ends a stutter. */
    static constexpr int stutterTimerId = 0;
    bool isAbsolutelyControlled() const noexcept;
    void setCueState (int state);
    double snapOffset() const;
    void finishLoopInCue();
    void setSwitchParameter (int index, const char* name, bool on);

    settings::SettingsManager* settings = nullptr;
    Player* otherDeck = nullptr;
    Analyzer analyzer;
    /** A load whose file is being opened on its own thread. */
    struct OpeningLoad
    {
        core::Ref<tracks::Track> track;
        LoadOptions options;
        double keptPosition = -1.0;
        bool keptPlaying = false;
        /** Play was asked for while the file was opened. */
        bool playWhenLoaded = false;
        /** The file's disk did not answer within quickOpenMs, or gives its
            bytes slowly. */
        bool inBackground = false;
    };
    bool lastLoadInBackground = false;
    std::unique_ptr<OpeningLoad> opening;
    /** The source whose unreadable disk was said (once a source). */
    MediaSource* toldUnreadable = nullptr;
    void tellUnreadable (MediaSource& source);
    std::unique_ptr<TrackFileOpener> opener;
    bool completeLoad (const OpeningLoad& load, MediaSource* source, int32_t error);
    void fileOpened (MediaFormatManager::OpenedFile opened);
    bool takeOpenedFile (std::unique_ptr<OpeningLoad> load, MediaFormatManager::OpenedFile opened);
    void cancelOpening();
    std::atomic<bool> dirty { false };
    std::atomic<DisplayHook> displayHook { nullptr };
    std::atomic<void*> displayHookContext { nullptr };
    std::atomic<TimeDisplayHook> timeDisplayHook { nullptr };
    std::atomic<void*> timeDisplayHookContext { nullptr };
    PostedArguments deliveryArguments;
    PostedNotificationQueue queue;
    std::vector<PlayerListener*> listeners;
    PlayerAudioProcessor* processor = nullptr;
    ParameterTable parameters;
    double lastPosition = -1.0;
    MediaSource* lastMediaSource = nullptr;
    MediaSource* readFailureSource = nullptr; // the source the stops below were counted for
    std::uint32_t seenReadFailureStops = 0;
    bool readFailureSaid = false;
    double lastSlipPosition = 0.0;
    bool stutterRunning = false;
    bool endOfTrackAlarm = false;
    bool beatFlash = false;
    bool trackLoaded = false;
    juce::CriticalSection deliveryLock;
    float trackGain = 0.0f;
    LoadProgress loadProgress;
    tracks::CueLoops cueLoops;
    bool safelyBreakable = false;
    core::Ref<tracks_db::CollectionTrack> loadedTrack;
    bool externalFirst = true;
    int externalMode = 1;
    bool externalOutOfSync = false;
    bool externalPositionTracking = false;
    bool loading = false;
    TempoTapper tempoTapper;
    gorvi::PlayerController manual { "Manual" };
    gorvi::TrackPort trackPort;
    gorvi::CollectionTrackUnloader unloader { *this };
    PortLoadOptions portLoadOptions;
    double autoLoopBeats = 4.0;
    core::TimeRange lastSlice;
    int lastSliceSemitones = 0;
    bool modeSwitched = false;
    /** The sampler clock the last granted sync asked the start to wait for. */
    BeatClock* samplerSyncClock = nullptr;
    double tempoMultiplier = 1.0;
    bool stutterAutoStop = false;
    int previewLocator = -1;
    int quantizeSizeIndex = 3;
    bool quantizeOn = true;
    int quantizeModeValue = 3;
    int snapSizeIndex = 3;
    bool snapOn = true;
    int snapModeValue = 3;
    int seekStepIndex = 4;
    bool seekBackward = false, seekPressed = false;
    double seekAmount = 0.0;
    int pitchStepCode = 0;
    bool pitchStepPending = false, pitchStepHeld = false;
    int deckNumberValue;

    JUCE_DECLARE_NON_COPYABLE (Player)
};
} // namespace druvo
