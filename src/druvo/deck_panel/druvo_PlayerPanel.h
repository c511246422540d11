#pragma once

// A deck as a control target: the panel answers family Player at its deck's
// index (1 for deck A, 2 for deck B) with the 136 deck controls, reads their
// current values back from the deck and performs commands on the deck. It also
// keeps the deck's pending jog events for the audio thread.

#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/deck_panel/druvo_ButtonFlashers.h>
#include <druvo/session_parts/druvo_Device.h>
#include <druvo/deck_panel/druvo_DruvorController.h>
#include <druvo/deck_panel/druvo_PlayerJogSlots.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/deck_panel/druvo_PlayerPanelWidgets.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/deck/druvo_TempoTapper.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_ControlInfo.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <settings/settings_SettingsManager.h>

#include <functional>
#include <map>

namespace druvo
{
class DeckAnswers;
class Player;
class PlayerAudioProcessor;
class PlayerSkin;

class PlayerPanel : public Device,
                    public PlayerListener,
                    public TempoTapperListener,
                    public settings::SettingsListener,
                    public maquillage::LayoutManagerListener,
                    public control::ControlCenter::TakeOverListener,
                    public BeatGridControllerListener,
                    private DruvoButtonListener,
                    private juce::ChangeListener,
                    private juce::MultiTimer
{
public:
    /** The panel of deck (index 1 or 2). Settings may be null (start and brake
        times are then neither read nor written). The deck's jog source is the
        panel's slots until the panel is deleted. */
    PlayerPanel (Player& deck, juce::uint8 index, settings::SettingsManager* settings = nullptr);
    /** The same with the deck's widgets, made through the skin (used only
        while the panel is made) and registered under the deck's skin ids. */
    PlayerPanel (Player& deck, juce::uint8 index, settings::SettingsManager* settings, PlayerSkin& skin);
    ~PlayerPanel() override;

    Player& getDeck() const noexcept { return deck; }
    bool isDeckA() const noexcept { return getDeviceIndex() == 1; }

    // Control model
    int getNumControls() override;
    bool getControlInfo (int index, control::ControlInfo& info) override;
    bool describe (const control::ControlAddress& address, control::ControlInfo& info) override;
    bool getValue (int control, control::ControlValue& value) override;
    bool performHere (const control::ControlCommand& command, const control::Modifiers& modifiers) override;
    bool findControlInfo (const control::ControlAddress& address, control::ControlInfo& info) override;

    /** The current value of a readable control; false for the others. */
    bool readControlValue (int controlId, control::ControlValue& value);

    /** The last text sent for an id (an empty one is stored when none). */
    juce::String& getOutputText (juce::uint8 controlId);

    // Locators
    /** -1 before the first selection, then 0 to 7. */
    int getActiveLocator() const noexcept { return activeLocator; }
    void selectLocator (int delta);
    void selectLocatorAt (int index);

    // Loop sizes (0 to 12) of the deck's loop controls.
    int getLoopSizeIndex() const { return loops.getLoopSize(); }
    bool isAutoLoop() const noexcept { return loops.isLoopActive(); }
    /** Answers whether the size changed. */
    bool selectLoopSize (int sizeIndex) { return loops.selectLoopSize (sizeIndex); }
    /** The deck's loop and locator controller. */
    DruvorController& getLoopController() noexcept { return loops; }
    /** The deck's beat-grid controller: the beat-grid controls run its
        commands, its buttons are the skin's grid buttons, and the waveform
        view's timeline draws its working grid. */
    BeatGridController& getBeatGridController() noexcept { return *gridController; }

    // The deck's block in the layout ("playerA" or "playerB")
    /** The colour id of the deck block that takes the deck's colour. */
    static constexpr int deckBlockColourId = 0x1001c00;
    juce::Colour getDeckColour() const noexcept;
    juce::Component* findDeckBlock() const;
    /** Colours the deck block, resets the loop size, republishes the deck and
        keeps the beat-grid edit buttons hidden while the editor is. */
    void updateDeckBlock();

    // Pitch-range selector: seven items "4%" (id 1) to "100%" (id 7).
    /** Listens to the selector and fills it (null forgets it). */
    void attachPitchRangeSelector (juce::ComboBox* selector);
    juce::ComboBox* getPitchRangeSelector() const noexcept { return pitchRangeSelector; }

    /** The zoom buttons: direction 1 in, -1 out, 0 reset; Shift steps by 1,
        Ctrl by 4, else by 2. */
    void zoomClicked (int direction, const juce::ModifierKeys& modifiers);
    /** The steps of a zoom click with these modifiers. */
    static int zoomStepsFor (const juce::ModifierKeys& modifiers) noexcept;

    /** The deck's four setting ids: zoom scale, scroll mode, pitch mode, pitch range. */
    struct DeckSettingIds { int32_t scale, scrollMode, pitchMode, pitchRange; };
    static DeckSettingIds getDeckSettingIds (bool deckA) noexcept;

    // settings::SettingsListener
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    // maquillage::LayoutManagerListener
    void layoutLoaded (maquillage::LayoutManager*) override;
    void layoutAboutToLoad (maquillage::LayoutManager*) override;
    /** A box that took the grid edit buttons showed them: they stay hidden
        while the editor is. */
    void layoutBoxChanged (maquillage::LayoutManager*, maquillage::LayoutComponent*) override;
    // control::ControlCenter::TakeOverListener
    void takeOverChanged (const control::ControlAddress& address, const control::ControlValue& controllerValue,
                          const control::ControlValue& currentValue) override;
    // BeatGridControllerListener
    void editorShownChanged (BeatGridController*, bool shown) override;

    bool isStepUpHeld() const noexcept { return stepUpHeld; }
    bool isStepDownHeld() const noexcept { return stepDownHeld; }
    bool isCuePressed() const noexcept { return cuePressed; }
    void setCueBlinking (bool blinking) noexcept { cueBlinking = blinking; }

    PlayerJogSlots& getJogSlots() noexcept { return jogSlots; }
    /** The deck's widgets; null when the panel was made without a skin. */
    PlayerPanelWidgets* getWidgets() const noexcept { return widgets.get(); }

    /** Publishes one of the deck's states under its own index and, while the
        deck is the active one, under the active index. */
    void sendControl (juce::uint8 controlId, const control::ControlValue& value);
    void setActive (bool isActive) noexcept { active = isActive; }
    bool isActive() const noexcept { return active; }
    /** Makes the deck the active one or not; on a change publishes
        IsActivePlayer and every state of the deck again (then also under
        the active index). */
    void updateFocus (bool isActive);

    /** RelativeMode, AbsoluteMode and FlexibleMode: all off unless enabled
        with a mode below 3, else the one of the mode on. */
    void publishExternalControlModes (bool enabled, int mode);

    int getTapTempoState() const noexcept { return tapTempoState; }
    bool isCueBlinking() const noexcept { return cueBlinking; }

    // Deck notifications (message thread)
    void trackChanged (Player*) override;
    void positionChanged (Player*, double positionMs) override;
    void directionChanged (Player*, bool forward) override;
    void playbackStateChanged (Player*, int state, bool hasSource) override;
    void pitchChanged (Player*, double faderValue, double pitchRatio, bool atUnity) override;
    void pitchModeChanged (Player*, int mode) override;
    void pitchRangeChanged (Player*, int rangeIndex) override;
    void vinylModeChanged (Player*, int vinylMode) override;
    void cueStateChanged (Player*, int cueState) override;
    void cuePointChanged (Player*, double positionMs, bool valid) override;
    void locatorChanged (Player*, int locatorIndex, tracks::CueLoop loop, bool present) override;
    void loopEngaged (Player*) override;
    void loopDisengaged (Player*) override;
    void activeLoopChanged (Player*, LoopRange loop) override;
    void tempoChanged (Player*, double bpm) override;
    void bendStateChanged (Player*, bool up, bool down) override;
    void pitchStepStateChanged (Player*, bool up, bool down, bool) override;
    void endOfTrackAlarmChanged (Player*, bool alarm) override;
    void beatFlashChanged (Player*, bool nearBeat) override;
    void trackModified (Player*) override;
    void externallyControlledChanged (Player*, bool on) override;
    void externalControlStateChanged (Player*, int mode, bool outOfSync, bool positionTracking) override;
    void keylockChanged (Player*, bool on) override;
    void smartSeekLengthChanged (Player*, int index) override;
    void smartSeekChanged (Player*, bool backward, bool forward) override;
    void loadingStateChanged (Player*, bool loading, bool loaded) override;
    void slipStateChanged (Player*, bool slipMode, bool slipRunning) override;
    void loopAdjustModeChanged (Player*, int mode) override;
    void waitQuantizeChanged (Player*, bool waiting) override;
    void duplicateRequested (Player*) override;
    void artworkChanged (Player*) override;
    void peaksChanged (Player*) override;
    void safelyBreakableChanged (Player*, bool on) override;

    // Tempo tapper
    void tapWhileStarting (TempoTapper*) override;
    void tapperReset (TempoTapper*) override;
    void tempoTapped (double) override {}
    void tapperBeat (TempoTapper*) override;
    void tapperError (TempoTapper*) override;
    void tapperValidating (TempoTapper*) override;
    void tapperValidated (TempoTapper*) override;
    void tapperDiscarded (TempoTapper*) override;

    /** The most times one BeatGridShirnkExpand or BeatGridMove command runs
        its grid command (1 BPM of 0.01 steps, 100 ms of 1 ms moves). An
        encoder sends a few steps a message, and every step stores the grid
        in the track (about a millisecond), so a wild count from a
        controller holds the message thread for a tenth of a second at most. */
    static constexpr int maxGridRepeats = 100;

    /** The timers: tap-tempo blink (50 ms) and beat flash (200 ms). */
    enum TimerIds { tapBlinkTimer = 6, beatFlashTimer = 7 };
    static constexpr int tapBlinkMs = 50, beatFlashMs = 200;

    // Time outputs
    /** Minutes (at least two digits), seconds and milliseconds of the absolute
        value, joined by colons: 205.12 s gives "03:25:120". */
    static juce::String formatTrackTime (double seconds);
    /** Remembers the text of an output id and publishes it when it is not
        empty and differs from the text remembered before. */
    void sendOutputText (juce::uint8 controlId, const juce::String& text);
    /** Publishes the track's duration and then the time outputs at 0. */
    void updateTrackOutputs();
    /** Publishes the needle position (in 129 steps) and the elapsed and
        remaining texts of a position of the deck. */
    void updateTimeOutputs (double positionMs);
    /** The same for a track of the given length. */
    void updateTimeOutputs (double positionMs, double lengthMs);
    /** Returns the controller outputs to those of a fresh track. */
    void deckReset();

    /** The board the panel publishes its deck's snapshot on for the
        controllers' direct questions (null: none; not owned). Publishes at
        once and again whenever the deck reports what the questions read,
        before the panel publishes the state that makes a driver ask. */
    void setAnswers (DeckAnswers* board);
    /** Publishes the deck's snapshot; readPeaks reads the overview peaks
        again, else the last ones are kept. */
    void publishAnswers (bool readPeaks = false);

    /** Tells whether locator n (0 to 7) is set on the loaded track. */
    bool isLocatorSet (int n) const;

    /** Called for the session's effect sections: the side each of the two
        sections is assigned to (0 deck A, 1 deck B, else none). */
    using FxSideReader = std::function<int (int section)>;
    void setFxSideReader (FxSideReader reader) { fxSide = std::move (reader); }

private:
    PlayerPanel (Player& deck, juce::uint8 index, settings::SettingsManager* settings, PlayerSkin* skin);
    void createBeatGridController (PlayerSkin* skin);
    void releaseBeatGridController();
    void performGridRepeat (const control::ControlCommand& command, int lessCommand, int moreCommand);
    PlayerAudioProcessor* processor() const noexcept;
    bool performValueBound (int id, const control::ControlCommand& command);
    void performPlayPause (bool on, bool instant);
    void performCue (bool on);
    void performPitchStep (int id, bool on);
    void performPitchRange (const control::ControlCommand& command);
    void performSelectAndSeek (const control::ControlCommand& command);
    void performLoopSize (int id, const control::ControlCommand& command);
    void performStartBrake (int id, double x);
    void performTargetFx (int id, const control::ControlValue& value);
    /** The pitch-mode button took another style (a click or the wheel): the
        deck takes that pitch mode and the deck's pitch-mode setting the style. */
    void buttonClicked (DruvoButton& button) override;
    double getStartBrakeMs (bool brake) const;
    int getTargetFxSection() const;
    int getLocatorKind (int n) const;
    void setParameter (int parameter, float value);
    void bindWidgets();
    void installLoopButtons();
    void updatePitchRangeItems();
    void showTempo (double bpm);
    void performLocatorButton (int locator, const control::ControlCommand& command);
    void clickClearButton (int locator);
    void applyExternalControlRouting();
    void togglePlayPause();
    void setTapTempoState (int state);
    /** Loads the other deck's track here. Unless the load was already
        judged (a load of the other deck's track asked this), a deck that
        may not load now (playing with the security setting on) refuses. */
    void reloadAsClone (bool alreadyAllowed = false);
    void timerCallback (int timerId) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    Player& deck;
    settings::SettingsManager* settings;
    DruvorController loops;
    PlayerJogSlots jogSlots;
    std::unique_ptr<PlayerPanelWidgets> widgets;
    std::unique_ptr<BeatGridController> gridController;
    std::map<juce::uint8, juce::String> outputTexts;
    DeckAnswers* answers = nullptr;
    std::shared_ptr<const std::vector<std::uint8_t>> answerPeaks;
    FxSideReader fxSide;

    int activeLocator = -1;
    juce::ComboBox* pitchRangeSelector = nullptr;
    bool stepUpHeld = false, stepDownHeld = false;
    bool cueBlinking = false, cueHeld = false, hybridPlay = false;
    // Each panel keeps its own cue-pressed flag: a cue held on one deck must
    // not change how the other deck's cue is released.
    bool cuePressed = false;
    bool active = false;
    int lastNeedleStep = -1;
    double lastPitchPosition = -666.0, lastPitchRatio = -666.0, lastTempo = 0.0;
    bool beatFlashOn = false;
    int tapTempoState = 0;
    BlinkingCueControl cueDisplayBlinker { this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PlayerPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerPanel)
};
} // namespace druvo
