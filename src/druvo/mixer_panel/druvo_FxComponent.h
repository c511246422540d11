#pragma once

// One effect section of the session: the controller of a mini effect unit
// fed from the master, a deck or a sampler. It is not a visible component: it
// asks the deck skin for the section's widgets, registers them with the skin
// engine, keeps them in step with the engine and answers the section's
// controls (family Fx, instance 1 or 2).

#include <druvo/session_parts/druvo_Device.h>
#include <druvo/session_parts/druvo_SessionUnit.h>

#include <control/control_ControlCenter.h>
#include <fx/fx_Tweakable.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace druvo
{
class PlayerSkin;
class MiniFx;
class DruvoSlider;
class FocusComponent;

class FxComponent : public Device,
                    public LayoutSessionUnit,
                    private juce::Button::Listener,
                    private juce::ComboBox::Listener,
                    private juce::Slider::Listener,
                    private fx::TweakableListener,
                    private settings::SettingsListener,
                    private juce::ChangeListener,
                    private control::ControlCenter::TakeOverListener
{
public:
    /** Index 1 (section A) or 2 (section B). ownDeckActive answers whether the
        section's own deck is the session's active deck (its sends then go to
        the active-deck controls too). */
    FxComponent (juce::uint8 index, const juce::String& name, PlayerSkin& skin,
                 std::function<bool()> ownDeckActive);
    ~FxComponent() override;

    /** Puts the unit back to rest and applies the stored choices (once the skin is loaded). */
    void resetMiniFx();

    // SessionUnit: the focus indicator takes state 0 (other side), 1 (active
    // side) or 2 (active side and focused unit).
    void updateFocus (bool focused, bool secondary) override;
    control::Controllable* getControllable() override { return this; }

    // The section's operations, offered to the video plug-ins first.
    void setInputChannel (int comboId);
    void setOn (bool on);
    void setAmount (double value);
    void setDepth (double value);
    void setSelection (int comboId);
    void selectAndToggle (int comboId);

    /** Combo id of the input (1 "MASTER" to 5 "SAMPLER D"), 0 when off the table. */
    int getInputChannel() const;
    int getInputChannelOnOff() const;
    bool isEffectOn() const;
    int getSelectAndToggle() const;
    double getAmount() const;
    double getDepth() const;
    /** The selected effect + 1. */
    int getSelectionId() const;
    bool isDualMode() const;

    void syncInputBox();
    void sendAllValues();

    // Control target.
    int getNumControls() override { return 8; }
    bool getControlInfo (int position, control::ControlInfo& info) override;
    bool performHere (const control::ControlCommand& command, const control::Modifiers& modifiers) override;
    bool getValue (int controlId, control::ControlValue& value) override { return readControl (controlId, value); }
    bool describe (const control::ControlAddress& address, control::ControlInfo& info) override
    {
        return describeControl (address, info);
    }
    bool readControl (int controlId, control::ControlValue& value) const;
    bool describeControl (const control::ControlAddress& address, control::ControlInfo& info) const;

    // The widgets, for the layout and for tests.
    juce::ComboBox* getInputBox() const noexcept { return inputBox.get(); }
    juce::ComboBox* getSelectBox() const noexcept { return selectBox.get(); }
    juce::Button* getOnOffButton() const noexcept { return onOffButton.get(); }
    juce::Slider* getAmountSlider() const noexcept { return amountSlider.get(); }
    juce::Slider* getDepthSlider() const noexcept { return depthSlider.get(); }
    FocusComponent* getFocusIndicator() const noexcept { return focusIndicator.get(); }
    bool isInputItemEnabled (int position) const { return inputItems.at ((size_t) position).second; }

    /** The input table: combo id = position + 1. */
    struct InputRow
    {
        const char* name;
        int engineValue;
        juce::uint32 colour;
    };
    static const std::vector<InputRow>& inputTable();

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void tweakableChanged (fx::Tweakable&) override;
    void settingChanged (settings::SettingsManager&, int32_t id) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void takeOverChanged (const control::ControlAddress& address, const control::ControlValue& controllerValue,
                          const control::ControlValue& currentValue) override;

    MiniFx* miniFx() const;
    bool pluginClaims() const;
    bool isOwnDeckActive() const;
    void registerWidget (juce::Component* c, const juce::String& id);
    void sendInputToRemote();
    void writeSetting (int32_t id, int value);

    const int section;
    const std::function<bool()> ownDeckActive;
    std::unique_ptr<juce::ComboBox> inputBox;
    std::unique_ptr<juce::Slider> amountSlider;
    std::unique_ptr<juce::Slider> depthSlider;
    std::unique_ptr<juce::Button> onOffButton;
    std::unique_ptr<juce::ComboBox> selectBox;
    std::unique_ptr<FocusComponent> focusIndicator;
    std::vector<std::pair<juce::String, bool>> inputItems;
    bool constructing = true;

    MiniFx* listenedFx = nullptr;
    juce::ChangeBroadcaster* listenedMixer = nullptr;
    settings::SettingsManager* listenedSettings = nullptr;
    control::ControlCenter* listenedCentre = nullptr;
    control::ControlValue amountCache, depthCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxComponent)
};
} // namespace druvo
