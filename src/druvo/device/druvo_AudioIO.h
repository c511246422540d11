#pragma once

// The program's one audio interface: it owns the device manager, receives
// every device callback and hands it to one installed callback (normally the
// block-splitting stage that runs the session graph), counts the time played,
// starts and stops the recorder, and offers the device operations of the
// preference pages (list, test, open, restart).
//
// The audio thread only tries the audio lock: when the message thread holds
// it (for the pointer exchange of setCallback) that block is silent. The
// message thread prepares a new callback before the exchange and stops the
// old one after it, outside the lock.

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

namespace druvo
{
class Refresher;

class RefreshCallback
{
public:
    virtual ~RefreshCallback() = default;
    virtual void refreshRequested (Refresher& refresher) = 0;
};

/** A one-shot timer that folds every request within its period into one call
    of its listeners, one period after the first request. Message thread. */
class Refresher : private juce::Timer
{
public:
    explicit Refresher (int periodMs) : period (periodMs) {}
    ~Refresher() override { stopTimer(); }

    void addListener (RefreshCallback* l) { listeners.add (l); }
    void removeListener (RefreshCallback* l) { listeners.remove (l); }

    /** Arms the timer unless it is armed. */
    void schedule();
    bool isArmed() const noexcept { return armed; }
    int getPeriod() const noexcept { return period; }

private:
    void timerCallback() override;

    bool armed = false;
    int period;
    juce::ListenerList<RefreshCallback> listeners;
};

/** The recorder as the audio interface drives it (recorder/druvo_Recorder.h). */
class RecorderHooks
{
public:
    virtual ~RecorderHooks() = default;
    virtual bool isRecording() = 0;
    virtual bool isWaitingForAutoStart() = 0;
    virtual void selectChannels (const juce::BigInteger& channels) = 0;
    virtual void setSampleRate (double sampleRate) = 0;
    virtual void sinkAboutToStart (juce::AudioIODevice* device) = 0;
    virtual void sinkStopped() = 0;
    /** False when the recording could not start (no folder, a file that cannot be written). */
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual void finish() = 0;
    virtual bool stopStem (int index) = 0;
};

class AudioIO;

/** Makes the program's audio interface (the druvo::Engine asks it once). */
class AudioIOFactory
{
public:
    virtual ~AudioIOFactory() = default;
    virtual std::unique_ptr<AudioIO> createAudioIO() = 0;

    /** The recorder the interfaces it makes drive (the engine's; not owned). */
    void setRecorder (RecorderHooks* r) noexcept { recorder = r; }

protected:
    RecorderHooks* recorder = nullptr;
};

class AudioIO : public juce::AudioIODeviceCallback, public RefreshCallback
{
public:
    ~AudioIO() override = default;

    /** The running druvo::Engine's audio interface, made by the factory the
        engine was given; null while no engine runs or when it has none. */
    static AudioIO* getInstance() noexcept;

    void audioDeviceError (const juce::String&) override {}

    virtual void setCallback (juce::AudioIODeviceCallback* callback) = 0;
    virtual double getElapsedMilliseconds() const = 0;
    virtual bool startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual bool stopRecorderStem (int index) = 0;
    virtual juce::StringArray getDirectSoundDeviceNames() = 0;
    virtual void scheduleDeviceRescan() = 0;
    virtual bool hasDevice (const juce::String& typeName, const juce::String& deviceName) = 0;
    virtual bool testDeviceIfPresent (const KnownAudioDevice& device) = 0;
    virtual bool testDevice (const KnownAudioDevice& device) = 0;
    virtual bool applyDeviceSettings (const KnownAudioDevice& device, bool keepAsIs) = 0;
    virtual bool openDefaultDevice() = 0;
    virtual juce::AudioIODevice* getCurrentDevice() = 0;
    virtual DruvoAudioDeviceManager& getDeviceManager() = 0;
    virtual void refreshCurrentDevice() = 0;
    virtual void restartDevice() = 0;

    // The output routing presets as the program offers them.
    static juce::String outputConfigurationName (int number);
    static bool isOutputConfigurationAvailable (int number);
    static int outputConfigurationCount();
    static int firstAvailableOutputConfiguration (int number);
};

class ConcreteAudioIO : public AudioIO
{
public:
    struct Options
    {
        int numInputChannels = 6;
        int numOutputChannels = 6;
        std::vector<AudioDeviceValidator*> validators;          // the factory's: the known cards'
        DruvoAudioDeviceManager::DeviceTypeFactory deviceTypes;  // default: ALSA and JACK
        RecorderHooks* recorder = nullptr;                       // not owned
        int refreshPeriodMs = 2000;
        /** A first open that fails is tried again this many times, each after
            the pause and a new scan of the device types, before its warning
            shows: a sound server busy for a moment (a JACK server refusing
            the scan's client on a loaded machine) is ridden over. */
        int openRetries = 0;
        int openRetryPauseMs = 500;
        /** Shows the warning of a failed first open, and of a device that
            stopped by itself (titled with the application's name); without
            it the warnings go to the log. */
        std::function<void (const juce::String& title, const juce::String& text)> showWarning;
        /** Shows that a lost device plays again; without it showWarning does. */
        std::function<void (const juce::String& title, const juce::String& text)> showNotice;
        /** How often a device that stopped by itself is looked for again. */
        int watchPeriodMs = 1500;
    };

    ConcreteAudioIO();
    explicit ConcreteAudioIO (Options options);
    ~ConcreteAudioIO() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    void setCallback (juce::AudioIODeviceCallback* callback) override;
    double getElapsedMilliseconds() const override { return elapsedMs.load (std::memory_order_relaxed); }
    bool startRecording() override;
    void stopRecording() override;
    bool stopRecorderStem (int index) override;
    juce::StringArray getDirectSoundDeviceNames() override;
    void scheduleDeviceRescan() override { refresher.schedule(); }
    bool hasDevice (const juce::String& typeName, const juce::String& deviceName) override;
    bool testDeviceIfPresent (const KnownAudioDevice& device) override;
    bool testDevice (const KnownAudioDevice& device) override;
    bool applyDeviceSettings (const KnownAudioDevice& device, bool keepAsIs) override;
    bool openDefaultDevice() override;
    juce::AudioIODevice* getCurrentDevice() override;
    DruvoAudioDeviceManager& getDeviceManager() override { return *deviceManager; }
    void refreshCurrentDevice() override;
    void restartDevice() override;

    void refreshRequested (Refresher&) override;

    Refresher& getRefresher() noexcept { return refresher; }
    /** The error text of the first open, empty when a device opened. */
    const juce::String& getInitialError() const noexcept { return initialError; }
    /** Adds a line to the warning of a failed first open while it has not
        shown yet (it shows once the start-up's messages run): what the
        settings know of the device that is missing. False when it showed
        already or there is none. */
    bool addToStartWarning (const juce::String& line);
    /** The "Couldn't open an output device!" text for an error. */
    static juce::String openFailureText (const juce::String& error);
    /** The warning's text when the named device stopped by itself. */
    static juce::String deviceStoppedText (const juce::String& deviceName);
    /** The notice's text when the lost device plays again. */
    static juce::String deviceBackText (const juce::String& deviceName);

    /** A device that did not open at the start is looked for as a lost one
        is: opened with these settings once its type lists it, and said once.
        A set-up that names no device waits for whatever device comes first
        (a start without any). A device that plays meanwhile ends the wait. */
    void watchForMissingDevice (const AudioDeviceSettings& wanted);

    /** The device that stopped by itself and is waited for, empty when none is. */
    juce::String getWatchedDeviceName() const { return watch.isTimerRunning() ? watch.lost.outputDeviceName : juce::String(); }
    /** True while a lost or missing device is waited for. */
    bool isWatchingForDevice() const { return watch.isTimerRunning(); }

private:
    AudioDeviceSettings makeSetup (const KnownAudioDevice& device) const;
    void showWarning (const juce::String& text) const;
    void showNotice (const juce::String& text) const;
    static juce::String titleText();
    /** A start is tried again only while a server may still answer: not
        when the JACK server is not running and no other type lists a device,
        nor when it let its question's whole wait pass unanswered (the start
        waits for it once). */
    bool mayAnswerLater();
    /** The lost device answers again: it is opened with the settings it had
        (the server's rate and block size for JACK); without a name, the
        default device. */
    bool reopenLostDevice();

    /** A failed first open's warning, shown from the message loop. */
    struct StartWarning : juce::AsyncUpdater
    {
        explicit StartWarning (ConcreteAudioIO& o) : owner (o) {}
        void handleAsyncUpdate() override;
        ConcreteAudioIO& owner;
        juce::String text;
        bool shown = false, amended = false;
    };

    /** Looks for the device that stopped by itself, or did not open at the
        start, every watch period, on the message thread: one scan of its
        type (of every type when it names none; for JACK one question to the
        server), for ALSA only when the system's card list changed. */
    struct LostDeviceWatch : juce::Timer
    {
        explicit LostDeviceWatch (ConcreteAudioIO& o) : owner (o) {}
        void timerCallback() override;
        ConcreteAudioIO& owner;
        AudioDeviceSettings lost;
        juce::String cardList, lastOutcome;
    };

    /** A device that stops by itself (a sound server that quits, a card that
        goes) tells it on its own thread, where the program closes devices
        only on the message thread: the warning is shown from there. */
    struct StoppedDeviceNotice : juce::AsyncUpdater
    {
        explicit StoppedDeviceNotice (ConcreteAudioIO& o) : owner (o) {}
        void handleAsyncUpdate() override;
        ConcreteAudioIO& owner;
        juce::String deviceName; // written before the update is triggered
        juce::CriticalSection nameLock;
    };

    Options options;
    std::unique_ptr<DruvoAudioDeviceManager> deviceManager;
    Refresher refresher;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool started = false;
    juce::AudioIODevice* currentDevice = nullptr;
    juce::CriticalSection audioLock;
    std::atomic<double> elapsedMs { 0.0 };
    std::atomic<double> deviceRate { 0.0 };
    juce::String initialError;
    StoppedDeviceNotice stoppedNotice { *this };
    StartWarning startWarning { *this };
    LostDeviceWatch watch { *this };

    JUCE_DECLARE_NON_COPYABLE (ConcreteAudioIO)
};

class ConcreteAudioIOFactory : public AudioIOFactory
{
public:
    using WarningShower = std::function<void (const juce::String& title, const juce::String& text)>;

    /** The interfaces it makes show a failed first open through the shower
        (the program's shows a message box); without one they log it. */
    explicit ConcreteAudioIOFactory (WarningShower showWarning = {}, WarningShower showNotice = {});

    std::unique_ptr<AudioIO> createAudioIO() override;

private:
    WarningShower showWarning, showNotice;
};
} // namespace druvo
