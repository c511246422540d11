#pragma once

// The "Audio" page of the preferences: the device selector on top (sound
// device, sample rate, buffer size, the stereo pair of each output and input,
// input preamps and levels, auto-selection of known cards) and the routing
// page below it. Every change goes straight to the program's device manager,
// which reopens the device; the page rebuilds itself whenever the manager
// announces a change, so it always shows what is open. A change whose
// reopening fails shows one warning, titled 'Error while opening "<device>"'.
// Message thread only.

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>
#include <druvo/preferences/druvo_AudioRoutingComponent.h>

#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace druvo
{
class DruvoAudioDeviceSelectorComponent;
class DruvoButton;
class InputChannelPairsDropDownsManager;

/** Shows the warning of a device set-up that could not be applied: title
    'Error while opening "<device>"', the error text as the message, one
    button. Does nothing for an empty error. */
void showDeviceOpenError (const juce::String& deviceName, const juce::String& error);
/** Replaces the warning box (tests); null restores it. */
void setDeviceOpenErrorShower (std::function<void (const juce::String& title, const juce::String& message)> shower);

/** The buffer-size slider: it stops only on the sizes the device offers
    between 32 and 2048 that are multiples of 8, and writes its label. */
class BufferSizeSlider : public juce::Slider, public babylon::LocalisationListener
{
public:
    explicit BufferSizeSlider (DruvoAudioDeviceManager& manager);
    ~BufferSizeSlider() override;

    void updateFromDevice (juce::AudioIODevice* device);
    double snapValue (double attemptedValue, DragMode dragMode) override;
    juce::String formatBufferSize (int size) const;
    /** The label it writes (none: it writes nothing); written at once. */
    void setLabel (juce::Label* label);
    void languageChanged (babylon::Localisation&) override;

    const std::vector<int>& getAvailableSizes() const noexcept { return sizes; }

private:
    void writeLabel (int size);

    juce::AudioIODevice* device = nullptr;
    juce::Label* label = nullptr;
    std::vector<int> sizes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferSizeSlider)
};

/** The device box: a press scans for devices and rebuilds the page first, so
    the list shows the devices present at that moment. */
class DeviceListComboBox : public juce::ComboBox
{
public:
    DeviceListComboBox (DruvoAudioDeviceSelectorComponent& page, DruvoAudioDeviceManager& manager);
    void mouseDown (const juce::MouseEvent& event) override;

private:
    DruvoAudioDeviceSelectorComponent& page;
    DruvoAudioDeviceManager& manager;
};

class DruvoAudioDeviceSelectorComponent : public juce::Component,
                                          public juce::ComboBox::Listener,
                                          public juce::Button::Listener,
                                          public juce::Slider::Listener,
                                          public juce::ChangeListener,
                                          public babylon::LocalisationListener
{
public:
    /** The settings default to the program's, the pairs manager to the process-wide one. */
    DruvoAudioDeviceSelectorComponent (DruvoAudioDeviceManager& manager, int numInputChannels, int numOutputChannels,
                                       settings::SettingsManager* settings = nullptr,
                                       InputChannelPairsDropDownsManager* pairs = nullptr);
    ~DruvoAudioDeviceSelectorComponent() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void languageChanged (babylon::Localisation&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** The band above the device box that its title ("Audio device:") takes. */
    static constexpr int titleHeight = 24;

    void updateDeviceList();
    void layoutAutoSelect (int y);
    /** The rebuild for the device manager. */
    void rebuildFromDevice();

    // What the tests look at.
    DeviceListComboBox& getDeviceBox() noexcept { return *deviceBox; }
    DruvoButton& getRateButton (int index) { return *rateButtons[(size_t) index]; }
    BufferSizeSlider& getBufferSizeSlider() noexcept { return *bufferSlider; }
    juce::Label& getBufferSizeLabel() noexcept { return *bufferLabel; }
    /** Says why the slider does not move when the device's server sets the size. */
    juce::Label& getBufferSizeNote() noexcept { return *bufferNote; }
    juce::Label& getAutoSelectLabel() noexcept { return *autoSelectLabel; }
    juce::Component& getAutoSelectToggle() noexcept { return *autoSelectToggle; }
    int getNumOutputRows() const noexcept { return (int) outputBoxes.size(); }
    juce::ComboBox* getOutputBox (int row) const { return row < (int) outputBoxes.size() ? outputBoxes[(size_t) row].get() : nullptr; }
    juce::ComboBox* getInputBox (int input) const { return inputBoxes[(size_t) input].get(); }
    juce::Component* getPreamp (int input) const { return preamps[(size_t) input].get(); }
    juce::Component* getLevelChoice (int input) const { return levels[(size_t) input].get(); }
    juce::TextButton* getControlPanelButton() const noexcept { return controlPanelButton.get(); }

private:
    juce::AudioIODevice* openDevice() const;
    void updateTexts();
    void updateBufferSizeNote (juce::AudioIODevice* device);
    void removeInputRows();
    void createInputRows();
    void updateInputVisibility();
    void outputRowChanged (int row);
    void deviceChosen();
    juce::String applySetup (const AudioDeviceSettings& setup);
    std::unique_ptr<juce::Component> makeEditor (int32_t id, settings::PropertyEditor& editor) const;

    DruvoAudioDeviceManager& manager;
    settings::SettingsManager* settings;
    InputChannelPairsDropDownsManager* pairs;
    const int numInputChannels, numOutputChannels;

    std::unique_ptr<DeviceListComboBox> deviceBox;
    /** The type each entry of the device box was listed under, by its item
        id less one: a pick opens the device under the type the DJ saw it
        under, whatever a later scan of the other types lists. */
    juce::StringArray listedTypes;
    std::unique_ptr<settings::SettingsLabel> deviceLabel;
    const juce::StringArray rateNames { "44100Hz", "48000Hz", "88200Hz", "96000Hz" };
    std::vector<std::unique_ptr<DruvoButton>> rateButtons;
    std::unique_ptr<BufferSizeSlider> bufferSlider;
    std::unique_ptr<settings::SettingsLabel> bufferLabel, bufferNote;
    std::unique_ptr<juce::TextButton> controlPanelButton;
    std::unique_ptr<juce::Component> autoSelectToggle;
    std::unique_ptr<settings::SettingsLabel> autoSelectLabel;
    std::vector<std::unique_ptr<juce::ComboBox>> outputBoxes;
    std::vector<std::unique_ptr<settings::SettingsLabel>> outputLabels;
    std::vector<int> lastChosen;
    std::array<std::unique_ptr<juce::ComboBox>, 3> inputBoxes;
    std::array<std::unique_ptr<settings::SettingsLabel>, 3> inputLabels;
    std::array<std::unique_ptr<juce::Component>, 3> preamps, levels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DruvoAudioDeviceSelectorComponent)
};

/** The page itself: the device selector above the routing page. */
class AudioSettingsEditor : public juce::Component
{
public:
    AudioSettingsEditor (DruvoAudioDeviceManager& manager, int numInputChannels, int numOutputChannels,
                         settings::SettingsManager* settings = nullptr, InputChannelPairsDropDownsManager* pairs = nullptr,
                         SessionRoutingAudioProcessor* routing = nullptr);
    ~AudioSettingsEditor() override;

    void resized() override;
    void lookAndFeelChanged() override;

    DruvoAudioDeviceSelectorComponent& getSelector() noexcept { return *selector; }
    AudioRoutingComponent& getRouting() noexcept { return *routing; }

private:
    DruvoAudioDeviceManager& manager;
    std::unique_ptr<DruvoAudioDeviceSelectorComponent> selector;
    std::unique_ptr<AudioRoutingComponent> routing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsEditor)
};
} // namespace druvo
