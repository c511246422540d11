#pragma once

// The "Vinyl/CD" preferences page: for each of the two control decks the
// sound-card input pair, the timecode medium, preamp and gain, the balances,
// the threshold and the two inversions, the signal on a phase scope with a
// quality gauge, the turntable speed for records and the calibration with
// its outcome; page-wide, deck control on or off for each deck and the
// automatic mode switching and scratch toggles. Under each input a badge
// strip shows what the maker's USB card reports for it. The widgets sit in
// the layout it is given (the layout builder's external-control layout,
// which the module's page maker builds) by their slot ids (the base id and
// "L" or "R"). The control-media manager, the card object and the
// input pairs manager outlive the page: it withdraws what it handed them
// before its widgets go. Message thread only.

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>
#include <druvo/preferences/druvo_ExtControlPageWidgets.h>

#include <babylon/babylon_LocalisationListener.h>
#include <lube/boxes/lube_ComponentBox.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace skarn { class TransientInfo; }

namespace druvo
{
class ControlMediaManager;
class PhaseMeterDisplay;
class U46StateComponent;

class ExtControlSettingsComponent : public juce::Component,
                                    public babylon::LocalisationListener,
                                    public juce::Button::Listener,
                                    public settings::SettingsListener,
                                    public juce::Timer,
                                    public juce::ChangeListener
{
public:
    ExtControlSettingsComponent (DruvoAudioDeviceManager& devices, settings::SettingsManager& settings,
                                 std::unique_ptr<lube::ComponentBox> layout);
    ~ExtControlSettingsComponent() override;

    void languageChanged (babylon::Localisation&) override { updateTexts(); }
    /** Every text in the current language (also at construction). */
    void updateTexts();
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The badge strips from the card's report and the input boxes' pairs. */
    void updateSoundCardState();
    /** Shows or hides a deck's block and what goes with it (deck 0 left, 1 right). */
    void setDeckPrefsVisible (int deck, bool visible);

    void resized() override;
    void paint (juce::Graphics&) override;

    /** One deck's widgets (owned by the layout, which deletes them with the page). */
    struct Deck
    {
        std::array<settings::SettingsLabel*, 7> labels {}; // input, media, L/R, P/A, gain, threshold, quality
        juce::Label* thresholdValue = nullptr;
        U46StateComponent* cardState = nullptr;
        TCQualityComponent* quality = nullptr;
        DruvoButton* calibrate = nullptr;
        juce::ComboBox* input = nullptr;
        juce::Component* controlMedia = nullptr;
        juce::Component* preamp = nullptr;
        PhaseMeterDisplay* scope = nullptr;
        juce::Component* gain = nullptr;
        juce::Component* lrBalance = nullptr;
        juce::Component* paBalance = nullptr;
        juce::Component* threshold = nullptr;
        juce::Component* phaseInverted = nullptr;
        juce::Component* lrInverted = nullptr;
        settings::SettingsLabel* rpmLabel = nullptr;
        RPMComponent* rpm = nullptr;
        std::unique_ptr<skarn::TransientInfo> message;
        bool controlled = false;
        bool wasCalibrating = false;
    };

    const Deck& getDeck (int deck) const noexcept { return decks[(size_t) (deck == 1 ? 1 : 0)]; }
    juce::Component& getLayout() noexcept { return *layout; }
    juce::Component* getDeckToggle (int deck) const noexcept { return deckToggles[(size_t) (deck == 1 ? 1 : 0)].get(); }
    juce::Component* getAutomaticSwitchingToggle() const noexcept { return automaticSwitching.get(); }
    juce::Component* getScratchToggle() const noexcept { return scratchToggle.get(); }
    juce::Label* getInfoLabel() const noexcept { return info; }
    /** The deck's transient message (shown at the end of a calibration). */
    skarn::TransientInfo& getMessage (int deck) const noexcept { return *getDeck (deck).message; }
    /** The choice box inside a deck's control-media editor (null without the setting). */
    juce::ComboBox* getControlMediaBox (int deck) const;

private:
    void buildDeck (int deck);
    juce::Component* place (int deck, const char* baseId, std::unique_ptr<juce::Component> widget);
    void setPreampsVisible();
    void updateSampleRate();

    DruvoAudioDeviceManager& devices;
    settings::SettingsManager& settings;
    ControlMediaManager& media;
    std::unique_ptr<lube::ComponentBox> layout;
    std::array<Deck, 2> decks;
    std::array<std::unique_ptr<juce::Component>, 2> deckToggles;
    std::unique_ptr<juce::Component> automaticSwitching, scratchToggle;
    juce::Label* info = nullptr;
    juce::OwnedArray<juce::Component> unplaced; // widgets whose slot the layout lacks
    bool listeningToSettings = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtControlSettingsComponent)
};
} // namespace druvo
