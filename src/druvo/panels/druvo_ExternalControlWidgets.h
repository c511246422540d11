#pragma once

// The widgets of a control deck's overlay (one set per control deck, 0 left
// and 1 right): the two buttons that choose which player it drives, its
// signal level meter, its phase scope and its deck view.

#include <druvo/base/druvo_ControlSinks.h>
#include <druvo/panels/druvo_PhaseMeterDisplay.h>
#include <druvo/widgets/druvo_ContinuousVuMeter.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <settings/settings_SettingsManager.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace druvo
{
/** Switches its setting ("Left Deck controls A" and so on) with a click. */
class DeckControlButton : public DruvoButton, public settings::SettingsListener, public juce::ChangeListener
{
public:
    /** The device manager may be none (tests without sound; then no input
        counts and the button stays disabled). */
    DeckControlButton (int controlDeck, bool playerA, settings::SettingsManager* settings,
                       juce::AudioDeviceManager* deviceManager);
    ~DeckControlButton() override;

    /** The toggle state from the setting; enabled when mayEnable, while
        controlled, with as many switched-on inputs as the control deck needs. */
    void update (bool mayEnable);
    /** Off while autoplay drives the decks. */
    void setControlled (bool shouldBeControlled);
    bool isControlled() const noexcept { return controlled; }

    /** Input channels the control deck needs under "inputRoutingMode" (a
        mode outside 0 to 5 counts as 0). */
    static int inputsNeeded (int routingMode, int controlDeck) noexcept;
    /** The setting of a control deck's A or B button. */
    static int32_t settingFor (int controlDeck, bool playerA) noexcept;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int32_t getSetting() const noexcept { return setting; }

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    int availableInputs() const;
    void loadPictures();

    int controlDeck;
    bool playerA;
    int32_t setting;
    settings::SettingsManager* settingsManager;
    juce::AudioDeviceManager* devices;
    bool controlled = true;
    bool lastMayEnable = true;
    juce::Image disabledOff, disabledOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeckControlButton)
};

/** The control deck's signal level, in the colour of the player it drives. */
class ExternalControlVuMeter : public ContinuousVuMeter, public DeckColoured, public ControlLevelSink
{
public:
    ExternalControlVuMeter (int controlDeck, settings::SettingsManager* settings);
    ~ExternalControlVuMeter() override;

    void setDeckColour (juce::Colour colour) override;
    juce::uint8 getDeckIndex() const override { return (juce::uint8) controlDeck; }
    /** Any thread: the level, with the peak held and falling slowly. */
    void setControlLevel (float level) noexcept override;

private:
    int controlDeck;
    juce::LookAndFeel* look; // deleted at shut-down

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControlVuMeter)
};

/** The control deck's phase scope, its dots in the driven player's colour;
    its rate follows the sound card's. */
class ExternalControlPhaseMeter : public DeckColoured, public PhaseMeterDisplay, public juce::ChangeListener
{
public:
    ExternalControlPhaseMeter (int controlDeck, settings::SettingsManager* settings, juce::AudioDeviceManager* deviceManager);
    ~ExternalControlPhaseMeter() override;

    void setDeckColour (juce::Colour colour) override;
    juce::uint8 getDeckIndex() const override { return (juce::uint8) controlDeck; }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    int controlDeck;
    juce::AudioDeviceManager* devices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControlPhaseMeter)
};

/** Where the browser's deck view (artwork, record and needle views) goes:
    until it comes, this view shows the driven player's letter in its colour
    and, in the phase views, the control deck's phase scope. Clicks step
    through the views (a right click backwards). */
class ControlDeckView : public juce::Component
{
public:
    ControlDeckView();
    ~ControlDeckView() override;

    /** The view names the deck-view settings hold, in their stepping order. */
    static const juce::StringArray& viewNames();
    /** A view's index in viewNames, or -1. */
    static int findView (const juce::String& name);

    void setPlayerIndex (int index);
    int getPlayerIndex() const noexcept { return playerIndex; }
    void setColour (juce::Colour colour);
    juce::Colour getColour() const noexcept { return colour; }
    void setControlDeckOn (bool on);
    bool isControlDeckOn() const noexcept { return controlDeckOn; }
    void setSecondFlag (bool on) { secondFlag = on; }
    bool getSecondFlag() const noexcept { return secondFlag; }
    void setValues (int first, int second, bool flag, int third) noexcept;
    /** The view by name; an unknown name keeps the first view. */
    void setView (int index);
    int getView() const noexcept { return view; }
    bool showsPhaseMeter() const;
    void setPhaseMeter (juce::Component* meter);
    juce::Component* getPhaseMeter() const noexcept { return phaseMeter; }

    /** Called after a click changed the view. */
    std::function<void (int)> onViewChanged;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    /** A click's step: the next view, or the previous one (a right click). */
    void stepView (bool backwards);

private:
    int playerIndex = 0;
    juce::Colour colour = DeckColoured::playerAColour();
    bool controlDeckOn = false, secondFlag = false;
    int values[3] {};
    bool valueFlag = false;
    int view = 0;
    juce::Component* phaseMeter = nullptr; // the deck component's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlDeckView)
};

/** A control deck's deck view: which player it drives, in that player's colour. */
class DeckComponent : public juce::Component, public Refreshable, public settings::SettingsListener, public ControlDeckValues
{
public:
    /** Reads the settings at once: a start shows the driven player, or with
        no assignment on the side's own one. */
    DeckComponent (int controlDeck, settings::SettingsManager* settings);
    ~DeckComponent() override;

    /** The phase scope goes into the deck view (not owned). */
    void setPhaseMeter (juce::Component* meter);
    virtual void setDeckColour (juce::Colour colour);
    virtual juce::uint8 getDeckIndex() const { return (juce::uint8) controlDeck; }
    /** Own: the control deck drives the player of its own index; else the other. */
    void setControlledPlayer (bool own);

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    /** Engine's values; copied into the deck view on the next refresh. */
    void setControlValues (int first, int second, bool flag, int third, bool secondFlag) override;
    void refresh (double elapsedMilliseconds) override;
    void resized() override;

    ControlDeckView& getDeckView() noexcept { return deckView; }
    /** The driven player's index (0 A, 1 B). */
    int getControlledPlayerIndex() const noexcept { return deckView.getPlayerIndex(); }

private:
    void viewChanged (int view);
    void applyAllSettings (settings::SettingsManager& manager);

    int controlDeck;
    settings::SettingsManager* settingsManager;
    std::atomic<int> values[3] {};
    std::atomic<bool> flag { false }, secondFlag { false };
    ControlDeckView deckView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeckComponent)
};
} // namespace druvo
