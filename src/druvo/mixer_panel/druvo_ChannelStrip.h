#pragma once

// Binds one channel of the DJ mixer to the widgets the mixer panel shows for
// it, both ways: a widget the user moves sets the channel's stage; every
// change of a stage (whoever made it) is broadcast as the state of its mixer
// control and copied into the widget without a notification. The strip owns
// no widget and draws nothing.

#include <control/control_ControlAddress.h>
#include <fx/fx_Tweakable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace druvo
{
class DJMixerAudioProcessor;
class ChannelSelectorAudioProcessor;
class CueingAudioProcessor;
class GainStageAudioProcessor;
class EQAudioProcessor;
class MutingAudioProcessor;
class ChannelFaderWithVuMeterAudioProcessor;

class ChannelStrip : public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ChangeListener,
                     public fx::TweakableListener
{
public:
    /** The widget slots: 0 to 6 buttons, 7 to 12 sliders. */
    enum Slot
    {
        inputModeSlot = 0, cueSlot, lowKillSlot, midKillSlot, highKillSlot, filterOnSlot, muteSlot,
        lowGainSlot = 7, midGainSlot, highGainSlot, filterSlot, gainSlot, volumeSlot,
        numSlots
    };

    /** The control id of a channel's row: 9 + 23 (channel - 1) + offset. */
    static constexpr int controlId (int channel, int offset) noexcept { return 9 + 23 * (channel - 1) + offset; }

    /** Told whether a channel now takes its external input (the channel's
        letter); the recorder hears it through this. */
    using ExternalInputHook = std::function<void (bool external, const juce::String& channelName)>;

    ChannelStrip (DJMixerAudioProcessor& mixer, const std::vector<int>& mode0Inputs, const std::vector<int>& mode1Inputs,
                  int channelNumber, const juce::String& name);
    ~ChannelStrip() override;

    void setButton (juce::Button* button, int slot);
    void setSlider (juce::Slider* slider, int slot);
    juce::Component* getWidget (int slot) const noexcept;
    /** Stops listening to every slot's widget and empties the slots. */
    void releaseWidgets();
    /** Every update operation, in the strip's order. */
    void refresh() { updateAll(); }

    void setExternalInputHook (ExternalInputHook hook) { externalInputHook = std::move (hook); }

    int getChannelNumber() const noexcept { return channel; }
    const juce::String& getName() const noexcept { return name; }

    void updateAll();
    void updateGain();
    void updateLowKill();
    void updateLowGain();
    void updateMidKill();
    void updateMidGain();
    void updateHighKill();
    void updateHighGain();
    void updateMute();
    void updateCue();
    void updateInputMode();
    void updateVolume();
    void updateFilter();

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void tweakableChanged (fx::Tweakable&) override { updateFilter(); }

private:
    void publishLogic (const control::ControlAddress& address, bool value, int slot);
    void publishNormal (const control::ControlAddress& address, double value, int slot);
    juce::Button* buttonAt (int slot) const noexcept;
    juce::Slider* sliderAt (int slot) const noexcept;

    juce::String name;
    std::array<juce::Component*, numSlots> slots {};
    DJMixerAudioProcessor& mixer;
    ChannelSelectorAudioProcessor* selector = nullptr;
    CueingAudioProcessor* cueing = nullptr;
    GainStageAudioProcessor* gainStage = nullptr;
    EQAudioProcessor* equaliser = nullptr;
    MutingAudioProcessor* muting = nullptr;
    ChannelFaderWithVuMeterAudioProcessor* fader = nullptr;
    int channel = 0;
    /** Low kill, mid kill, high kill, filter on/off, mute. */
    std::vector<control::ControlAddress> logicAddresses;
    control::ControlAddress cueAddress, inputModeAddress;
    std::map<int, control::ControlAddress> sliderAddresses;
    ExternalInputHook externalInputHook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};
}
