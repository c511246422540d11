#pragma once

// The panels' widget factories. A panel does not build its widgets: its
// constructor asks a skin for each one (class, caption, tooltip and look are
// the skin's), then places, binds and registers what it gets. A skin keeps no
// state and lives only while the panel is constructed. An operation may give
// no widget: the panel then goes on without it.

#include <druvo/widgets/druvo_DruvoButton.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace druvo
{
class DruvoLookAndFeel;

class Skin
{
public:
    Skin() = default;
    virtual ~Skin() = default;

private:
    JUCE_LEAK_DETECTOR (Skin)
};

//==============================================================================
/** A five-state button of which three states are drawn (0 off, 1 on, 2
    warning): a click from off turns it on, a click from any other state off.
    States 2 to 4 are set only by the owner. */
class ButtonWithWarningState : public DruvoButton
{
public:
    explicit ButtonWithWarningState (const juce::String& name);

    void nextState (bool notify) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonWithWarningState)
};

//==============================================================================
/** The mixer panel's widgets. Channels 0 to 3 stand for A to D, -1 for the
    master (meter only). */
class MixerSkin : public Skin
{
public:
    /** Button kinds of createChannelButton. */
    enum ButtonKind { muteButton = 0, filterOnOffButton, bassKillButton, midKillButton, trebleKillButton };
    /** Knob kinds: 0 to 4 are channel knobs, 5 to 7 master knobs (no channel). */
    enum KnobKind { gainKnob = 0, filterKnob, bassKnob, midKnob, trebleKnob, masterVolumeKnob, cueVolumeKnob, cueMixKnob };

    virtual std::unique_ptr<juce::Slider> createCrossfader() = 0;
    virtual std::unique_ptr<juce::Slider> createChannelFader (int channel) = 0;
    virtual std::unique_ptr<juce::Button> createChannelButton (int kind, int channel) = 0;
    /** A knob with a cap over its strip; no panel asks for it. */
    virtual std::unique_ptr<juce::Slider> createCappedKnob (int kind, int channel) = 0;
    /** Every knob kind of the mixer panel. */
    virtual std::unique_ptr<juce::Slider> createKnob (int kind, int channel) = 0;
    /** May give no meter. */
    virtual std::unique_ptr<juce::Component> createVuMeter (int channel) = 0;
    virtual std::unique_ptr<juce::Button> createInputModeSelector (int channel) = 0;
    virtual std::unique_ptr<juce::Button> createSnapButton() = 0;
    virtual std::unique_ptr<juce::Button> createQuantizeButton() = 0;
    virtual std::unique_ptr<juce::Button> createCrossfaderAssignButton (int channel) = 0;
    virtual std::unique_ptr<juce::Button> createCueMonitorButton (int channel) = 0;
};

class DefaultMixerSkin : public MixerSkin
{
public:
    std::unique_ptr<juce::Slider> createCrossfader() override;
    std::unique_ptr<juce::Slider> createChannelFader (int channel) override;
    std::unique_ptr<juce::Button> createChannelButton (int kind, int channel) override;
    std::unique_ptr<juce::Slider> createCappedKnob (int kind, int channel) override;
    std::unique_ptr<juce::Slider> createKnob (int kind, int channel) override;
    std::unique_ptr<juce::Component> createVuMeter (int channel) override;
    std::unique_ptr<juce::Button> createInputModeSelector (int channel) override;
    std::unique_ptr<juce::Button> createSnapButton() override;
    std::unique_ptr<juce::Button> createQuantizeButton() override;
    std::unique_ptr<juce::Button> createCrossfaderAssignButton (int channel) override;
    std::unique_ptr<juce::Button> createCueMonitorButton (int channel) override;

    /** 180 by 300. */
    virtual void getPreferredSize (int& width, int& height) const;
    /** Minimum and maximum both the preferred size. */
    virtual void applySizeLimits (juce::ComponentBoundsConstrainer& constrainer) const;

private:
    JUCE_LEAK_DETECTOR (DefaultMixerSkin)
};

//==============================================================================
/** The deck panel's and the effect sections' widgets. isA chooses deck A's
    side (its colour and images); texts are the same on both sides unless
    said otherwise. */
class PlayerSkin : public Skin
{
public:
    using Entries = std::vector<std::pair<juce::String, bool>>;

    virtual std::unique_ptr<juce::Button> createPlayPauseButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createCuePauseButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createCuePlayButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createFlexibleButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createRelativeButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createAbsoluteButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createVinylModeButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createZoomInButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createZoomOutButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createZoomResetButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createScrollModeButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createPitchModeButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createPitchBendUpButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createPitchBendDownButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createPitchResetButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Slider> createPitchSlider (bool isA) = 0;
    virtual std::unique_ptr<juce::Component> createInfoDisplay (bool isA) = 0;
    virtual std::unique_ptr<juce::Component> createBpmEditor (bool isA) = 0;
    virtual std::unique_ptr<juce::Component> createTimeDisplay (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createSlipModeButton() = 0;
    virtual std::unique_ptr<juce::Component> createPitchDisplay (bool isA) = 0;
    virtual std::unique_ptr<juce::Component> createFocusIndicator (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createDefineDownBeatButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createShrinkBeatIntervalsButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createExpandBeatIntervalsButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createCreateGridButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createRemoveGridButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createMoveGridLeftButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createMoveGridRightButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createDoubleBpmButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createHalveBpmButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createClearAnalyzeBeatGridButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createHideShowGridEditButton (bool isA) = 0;
    /** No widget in the default skin. */
    virtual std::unique_ptr<juce::Component> createEmptyWidget (bool isA) = 0;
    /** index 0 to 7. */
    virtual std::unique_ptr<juce::Button> createLocatorButton (int index, bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createDelocatorButton (int index, bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createReverseButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createSyncButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createMatchButton (bool isA) = 0;
    virtual std::unique_ptr<juce::ComboBox> createPitchRangeSelector (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createLoopButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createLoopInButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createLoopOutButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Slider> createSeekLengthSlider (bool isA) = 0;
    virtual std::unique_ptr<juce::Slider> createTrackGainKnob (bool isA) = 0;
    virtual std::unique_ptr<juce::Label> createTrackGainLabel (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createSmartSeekBackwardButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createSmartSeekForwardButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createAutoLoopDecrementButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createAutoLoopSizeButton (const juce::String& sizeText, bool isA) = 0;
    virtual std::unique_ptr<juce::Button> createAutoLoopIncrementButton (bool isA) = 0;
    virtual std::unique_ptr<juce::Component> createAutoLoopDisplay (bool isA) = 0;
    /** Enabled entries take the item ids given; a disabled one at position i
        the id (count + i), disabled. */
    virtual std::unique_ptr<juce::ComboBox> createMiniFxInputSelector (const Entries& entries, const std::vector<int>& itemIds) = 0;
    virtual std::unique_ptr<juce::Slider> createMiniFxAmountKnob() = 0;
    virtual std::unique_ptr<juce::Button> createMiniFxButton (bool isA) = 0;
    /** Enabled entries take the ids 1, 2, 3 ... in their order; a disabled
        one at position i the id (count + i), disabled. */
    virtual std::unique_ptr<juce::ComboBox> createMiniFxSelector (const Entries& entries) = 0;
    virtual void getPreferredSize (int& width, int& height) const = 0;
    virtual void applySizeLimits (juce::ComponentBoundsConstrainer& constrainer) const = 0;
};

class DefaultPlayerSkin : public PlayerSkin
{
public:
    /** The deck skin's 43 element names, in their fixed order. */
    static const juce::StringArray& getElementNames();

    std::unique_ptr<juce::Button> createPlayPauseButton (bool isA) override;
    std::unique_ptr<juce::Button> createCuePauseButton (bool isA) override;
    std::unique_ptr<juce::Button> createCuePlayButton (bool isA) override;
    std::unique_ptr<juce::Button> createFlexibleButton (bool isA) override;
    std::unique_ptr<juce::Button> createRelativeButton (bool isA) override;
    std::unique_ptr<juce::Button> createAbsoluteButton (bool isA) override;
    std::unique_ptr<juce::Button> createVinylModeButton (bool isA) override;
    std::unique_ptr<juce::Button> createZoomInButton (bool isA) override;
    std::unique_ptr<juce::Button> createZoomOutButton (bool isA) override;
    std::unique_ptr<juce::Button> createZoomResetButton (bool isA) override;
    std::unique_ptr<juce::Button> createScrollModeButton (bool isA) override;
    std::unique_ptr<juce::Button> createPitchModeButton (bool isA) override;
    std::unique_ptr<juce::Button> createPitchBendUpButton (bool isA) override;
    std::unique_ptr<juce::Button> createPitchBendDownButton (bool isA) override;
    std::unique_ptr<juce::Button> createPitchResetButton (bool isA) override;
    std::unique_ptr<juce::Slider> createPitchSlider (bool isA) override;
    std::unique_ptr<juce::Component> createInfoDisplay (bool isA) override;
    std::unique_ptr<juce::Component> createBpmEditor (bool isA) override;
    std::unique_ptr<juce::Component> createTimeDisplay (bool isA) override;
    std::unique_ptr<juce::Button> createSlipModeButton() override;
    std::unique_ptr<juce::Component> createPitchDisplay (bool isA) override;
    std::unique_ptr<juce::Component> createFocusIndicator (bool isA) override;
    std::unique_ptr<juce::Button> createDefineDownBeatButton (bool isA) override;
    std::unique_ptr<juce::Button> createShrinkBeatIntervalsButton (bool isA) override;
    std::unique_ptr<juce::Button> createExpandBeatIntervalsButton (bool isA) override;
    std::unique_ptr<juce::Button> createCreateGridButton (bool isA) override;
    std::unique_ptr<juce::Button> createRemoveGridButton (bool isA) override;
    std::unique_ptr<juce::Button> createMoveGridLeftButton (bool isA) override;
    std::unique_ptr<juce::Button> createMoveGridRightButton (bool isA) override;
    std::unique_ptr<juce::Button> createDoubleBpmButton (bool isA) override;
    std::unique_ptr<juce::Button> createHalveBpmButton (bool isA) override;
    std::unique_ptr<juce::Button> createClearAnalyzeBeatGridButton (bool isA) override;
    std::unique_ptr<juce::Button> createHideShowGridEditButton (bool isA) override;
    std::unique_ptr<juce::Component> createEmptyWidget (bool isA) override;
    std::unique_ptr<juce::Button> createLocatorButton (int index, bool isA) override;
    std::unique_ptr<juce::Button> createDelocatorButton (int index, bool isA) override;
    std::unique_ptr<juce::Button> createReverseButton (bool isA) override;
    std::unique_ptr<juce::Button> createSyncButton (bool isA) override;
    std::unique_ptr<juce::Button> createMatchButton (bool isA) override;
    std::unique_ptr<juce::ComboBox> createPitchRangeSelector (bool isA) override;
    std::unique_ptr<juce::Button> createLoopButton (bool isA) override;
    std::unique_ptr<juce::Button> createLoopInButton (bool isA) override;
    std::unique_ptr<juce::Button> createLoopOutButton (bool isA) override;
    std::unique_ptr<juce::Slider> createSeekLengthSlider (bool isA) override;
    std::unique_ptr<juce::Slider> createTrackGainKnob (bool isA) override;
    std::unique_ptr<juce::Label> createTrackGainLabel (bool isA) override;
    std::unique_ptr<juce::Button> createSmartSeekBackwardButton (bool isA) override;
    std::unique_ptr<juce::Button> createSmartSeekForwardButton (bool isA) override;
    std::unique_ptr<juce::Button> createAutoLoopDecrementButton (bool isA) override;
    std::unique_ptr<juce::Button> createAutoLoopSizeButton (const juce::String& sizeText, bool isA) override;
    std::unique_ptr<juce::Button> createAutoLoopIncrementButton (bool isA) override;
    std::unique_ptr<juce::Component> createAutoLoopDisplay (bool isA) override;
    std::unique_ptr<juce::ComboBox> createMiniFxInputSelector (const Entries& entries, const std::vector<int>& itemIds) override;
    std::unique_ptr<juce::Slider> createMiniFxAmountKnob() override;
    std::unique_ptr<juce::Button> createMiniFxButton (bool isA) override;
    std::unique_ptr<juce::ComboBox> createMiniFxSelector (const Entries& entries) override;
    /** 468 by 250. */
    void getPreferredSize (int& width, int& height) const override;
    void applySizeLimits (juce::ComponentBoundsConstrainer& constrainer) const override;

    /** Item images of a choice box's look-and-feel: for each item i the plate
        with its text in slot 182 + i and the highlighted plate in 232 + i. */
    static void renderComboItemImages (DruvoLookAndFeel& look, int position, const juce::String& text,
                                       const juce::Image& normal, const juce::Image& highlighted, bool effectBox);

private:
    // The deck views' widgets of the display slots.
    static std::unique_ptr<juce::Component> makeTempoEditor (bool isA);
    static std::unique_ptr<juce::Component> makeTimeDisplay (bool isA, const juce::Image& label);
    static std::unique_ptr<juce::Component> makePitchDisplay();
    static std::unique_ptr<juce::Component> makeFocusIndicator (bool isA, const juce::Image& dim, const juce::Image& bright);
    static std::unique_ptr<juce::Slider> makePitchSlider (bool isA);
    static std::unique_ptr<juce::Slider> makeSeekLengthSlider (bool isA);
    static std::unique_ptr<DruvoButton> makeAutoLoopDisplay (bool isA);

    JUCE_LEAK_DETECTOR (DefaultPlayerSkin)
};
}
