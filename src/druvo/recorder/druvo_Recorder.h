#pragma once

// The recording feature's front end: it holds the recording settings and
// hands them to the back end (rec::RecorderThread), starts and stops
// recordings for the audio interface, starts a waiting recording when a deck
// or sampler whose channel is recorded begins to play, learns from the
// mixer which channels play an external input, and tells its listeners the
// recording state. The druvo::Engine owns the one recorder of the program.
//
// Threads: everything on the message thread except the tap (getTap), which
// the session graph calls on the audio thread with the twelve recorded
// channels: it only copies them into the back end's ring.

#include <druvo/base/druvo_RecorderStatus.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>

#include <rec/rec_RecorderCallback.h>

#include <settings/settings_SettingsManager.h>

#include <array>
#include <functional>

namespace druvo
{
class Player;

class Recorder : public settings::SettingsListener,
                 public juce::ChangeListener,
                 public PlayerListener,
                 public RecorderHooks,
                 public RecorderStatus
{
public:
    /** Applies every recording setting once (none: the defaults). */
    explicit Recorder (settings::SettingsManager* settings);
    ~Recorder() override;

    /** The running engine's recorder, or null. */
    static Recorder* getInstance() noexcept;

    rec::RecorderThread& recorderThread() noexcept { return thread; }
    rec::RecorderCallback& getCallback() noexcept { return callback; }
    /** Where the session graph hands the recorded channels. */
    RecorderTap& getTap() noexcept { return tap; }

    /** The decks by session index (0, 1), for the automatic start; default none. */
    void setDeckAccess (std::function<Player* (int index)> deckAt);

    // RecorderStatus
    /** A recording is open and not waiting for its automatic start (it may
        be paused: isPaused). */
    bool isRecording() const override { return recording; }
    bool isPaused() const noexcept { return thread.isPaused(); }
    bool isWaitingForAutoStart() const override { return waitingForAutoStart; }
    void addRecorderListener (RecorderListener* listener) override;
    void removeRecorderListener (RecorderListener* listener) override;
    void setChannelSwitch (bool external, const juce::String& channelName) override;
    int getNumListeners() const noexcept { return listeners.size(); }

    // RecorderHooks (the audio interface)
    bool isRecording() override { return recording; }
    bool isWaitingForAutoStart() override { return waitingForAutoStart; }
    /** Ignored while a recording is open (it keeps its channels). */
    void selectChannels (const juce::BigInteger& channels) override;
    void setSampleRate (double rate) override { thread.setSampleRate (rate); }
    void sinkAboutToStart (juce::AudioIODevice* device) override;
    void sinkStopped() override { callback.audioDeviceStopped(); }
    /** Opens the files (or waits for the automatic start); false, with the
        reason in getProblem, when they cannot be opened. */
    bool start() override;
    void stop() override;
    void finish() override {}
    bool stopStem (int index) override;

    /** Sets the back end's pause; returns the pause now in force. */
    bool setPaused (bool shouldPause);
    int getRecordedSeconds() const noexcept { return callback.getRecordedSeconds(); }
    uint32_t getInputs() const noexcept { return inputs; }
    RecorderState getState() const noexcept;
    /** Why the last start failed or the recording paused by itself ("" when it did not). */
    juce::String getProblem() const { return thread.getProblem(); }

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void trackChanged (Player*) override {}
    void positionChanged (Player*, double) override {}
    void directionChanged (Player*, bool) override {}
    void playbackStateChanged (Player* deck, int state, bool hasSource) override;
    void pitchChanged (Player*, double, double, bool) override {}
    void pitchModeChanged (Player*, int) override {}
    void vinylModeChanged (Player*, int) override {}
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}
    void tempoChanged (Player*, double) override {}

    /** A sample player of sampler 1 or 2 (its number) reported a playback state. */
    void samplePlayerStateChanged (int samplerNumber, int state);

private:
    void repairCutRecordings();
    struct Tap final : RecorderTap
    {
        explicit Tap (Recorder& r) : owner (r) {}
        bool isRecording() const override { return owner.thread.isAccepting(); }
        void audioDeviceIOCallback (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                    int numSamples) override;
        Recorder& owner;
    };

    void applyChangedSettings();
    void notifyListeners();
    bool decksOrSamplersPlayRecordedChannel() const;
    bool deckPlaysRecordedChannel (int deckIndex) const;
    bool samplerPlaysRecordedChannel (int samplerIndex) const;

    settings::SettingsManager* settings;
    rec::RecorderThread thread;
    rec::RecorderCallback callback { thread };
    Tap tap { *this };
    bool recording = false;
    uint32_t inputs = 0;
    bool autoStart = false;
    std::array<bool, 4> external {};
    bool waitingForAutoStart = false;
    std::array<bool, 6> changed {};
    std::function<Player* (int)> deckAt;
    juce::ListenerList<RecorderListener> listeners;
    bool active = false; // between a successful start and stop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Recorder)
};
} // namespace druvo
