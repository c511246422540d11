#pragma once

// The two samplers of the session as the DJ reaches them: one sampler
// component (family Sampler, instance 1 or 2) with its 112 controls over the
// sampler clock and eight pads, one pad controller per pad that turns the
// pad's presses into the sample player's press and release and shows the
// sample player's state, and the pad widget that the skin places under
// "S<sampler>P<pad>-Pad".

#include <druvo/sampler/druvo_SamplePlayerListener.h>
#include <druvo/sampler_panel/druvo_SamplePadComponent.h>
#include <druvo/session_parts/druvo_SessionUnit.h>
#include <druvo/deck_panel/druvo_TriggerButtonManager.h>

#include <control/control_ControlCenter.h>
#include <settings/settings_SettingsManager.h>
#include <control/control_Controlled.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_StylableImageButtonComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace druvo
{
class SamplePlayer;
class SamplerAudioProcessor;
class SamplerControlComponent;
class SamplerComponent;
class SamplePlayerComponent;

/** One pad's controller: the pad widget and its play-mode button, the
    sample player's state on them, the pad's control states. */
class SamplePlayerComponent : private TriggerButtonListener,
                              private juce::Button::Listener,
                              private juce::Slider::Listener,
                              private juce::ComboBox::Listener,
                              private maquillage::StylableImageButtonComponent::Listener,
                              private juce::Timer,
                              public SamplePlayerListener,
                              private maquillage::LayoutManagerListener,
                              private control::ControlCenter::TakeOverListener
{
public:
    /** The twelve loop sizes "1/32" ... "32", "FULL" with ids 1 to 12. */
    static void fillLoopSizeBox (juce::ComboBox& selector);
    /** The same twelve as the options of a skin's pop-up selector. */
    static void fillLoopSizeBox (maquillage::StylableImageButtonComponent& selector);

    SamplePlayerComponent (SamplePlayer& player, int deckNumber, int padIndex);
    ~SamplePlayerComponent() override;

    /** The pad's skin ids: "S" bank "P" pad then the part ("-Pad", "-PlayMode" ...). */
    juce::String skinId (const juce::String& part) const;

    void setOwner (SamplerComponent* owner) noexcept { ownerComponent = owner; }
    SamplerComponent* getOwner() const noexcept { return ownerComponent; }
    SamplePlayer& getSamplePlayer() const noexcept { return player; }
    int getPadIndex() const noexcept { return padIndex; }
    int getBank() const noexcept { return bank; }

    void press();
    void release();
    /** Makes this pad its sampler's active pad. */
    void focus();
    void setActive (bool active);
    bool isActive() const noexcept { return active; }

    SamplePadComponent& getPad() noexcept { return pad; }
    juce::TextButton& getPlayModeButton() noexcept { return playModeButton; }
    /** The pad's own sync button, pitch slider and "MT" (master tempo)
        button, registered in the layout as "-Sync", "-Pitch" and "-MT". */
    juce::TextButton& getSyncButton() noexcept { return syncButton; }
    juce::Slider& getPitchSlider() noexcept { return pitchSlider; }
    juce::TextButton& getMasterTempoButton() noexcept { return masterTempoButton; }
    /** The skin's pop-up loop-size selector "-RollFqcy", when the skin has
        that kind rather than a combo box. */
    maquillage::StylableImageButtonComponent* getLoopSizeMenu() const noexcept { return loopSizeMenu; }
    /** The skin's mute button, volume slider and loop-size selector of the
        pad ("-Mute", "-Volume", "-RollFqcy"), found when a layout loads;
        null while the layout has none. */
    juce::Button* getMuteButton() const noexcept { return muteButton; }
    juce::Slider* getVolumeSlider() const noexcept { return volumeSlider; }
    juce::ComboBox* getLoopSizeBox() const noexcept { return loopSizeBox; }
    /** Finds the skin's parts of the pad (what a loaded layout does). */
    void findSkinParts();
    /** Shows the pad's volume slider for a second through the layout script. */
    void showVolumeSlider();

    // SamplePlayerListener
    void sampleChanged (SamplePlayer*) override;
    void playPositionChanged (SamplePlayer*, double) override;
    void playbackStateChanged (SamplePlayer*, int state, bool hasSource) override;
    void pitchChanged (SamplePlayer*, float resultantPitch, double) override;
    void pitchModeChanged (SamplePlayer*, int mode) override;
    void syncChanged (SamplePlayer*, bool on) override;
    void loopSwitchedOn (SamplePlayer*) override;
    void loopSwitchedOff (SamplePlayer*) override;
    void activeLoopChanged (SamplePlayer*, LoopRange) override {}
    void tempoChanged (SamplePlayer*, double) override {}
    void sampleInfoChanged (SamplePlayer*) override;
    void loadingChanged (SamplePlayer*, bool loading, bool hasSource) override;
    void volumeChanged (SamplePlayer*, float) override;
    void muteChanged (SamplePlayer*, bool) override;
    void playModeChanged (SamplePlayer*, int mode) override;
    void loopSizeChanged (SamplePlayer*, int size) override;

private:
    void pressed (juce::Button*) override;
    void released (juce::Button*) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void selectedOptionChanged (maquillage::StylableImageButtonComponent* menu) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void layoutLoaded (maquillage::LayoutManager*) override { findSkinParts(); }
    void layoutAboutToLoad (maquillage::LayoutManager*) override { forgetSkinParts(); }
    void takeOverChanged (const control::ControlAddress& address, const control::ControlValue& controllerValue,
                          const control::ControlValue& currentValue) override;
    void forgetSkinParts();
    void timerCallback() override;
    void showPlayState();
    void setBlink (int light);
    void broadcastControl (int controlId, const control::ControlValue& value);

    SamplePlayer& player;
    TriggerButtonManager triggers;
    SamplerComponent* ownerComponent = nullptr;
    const int bank;
    const int padIndex;
    SamplePadComponent pad;
    juce::TextButton playModeButton;
    juce::TextButton syncButton { "Sync" };
    juce::Slider pitchSlider { "pitchSlider" };
    juce::TextButton masterTempoButton { "Master Tempo" };
    bool pitchDragging = false;
    maquillage::StylableImageButtonComponent* loopSizeMenu = nullptr;
    juce::Button* muteButton = nullptr;
    juce::Slider* volumeSlider = nullptr;
    juce::ComboBox* loopSizeBox = nullptr;
    control::ControlCenter* listenedCentre = nullptr;
    bool active = false;
    int lastNeedleStep = -1;
    int blinkPeriod = 0;
    bool blinkOn = false;

    JUCE_DECLARE_NON_COPYABLE (SamplePlayerComponent)
};

/** One sampler's control target and focus unit. */
class SamplerComponent : public control::Controlled, public LayoutSessionUnit
{
public:
    static constexpr int numPads = 8;
    static constexpr int numControls = 112;

    /** Sampler index 0 (C) or 1 (D); the pads in pad order (not owned). */
    SamplerComponent (std::vector<SamplePlayerComponent*> pads, int samplerIndexToUse, SamplerAudioProcessor* sampler,
                      settings::SettingsManager* settings = nullptr);
    ~SamplerComponent() override;

    /** Gives every pad its owner. */
    void attach();

    void setActivePad (SamplePlayerComponent* pad);
    SamplePlayerComponent* getActivePad() const;
    int getActivePadIndex() const noexcept { return activePad; }
    /** The control id plus 11 x (index + 1) for one of the pads. */
    int padControlId (int controlId, const SamplePlayerComponent* pad) const;
    int padNumber (const SamplePlayerComponent* pad) const;
    SamplePlayerComponent* getPad (int padIndex) const;
    int getSamplerIndex() const noexcept { return samplerIndex; }

    void setCaptureMode (int mode);
    bool isCaptureArmed() const noexcept { return captureMode != 0; }
    /** Links the sampler clock to its deck unless a pad of the sampler plays. */
    void linkClockIfIdle();
    /** Captures into the pressed pad (slice 0) and the pads after it (slice
        1, 2, ...) and before it (-1, -2, ...) in the armed capture mode, each
        direction stopping at the first pad whose capture gave 0 (which makes
        the result false). changed: some pad loaded its capture; when none
        did, the capture stays armed. */
    bool captureIntoPads (SamplePlayerComponent* pad, bool& changed);
    /** The mode of the bank chosen for the pads (0 a sample bank, 1 hot
        slicing, 5 hot chromatic): a hot bank arms the capture. */
    void setBankMode (int mode)
    {
        bankMode = mode;
        setCaptureMode (mode);
    }
    int getBankMode() const noexcept { return bankMode; }

    // SessionUnit
    void updateFocus (bool active, bool focused) override;
    control::Controllable* getControllable() override { return this; }

    SamplerControlComponent& getControlBar() noexcept { return *controlBar; }

    // Clock controls, through the control bar's beat-clock editor
    bool isClockLinked() const;
    void setClockLinked (bool link);
    bool isBeatClockRunning() const;
    void setClockRunning (bool run);
    bool isClockUpRepeating() const;
    bool isClockDownRepeating() const;
    void setClockUp (bool on);
    void setClockDown (bool on);
    bool isClockBentUp() const;
    bool isClockBentDown() const;
    void setClockBendUp (bool on);
    void setClockBendDown (bool on);
    void syncWithPlayer();
    /** The bar's clock meter mode: the 16-beat cycle (true) or the bar. */
    bool getClockMeterMode() const;
    void setClockMeterMode (bool cycle);
    /** Through the bar: scrolls the bank list's menu; chooses its highlighted entry. */
    void browseBankList (int steps);
    void loadSelectedBank();
    bool getFalse() const noexcept { return false; }
    int getZero() const noexcept { return 0; }
    int getSelectedPadNumber() const noexcept { return activePad + 1; }
    void selectActivePad (int value);
    void clickSaveButton();

    /** The pad control of one pad (0 to 7) or the active pad (-1). */
    struct PadBinding
    {
        SamplerComponent& owner;
        int pad;
        SamplePlayerComponent* target() const;
        SamplePlayer* player() const;
        bool getControl() const;
        void setControl (bool on);
        int getMode() const;
        void setMode (int value);
        bool getMute() const;
        void setMute (bool on);
        double getVolume() const;
        void setVolume (double value);
        int getLoopSize() const;
        void setLoopSize (int value);
        bool getBendUp() const;
        void setBendUp (bool on);
        bool getBendDown() const;
        void setBendDown (bool on);
        bool getLoaded() const;
        double getPitchBend() const;
        void setPitchBend (double value);
        void empty();
        double getNeedle() const;
    };

private:
    void registerControls();

    std::vector<SamplePlayerComponent*> pads;
    int activePad = -1;
    const int samplerIndex;
    SamplerAudioProcessor* sampler;
    int captureMode = 0;
    int bankMode = 0;
    std::vector<std::unique_ptr<PadBinding>> bindings;
    std::unique_ptr<SamplerControlComponent> controlBar;

    JUCE_DECLARE_NON_COPYABLE (SamplerComponent)
};
} // namespace druvo
