#pragma once

// A sampler's control bar: the tempo editor of the sampler's beat clock
// (typed tempo, start and stop, steps of 1 BPM repeating while held, a bend
// while held), the link of the clock to the deck of its side, and the sync
// of a starting clock with that deck. The bar places no widgets itself: it
// registers its own (the BPM editor "bpmEditor" n, the link button
// "linkButton" n) with the layout and, after every layout load, attaches
// behaviour to the skin's buttons ("pitchBendUp" n, "pitchBendDown" n,
// "startClock" n, "stopClock" n, "syncSamplerButton" n). Each change is
// broadcast as the state of the sampler's clock controls. Message thread.

#include <druvo/deck_panel/druvo_TriggerButtonManager.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>

#include <control/control_ControlValue.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace druvo
{
class BeatClock;
class RotaryClockMeter;
class RotaryClockMeterWrapper;
class SamplerBeatClock;
class DruvoButton;
class BankBoxModel;
class SamplePlayer;
class SamplerComponent;

class BeatClockEditor : private TriggerButtonListener, private juce::Label::Listener, private juce::MultiTimer, private LinkStateListener
{
public:
    /** Sampler index 0 or 1; the sampler's processor (none in a session without audio). */
    BeatClockEditor (int samplerIndex, SamplerAudioProcessor* sampler, settings::SettingsManager* settings);
    ~BeatClockEditor() override;

    /** Called after every change of the clock's state, bend or step. */
    std::function<void()> onChange;
    /** Brings the deck of this sampler's side to the sampler clock's tempo
        (the session's beat-clock matcher, tempo only); asked by a link made
        while that deck stands and a pad plays. */
    std::function<void (int samplerIndex)> matchDeckToSampler;

    bool isClockRunning() const;
    bool isBeatClockRunning() const;
    /** The sampler's clock state: 0 stopped, 1 starting, 2 running (0 without a sampler). */
    int getClockState() const;
    void startClock();
    void stopClock();
    void setLinked (bool link);
    /** Brings a starting, linked clock into phase with its deck; true when it asked. */
    bool syncWithPlayer();
    /** Whether one of the sampler's pads plays. */
    bool isAnyPadPlaying() const;
    /** Clamped to 0 ... 999; shown with two decimals. */
    void setTempo (double bpm);
    double getTempo() const;

    void startBendUp() { startBend (1); }
    void startBendDown() { startBend (-1); }
    /** Ends the bends: the tempo returns once neither bend button is held. */
    void endBend();
    int getBendDirection() const noexcept { return bendDirection; }
    void startStepUp() { startStep (1); }
    void startStepDown() { startStep (-1); }
    void stopTimers();
    int getStepDirection() const noexcept;

    juce::Label& getBpmLabel() noexcept { return bpmLabel; }
    /** Finds the skin's bend, start and stop buttons. */
    void findSkinButtons();
    void forgetSkinButtons();

    /** The value of the "Bend Value" setting as a fraction. */
    double getBendFraction() const;

private:
    void startBend (int direction);
    void startStep (int direction);
    void pressed (juce::Button* button) override;
    void released (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void timerCallback (int id) override;
    // The sampler's clock state changes on the audio thread too (a clock
    // that starts in phase, a followed deck that stops); the bar follows.
    void linkStateChanged (SamplerAudioProcessor&, bool, int) override { changed(); }
    void showTempo (double bpm);
    void changed();

    const int samplerIndex;
    SamplerAudioProcessor* sampler;
    settings::SettingsManager* settings;
    juce::TextButton stepUp { "+" }, stepDown { "-" };
    juce::Label bpmLabel;
    juce::Button* bendUpButton = nullptr;
    juce::Button* bendDownButton = nullptr;
    juce::Button* startButton = nullptr;
    juce::Button* stopButton = nullptr;
    TriggerButtonManager triggers;
    double savedTempo = 0.0;
    int bendDirection = 0;
    int bendsHeld = 0;
    double shownTempo = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatClockEditor)
};

class SamplerControlComponent : private juce::Button::Listener,
                                private maquillage::LayoutManagerListener,
                                private settings::SettingsListener,
                                private juce::MultiTimer
{
public:
    SamplerControlComponent (int samplerIndex, SamplerAudioProcessor* sampler, settings::SettingsManager* settings);
    ~SamplerControlComponent() override;

    BeatClockEditor& getEditor() noexcept { return *editor; }
    DruvoButton& getLinkButton() noexcept { return *linkButton; }
    juce::Button* getSyncButton() const noexcept { return syncButton; }

    /** "Sync with Player": the sync button flashes for 100 ms and the
        feedback control is on meanwhile. */
    void syncWithPlayer();
    bool isSyncFeedbackOn() const noexcept { return syncFeedback; }

    /** The sampler's clock controls (1 to 6) as they stand now, broadcast. */
    void broadcastClockControls();

    /** The sampler panel that takes the bank mode of a chosen bank. */
    void setControlTarget (SamplerComponent* target) noexcept { controlTarget = target; }
    /** The sampler's pad 0 to 7 (null for none), for the bank list. */
    void setPadLookup (std::function<SamplePlayer* (int)> lookup) { padLookup = std::move (lookup); }
    /** The mode of the newly chosen bank, for the sampler panel. */
    void setBankMode (int mode);
    /** A controller's browse of the bank list: while the skin's bank
        selector shows, opens its menu (unless open), moves the menu's
        highlight by that many entries and closes the menu without a choice
        2000 ms after the last move. */
    void browseBankList (int steps);
    /** While the bank menu is open: chooses its highlighted entry. */
    void loadSelectedBank();
    bool isBankMenuOpen() const;
    /** A selector's pop-up menu opened (unless open) with its highlight
        moved by that many entries; false while the selector is hidden. */
    static bool browseMenu (maquillage::StylableImageButtonComponent& selector, int steps);
    /** The open menu's highlighted entry chosen as if clicked; false
        without an open menu. */
    static bool chooseHighlighted (maquillage::StylableImageButtonComponent& selector);
    /** The bar's clock meter shows the 16-beat cycle (true) or the bar:
        the meter setting of this sampler, 6 or 5. */
    void setMeterMode (bool cycle);
    bool getMeterMode() const;
    /** The bar's clock meter ("syncMeterSampler" n; the skin places its
        wrapper as "syncMeter" n): the sampler clock's place in the bar. */
    RotaryClockMeter& getMeter() noexcept { return *meter; }
    /** The meter's face follows the clock: the sampler's own picture while
        its clock runs, the neutral one while it stands or is starting; while
        linked, it reads the clock every meterUpdateMs. */
    void updateMeter();
    /** The beat matcher's sync meter of this side: a link made or undone
        while the deck's clock stands moves it onto the sampler's clock or
        back onto the deck's (the session's beat matcher view). */
    std::function<void (BeatClock* samplerClock, bool linked, int side)> moveMatcherMeter;
    static constexpr int bankMenuMs = 2000;
    static constexpr int meterUpdateMs = 100;

    /** The bank list of the skin's "sampleBankSelector" n, or null without one. */
    BankBoxModel* getBankList() const noexcept { return bankList.get(); }

    void layoutLoaded (maquillage::LayoutManager*) override;
    void layoutAboutToLoad (maquillage::LayoutManager*) override;

private:
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int id) override;
    void settingChanged (settings::SettingsManager& manager, std::int32_t id) override;
    void broadcast (int controlId, bool state);
    /** After every change of the clock's state: a new link state moves the
        beat matcher's meter (unless the deck's clock runs). */
    void linkStateChanged();
    settings::SettingsManager* getSettings() const;

    const int samplerIndex;
    // The meter's setting lives here (null: the program's settings).
    settings::SettingsManager* settingsManager;
    std::unique_ptr<BeatClockEditor> editor;
    std::unique_ptr<DruvoButton> linkButton;
    std::unique_ptr<RotaryClockMeter> meter;
    std::unique_ptr<RotaryClockMeterWrapper> meterWrapper;
    SamplerBeatClock* samplerClock = nullptr;
    bool lastLinkState = false;
    // The clock state last handed to the skin's script (-1: none yet, or a
    // new layout whose script has not heard it).
    int scriptedClockState = -1;
    juce::Button* syncButton = nullptr;
    bool syncFeedback = false;
    SamplerComponent* controlTarget = nullptr;
    std::function<SamplePlayer* (int)> padLookup;
    std::unique_ptr<BankBoxModel> bankList;
    maquillage::StylableImageButtonComponent* bankSelector = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerControlComponent)
};
} // namespace druvo
