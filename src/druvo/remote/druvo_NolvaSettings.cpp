#include <druvo/remote/druvo_NolvaSettings.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/remote/druvo_RemoteServerStatus.h>
#include <druvo/settings/druvo_NolvaDevicesPropertyValue.h>
#include <druvo/settings/druvo_PageEditors.h>

#include <control/control_ControlCenter.h>
#include <services/services_Services.h>
#include <settings/settings_PropertyEditorComponents.h>

#include <atomic>

namespace druvo
{
//==============================================================================
NolvaSettings::NolvaSettings (settings::SettingsManager& m, nolva::Module* mod)
    : manager (m), module (mod != nullptr ? mod : nolva::Module::getInstance()), processWide (mod == nullptr)
{
    manager.addListener (this);
    if (module != nullptr)
        module->addListener (this);
    // A switch stored on starts the link a moment after start-up.
    startTimer (1000);
}

NolvaSettings::~NolvaSettings()
{
    stopTimer();
    if (auto* m = liveModule())
        m->removeListener (this);
    manager.removeListener (this);
}

nolva::Module* NolvaSettings::liveModule() const
{
    // The process-wide module may have gone at shut-down before the group.
    if (processWide)
        return module != nullptr && nolva::Module::getInstance() == module ? module : nullptr;
    return module;
}

std::unique_ptr<juce::Component> NolvaSettings::createEditor()
{
    return std::make_unique<NolvaSettingsComponent> (*this);
}

bool NolvaSettings::isSwitchOn() const
{
    return manager.hasSetting (SettingIds::nolvaEnabled) && manager.getValue (SettingIds::nolvaEnabled).getBool();
}

juce::StringArray NolvaSettings::getAuthorizedDevices() const
{
    if (auto* list = manager.getValue (SettingIds::nolvaAuthorizedDevices).getCustomAs<NolvaDevicesPropertyValue>())
        return list->devices;
    return {};
}

void NolvaSettings::authorizeDevice (const juce::String& id)
{
    if (id.isEmpty() || id == unknownDevice)
        return;
    auto devices = getAuthorizedDevices();
    if (devices.contains (id))
        return;
    devices.add (id);
    manager.setValue (SettingIds::nolvaAuthorizedDevices, settings::PropertyValue (NolvaDevicesPropertyValue (devices)));
}

void NolvaSettings::setAcceptedDevice (const juce::String& name, const juce::String& id)
{
    acceptedName = name;
    acceptedId = id;
}

void NolvaSettings::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (id == SettingIds::nolvaEnabled && ! isTimerRunning())
        startTimer (1000);
}

void NolvaSettings::timerCallback()
{
    applyEnabled();
    stopTimer();
}

void NolvaSettings::applyEnabled()
{
    auto* link = liveModule();
    if (link == nullptr)
        return;
    const bool on = isSwitchOn();
    if (on == link->isEnabled())
        return;
    connectedName.clear();
    connectedId.clear();
    link->setEnabled (on, lastError);
    if (on && lastError.isNotEmpty())
    {
        juce::Logger::writeToLog ("Remote control: " + lastError);
        manager.setValue (SettingIds::nolvaEnabled, settings::PropertyValue (false));
    }
}

void NolvaSettings::remoteConnected()
{
    connectedName = acceptedName;
    connectedId = acceptedId;
    if (auto* centre = program::getControlCenter())
        centre->broadcastAllStates();
    if (auto* m = liveModule())
        m->resendAll();
    if (manager.hasSetting (SettingIds::fxTweakDepth))
        manager.setValue (SettingIds::fxTweakDepth, settings::PropertyValue (false));
}

void NolvaSettings::remoteDisconnected()
{
    connectedName.clear();
    connectedId.clear();
}

bool NolvaSettings::isDeviceAllowed (const juce::String& name, const juce::String& id)
{
    if (id == unknownDevice || ! getAuthorizedDevices().contains (id))
        return false;
    setAcceptedDevice (name, id);
    return true;
}

//==============================================================================
namespace
{
std::atomic<int> questionTimeoutMs { 30000 };
}

void NolvaSettingsComponent::setAnswerTimeoutMs (int milliseconds) noexcept { questionTimeoutMs = milliseconds; }

NolvaSettingsComponent::NolvaSettingsComponent (NolvaSettings& g) : group (g)
{
    auto& manager = group.getManager();
    settings::BoolPropertyEditor editor ({}, false, false);
    toggle = makeSettingEditor (manager, SettingIds::nolvaEnabled, editor);
    addAndMakeVisible (enablerLabel);
    addAndMakeVisible (*toggle);
    link.setURL (juce::URL ("https://tandrodeck.invalid/remote-apps"));
    addAndMakeVisible (link);
    statusLabel.setJustificationType (juce::Justification::centred);
    deviceLabel.setJustificationType (juce::Justification::centred);
    problemLabel.setJustificationType (juce::Justification::centred);
    problemLabel.setColour (juce::Label::textColourId, juce::Colours::darkred);
    addChildComponent (statusLabel);
    addChildComponent (deviceLabel);
    addChildComponent (problemLabel);
    manager.addListener (this);
    if (auto* module = group.getModule())
        module->addListener (this);
    updateTexts();
    settingChanged (manager, SettingIds::nolvaEnabled);
    startTimer (500);
}

NolvaSettingsComponent::~NolvaSettingsComponent()
{
    if (question != nullptr)
        question->exitModalState (0);
    if (auto* module = group.liveModule())
        module->removeListener (this);
    group.getManager().removeListener (this);
}

juce::Button* NolvaSettingsComponent::getToggle() { return buttonOf (toggle.get()); }

void NolvaSettingsComponent::languageChanged (babylon::Localisation&) { updateTexts(); }

void NolvaSettingsComponent::updateTexts()
{
    enablerLabel.setText (juce::translate ("Use Remote Apps"), juce::dontSendNotification);
    link.setButtonText (juce::translate ("Check compatible Remote Apps"));
    refresh();
}

void NolvaSettingsComponent::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (id != SettingIds::nolvaEnabled)
        return;
    shownName.clear();
    shownId.clear();
    const bool on = group.isSwitchOn();
    if (! on && group.getConnectedId().isNotEmpty())
    {
        statusLabel.setVisible (true);
        deviceLabel.setVisible (true);
        status = group.getConnectedId();
    }
    else if (on)
    {
        statusLabel.setVisible (true);
        deviceLabel.setVisible (true);
        status = "Disconnected";
    }
    else
    {
        statusLabel.setVisible (false);
        deviceLabel.setVisible (false);
    }
    refresh();
}

void NolvaSettingsComponent::remoteConnected()
{
    shownName = group.getConnectedName();
    shownId = group.getConnectedId();
    status = "Connected";
    refresh();
}

void NolvaSettingsComponent::remoteDisconnected()
{
    shownName.clear();
    shownId.clear();
    if (question != nullptr)
    {
        question->exitModalState (0);
        return;
    }
    status = "Disconnected";
    refresh();
}

bool NolvaSettingsComponent::isDeviceAllowed (const juce::String& name, const juce::String& id)
{
    // A listed device needs no question, whichever listener the module asks first.
    if (group.isDeviceAllowed (name, id))
        return true;
    if (question != nullptr)
        return false; // one question at a time
    shownName = name;
    shownId = id;
    status = "Connection Request";
    refresh();

    int answer = 0;
#if JUCE_MODAL_LOOPS_PERMITTED
    auto window = std::make_unique<juce::AlertWindow> (juce::translate (questionTitle),
                                                       juce::translate ("Allow \"%s\" to control the program?").replace ("%s", name),
                                                       juce::MessageBoxIconType::QuestionIcon, this);
    window->addButton (juce::translate ("Allow"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (juce::translate ("Refuse"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    question = window.get();
    // A question nobody answers refuses the device (the page's timer looks).
    questionDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) questionTimeoutMs.load();
    answer = window->runModalLoop();
    window.reset();
#endif
    shownName.clear();
    shownId.clear();
    status = "Disconnected";
    refresh();
    if (answer != 1)
        return false;
    group.setAcceptedDevice (name, id);
    group.authorizeDevice (id);
    shownName = name;
    shownId = id;
    return true;
}

void NolvaSettingsComponent::timerCallback()
{
    if (question != nullptr && juce::Time::getMillisecondCounter() >= questionDeadline)
        question->exitModalState (0);
    const auto problem = RemoteServerStatus::getProblem();
    if (problem != problemLabel.getText())
    {
        problemLabel.setText (problem, juce::dontSendNotification);
        problemLabel.setVisible (problem.isNotEmpty());
    }
}

void NolvaSettingsComponent::refresh()
{
    statusLabel.setText (juce::translate (status), juce::dontSendNotification);
    deviceLabel.setText (shownName, juce::dontSendNotification);
    repaint();
}

void NolvaSettingsComponent::resized()
{
    const int w = getWidth();
    link.setBounds (10, 20, w - 20, 20);
    enablerLabel.setBounds (10, 60, (w - 20) / 2, 20);
    toggle->setBounds (w - 10 - 20, 56, 20, 20);
    statusLabel.setBounds (10, 94, w - 20, 20);
    deviceLabel.setBounds (10, 118, w - 20, 40);
    problemLabel.setBounds (10, 160, w - 20, 20);
    refresh();
}
} // namespace druvo
