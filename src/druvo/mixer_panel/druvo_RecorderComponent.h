#pragma once

// The recorder's widgets in the main window: the record button
// ("toggleRecord"), the elapsed time ("recordTime"), the auxiliary input's
// meter ("auxVumeter") and gain ("auxGain"). The panel has no area of its
// own: it registers the widgets with the skin engine, which places them in
// the toolbar, and keeps them in step with the recorder, the settings and
// the audio device. Message thread only.

#include <druvo/base/druvo_RecorderStatus.h>
#include <druvo/deck_panel/druvo_ButtonFlashers.h>
#include <druvo/mixer_panel/druvo_RecorderSkin.h>

#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace maquillage { class LayoutManager; }

namespace druvo
{
class DruvoSlider;
class Recorder;

/** The elapsed time: a label in the palette's orange. */
class RecorderLabel : public juce::Label
{
public:
    RecorderLabel (const juce::String& name, juce::Justification placement, float fontHeight, int fontStyle);
};

class RecorderComponent : public juce::Button::Listener,
                          public juce::Timer,
                          public RecorderListener,
                          public settings::SettingsListener,
                          public juce::ChangeListener,
                          public juce::Slider::Listener
{
public:
    struct Options
    {
        /** The recorder (default: the engine's); the panel does nothing without one. */
        Recorder* recorder = nullptr;
        settings::SettingsManager* settings = nullptr;
        maquillage::LayoutManager* layout = nullptr;
        /** Starts (true) or stops the recording; default: the audio interface. */
        std::function<bool (bool)> switchRecording;
        /** Shows a failure; default: an alert window. */
        std::function<void (const juce::String& text)> showAlert;
    };

    RecorderComponent (RecorderSkin& skin, Options options);
    ~RecorderComponent() override;

    void buttonClicked (juce::Button* button) override;
    void timerCallback() override { updateTime(); }
    void recorderStateChanged (RecorderState state) override;
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateAuxVisibility(); }
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Button& getRecordButton() noexcept { return *recordButton; }
    RecorderLabel& getTimeLabel() noexcept { return *timeLabel; }
    juce::Component& getAuxMeter() noexcept { return *auxMeter; }
    DruvoSlider& getAuxGain() noexcept { return *auxGain; }
    bool isBlinking() const noexcept { return blinking; }

    /** "07:45", "1:02:03", "12:00:00". */
    static juce::String formatTime (int seconds);
    /** Yellow for A or C alone, red for B or D alone, orange otherwise. */
    static juce::Colour timeColour (uint32_t inputs);

private:
    void updateTime();
    void updateAuxVisibility();
    void stopBlinking();
    void alertOnNewProblem();

    Options options;
    std::unique_ptr<juce::Button> recordButton;
    std::unique_ptr<BlinkingButton> recordBlinker;
    std::unique_ptr<RecorderLabel> timeLabel;
    bool showTime = false;
    uint32_t inputs = 0;
    bool recording = false, waiting = false, startRequested = false, blinking = false;
    std::unique_ptr<juce::Component> auxMeter;
    std::unique_ptr<DruvoSlider> auxGain;
    int lastSeconds = 0;
    juce::String shownProblem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
} // namespace druvo
