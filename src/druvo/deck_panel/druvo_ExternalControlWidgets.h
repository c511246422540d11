#pragma once

// The widgets of a control deck's overlay (one set per control deck, 0 left
// and 1 right): the two buttons that choose which player it drives, its
// signal level meter, its phase scope and its cover (the deck view).

#include <druvo/base/druvo_ControlSinks.h>
#include <druvo/deck_panel/druvo_DeckView.h>
#include <druvo/deck_panel/druvo_PhaseMeterDisplay.h>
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

/** A control deck's cover: the deck view of the player it drives (its own
    side's while no assignment is on), in that player's colour. It keeps the
    view and the side's deck-view setting in step. */
class DeckComponent : public juce::Component,
                      public Refreshable,
                      public pipes::PortHolder,
                      public settings::SettingsListener,
                      public ControlDeckValues
{
public:
    /** Reads the settings at once: a start shows the driven player, or with
        no assignment on the side's own one. */
    DeckComponent (int controlDeck, settings::SettingsManager* settings);
    ~DeckComponent() override;

    /** The phase scope becomes the deck view's (it deletes it). */
    void setPhaseMeter (juce::Component* meter);
    virtual void setDeckColour (juce::Colour colour);
    virtual juce::uint8 getDeckIndex() const { return (juce::uint8) controlDeck; }
    /** Own: the control deck drives the player of its own index; else the other. */
    void setControlledPlayer (bool own);

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    /** The engine's values (any thread): the record's turn in degrees, the
        needle's progress in thousandths, browsing, the browse direction (its
        sign counts) and blinking. The next refresh hands them to the view. */
    void setControlValues (int rotation, int progress, bool browsing, int browseDirection, bool blinking) override;
    void setNeedleViewsEnabled (bool enabled) override;
    void refresh (double elapsedMilliseconds) override;
    void resized() override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "DeckComponent"; }

    gorvi::DeckComponent& getDeckView() noexcept { return deckView; }
    /** The driven player's index (0 A, 1 B). */
    int getControlledPlayerIndex() const noexcept { return playerIndex; }
    /** The deck the view follows (none before the session registered its decks). */
    gorvi::Player* getControlledPlayer() noexcept { return playerHolder.getPointer(); }
    juce::Colour getColour() { return deckView.getColourPort().getValue(); }
    bool isControlDeckOn() { return deckView.getExternalControlPort().getValue(); }
    int getViewId() noexcept { return deckView.getViewIdPort().held(); }

private:
    void applyAllSettings (settings::SettingsManager& manager);
    void applyView (const settings::PropertyValue& stored);
    void setControlDeckOn (bool on);

    int controlDeck;
    settings::SettingsManager* settingsManager;
    int playerIndex = 0;
    std::atomic<int> rotation { 0 }, progress { 0 }, direction { 0 };
    std::atomic<bool> browsingNow { false }, blinkingNow { false };
    gorvi::DeckComponent deckView;
    pipes::RefConnectionPort<gorvi::Player> playerHolder;
    pipes::Input<pipes::IntPort> viewIdInput;
    gorvi::DeckArtworkFeed feed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeckComponent)
};
} // namespace druvo
