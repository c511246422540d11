#pragma once

// One sampler pad: the message-thread side of one slot of a sampler. It owns
// no audio: it drives its slot's processor through the processor's
// parameters, loads and unloads the pad's sample, plays it by the pad's play
// mode (toggle, trigger, hold) and loop size, and tells its listeners what
// the processor does. To the browser, the load commands and the controllers
// it is a deck like the others (gorvi::Player).
//
// Threads: every operation runs on the message thread. The processor changes
// its own parameters on the audio thread; the sample player reads them again
// at each change message and display refresh and tells its listeners there.
// A notification raised on another thread waits in a slot of its own kind
// (claimed and filled without a lock, never allocated) until the next
// refresh delivers it with its latest arguments.

#include <druvo/base/druvo_LoopRange.h>
#include <druvo/base/druvo_ParameterTable.h>
#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/sampler/druvo_SamplePlayerListener.h>
#include <druvo/deck/druvo_TempoTapper.h>
#include <druvo/media/druvo_TrackFileOpener.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <pipes/pipes_PortHolder.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_Row.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace druvo
{
class MediaSource;
class Player;
class SamplePlayerAudioProcessor;
class SamplerAudioProcessor;

/** Notifications raised off the message thread, one slot per kind: a slot is
    claimed by one writer at a time with a sequence number (odd while it is
    written), holds the latest arguments and its order of first posting. */
class SampleNotificationSlots
{
public:
    static constexpr int numKinds = 25;
    static constexpr int numWords = 2;

    struct Posted
    {
        int kind = 0;
        std::array<double, numWords> words {};
    };

    /** Any thread: stores the arguments of the kind; a waiting one of the
        same kind keeps its place and takes the new arguments. False only
        when another writer held the slot for too long. */
    bool post (int kind, double a = 0.0, double b = 0.0) noexcept;
    /** Message thread: the waiting notifications in the order they were
        first posted; each is taken out. */
    int take (std::array<Posted, numKinds>& out) noexcept;
    bool isEmpty() const noexcept { return waiting.load (std::memory_order_acquire) == 0; }

private:
    struct Slot
    {
        std::atomic<uint32_t> sequence { 0 };
        std::atomic<bool> pending { false };
        std::atomic<uint64_t> order { 0 };
        std::array<std::atomic<double>, numWords> words {};
    };
    std::array<Slot, numKinds> slots;
    std::atomic<uint64_t> nextOrder { 1 };
    std::atomic<int> waiting { 0 };
};

class SamplePlayer : public Refreshable,
                     public juce::AudioProcessorListener,
                     public juce::ChangeListener,
                     public settings::SettingsListener,
                     public pipes::PortHolder,
                     public stuff::RowListener,
                     public tracks_db::AnalysisResultListener,
                     public gorvi::Player,
                     public gorvi::PlayerController,
                     public gorvi::TrackHolder,
                     public TempoTapperListener,
                     public BeatClockListener
{
public:
    enum PlaybackState { playing = 0, stopped = 1, waiting = 2 };
    enum PlayMode { toggle = 0, trigger = 1, hold = 2 };
    static constexpr int fullLoop = 11;
    enum LoadError { fileNotFound = 6, noAudioThread = 7 };

    /** Sampler number 1 or 2 (the deck number of the gorvi side), pad 1 to 8.
        The settings are watched; null reads the defaults. */
    SamplePlayer (const int& samplerNumber, int padNumber, settings::SettingsManager* settings = nullptr);
    ~SamplePlayer() override;

    // Binding
    void setAudioProcessor (SamplePlayerAudioProcessor* processor);
    SamplePlayerAudioProcessor* getAudioProcessor() const noexcept { return processor; }
    /** The sampler whose clock this pad follows and which it may give a
        clock reference: the pad hears the clock's changes and tempo from
        then on (null: none). */
    void setSampler (SamplerAudioProcessor* sampler);
    SamplerAudioProcessor* getSampler() const noexcept { return owningSampler; }
    /** The tempo of the clock the pad follows, as it last heard it. */
    double getClockTempo() const noexcept { return clockTempo; }
    int getPadNumber() const noexcept { return padNumber; }
    int getSamplerNumber() const noexcept { return getDeckNumber(); }

    // Listeners
    void addListener (SamplePlayerListener* listener);
    void removeListener (SamplePlayerListener* listener);
    int getNumListeners() const noexcept { return (int) listeners.size(); }
    /** The catch-up: the listener alone hears the current state. */
    void sendCurrentState (SamplePlayerListener* listener);
    using gorvi::Player::addListener;
    using gorvi::Player::removeListener;

    // Playback
    void triggerPad();
    void releasePad();
    void setPlayMode (int mode);
    int getPlayMode() const noexcept { return playMode; }
    bool isHeldAndPlaying() const { return playMode == hold && isPlaying(); }
    bool isPlaying() const override;
    bool isWaiting() const;
    void stop();
    /** Inside the loop of a looping pad (wrapped at the same phase). */
    void seekTo (double positionMs);
    /** 0 to 10: 1/32 to 32 beats; 11 and -1: the whole sample. */
    void setLoopSize (int size);
    int getLoopSize() const noexcept { return loopSize; }
    void setLooping (bool on);
    LoopRange getActiveLoop();

    void setVolume (float volume);
    float getVolume() const;
    void setMute (bool on);
    bool isMuted() const;
    void setSync (bool on);
    bool getSyncState() const;
    void setPitchMode (int mode);
    int getPitchMode() const;
    void setPitchValue (double value, bool relative);
    void setPitchBend (double amount);
    double getPitchBend() const;
    void setBend (bool pressed, bool up);
    bool isBending (bool up) const;
    void setGain (float dB);
    double getGainDb() const;
    double getTempo() const;
    double getSampleTempo (float factor) const;
    double getPlayedFraction() const;
    double getTrackLengthMs() const;
    MediaSource* getMediaSource() const;
    bool isSourceLooping() const;
    bool isLoaded() const noexcept { return loaded; }
    bool isLoading() const noexcept { return loading; }
    /** Whether the pad's file is being opened on a thread of its own (its
        disk did not answer within quickOpenMs); the pad keeps what it held. */
    bool isOpeningFile() const noexcept { return openingLoad != nullptr; }
    /** Whether that open has waited longer than waitingForDiskMs. */
    bool isWaitingForDisk() const noexcept { return openingLoad != nullptr && toldWaiting; }
    /** The track a load hands over to the pad now, while the pad's listeners
        hear of it (the old sample's unload, the settings it brings, the new
        sample), else null. */
    tracks::Track* getTrackBeingLoaded() const noexcept { return handingOver; }
    /** A disk that answers within this opens the pad's file before its load
        returns; short, as a bank loads its eight pads one after the other. */
    static constexpr int quickOpenMs = 50;
    /** An open that waits longer shows that it waits for the disk. */
    static constexpr double waitingForDiskMs = 5000.0;
    bool getEndWarning() const noexcept { return endWarning; }
    int getQuantize() const noexcept { return quantize; }
    TempoTapper& getTempoTapper() noexcept { return tempoTapper; }

    /** A copy of the sampler panel's capture mode; while it is not 0 the pad
        takes no load unless forced. */
    void setCaptureMode (int mode) noexcept { captureMode = mode; }
    virtual bool canLoadNow() const { return canLoad() && captureMode == 0; }

    /** How the pad finds a deck of its session by index (0 deck A, 1 deck B). */
    void setDeckLookup (std::function<druvo::Player* (int)> lookup) { deckLookup = std::move (lookup); }
    /** Captures a slice of its deck (sampler 2: deck B, else deck A) into a
        memory track and loads it: 1 when loaded; 0 without a deck, its
        collection track or a finished analysis; else the deck's slice status. */
    int captureFromDeck (int slice, int captureMode);

    // Loading
    /** A file no pad or deck holds is opened on a thread of its own: true
        then means that the load started; the pad shows that it loads and
        takes the sample when its file is open (a newer load, an unload or a
        capture drops it). A file its disk refuses is said in a notice. */
    bool loadTrack (core::Ref<tracks::Track> track, bool force, bool quiet, bool fromPort,
                    const gorvi::PlayerController* requester);
    /** What a bank hears of its sample that did not load (message thread):
        the load's error code, fileNotFound for a file that is not there. */
    using SampleRefused = std::function<void (int32_t error)>;
    /** Loads a bank's sample (forced), its file looked for and opened off
        the message thread as any load's. A file that is not there is told
        to refused only; any other failure is said as a load's is, then told
        to refused. The pad keeps what it holds until then: the bank empties
        it. An open that a newer load, a capture or an unload drops tells
        nothing. */
    bool loadBankSample (core::Ref<tracks::Track> sample, SampleRefused refused);
    /** Drops the open in progress, if any; the pad keeps what it holds. */
    void cancelOpening();
    bool unloadSample (const gorvi::PlayerController* requester, bool quiet, bool respectLock);
    void replaceLoadedTrack (core::Ref<tracks::Track> track);
    /** The parts still to analyse (1 length, 2 peaks, 4 tempo and grid, 8 gain, 32 plug-in). */
    uint32_t applyAnalysisResult (tracks_db::AnalysisResult* result);
    /** Options for the next load through the track port. */
    void setPortLoadOptions (bool force, const gorvi::PlayerController* requester) noexcept
    {
        portForce = force;
        portRequester = requester;
    }
    gorvi::TrackPort& getTrackPort() noexcept { return trackPort; }
    /** What a track set into the track port does: null empties the pad, a
        track is loaded with the staged options; a file that is not there
        (found so off the message thread) shows its error and marks a
        collection track missing. */
    void loadThroughPort (core::Ref<tracks::Track> track);

    // Refreshable
    void refresh (double elapsedMilliseconds) override;
    /** Delivers what waits in the slots (the end of each refresh). */
    void drainNotifications();
    /** Raises a notification as if from another thread (tests). */
    bool postFromOtherThread (int kind, double a = 0.0, double b = 0.0) noexcept { return posted.post (kind, a, b); }

    // gorvi::Player
    bool loadTrack (const gorvi::PlayerController* requester, core::Ref<tracks::Track> track, bool option) override;
    bool unloadTrack (const gorvi::PlayerController* requester) override;
    void play() override;
    core::Ref<tracks::Track> getTrack() const override { return loadedTrack; }
    /** The settings the pad follows (null: the defaults). */
    settings::SettingsManager* getSettingsManager() const noexcept { return settings; }
    void setPosition (const gorvi::PlayerController* requester, double positionMs) override;
    double getPosition() const override;
    void setValue (const gorvi::PlayerController* requester, double value) override;
    double getLengthMs() const override { return getTrackLengthMs(); }
    bool canLoad() const override;
    bool canUnload() const override { return canLoad(); }
    void releaseTrack() override { unloadSample (this, false, false); }

    // Listener implementations
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    juce::String getPortHolderName() const override { return "Sample"; }
    void portsChanged() override;
    void handleAsyncUpdate() override;
    void rowChanged (stuff::Row* row, lube::Id column, const lube::Value& value) override;
    void analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts) override;
    void tempoTapped (double bpm) override;
    void beatClockChanged (BeatClock& clock, int sourceId) override;
    void beatClockTicked (BeatClock&, int, double, double) override {}
    /** The sampler clock's new tempo: as a change. */
    void beatClockValue (BeatClock& clock, double bpm) override;

    /** The notification kinds, numbered as the listener's operations. */
    enum Kind
    {
        aboutToChange = 1, changed, position, state, pitch, pitchMode, loopOn, loopOff, activeLoop, tempo,
        bend, endWarningKind, info, loopRangeKind, gainKind, readyRange, audioSettings, loadingKind, plain,
        volumeKind, muteKind, playModeKind, syncKind, loopSizeKind
    };

private:
    void applyLoopSize();
    void refreshActiveLoop();
    void raise (int kind, double a = 0.0, double b = 0.0);
    void deliver (int kind, double a, double b);
    template <class Call>
    void callListeners (Call&& call);
    void readProcessorParameters();
    void parameterChangedOnMessageThread (int index, float value);
    void setParameterValue (int index, float value);
    /** Publishes the source (null: none) and waits for the audio thread; on
        a time-out withdraws it and stores error 7. */
    bool handOver (MediaSource* source, bool quiet);
    /** A load whose file is opened on a thread of its own. */
    struct PadLoad
    {
        core::Ref<tracks::Track> track;
        bool force = false;
        bool quiet = false;
        const gorvi::PlayerController* requester = nullptr;
        /** A bank's sample: told of a failure (see loadBankSample). */
        SampleRefused refused;
    };
    bool startLoad (PadLoad load);
    /** The sample's file could not be read through (its disk gave out
        during the decode into memory): the pad is emptied and says so. */
    void refuseUnreadable (MediaSource& source);
    void fileOpened (MediaFormatManager::OpenedFile opened);
    bool takeOpenedFile (const PadLoad& load, MediaFormatManager::OpenedFile opened);
    /** The load's end once its source is made (null: failed with the error,
        the disk's words in trouble when it refused the file). */
    bool completeLoad (const PadLoad& load, MediaSource* source, int32_t error, const juce::String& trouble);
    /** The pad's word that needs no answer: the disk refused its file. */
    void tellDiskTrouble (const tracks::Track& track, const juce::String& trouble);
    void listenTo (core::Ref<tracks::Track> track);
    void dropLoadedTrack();
    void setTrackPorts (tracks::Track* track);
    void checkClockReference (int state);
    bool settingBool (int32_t id, bool fallback) const;

    int loopSize = fullLoop;
    double clockTempo = 0.0;
    int captureMode = 0;
    std::function<druvo::Player* (int)> deckLookup;
    std::vector<SamplePlayerListener*> listeners;
    SamplePlayerAudioProcessor* processor = nullptr;
    SamplerAudioProcessor* owningSampler = nullptr;
    ParameterTable parameters;
    double lastPosition = -1.0;
    MediaSource* lastSource = nullptr;
    const int padNumber;
    bool endWarning = false;
    bool loaded = false;
    core::TimeRange lastReadyRange;
    int quantize = 3;
    int playMode = toggle;
    gorvi::TrackPort trackPort;
    core::Ref<tracks::Track> loadedTrack;
    gorvi::CollectionTrackUnloader unloader { *this };
    bool loading = false;
    TempoTapper tempoTapper;
    bool portForce = false;
    const gorvi::PlayerController* portRequester = nullptr;
    LoopRange activeLoopRange;
    settings::SettingsManager* settings = nullptr;
    SampleNotificationSlots posted;
    std::array<float, 14> seen {};
    bool seenValid = false;
    tracks_db::CollectionTrack* listenedAnalysis = nullptr;
    std::unique_ptr<PadLoad> openingLoad;
    MediaSource* toldUnreadable = nullptr;
    tracks::Track* handingOver = nullptr;
    double openingSince = 0.0;
    bool toldWaiting = false;
    // Last: dropped first, so that no open is delivered to a pad half gone.
    std::unique_ptr<TrackFileOpener> opener;

    JUCE_DECLARE_NON_COPYABLE (SamplePlayer)
};
} // namespace druvo
