#pragma once

// What the Pioneer CDJ players (CDJ-2000nexus, CDJ-2000, CDJ-900 with a
// graphic display; CDJ-850, CDJ-400, CDJ-350 with a line or text display)
// share over USB HID: the device object that decodes a
// player's input reports against its model's input table and keeps its output
// state, the committer that sends what changed, the dialogue that binds the
// player to deck A or B, the built-in mapping (the soft side) between the
// player and its deck, and the listener that makes a device object per
// connected player. Each model configures them (druvo_CDJ2000Nexus.h,
// druvo_CDJ2000.h, druvo_CDJ900.h, druvo_CDJ850.h, druvo_CDJ400.h,
// druvo_CDJ350.h).

#include <druvo/controllers/druvo_CdjDrivers.h>
#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/controllers/druvo_CdjReports.h>
#include <druvo/controllers/druvo_CdjTextDisplays.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlAction.h>
#include <control/control_StateChangeListener.h>
#include <hid_control/hid_control_HID.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace druvo
{
class CdjPlayerDevice;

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
    BrakeTime = 90, StartBrakeTime = 91, PioneerRestrictions = 92, PlayerBPM = 99, PlayerPitch = 100,
    CueStateOutput = 101, PitchZeroOutput = 103, LoopInSet = 105, LoopOutSet = 106, Loading = 110, Loaded = 111,
    SlipState = 115, Locator1KindControl = 120, LoopInAdjustOnOff = 128, LoopOutAdjustOnOff = 129,
    PeakChanged = 131, TrackModified = 132, SafelyBreakable = 133
};
enum Tracker : juce::uint8
{
    ChangeActiveBrowsable = 6, BrowseActiveBrowsable = 7, PerformActionCOnActiveBrowsable = 10, AddToPrepare = 40,
    SelectionChanged = 42
};
enum SyncTools : juce::uint8
{
    MatchAWithB = 1, MatchBWithA = 2, MatchActiveWithOther = 3,
    SyncAOnB = 5, SyncBOnA = 6, SyncActiveOnOther = 7, SyncOtherOnActive = 8, QuantizeOnOffControl = 11
};
} // namespace cdjcontrols

/** The players: three with a graphic display, then the line (CDJ-850),
    text (CDJ-400) and two-line (CDJ-350) players. */
enum class CdjPlayerModel
{
    cdj2000Nexus,
    cdj2000,
    cdj900,
    cdj850,
    cdj400,
    cdj350
};

/** The models with a graphic display. */
constexpr bool hasGraphicDisplay (CdjPlayerModel m) noexcept
{
    return m == CdjPlayerModel::cdj2000Nexus || m == CdjPlayerModel::cdj2000 || m == CdjPlayerModel::cdj900;
}

//==============================================================================
/** The soft side: one mechanism for every model, which each model's class
    configures (its timers, its feedback rules) and extends where its
    controls differ. Message thread only. */
class CdjHIDSoft : public control::StateChangeListener, private juce::MultiTimer
{
public:
    /** The jobs of the timers; each model gives them its own ids. */
    enum class Timer
    {
        elapsed, artwork, cueBlink, playBlink, loadingBlink, loadingHold, searchRepeat, searchDelay,
        loopInBlink, loopOutBlink, loopBlink, loopInHold, autoLoopHold, stripWarning, slipBlink,
        autoLoopBlink, bankHold, numRoles
    };

    CdjHIDSoft (CdjPlayerDevice& device, CdjPlayerModel model);
    ~CdjHIDSoft() override;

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
    CdjPlayerModel getModel() const noexcept { return model; }
    /** The model's id of a timer; -1 when the model has no such timer. */
    int timerId (Timer role) const noexcept;
    bool isRunning (Timer role) const;

    /** Timer 0's work, also called directly by benchmarks. */
    void tick();
    /** Runs a timer's work now, as its tick would (tests with a fake clock). */
    void fireTimer (Timer role);

    // Input operations, in the order the device objects check them.
    void trackStart (bool pressed);
    void searchBackward (bool pressed);
    void searchForward (bool pressed);
    void cue (bool pressed);
    void play (bool pressed);
    void reloop (bool pressed);
    void loopOut (bool pressed);
    virtual void loopIn (bool pressed);
    void timeMode (bool pressed);
    void locatorDelete (bool pressed);
    virtual void locatorPrevious (bool pressed);
    virtual void locatorNext (bool pressed);
    /** The CDJ-400's and CDJ-350's loop buttons and the CDJ-350's match button. */
    virtual void loopHalve (bool) {}
    virtual void loopDouble (bool) {}
    virtual void match (bool) {}
    void locatorMemory (bool pressed);
    void vinylMode (bool pressed);
    void tempoReset (bool pressed);
    void pitchMode (bool pressed);
    void tempoRange (bool pressed);
    void browseLoad (bool pressed);
    void browseBack (bool pressed);
    /** The auto loop buttons 0 to 4 of the models that have them. */
    virtual void autoLoopButton (int number, bool pressed);
    virtual void hotCueMode (bool pressed);
    virtual void hotCue (int number, bool pressed);
    void prepare (bool pressed);
    void slip (bool pressed);
    void sync (bool pressed);
    void master (bool pressed);
    void quantize (bool pressed);
    void stripMode (bool pressed);
    virtual void reverseSwitch (bool on);
    void brakeKnob (double position);
    void startKnob (double position);
    void startBrakeKnob (double position);
    void rotarySelector (int delta);
    virtual void tempoSlider (double position, bool initial);
    void jogWheel (int delta, bool touched, bool counterValid, double speed);
    virtual void needleSearchStrip (bool touched, double position);

protected:
    /** A model's own timer jobs; false when the role is not one of them. */
    virtual bool modelTimer (Timer) { return false; }
    /** The deck's auto loop value changed (autoLoopValue holds it). */
    virtual void autoLoopValueChanged() {}
    /** A model's own feedback rows; alias texts name "__PLAYERID__". */
    using FeedbackAdder = std::function<void (const juce::String&, std::function<void (const control::ControlValue&)>)>;
    virtual void addModelFeedback (const FeedbackAdder&) {}
    virtual void loadedFeedback (const control::ControlValue&);
    virtual void trackModifiedFeedback (const control::ControlValue&);

    void perform (const control::ControlAddress& address, const control::ControlAction& action);
    void performOnDeck (juce::uint8 controlId, const control::ControlAction& action);
    void performOnFamily (juce::uint8 family, juce::uint8 controlId, const control::ControlAction& action);
    control::ControlAction valued (int kind, const control::ControlValue& v) const;
    juce::uint8 deckIndex() const noexcept { return deckAddress.getIndex(); }
    void start (Timer role, int ms);
    void startUnlessRunning (Timer role, int ms);
    void stop (Timer role);
    bool inLoop() const noexcept { return (loopFlags & 4) != 0; }
    void stepToMark (bool forward);

    void refreshLoopLights();
    /** The model's part of the loop lights: a loop light blink tick, and the
        blink starting or stopping. */
    virtual void loopBlinkChanged (bool /*running*/, bool /*phase*/) {}
    virtual void refreshBrowseList();
    /** The track length display from the deck's track. */
    void sendTrackLength();
    /** The browse refresh's last step: a list with nothing selected moves
        the browser back onto a list. */
    void reselectWhenNone (int selectedLine);
    void updateLocatorMark (int locator, int kind);

    static bool asBool (const control::ControlValue& v);
    static int asInt (const control::ControlValue& v);
    static double asReal (const control::ControlValue& v);

    CdjPlayerDevice& device;
    const CdjPlayerModel model;
    int loopFlags = 0;
    int autoLoopValue = 0;
    bool slipMarkerShown = false; // the CDJ-2000's slip marker on the bar

private:
    using Feedback = void (CdjHIDSoft::*) (const control::ControlValue&);

    using Adder = std::function<void (const juce::String&, std::function<void (const control::ControlValue&)>)>;
    using Binder = std::function<std::function<void (const control::ControlValue&)> (Feedback)>;
    void addGraphicFeedback (const Adder& add, const Binder& bind, const Adder& deckEntry);
    void addSmallModelFeedback (const Adder& add, const Binder& bind, const Adder& deckEntry);

    void timerCallback (int timerId) override;
    void search (int direction, bool pressed);
    void refreshTempoResetLight (bool pitchZero, bool fromButton);
    void refreshHotCueLights();
    void sendLocatorMarks();
    void setStripLoopMode (bool on);
    void drawPositionBar();
    void sendPeaks (bool flags);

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
    void bpmFeedback (const control::ControlValue&);
    void pitchFeedback (const control::ControlValue&);
    void safelyBreakableFeedback (const control::ControlValue&);
    void slipStateFeedback (const control::ControlValue&);
    void peakChangedFeedback (const control::ControlValue&);
    void selectionChangedFeedback (const control::ControlValue&);

protected:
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
    bool stripLoopMode = false;
    std::vector<std::vector<juce::uint8>> patterns;
    int hotCueKinds[3] {};
    bool locatorUsed[8] {};
    bool slipOn = false, slipBlinking = false;
    bool slipLightPhase = false, stripLightOn = false;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (CdjHIDSoft)
};

//==============================================================================
/** The dialogue on the player that binds it to deck A or B. */
class CdjInitStateMachine : private juce::Timer, private juce::AsyncUpdater
{
public:
    explicit CdjInitStateMachine (CdjPlayerDevice& device);
    ~CdjInitStateMachine() override;

    void start();
    void input (const cdj::InputReport& current, const cdj::InputReport& previous);
    void shutDown();

    int getState() const noexcept { return state; }
    int getChannel() const noexcept { return channel; }
    bool isWaiting() const { return isTimerRunning() || isUpdatePending(); }

    static std::vector<cdj::BrowseItem> welcomeItems();
    static std::vector<cdj::BrowseItem> choiceItems();
    static std::vector<cdj::BrowseItem> welcomeItems850();
    static std::vector<cdj::BrowseItem> choiceItems850();
    static juce::String centred (const juce::String& text, int width);

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void showChoice();
    void showArtwork (int which);
    /** Whether the dialogue moves the channel to a free slot when it starts
        and when it shows the choice. */
    bool followsFreeSlotAtStart() const;
    bool followsFreeSlotInChoice() const;

    CdjPlayerDevice& device;
    int state = -1;
    int channel = 0;
    int artworkShown = -1; // 0 welcome, 1 Player A, 2 Player B
    juce::Image pictures[3];
};

//==============================================================================
class CdjDeviceCommitter : public juce::AsyncUpdater
{
public:
    explicit CdjDeviceCommitter (CdjPlayerDevice& d) : device (d) {}
    ~CdjDeviceCommitter() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override;

private:
    CdjPlayerDevice& device;
};

//==============================================================================
/** One connected player with a graphic display. */
class CdjPlayerDevice : private juce::AsyncUpdater
{
public:
    ~CdjPlayerDevice() override;

    const juce::String& getPath() const noexcept { return path; }
    CdjPlayerModel getModel() const noexcept { return model; }
    const char* getModelName() const noexcept;
    bool hasExtendedDisplay() const noexcept { return extended; }
    /** The lines of the browse list: 6, on the CDJ-900 4. */
    int browseLineCount() const noexcept { return model == CdjPlayerModel::cdj900 ? 4 : 6; }
    /** The columns of the position bar: 400, on the CDJ-900 100. */
    int positionBarWidth() const noexcept { return model == CdjPlayerModel::cdj900 ? 100 : 400; }

    /** Reader thread: takes a copy of an input report. */
    void handOver (const juce::uint8* bytes, int count);

    CdjHIDSoft& getSoft() noexcept { return *soft; }
    CdjInitStateMachine& getInit() noexcept { return *init; }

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
    /** CDJ-900 and CDJ-850: auto loop light 1 to 4. */
    void setAutoLoopLight (int number, bool on);
    /** CDJ-400 and CDJ-350: their single auto loop light. */
    void setAutoLoopLight (bool on);
    /** CDJ-350 */
    void setMatchLight (bool on);
    void setBrowseModeLight (bool on);
    void setTrackModeLight (bool on);
    /** CDJ-400: the display play state (1 playing, 2 paused, 3 cue blinking). */
    void setCueStateField (int state);
    /** CDJ-900: bank indicator 1 or 2. */
    void setBankIndicator (int number, bool on);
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

    // The line and text displays
    /** CDJ-850 */
    void setBrowseLines (const std::vector<cdj::BrowseItem>& items, int selected);
    void setLineStream (int line, std::vector<juce::uint8> stream);
    /** CDJ-400 */
    void setBrowseText (const cdj::BrowseItem& item);
    /** CDJ-350 */
    void setBrowseItems (const cdj::BrowseItem& upper, const cdj::BrowseItem& lower);
    void setTrackTexts (const juce::String& name, const juce::String& second, const juce::String& third);
    void setTwoLines (const cdj::OutputReport& report);
    /** CDJ-400 and CDJ-350: track display (true) or browse display. */
    void setDisplayMode (bool trackMode);
    Cdj850LineDisplay* getLineDisplay() noexcept { return lineDisplay.get(); }
    Cdj400TextDisplay* getTextDisplay() noexcept { return textDisplay.get(); }
    Cdj350TwoLineDisplay* getTwoLineDisplay() noexcept { return twoLineDisplay.get(); }
    /** The length of the player's output reports: 65, or 37 on the line and text players. */
    int reportLength() const noexcept { return hasGraphicDisplay (model) ? cdj::longReportBytes : cdj::shortReportBytes; }

    const cdj::StatusReport& getStatus() const noexcept { return status; }
    const cdj::OutputReport& getMarksReport() const noexcept { return marksReport; }
    int getCueColumn() const noexcept { return cueColumn; }
    int getSlipColumn() const noexcept { return slipColumn; }
    int getMarkColumn (int i) const noexcept { return markColumns[i]; }

    /** The committer's work: builds and queues what changed. */
    void commit();

protected:
    CdjPlayerDevice (CdjPlayerModel model, const juce::String& path, bool extended);
    /** Made by the model's constructor, after the buffers. */
    void createParts (std::unique_ptr<CdjHIDSoft> soft);

private:
    friend class CdjInitStateMachine;
    void handleAsyncUpdate() override;
    void decodeControls (const cdj::InputReport& now, const cdj::InputReport& before);
    void statusChanged();
    void setTime (int firstByte, juce::uint8 minutes, juce::uint8 seconds, juce::uint8 hundredths);
    void encodePositionBar();
    int columnOf (double ms, int scale) const;
    hid_control::HID::Device* findHidDevice() const;
    void send (int kind, const cdj::OutputReport& report);
    void sendGroup (int kind, const std::vector<cdj::OutputReport>& reports);
    void sendReset();
    void sendSmallReset (hid_control::HID::Device& hid);
    void decodeSmallModelExtras (const cdj::InputReport& now, const cdj::InputReport& before, bool& selectorTaken);

    const CdjPlayerModel model;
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

    std::array<std::vector<juce::uint8>, 3> lineStreams;
    cdj::OutputReport twoLines {};
    bool twoLinesDirty = false;
    std::unique_ptr<Cdj850LineDisplay> lineDisplay;
    std::unique_ptr<Cdj400TextDisplay> textDisplay;
    std::unique_ptr<Cdj350TwoLineDisplay> twoLineDisplay;

    std::unique_ptr<CdjDeviceCommitter> committer;
    std::unique_ptr<CdjHIDSoft> soft;
    std::unique_ptr<CdjInitStateMachine> init;

    JUCE_DECLARE_NON_COPYABLE (CdjPlayerDevice)
};

//==============================================================================
/** What the listeners of the three models share: one device object per
    player, in order of arrival. */
class CdjHIDHardBase : public hid_control::HIDListener
{
public:
    ~CdjHIDHardBase() override;

    bool deviceArrived (hid_control::HID::Device& device) override;
    void deviceRemoved (hid_control::HID::Device& device) override;
    void reportReceived (hid_control::HID::Device& device, const juce::uint8* bytes, int count) override;

    int getNumDevices() const;
    CdjPlayerDevice* getDeviceObject (int index) const;

protected:
    CdjHIDHardBase() = default;
    virtual std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool extended) = 0;
    /** Deletes the device objects (the model's destructor calls it). */
    void deleteDevices();

private:
    mutable std::mutex listLock;
    std::vector<std::unique_ptr<CdjPlayerDevice>> devices;
};

/** The singleton handling of a model's listener class L (install,
    uninstall, the driver functions, the instance). */
template <typename L>
struct CdjListenerSingleton
{
    static std::unique_ptr<L>& holder()
    {
        static std::unique_ptr<L> instance;
        return instance;
    }
    static void install()
    {
        auto& l = holder();
        if (l != nullptr)
            return;
        l.reset (new L());
        hid_control::HID::DeviceManager::getInstance().addListener (l.get(), L::vendorId, L::productId);
    }
    static void uninstall()
    {
        auto& l = holder();
        if (l == nullptr)
            return;
        // No reader thread reaches the listener once it is out of the manager.
        hid_control::HID::DeviceManager::getInstance().removeListener (l.get());
        l.reset();
    }
};
} // namespace druvo
