#pragma once

// The preview panel of the browser's tool dock: a gain knob, the caption
// "Preview", the "ON/OFF" button, and side by side the previewer's level
// meter and a vertical seek slider. It previews on the monitor output the
// track selected in the browser (or, in remote mode, the one the remote
// control asked for), blinks its button while the previewer plays, and
// publishes the preview state to the control centre (Tracker 1, controls 30
// "PreviewState" and 28 "PreviewOnOff").
//
// Threads: message thread only.

#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <control/control_ControlValue.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Delayed.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <skarn/skarn_Blinker.h>
#include <stuff/stuff_Rows.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class SegmentedStereoVuMeter;

/** Blinks a button between two of its values. */
class BlinkingDruvoButton : public skarn::BlinkingElement
{
public:
    BlinkingDruvoButton (DruvoButton& b, int off, int on) : button (b), offValue (off), onValue (on) {}
    void blinkStateChanged (bool on) override { button.setState (on ? onValue : offValue, false); }

private:
    DruvoButton& button;
    int offValue, onValue;
};

class PreviewComponent : public juce::Component,
                         public pipes::ComponentPortHolder,
                         public juce::Slider::Listener,
                         public PreviewPlayerListener,
                         public DruvoButtonListener
{
public:
    enum State { off = 0, onNotPlaying = 1, playing = 2 };
    static constexpr int trackerIndex = 1;
    static constexpr int onOffControl = 28, gainControl = 29, stateControl = 30;
    static constexpr int selectionDelayMs = 250;
    static constexpr juce::uint32 remoteBlue = 0xff0784c9; // (7, 132, 201)

    using RowsPort = pipes::Delayed<pipes::Input<pipes::RefConnectionPort<stuff::Rows>>>;

    /** Plays through the player (not owned; null: a panel that does nothing). */
    explicit PreviewComponent (PreviewPlayer* player);
    ~PreviewComponent() override;

    /** The rows selected in the browser, and the rows the remote control asked to preview. */
    RowsPort selectionRows { selectionDelayMs };
    RowsPort remoteRows { selectionDelayMs };

    /** The last published state into the value (an integer); true. */
    bool getStateValue (control::ControlValue& value) const;
    int getState() const noexcept { return lastPublished; }
    bool isRemoteMode() const noexcept { return remote; }

    DruvoButton& getOnOffButton() noexcept { return onOff; }
    DruvoSlider& getGainKnob() noexcept { return gainKnob; }
    ReversibleSlider<DruvoSlider>& getSeekSlider() noexcept { return seekSlider; }
    juce::Label& getCaption() noexcept { return caption; }
    /** The look of the remote mode (its blue) or of the normal one (the orange). */
    DruvoLookAndFeel& getLook (bool remoteLook) noexcept { return remoteLook ? *remoteLookAndFeel : *normalLook; }

    /** Previewing on or off, as the button does. */
    void switchPreview (bool on);
    /** Takes the remote request's track (true) or the browser's (false). */
    void setRemoteMode (bool remoteMode);

    void resized() override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "PreviewComponent"; }

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    void previewPositionChanged (double position) override;
    void previewStateChanged (bool on, bool isPlaying) override;
    void previewGainChanged (double gain) override;
    /** The caption says that the file loads, then that it waits for its disk. */
    void previewLoadingChanged (bool loading, bool waitingForDisk) override;
    /** A chosen file found missing late disables the panel, as one found at once. */
    void previewTrackRefused() override;

    void buttonClicked (DruvoButton& button) override;

private:
    void updateState (bool on, bool isPlaying, bool publish);
    void updateLook();
    /** The ON/OFF button's pictures for the look, its toggle state and whether previewing is on. */
    void updateButtonFaces (bool toggled, bool previewOn);
    tracks::Track* getSelectedTrack (bool fromRemote);
    void selectTrack();

    PreviewPlayer* player;
    // The panel's own looks (the browser around it draws with another):
    // made by the panel, deleted with the framework's other singletons.
    DruvoLookAndFeel* normalLook;
    DruvoLookAndFeel* remoteLookAndFeel;
    juce::Label caption { "previewLabel", "Preview" };
    DruvoButton onOff { "ON/OFF", 3 };
    BlinkingDruvoButton blinking { onOff, 1, 2 };
    ReversibleSlider<DruvoSlider> seekSlider { "seekSlider" };
    DruvoSlider gainKnob { "gainKnob" };
    std::unique_ptr<SegmentedStereoVuMeter> meter;
    bool remote = false;
    int lastPublished = -1;

    JUCE_DECLARE_NON_COPYABLE (PreviewComponent)
};
} // namespace druvo
