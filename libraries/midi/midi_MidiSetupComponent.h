#pragma once

// The MIDI page of the preferences: one tab per MIDI controller of the set-up
// (not the remote control's), named by its input device, light grey while the
// device is there and darker while it is gone, flashing green whenever the
// controller sends. Each tab holds the controller's status row (MIDI in,
// MIDI out and 14-bit switches, online or offline), its take-over buttons and
// the editor of its mappings. Without a controller the page says so and shows
// a link. Message thread.

#include "midi_MidiSetup.h"

#include <babylon/babylon_LocalisationListener.h>
#include <mapped/mapped_ControllersEditor.h>
#include <skarn/skarn_ExtendableTabbedComponent.h>
#include <skarn/skarn_Frame.h>
#include <skarn/skarn_LayoutManager.h>

namespace midi
{
/** The switches of one controller and whether its device is there. The
    14-bit switch stays disabled while locked (a built-in document decides
    it). */
class MidiControllerStatus : public mapping::Chip, public juce::Button::Listener, public juce::Component
{
public:
    MidiControllerStatus();
    ~MidiControllerStatus() override;

    void inputChanged (mapping::ChipPin& pin) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    /** The three switches, without telling anybody; the lock. */
    void setStates (bool in, bool out, bool fourteenBits, bool lock);

    juce::ToggleButton& getMidiInButton() noexcept { return midiIn; }
    juce::ToggleButton& getMidiOutButton() noexcept { return midiOut; }
    juce::ToggleButton& getFourteenBitsButton() noexcept { return fourteenBits; }
    juce::Label& getPlugStateLabel() noexcept { return plugStateLabel; }

    mapping::LogicPin* const plugged;
    mapping::LogicPin* const enableMidiIn;
    mapping::LogicPin* const enableMidiOut;
    mapping::LogicPin* const enableHiResMidi;
    mapping::LogicPin* const hiResPinFeedback;

    static constexpr juce::uint32 onlineColour = 0xFF008000, offlineColour = 0xFFFF0000;

private:
    void showPlugged();

    juce::ToggleButton midiIn { "MIDI IN" }, midiOut { "MIDI OUT" }, fourteenBits { "14 BITS" };
    juce::Label plugStateLabel { "plugState", "Offline" };
    bool locked = false;
};

/** "ALL" and "NONE": every mapping of the controller takes over, or none. */
class MidiControllerTakeOverTriggers : public mapping::Chip, public juce::Button::Listener, public juce::Component
{
public:
    MidiControllerTakeOverTriggers();
    ~MidiControllerTakeOverTriggers() override;

    void inputChanged (mapping::ChipPin&) override {}
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    /** Both buttons disabled while locked. */
    void setLocked (bool lock);

    juce::TextButton& getAllButton() noexcept { return all; }
    juce::TextButton& getNoneButton() noexcept { return none; }

    mapping::TriggerPin* const allTakeOver;
    mapping::TriggerPin* const noTakeOver;

private:
    juce::TextButton all { "ALL" }, none { "NONE" };
    bool locked = false;
};

/** One tab: the "Device" and "Take-Over Batch" frames in a 64-pixel row over
    the controller's mappings editor, all wired to one MIDI mapping. */
class MidiControllerMappingEditor : public core::Editor<MidiControllerMapping, mapping::ChipPinListener, juce::Component>,
                                    public babylon::LocalisationListener,
                                    public control::ControllerMappingListener
{
public:
    MidiControllerMappingEditor();
    ~MidiControllerMappingEditor() override;

    bool setModel (core::Ref<MidiControllerMapping> mapping) override;
    bool setMapping (core::Ref<MidiControllerMapping> m) { return setModel (std::move (m)); }
    MidiControllerMapping* getMapping() const noexcept { return mapping.get(); }

    void controllerChanged (control::ControllerMapping*, core::Ref<control::Controller>) override;
    void languageChanged (babylon::Localisation&) override;
    void pinValueChanged (mapping::ChipPin* pin) override;
    void resized() override;

    MidiControllerStatus& getStatus() noexcept { return *status; }
    MidiControllerTakeOverTriggers& getTakeOver() noexcept { return *takeOver; }
    control::ControllerMappingEditor& getMappingsEditor() noexcept { return mappingsEditor; }
    skarn::Frame& getDeviceFrame() noexcept { return deviceFrame; }
    skarn::Frame& getTakeOverFrame() noexcept { return takeOverFrame; }

    static constexpr int rowHeight = 64;

private:
    void disconnect();
    bool isLocked() const;

    // Counted chips, held by this editor (the pins' connections point at them).
    core::Ref<MidiControllerStatus> status;
    core::Ref<MidiControllerTakeOverTriggers> takeOver;
    control::ControllerMappingEditor mappingsEditor;
    std::unique_ptr<skarn::VerticalLayoutManager> verticalLayout;
    skarn::HorizontalLayoutManager* rowLayout = nullptr; // owned by the vertical layout
    skarn::Frame deviceFrame, takeOverFrame;
    core::Ref<MidiControllerMapping> mapping;
};

/** The panel of the MIDI page. */
class MidiSetupComponent : public mapping::Chip, public mapping::ChipPinListener, public skarn::ExtendableTabbedComponent
{
public:
    /** Paints its tab green, then light grey again once no event came for
        100 ms. */
    class TabBlinker : public juce::Timer
    {
    public:
        TabBlinker (juce::TabbedButtonBar& bar, int tabIndex);
        /** An event arrived. */
        void flash();
        void timerCallback() override;

        static constexpr juce::uint32 flashColour = 0xFF008000;
        static constexpr int holdMs = 100;

    private:
        juce::TabbedButtonBar& bar;
        const int index;
        const juce::Colour flashing { flashColour }, resting;
        double lastEvent = 0;
    };

    MidiSetupComponent();
    ~MidiSetupComponent() override;

    /** The link shown while there is no controller. */
    void setDeviceText (const juce::String& text, const juce::URL& url);

    void inputChanged (mapping::ChipPin& pin) override { pinChanged (pin); }
    void pinChanged (mapping::ChipPin& pin);
    void pinValueChanged (mapping::ChipPin* pin) override { eventArrived (pin); }
    /** A controller sent something: its tab flashes. */
    void eventArrived (mapping::ChipPin* pin);

    void getTabName (int index, juce::String& name) override;
    void currentTabChanged (int index) override;
    void tabRemoved (juce::Component* content) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    MidiControllerMappingEditor* getEditor (int tabIndex) const;
    juce::HyperlinkButton* getLink() const noexcept { return link.get(); }

    static constexpr juce::uint32 pluggedColour = 0xFFEDEDED, unpluggedColour = 0xFFC8C8C8;

    mapping::TriggerPin* const changePin;

private:
    void rebuildTabs (bool selectPlugged);
    void stopListening();
    void showLinkWhenEmpty();
    void placeLink();

    std::vector<std::unique_ptr<TabBlinker>> blinkers;
    std::vector<MidiEventPin*> listened;
    std::unique_ptr<juce::HyperlinkButton> link;
    juce::String linkText;
    juce::URL linkTarget;
};
} // namespace midi
