#pragma once

// The mixer panel: the one control target (Mixer 1) through which controllers,
// keyboard mappings and bound skin components drive the four-channel DJ
// mixer, and the owner of the mixer's widgets, made by a mixer skin and
// registered with the layout manager under their skin ids. Four channel
// strips keep each channel's widgets and control states in step with the
// mixer; the panel does the same for the master section (crossfader, master,
// cue and cue-mix knobs, crossfader-assign buttons, snap toggle) and polls
// the level meters on the display refresh.
//
// Controls (ids 1 to 106): 1 to 8 the master section; per channel c a block
// of 23 from 9 + 23 (c - 1) (volume, gain, mute, three EQ bands with their
// hidden Q and frequency rows and kills, filter, filter on/off, cue, input
// mode, crossfader assign, three meters); 101 to 106 the master clip flags
// and meters. Everything runs on the message thread; the meter values come
// from the mixer's meters through their atomic hand-over.

#include <druvo/mixer_panel/druvo_ChannelStrip.h>
#include <druvo/mixer/druvo_CrossfaderCurves.h>
#include <druvo/session_parts/druvo_Device.h>
#include <druvo/deck/druvo_GorviMixer.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <control/control_ControlCenter.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <settings/settings_SettingsManager.h>
#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <array>
#include <functional>
#include <memory>

namespace druvo
{
class DJMixerAudioProcessor;
class MixerSkin;
class RecorderStatus;

namespace MixerSettingIds
{
constexpr int32_t snapActive = (int32_t) 0xff020055;
constexpr int32_t snapMode = (int32_t) 0xff020058;
}

/** The colour of an input meter that shows a deck's input: deck A's yellow,
    deck B's red-orange, orange for an input both decks read. */
juce::Colour inputMeterColour (MeterTint tint);

/** Colours an input meter through its look-and-feel (colours 8 to 11) and
    repaints it; a meter without the program's look-and-feel keeps its colours. */
void tintInputMeter (juce::Component& meter, MeterTint tint);

class MixerComponent : public Device,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public maquillage::StylableImageButtonComponent::Listener,
                       public juce::ChangeListener,
                       public maquillage::LayoutManagerListener,
                       public settings::SettingsListener,
                       public Refreshable,
                       public gorvi::Mixer,
                       public tracks_db::AutoPlaylistControllerListener,
                       public control::ControlCenter::TakeOverListener
{
public:
    static constexpr int numControls = 106;
    static constexpr int numChannels = 4;

    /** Master section control ids. */
    enum MasterControl
    {
        masterVolumeId = 1, monitorVolumeId, cueMixId, crossfaderId, crossfaderCurveId, crossfaderPresetId,
        crossfaderReverseId, outputLimiterId,
        masterClipId = 101, masterClipLeftId, masterClipRightId, masterMeterId, masterMeterLeftId, masterMeterRightId
    };

    /** Row offsets inside a channel's block. */
    enum ChannelRow
    {
        volumeRow = 0, gainRow, muteRow, bassGainRow, bassQRow, bassFreqRow, bassKillRow, midGainRow, midQRow,
        midFreqRow, midKillRow, trebleGainRow, trebleQRow, trebleFreqRow, trebleKillRow, filterRow, filterOnOffRow,
        cueMonitorRow, inputModeRow, crossfaderAssignRow, meterRow, meterLeftRow, meterRightRow,
        rowsPerChannel
    };

    struct Options
    {
        /** Where the panel reads and stores its settings; none keeps them nowhere. */
        settings::SettingsManager* settings = nullptr;
        /** Where the widgets are registered; null: the process-wide manager. */
        maquillage::LayoutManager* layout = nullptr;
        /** The audio layer's count of usable output configurations; default AudioIO's. */
        std::function<int()> outputConfigurationCount;
        /** Whether autoplay runs or has a transition pending; default: never. */
        std::function<bool()> autoplayBusy;
        /** Told when a channel's input mode switches to or from its external
            input; none tells nobody. Not owned. */
        RecorderStatus* recorder = nullptr;
    };

    MixerComponent (DJMixerAudioProcessor& mixer, juce::uint8 index, MixerSkin& skin);
    MixerComponent (DJMixerAudioProcessor& mixer, juce::uint8 index, MixerSkin& skin, Options options);
    ~MixerComponent() override;

    /** After every layout (re)load: volumes, assign buttons, all four strips,
        the "mixer" block, and the stored poll results broadcast. */
    void bindSkin();

    // Control target
    int getNumControls() override { return numControls; }
    bool getControlInfo (int position, control::ControlInfo& info) override;
    bool performHere (const control::ControlCommand& command, const control::Modifiers& modifiers) override;
    bool getValue (int controlId, control::ControlValue& value) override;
    bool describe (const control::ControlAddress& address, control::ControlInfo& info) override;

    /** Sets the crossfader slider (synchronous notification), then applies the gains. */
    virtual void moveCrossfader (double position, float leftGain, float rightGain);
    /** Hands the side gains to the mixer's crossfader. */
    virtual void applyCrossfaderGains (float leftGain, float rightGain, double position, int pluginFlag);

    void setCrossfader (double position, bool moveSlider, int pluginFlag, bool skipEngine);
    void setCueMix (double position, bool moveKnob);
    void syncVolumes();
    void updateCrossfaderAssignButtons();

    // gorvi::Mixer
    double getCrossfader() override;
    void setCrossfader (double position) override;

    /** Listens to the autoplay controller's list (replacing any list heard
        before); the list must outlive the panel or be detached first. */
    void attachToAutoplay (tracks_db::AutoPlaylistControllerListeners& listeners);
    void detachFromAutoplay();
    tracks_db::AutoPlaylistControllerListeners* getAutoplayListeners() const noexcept { return autoplayListeners; }

    /** The crossfader slider is enabled only while autoplay does not run. */
    void autoplayStateChanged (bool running) override;
    void setAutoplayBusyQuery (std::function<bool()> query) { options.autoplayBusy = std::move (query); }

    // Listeners
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void selectedOptionChanged (maquillage::StylableImageButtonComponent* selector) override { snapModeSelected (selector); }
    void snapModeSelected (maquillage::StylableImageButtonComponent* selector);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void layoutLoaded (maquillage::LayoutManager*) override;
    void layoutAboutToLoad (maquillage::LayoutManager*) override { layoutUnloaded(); }
    void layoutUnloaded();
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void refresh (double elapsedMilliseconds) override;
    void takeOverChanged (const control::ControlAddress& address, const control::ControlValue& controllerValue,
                          const control::ControlValue& currentValue) override;

    // Inspection (tests, other panels)
    DJMixerAudioProcessor& getMixer() noexcept { return mixer; }
    ChannelStrip& getStrip (int channel) noexcept { return channels[(size_t) juce::jlimit (0, 3, channel - 1)]->strip; }
    juce::Component* findWidget (const juce::String& skinId) const;
    const juce::StringArray& getRegisteredIds() const noexcept { return registeredIds; }
    juce::Slider* getCrossfaderSlider() const noexcept { return crossfader.get(); }
    CrossfaderCurves& getCrossfaderCurves() noexcept { return *crossfaderCurves; }
    double getCrossfaderCurveValue() const noexcept { return crossfaderCurveValue; }
    bool isBroadcastingBlocked() const noexcept { return broadcastingBlocked; }
    juce::Component* getMixerBlock() const noexcept { return mixerBlock; }
    maquillage::StylableImageButtonComponent* getSnapValueSelector() const noexcept { return snapValueSelector; }

private:
    struct ChannelWidgets
    {
        ChannelWidgets (DJMixerAudioProcessor& mixer, const std::vector<int>& mode0, const std::vector<int>& mode1,
                        int number, const juce::String& name)
            : strip (mixer, mode0, mode1, number, name) {}

        ChannelStrip strip;
        std::unique_ptr<juce::Button> inputModeSelector;
        std::unique_ptr<juce::Slider> fader, bassKnob, midKnob, trebleKnob, filterKnob, gainKnob;
        std::unique_ptr<juce::Button> bassKill, midKill, trebleKill, filterKill, mute, cueSwitch;
        std::unique_ptr<juce::Component> meterView;
    };

    struct PollResults
    {
        std::array<bool, 3> masterClip {};
        std::array<float, 3> masterLevel {};
        std::array<std::array<float, 3>, numChannels> channelLevel {};
    };

    using Reader = std::function<control::ControlValue()>;
    using Writer = std::function<void (const control::ControlValue&)>;

    void createWidgets (MixerSkin& skin);
    void registerWidget (juce::Component* widget, const juce::String& id);
    void prepareSlider (juce::Slider& slider, double doubleClickValue, double startValue, bool notify);
    void prepareStripButton (juce::Button& button);
    void createChannel (MixerSkin& skin, int channel);
    void broadcast (int controlId, const control::ControlValue& value);
    void send (int controlId, const control::ControlValue& value) { sendControl ((juce::uint8) controlId, value, false); }
    void broadcastPollResults();
    void switchLayoutMode (int routingMode);
    void showComponent (maquillage::LayoutComponent& component, bool visible);
    void storeSetting (int32_t id, const settings::PropertyValue& value);
    bool outputsAreFew() const;
    maquillage::StylableImageButtonComponent::Listener* selectorListener() noexcept { return this; }

    bool readChannelValue (int channel, int row, control::ControlValue& value) const;
    bool performChannel (const control::ControlCommand& command, int channel, int row);
    void performNormal (const control::ControlCommand& command, const Reader& reader, const Writer& writer);
    void performLogic (const control::ControlCommand& command, const Reader& reader, const Writer& writer);
    void performInteger (const control::ControlCommand& command, const Reader& reader, const Writer& writer);
    juce::Slider* sliderForControl (int controlId) const;

    DJMixerAudioProcessor& mixer;
    Options options;
    maquillage::LayoutManager& layout;

    std::unique_ptr<juce::Slider> crossfader;
    std::array<std::unique_ptr<juce::Button>, 4> assignButtons; // A, C, B, D
    std::unique_ptr<juce::Slider> masterVolumeKnob, cueVolumeKnob, cueMixKnob;
    std::unique_ptr<juce::Button> snapToggle;
    maquillage::StylableImageButtonComponent* snapValueSelector = nullptr;
    std::array<std::unique_ptr<ChannelWidgets>, numChannels> channels;
    std::unique_ptr<juce::Component> masterVuMeter;

    std::unique_ptr<CrossfaderCurves> crossfaderCurves, cueMixCurves;
    double crossfaderCurveValue = 0.5;
    bool crossfaderReverse = false;
    juce::Component* mixerBlock = nullptr;
    tracks_db::AutoPlaylistControllerListeners* autoplayListeners = nullptr;
    PollResults poll;
    bool broadcastingBlocked = true;
    juce::StringArray registeredIds;
    std::map<juce::String, juce::Component*> widgetsById;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerComponent)
};

/** Stores the value in setting "fx tweak depth" (a flag: any value but 0 sets it). */
void storeFxTweakDepth (settings::SettingsManager& settings, int value);

class FocusComponent;
/** A focus indicator for an effect section: state 0 dim, states 1 and 2 lit,
    from the first (false) or second (true) pair of built-in pictures; it
    wants the keyboard focus. The caller owns it. */
std::unique_ptr<FocusComponent> createEffectFocusComponent (bool variant);
}
