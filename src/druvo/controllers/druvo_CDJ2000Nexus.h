#pragma once

// The Pioneer CDJ-2000nexus over USB HID: the listener that makes a device
// object per connected player, the device object that decodes its input
// reports and keeps its output state, the committer that sends what changed,
// the dialogue that binds the player to deck A or B, and the built-in mapping
// (the soft side) between the player and its deck.

#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/controllers/druvo_CdjReports.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlAction.h>
#include <control/control_StateChangeListener.h>
#include <hid_control/hid_control_HID.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace druvo
{
class CDJ2000Nexus_Device;

/** Control ids of the families the CDJ soft sides reach. */
namespace cdjcontrols
{
enum Player : juce::uint8
{
    PlayPause = 1, Cue = 3, SetCue = 5, LoopIn = 8, LoopOut = 9, LoopOnOff = 10, ReloopOnOff = 11,
    LoopHalve = 14, LoopDouble = 15, AutoLoopSelect = 16, AutoLoopSelectAndTrigger = 18,
    AutoLoopSelectAndTriggerFromInPoint = 19, PitchValue = 20, PitchRange = 21, PitchMode = 22, SmartSeek = 31,
    ActiveLocatorSelect = 35, ActiveLocatorControl = 36, ActiveLocatorClear = 37,
    ActiveLocatorSelectAndSeekControl = 38, Locator1Control = 39, Locator1Clear = 47, Reverse = 55,
    VinylMode = 56, ComboJog = 59, TimeDisplayMode = 71, SlipMode = 72, NeedleSearch = 73, StartTime = 89,
    BrakeTime = 90, PioneerRestrictions = 92, PlayerBPM = 99, PlayerPitch = 100, CueStateOutput = 101,
    PitchZeroOutput = 103, LoopInSet = 105, LoopOutSet = 106, Loading = 110, Loaded = 111, SlipState = 115,
    Locator1KindControl = 120, LoopInAdjustOnOff = 128, LoopOutAdjustOnOff = 129, PeakChanged = 131,
    TrackModified = 132, SafelyBreakable = 133
};
enum Tracker : juce::uint8
{
    ChangeActiveBrowsable = 6, BrowseActiveBrowsable = 7, PerformActionCOnActiveBrowsable = 10, AddToPrepare = 40,
    SelectionChanged = 42
};
enum SyncTools : juce::uint8
{
    SyncAOnB = 5, SyncBOnA = 6, SyncActiveOnOther = 7, SyncOtherOnActive = 8, QuantizeOnOffControl = 11
};
} // namespace cdjcontrols

//==============================================================================
/** The built-in mapping of the CDJ-2000nexus. Message thread only. */
class CDJ2000NexusHIDSoft : public control::StateChangeListener, private juce::MultiTimer
{
public:
    explicit CDJ2000NexusHIDSoft (CDJ2000Nexus_Device& device);
    ~CDJ2000NexusHIDSoft() override;

    void setPlayerIndex (int channel);
    void bindToDeck (const control::ControlAddress& deck);
    void buildFeedbackMap();
    void releaseDeck();
    void stateChanged (const control::ControlState& state) override;

    bool isBound() const noexcept { return deckAddress.isValid(); }
    const control::ControlAddress& getDeckAddress() const noexcept { return deckAddress; }
    int getTakeOverToken() const noexcept { return token; }
    /** The accumulated jog movement (in deck units). */
    double getJogMovement() const noexcept { return jog.position; }
    size_t getNumFeedbackEntries() const noexcept { return feedback.size(); }

    /** Timer 0's work, also called directly by benchmarks. */
    void tick();

    // Input operations, in the order the device object checks them.
    void trackStart (bool pressed);
    void searchBackward (bool pressed);
    void searchForward (bool pressed);
    void cue (bool pressed);
    void play (bool pressed);
    void reloop (bool pressed);
    void loopOut (bool pressed);
    void loopIn (bool pressed);
    void timeMode (bool pressed);
    void locatorDelete (bool pressed);
    void locatorPrevious (bool pressed);
    void locatorNext (bool pressed);
    void locatorMemory (bool pressed);
    void vinylMode (bool pressed);
    void tempoReset (bool pressed);
    void pitchMode (bool pressed);
    void tempoRange (bool pressed);
    void browseLoad (bool pressed);
    void browseBack (bool pressed);
    void hotCueMode (bool pressed);
    void hotCue (int number, bool pressed);
    void prepare (bool pressed);
    void slip (bool pressed);
    void sync (bool pressed);
    void master (bool pressed);
    void quantize (bool pressed);
    void stripMode (bool pressed);
    void reverseSwitch (bool on);
    void brakeKnob (double position);
    void startKnob (double position);
    void rotarySelector (int delta);
    void tempoSlider (double position, bool initial);
    void jogWheel (int delta, bool touched, bool counterValid, double speed);
    void needleSearchStrip (bool touched, double position);

private:
    using Feedback = void (CDJ2000NexusHIDSoft::*) (const control::ControlValue&);

    void timerCallback (int timerId) override;
    void perform (const control::ControlAddress& address, const control::ControlAction& action);
    void performOnDeck (juce::uint8 controlId, const control::ControlAction& action);
    void performOnFamily (juce::uint8 family, juce::uint8 controlId, const control::ControlAction& action);
    control::ControlAction valued (int kind, const control::ControlValue& v) const;
    juce::uint8 deckIndex() const noexcept { return deckAddress.getIndex(); }

    void search (int direction, bool pressed);
    void refreshTempoResetLight (bool pitchZero, bool fromButton);
    void refreshHotCueLights();
    void refreshLoopLights();
    void refreshBrowseList();
    void sendLocatorMarks();
    void setStripLoopMode (bool on);
    void drawPositionBar();
    void startTimerUnlessRunning (int id, int ms);
    bool inLoop() const noexcept { return (loopFlags & 4) != 0; }

    // Feedback operations
    void syncFeedback (const control::ControlValue&);
    void masterFeedback (const control::ControlValue&);
    void quantizeFeedback (const control::ControlValue&);
    void playFeedback (const control::ControlValue&);
    void loopOnOffFeedback (const control::ControlValue&);
    void autoLoopFeedback (const control::ControlValue&);
    void pitchRangeFeedback (const control::ControlValue&);
    void pitchModeFeedback (const control::ControlValue&);
    void locatorKindFeedback (int locator, const control::ControlValue&);
    void reverseFeedback (const control::ControlValue&);
    void vinylFeedback (const control::ControlValue&);
    void timeModeFeedback (const control::ControlValue&);
    void cueStateFeedback (const control::ControlValue&);
    void setCueFeedback (const control::ControlValue&);
    void pitchZeroFeedback (const control::ControlValue&);
    void loopFlagFeedback (int flag, const control::ControlValue&);
    void loadingFeedback (const control::ControlValue&);
    void loadedFeedback (const control::ControlValue&);
    void bpmFeedback (const control::ControlValue&);
    void pitchFeedback (const control::ControlValue&);
    void trackModifiedFeedback (const control::ControlValue&);
    void safelyBreakableFeedback (const control::ControlValue&);
    void slipStateFeedback (const control::ControlValue&);
    void peakChangedFeedback (const control::ControlValue&);
    void selectionChangedFeedback (const control::ControlValue&);

    CDJ2000Nexus_Device& device;
    control::ControlAddress deckAddress;
    int channel = -1;
    int token = 0;
    control::ControlValue::ScratchRecord jog;
    bool jogTouchLatch = false;
    double tempoValue = 0.5;
    bool tempoResetEngaged = false, tempoResetRequested = false;
    bool hotCueModeHeld = false, hotCueRecordMode = false;
    bool cuePointSet = false, cueBlinkPhase = false, playBlinkPhase = false, loadingBlinkPhase = false;
    bool loopInPhase = false, loopOutPhase = false;
    bool loadedPending = false, loadedValue = false;
    bool stripWarningPhase = false;
    int stripWarningCount = 0;
    bool notSafelyBreakable = false;
    int searchDirection = 0;
    std::vector<std::pair<int, juce::int64>> marks; // (locator, ms), sorted by position
    int previousMark = -1, nextMark = -1;
    std::map<control::ControlAddress, std::function<void (const control::ControlValue&)>> feedback;
    int loopFlags = 0;
    bool stripLoopMode = false;
    int autoLoopValue = 0;
    std::vector<std::vector<juce::uint8>> patterns;
    int hotCueKinds[3] {};
    bool locatorUsed[8] {};
    bool slipOn = false, slipBlinking = false;
    bool slipLightPhase = false, stripLightOn = false;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (CDJ2000NexusHIDSoft)
};

//==============================================================================
/** The dialogue on the player that binds it to deck A or B. */
class CDJ2000NexusInitStateMachine : private juce::Timer, private juce::AsyncUpdater
{
public:
    explicit CDJ2000NexusInitStateMachine (CDJ2000Nexus_Device& device);
    ~CDJ2000NexusInitStateMachine() override;

    void start();
    void input (const cdj::InputReport& current, const cdj::InputReport& previous);
    void shutDown();

    int getState() const noexcept { return state; }
    int getChannel() const noexcept { return channel; }

    static std::vector<cdj::BrowseItem> welcomeItems();
    static std::vector<cdj::BrowseItem> choiceItems();
    static juce::String centred (const juce::String& text, int width);

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void showChoice();
    void showArtwork (int which);

    CDJ2000Nexus_Device& device;
    int state = -1;
    int channel = 0;
    int artworkShown = -1; // 0 welcome, 1 Player A, 2 Player B
    juce::Image pictures[3];
};

//==============================================================================
class CDJ2000Nexus_DeviceCommitter : public juce::AsyncUpdater
{
public:
    explicit CDJ2000Nexus_DeviceCommitter (CDJ2000Nexus_Device& d) : device (d) {}
    ~CDJ2000Nexus_DeviceCommitter() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override;

private:
    CDJ2000Nexus_Device& device;
};

//==============================================================================
/** One connected CDJ-2000nexus. */
class CDJ2000Nexus_Device : private juce::AsyncUpdater
{
public:
    CDJ2000Nexus_Device (const juce::String& path, bool extended);
    ~CDJ2000Nexus_Device() override;

    const juce::String& getPath() const noexcept { return path; }
    bool hasExtendedDisplay() const noexcept { return extended; }
    static constexpr int browseLineCount() noexcept { return 6; }
    static constexpr int positionBarWidth() noexcept { return 400; }

    /** Reader thread: takes a copy of an input report. */
    void handOver (const juce::uint8* bytes, int count);

    CDJ2000NexusHIDSoft& getSoft() noexcept { return *soft; }
    CDJ2000NexusInitStateMachine& getInit() noexcept { return *init; }

    /** Decodes the current report now (the asynchronous update's work). */
    void decode();
    /** Calls the soft side with the initial control values. */
    void pushInitialValues();

    // Output setters
    void setTimeModeIndicator (bool);
    void setLoadingLight (bool);
    void setReloopLight (bool);
    void setLoopOutLight (bool);
    void setLoopInLight (bool);
    void setCueLight (bool);
    void setPlayLight (bool);
    void setSlipLight (bool);
    void setTempoResetLight (bool);
    void setMasterTempoIndicator (bool);
    void setReverseIndicator (bool);
    void setSyncLight (bool);
    void setMasterLight (bool);
    void setQuantizeLight (bool);
    void setStripModeLight (bool);
    void setTempoRange (int);
    void setVinylIndicator (int);
    void setLoadedIndicator (bool);
    void setHotCueLight (int number, int value);
    void setPlayState (juce::uint8);
    void setElapsedTime (juce::uint8 minutes, juce::uint8 seconds, juce::uint8 hundredths);
    void setTrackLength (juce::uint8 minutes, juce::uint8 seconds, juce::uint8 hundredths);
    void setTempo (double bpm);
    void setPitch (double percent);
    void setMessageText (const juce::String&);
    void setTrackText (int slot, const juce::String&);
    void setTrackTempoText (double bpm);
    void setBrowseList (const std::vector<cdj::BrowseItem>& items, int selected, int deck);
    void setArtwork (const juce::Image& picture);
    void setPositionBar (const std::vector<juce::uint8>* columns, bool showMarkers, bool slipMode);
    void setCueMarker (double ms);
    void setSlipMarker (double ms);
    void setLoopMarks (double startMs, double lengthMs, bool on);
    void setLocatorMark (int index, juce::uint8 minutes, juce::uint8 seconds, juce::uint8 hundredths, int count, bool redraw);

    const cdj::StatusReport& getStatus() const noexcept { return status; }
    const cdj::OutputReport& getMarksReport() const noexcept { return marksReport; }
    int getCueColumn() const noexcept { return cueColumn; }
    int getSlipColumn() const noexcept { return slipColumn; }
    int getMarkColumn (int i) const noexcept { return markColumns[i]; }

    /** The committer's work: builds and queues what changed. */
    void commit();

private:
    friend class CDJ2000NexusInitStateMachine;
    void handleAsyncUpdate() override;
    void statusChanged();
    void setTime (int firstByte, juce::uint8 minutes, juce::uint8 seconds, juce::uint8 hundredths);
    void encodePositionBar();
    int columnOf (double ms, int scale) const;
    hid_control::HID::Device* findHidDevice() const;
    void send (int kind, const cdj::OutputReport& report, int length);
    void sendGroup (int kind, const std::vector<cdj::OutputReport>& reports);
    void sendReset();

    const juce::String path;
    const bool extended;

    std::mutex reportLock;
    cdj::InputReport incoming {}, current {}, previous {};
    std::atomic<bool> started { false }, closing { false }, startDialogue { false };
    std::atomic<bool> shortReportLogged { false };

    cdj::StatusReport status;
    bool statusDirty = false;
    juce::String texts[5];
    juce::String tempoText;
    bool textDirty[5] {};
    bool tempoTextDirty = false;
    cdj::OutputReport marksReport {};
    bool marksDirty = false;
    std::vector<juce::uint8> browseStream, artworkStream, barStream;
    std::optional<std::vector<juce::uint8>> barColumns;
    bool showMarkers = true, slipModeBar = false;
    int cueColumn = -1, slipColumn = -1;
    int loopStart = 0, loopLength = 0;
    bool loopOn = false;
    int markColumns[8] { -1, -1, -1, -1, -1, -1, -1, -1 };
    juce::int64 trackLengthMs = 0;
    cdj::OutputReport outputBuffer {};
    std::map<int, std::vector<cdj::OutputReport>> lastSent;

    std::unique_ptr<CDJ2000Nexus_DeviceCommitter> committer;
    std::unique_ptr<CDJ2000NexusHIDSoft> soft;
    std::unique_ptr<CDJ2000NexusInitStateMachine> init;

    JUCE_DECLARE_NON_COPYABLE (CDJ2000Nexus_Device)
};

//==============================================================================
/** The listener of CDJ-2000nexus players: one device object per player. */
class CDJ2000NexusHIDHard : public hid_control::HIDListener
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x0162;

    static void install();
    static void uninstall();
    /** Names install and uninstall as the CDJ-2000nexus driver of the CDJ
        set-up (registerCdjMidiPortNames); call it before that. */
    static void registerDriver();
    static CDJ2000NexusHIDHard* getInstance() noexcept;

    ~CDJ2000NexusHIDHard() override;

    bool deviceArrived (hid_control::HID::Device& device) override;
    void deviceRemoved (hid_control::HID::Device& device) override;
    void reportReceived (hid_control::HID::Device& device, const juce::uint8* bytes, int count) override;

    int getNumDevices() const;
    CDJ2000Nexus_Device* getDevice (int index) const;

private:
    CDJ2000NexusHIDHard() = default;
    mutable std::mutex listLock;
    std::vector<std::unique_ptr<CDJ2000Nexus_Device>> devices;
};
} // namespace druvo
