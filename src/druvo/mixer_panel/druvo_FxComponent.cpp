#include <druvo/mixer_panel/druvo_FxComponent.h>

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/mixer/druvo_MiniFx.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <control/control_ControlCommand.h>
#include <nolva/nolva_Module.h>
#include <services/services_Services.h>

namespace druvo
{
namespace
{
constexpr int inputBoxButtonColourId = 0x1000d00;   // juce::ComboBox::buttonColourId
constexpr int32_t fxInputChannelBase = (int32_t) 0xff02006b;
constexpr int32_t fxSelectionBase = (int32_t) 0xff02006c;

int wrap (int id, int count) noexcept
{
    return count > 0 ? ((id - 1) % count + count) % count : 0;
}

/** The Amount or Depth of a section as a normal control, for the take-over check. */
class TweakControl final : public control::NormalValueControl
{
public:
    TweakControl (FxComponent& o, bool isAmount) : owner (o), amount (isAmount) {}
    double getNormal() override { return amount ? owner.getAmount() : owner.getDepth(); }
    void setNormal (double v) override { amount ? owner.setAmount (v) : owner.setDepth (v); }

private:
    FxComponent& owner;
    const bool amount;
};
} // namespace

const std::vector<FxComponent::InputRow>& FxComponent::inputTable()
{
    static const std::vector<InputRow> rows {
        { "Master", -1, 0xFFF08730 },
        { "Player A", 0, 0xFFF0C830 },
        { "Player B", 1, 0xFFF04630 },
        { "Sampler C", 2, 0xFFF0C830 },
        { "Sampler D", 3, 0xFFF04630 },
    };
    return rows;
}

FxComponent::FxComponent (juce::uint8 indexToUse, const juce::String& name, PlayerSkin& skin,
                          std::function<bool()> ownDeckActiveToUse)
    : Device (indexToUse, control::FxFamily, name),
      LayoutSessionUnit ("fx" + juce::String ((int) indexToUse) + "Label"),
      section ((int) indexToUse - 1),
      ownDeckActive (std::move (ownDeckActiveToUse))
{
    const bool isA = indexToUse == 1;
    const juce::String suffix = isA ? "A" : "B";

    for (const auto& row : inputTable())
        inputItems.emplace_back (juce::String (row.name).toUpperCase(), true);
    inputBox = skin.createMiniFxInputSelector (inputItems, { 1, 2, 3, 4, 5 });
    if (inputBox != nullptr)
    {
        inputBox->addListener (this);
        registerWidget (inputBox.get(), "inputMode" + suffix);
    }
    sendInputToRemote();

    onOffButton = skin.createMiniFxButton (isA);
    if (onOffButton != nullptr)
    {
        onOffButton->addListener (this);
        registerWidget (onOffButton.get(), "minifxOnOff" + suffix);
    }

    PlayerSkin::Entries names;
    if (auto* m = miniFx())
    {
        std::vector<std::pair<std::string, bool>> list;
        m->getEffectNames (list);
        for (const auto& [effectName, enabled] : list)
            names.emplace_back (juce::String (effectName).toUpperCase(), enabled);
    }
    selectBox = skin.createMiniFxSelector (names);
    if (selectBox != nullptr)
    {
        selectBox->addListener (this);
        registerWidget (selectBox.get(), "minifxSelect" + suffix);
    }
    if (auto* remote = nolva::Module::getInstance())
    {
        std::vector<nolva::Module::Entry> entries;
        for (const auto& [n, enabled] : names)
            entries.push_back ({ n, enabled });
        remote->sendFxParameters (entries, section);
    }

    auto makeKnob = [&] (std::unique_ptr<juce::Slider>& knob, const char* tooltip, const juce::String& widgetId)
    {
        knob = skin.createMiniFxAmountKnob();
        if (knob == nullptr)
            return;
        knob->setRange (0.0, 1.0, 0.001);
        knob->setValue (0.0, juce::sendNotificationSync);
        if (auto* d = dynamic_cast<DruvoSlider*> (knob.get()))
            d->setDefaultValue (0.0);
        knob->setDoubleClickReturnValue (true, 0.0);
        knob->addListener (this);
        knob->setTooltip (tooltip);
        registerWidget (knob.get(), widgetId);
    };
    makeKnob (amountSlider, "FX Amount", "minifxAmount" + suffix);
    makeKnob (depthSlider, "FX Depth", "minifxDepth" + suffix);

    if ((listenedFx = miniFx()) != nullptr)
        listenedFx->addListener (this);

    focusIndicator = createEffectFocusComponent (! isA);

    if ((listenedMixer = Session::mixerProcessor()) != nullptr)
        listenedMixer->addChangeListener (this);
    if ((listenedSettings = program::getSettings()) != nullptr)
        listenedSettings->addListener (this);
    if ((listenedCentre = program::getControlCenter()) != nullptr)
        listenedCentre->addTakeOverListener (this);

    constructing = false;
}

FxComponent::~FxComponent()
{
    if (listenedCentre != nullptr)
        listenedCentre->removeTakeOverListener (this);
    // The layout forgets the widgets before they go.
    if (auto* layout = maquillage::LayoutManager::getInstance())
        for (juce::Component* c : { (juce::Component*) focusIndicator.get(), (juce::Component*) inputBox.get(),
                                    (juce::Component*) amountSlider.get(), (juce::Component*) depthSlider.get(),
                                    (juce::Component*) onOffButton.get(), (juce::Component*) selectBox.get() })
            if (c != nullptr)
                layout->getFactory().unregisterNativeComponent (c);
    focusIndicator.reset();
    inputBox.reset();
    amountSlider.reset();
    depthSlider.reset();
    onOffButton.reset();
    selectBox.reset();
    if (listenedSettings != nullptr)
        listenedSettings->removeListener (this);
    if (listenedFx != nullptr && listenedFx == miniFx())
        listenedFx->removeListener (this);
    if (listenedMixer != nullptr && listenedMixer == Session::mixerProcessor())
        listenedMixer->removeChangeListener (this);
}

void FxComponent::registerWidget (juce::Component* c, const juce::String& widgetId)
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->registerComponentPlugin (c, widgetId);
}

MiniFx* FxComponent::miniFx() const { return Session::fxSlotAt (section); }

bool FxComponent::pluginClaims() const
{
    auto* plugins = PluginManager::getInstanceIfExists();
    return plugins != nullptr && plugins->controlsFxSection (section);
}

bool FxComponent::isOwnDeckActive() const
{
    return ownDeckActive != nullptr && ownDeckActive();
}

void FxComponent::writeSetting (int32_t settingId, int value)
{
    if (auto* s = program::getSettings())
        s->setValue (settingId, settings::PropertyValue ((int32_t) value));
}

void FxComponent::sendInputToRemote()
{
    if (auto* remote = nolva::Module::getInstance())
    {
        std::vector<nolva::Module::Entry> entries;
        for (const auto& [n, enabled] : inputItems)
            entries.push_back ({ n, enabled });
        remote->sendFxState (entries, section);
    }
}

//==============================================================================
// Input channel.

int FxComponent::getInputChannel() const
{
    auto* mixer = Session::mixerProcessor();
    if (mixer == nullptr)
        return 0;
    const int value = mixer->getSideAssignment (section + 1);
    const auto& rows = inputTable();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].engineValue == value)
            return (int) i + 1;
    return 0;
}

void FxComponent::setInputChannel (int channelId)
{
    const auto& rows = inputTable();
    const int position = wrap (channelId, (int) rows.size());
    auto* mixer = Session::mixerProcessor();
    const int value = rows[(size_t) position].engineValue;
    if (mixer != nullptr)
        mixer->setSideAssignment (value, section + 1);
    if (auto* graph = Session::graph())
        graph->setFxInput (section, value);
    if (inputBox != nullptr)
    {
        inputBox->setColour (inputBoxButtonColourId, juce::Colour (rows[(size_t) position].colour));
        inputBox->repaint();
    }
    if (amountSlider != nullptr)
        amountSlider->repaint();
    if (depthSlider != nullptr)
        depthSlider->repaint();
}

void FxComponent::syncInputBox()
{
    const int channelId = getInputChannel();
    if (inputBox != nullptr && channelId != inputBox->getSelectedId())
        inputBox->setSelectedId (channelId, juce::sendNotificationSync);
}

int FxComponent::getInputChannelOnOff() const
{
    if (pluginClaims())
        return getInputChannel();
    return isEffectOn() ? getInputChannel() : 0;
}

//==============================================================================
// The effect.

bool FxComponent::isEffectOn() const
{
    if (pluginClaims())
        return true;
    auto* m = miniFx();
    return m != nullptr && m->isOn();
}

int FxComponent::getSelectionId() const
{
    auto* m = miniFx();
    return m != nullptr ? m->getSelection() + 1 : 1;
}

int FxComponent::getSelectAndToggle() const
{
    if (pluginClaims())
        return getSelectionId();
    return isEffectOn() ? getSelectionId() : 0;
}

// The section's Amount is the unit's first tweak, its Depth the second.
double FxComponent::getAmount() const
{
    auto* m = miniFx();
    return m != nullptr ? m->getDepth() : 0.0;
}

double FxComponent::getDepth() const
{
    auto* m = miniFx();
    return m != nullptr ? m->getAmount() : 0.0;
}

bool FxComponent::isDualMode() const
{
    auto* s = program::getSettings();
    return s != nullptr && s->getValue (SettingIds::fxTweakDepth).getBool();
}

void FxComponent::setOn (bool on)
{
    if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->switchFx (section, on))
        return;
    if (auto* m = miniFx())
        m->setOn (on);
}

void FxComponent::setAmount (double value)
{
    if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->forwardFxParameterA (section, value))
        return;
    if (auto* m = miniFx())
        m->setDepth (value);
}

void FxComponent::setDepth (double value)
{
    if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->forwardFxParameterB (section, value))
        return;
    if (auto* m = miniFx())
        m->setAmount (value);
}

void FxComponent::setSelection (int effectId)
{
    auto* m = miniFx();
    if (auto* plugins = PluginManager::getInstance();
        plugins != nullptr && plugins->forwardFxOption (section, effectId, m != nullptr ? m->effectCount() : 0))
        return;
    if (m == nullptr || m->effectCount() == 0)
        return;
    m->select (wrap (effectId, m->effectCount()));
}

void FxComponent::selectAndToggle (int effectId)
{
    if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->chooseFx (section, effectId))
        return;
    auto* m = miniFx();
    if (m == nullptr || m->effectCount() == 0)
        return;
    const int effectIndex = wrap (effectId, m->effectCount());
    bool on = true;
    if (effectIndex == m->getSelection())
        on = pluginClaims() ? false : ! m->isOn();
    m->setOn (on);
    m->select (effectIndex);
}

//==============================================================================
// Controls.

bool FxComponent::describeControl (const control::ControlAddress& address, control::ControlInfo& info) const
{
    struct Row
    {
        const char* name;
        const char* label;
        int type;
        int direction;
    };
    using V = control::ControlValue;
    static const Row rows[] = {
        { "InputChannel", "Input Channel", V::integerType, 3 },
        { "InputChannelOnOff", "Input Channel ON/OFF", V::integerType, 2 },
        { "OnOff", "ON/OFF", V::logicType, 3 },
        { "Amount", "Amount", V::normalType, 3 },
        { "Depth", "Depth", V::normalType, 3 },
        { "Select", "Select", V::integerType, 3 },
        { "SelectAndToggle", "Select And Toggle", V::integerType, 3 },
        { "BidimensionnalFxOnOff", "Bidimensional Fx ON/OFF", V::logicType, 3 },
    };
    const int controlId = address.getControl();
    if (controlId < 1 || controlId > 8)
        return false;
    const auto& row = rows[controlId - 1];
    info.address = address;
    info.name = row.name;
    info.label = row.label;
    info.category = "FX";
    info.valueType = row.type;
    info.direction = row.direction;
    // The dual mode is one setting for both sections: a command for every
    // section reaches only the first.
    info.restricted = controlId == 8;
    return true;
}

bool FxComponent::getControlInfo (int position, control::ControlInfo& info)
{
    if (position < 0 || position >= 8)
        return false;
    return describeControl (control::ControlAddress (control::FxFamily, getDeviceIndex(), 0, (juce::uint8) (position + 1)), info);
}

bool FxComponent::readControl (int controlId, control::ControlValue& value) const
{
    using V = control::ControlValue;
    if (auto* plugins = PluginManager::getInstanceIfExists())
        if (plugins->queryFxControlState (section, controlId, &value))
            return true;
    switch (controlId)
    {
        case 1: value = V::integer (getInputChannel()); return true;
        case 2: value = V::integer (getInputChannelOnOff()); return true;
        case 3: value = V::logic (isEffectOn()); return true;
        case 4: value = V::normal (getAmount()); return true;
        case 5: value = V::normal (getDepth()); return true;
        case 6: value = V::integer (getSelectionId()); return true;
        case 7: value = V::integer (getSelectAndToggle()); return true;
        case 8: value = V::logic (isDualMode()); return true;
        default: return false;
    }
}

bool FxComponent::performHere (const control::ControlCommand& command, const control::Modifiers&)
{
    const auto& address = command.address;
    if (address.getFamily() != getDeviceFamily() || address.getIndex() != getDeviceIndex())
        return false;
    if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->performFxControl (section, &command))
        return true;

    using V = control::ControlValue;
    auto integer = [&] (int start, auto&& write)
    {
        auto v = V::integer (start);
        command.action.apply (v);
        write (v.getInteger());
        return true;
    };
    auto logic = [&] (bool start, auto&& write)
    {
        auto v = V::logic (start);
        command.action.apply (v);
        write (v.getLogic());
        return true;
    };
    auto normal = [&] (bool amount, V& cache)
    {
        TweakControl bound (*this, amount);
        if (auto* centre = program::getControlCenter())
            centre->performWithTakeOver (bound, command, cache);
        else
        {
            bound.get (cache);
            command.action.apply (cache);
            bound.set (cache);
        }
        return true;
    };

    switch (address.getControl())
    {
        case 1: return integer (getInputChannel(), [this] (int v) { setInputChannel (v); });
        case 3: return logic (isEffectOn(), [this] (bool v) { setOn (v); });
        case 4: return normal (true, amountCache);
        case 5: return normal (false, depthCache);
        case 6: return integer (getSelectionId(), [this] (int v) { setSelection (v); });
        case 7: return integer (getSelectionId(), [this] (int v) { selectAndToggle (v); });
        case 8:
            return logic (isDualMode(), [] (bool v)
                          {
                              if (auto* s = program::getSettings())
                                  s->setValue (SettingIds::fxTweakDepth, settings::PropertyValue (v));
                          });
        default: return false;
    }
}

void FxComponent::sendAllValues()
{
    const bool alsoActive = isOwnDeckActive();
    for (int controlId : { 3, 4, 5, 6, 7, 1, 2 })
    {
        control::ControlValue v;
        if (readControl (controlId, v))
            sendControl ((juce::uint8) controlId, v, alsoActive);
    }
    writeSetting (fxSelectionBase + 2 * section, getSelectionId());
}

//==============================================================================
// Focus and reset.

void FxComponent::updateFocus (bool focused, bool secondary)
{
    const int before = getIndicatorState();
    LayoutSessionUnit::updateFocus (focused, secondary);
    const int after = getIndicatorState();
    if (before == after)
        return;
    if (focusIndicator != nullptr)
        focusIndicator->setState (after);
    if ((before != 0) != (after != 0))
        for (int controlId : { 1, 2 })
        {
            control::ControlValue v;
            if (readControl (controlId, v))
                sendControl ((juce::uint8) controlId, v, focused);
        }
}

void FxComponent::resetMiniFx()
{
    // The stored choices are read first: putting the unit to rest notifies
    // this section, which stores the unit's present selection.
    auto* s = program::getSettings();
    const int storedSelection = s != nullptr ? s->getValue (fxSelectionBase + 2 * section).getInt() : 0;
    const int storedInput = s != nullptr ? s->getValue (fxInputChannelBase + 2 * section).getInt() : 0;
    setOn (false);
    setAmount (0.0);
    setDepth (0.0);
    if (s != nullptr)
    {
        setSelection (storedSelection);
        setInputChannel (storedInput);
    }
}

//==============================================================================
// Listeners.

void FxComponent::buttonClicked (juce::Button* b)
{
    if (b == onOffButton.get())
        setOn (! b->getToggleState());
}

void FxComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == selectBox.get())
        setSelection (box->getSelectedId());
    else if (box == inputBox.get())
        setInputChannel (box->getSelectedId());
}

void FxComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == amountSlider.get())
        setAmount (s->getValue());
    else if (s == depthSlider.get())
        setDepth (s->getValue());
}

void FxComponent::tweakableChanged (fx::Tweakable&)
{
    bool on = false;
    int selectionId = 1;
    double tweak1 = 0.0, tweak2 = 0.0;
    bool centred = false;
    auto* plugins = PluginManager::getInstanceIfExists();
    if (plugins == nullptr || ! plugins->queryFxDisplayState (section, &on, &selectionId, &tweak1, &tweak2))
    {
        auto* m = miniFx();
        if (m == nullptr)
            return;
        on = m->isOn();
        selectionId = m->getSelection() + 1;
        tweak1 = m->getDepth();
        tweak2 = m->getAmount();
        centred = m->getEffectFlag();
    }

    if (selectBox != nullptr)
        selectBox->setSelectedId (selectionId, juce::dontSendNotification);
    const double rest = centred ? 0.5 : 0.0;
    for (auto [knob, value] : { std::pair { amountSlider.get(), tweak1 }, std::pair { depthSlider.get(), tweak2 } })
    {
        if (knob == nullptr)
            continue;
        knob->setValue (value, juce::dontSendNotification);
        if (auto* d = dynamic_cast<DruvoSlider*> (knob))
            d->setDefaultValue (rest);
        knob->setDoubleClickReturnValue (true, rest);
        knob->repaint();
    }
    if (onOffButton != nullptr)
        onOffButton->setToggleState (on, juce::dontSendNotification);
    sendAllValues();
}

void FxComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != Session::mixerProcessor())
        return;
    syncInputBox();
    const bool alsoActive = isOwnDeckActive();
    for (int controlId : { 1, 2 })
    {
        control::ControlValue v;
        if (readControl (controlId, v))
            sendControl ((juce::uint8) controlId, v, alsoActive);
    }
    writeSetting (fxInputChannelBase + 2 * section, getInputChannel());
}

void FxComponent::settingChanged (settings::SettingsManager& manager, int32_t settingId)
{
    if (settingId == SettingIds::routingMode)
    {
        const int mode = manager.getValue (settingId).getInt();
        const bool external = mode == 3 || mode == 4;
        if (inputBox != nullptr)
            inputBox->setItemEnabled (1, ! external);
        inputItems[0].second = ! external;
        sendInputToRemote();
        if (external && getInputChannel() == 1)
        {
            setInputChannel (section == 0 ? 2 : 3);
            syncInputBox();
        }
    }
    else if (settingId == SettingIds::fxTweakDepth)
    {
        const bool dual = manager.getValue (settingId).getBool();
        if (auto* layout = maquillage::LayoutManager::getInstance())
        {
            layout->evaluateScript (dual ? "setFxToDualMode();" : "setFxToSingleMode();");
            for (const char* block : { "fxSection1", "fxSection2" })
                if (auto* c = layout->findComponentById (block))
                    c->setInterceptsMouseClicks (true, true);
        }
        if (! constructing)
            sendControl (8, control::ControlValue::logic (dual), true);
        if (auto* plugins = PluginManager::getInstance())
            plugins->forwardFxTweakDepth (dual);
    }
}

void FxComponent::takeOverChanged (const control::ControlAddress& address, const control::ControlValue& controllerValue,
                                   const control::ControlValue&)
{
    if (address.getFamily() != getDeviceFamily() || address.getIndex() != getDeviceIndex())
        return;
    juce::Slider* knob = address.getControl() == 4 ? amountSlider.get()
                       : address.getControl() == 5 ? depthSlider.get() : nullptr;
    if (auto* d = dynamic_cast<DruvoSlider*> (knob))
        d->setTakeOverValue (controllerValue.getDouble());
}
} // namespace druvo
