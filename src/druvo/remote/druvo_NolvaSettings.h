#pragma once

// The remote-control settings group and its "Remote" page. The group turns
// the remote-control module on and off a second after "Nolva Enabled"
// changes (quick toggles make one call), decides which devices may connect
// (those whose id "Nolva Authorized Devices" lists) and remembers the
// connected one. The page shows the switch, the connection state and the
// device; while it is open a device that is not listed may ask to connect:
// the DJ is asked, and only "Allow" admits it and stores its id (a device
// without id is admitted but not stored; no answer within 30 s refuses).
// Message thread.

#include <babylon/babylon_LocalisationListener.h>
#include <nolva/nolva_Module.h>
#include <settings/settings_SettingsGroup.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class NolvaSettings : public settings::SettingsGroup,
                      public settings::SettingsListener,
                      public nolva::ModuleListener,
                      private juce::Timer
{
public:
    /** Listens to the manager and to the module (none: the process-wide one). */
    explicit NolvaSettings (settings::SettingsManager& manager, nolva::Module* module = nullptr);
    ~NolvaSettings() override;

    std::unique_ptr<juce::Component> createEditor() override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void remoteConnected() override;
    void remoteDisconnected() override;
    bool isDeviceAllowed (const juce::String& name, const juce::String& id) override;

    /** Brings the module to the switch's state; a failed load turns the switch off. */
    void applyEnabled();

    settings::SettingsManager& getManager() const noexcept { return manager; }
    nolva::Module* getModule() const noexcept { return module; }
    /** The module while it exists (null once the process-wide one was deleted). */
    nolva::Module* liveModule() const;
    const juce::String& getConnectedName() const noexcept { return connectedName; }
    const juce::String& getConnectedId() const noexcept { return connectedId; }
    const juce::String& getLastError() const noexcept { return lastError; }
    bool isSwitchOn() const;
    /** The listed device ids. */
    juce::StringArray getAuthorizedDevices() const;
    /** Appends an id to the list (not "-- Unknown --", never twice). */
    void authorizeDevice (const juce::String& id);
    /** The accepted device becomes the one named (the page's admission). */
    void setAcceptedDevice (const juce::String& name, const juce::String& id);

    /** The id a device without one is offered under. */
    static constexpr const char* unknownDevice = "-- Unknown --";

private:
    void timerCallback() override;

    settings::SettingsManager& manager;
    nolva::Module* module;
    bool processWide;
    juce::String lastError, connectedName, connectedId, acceptedName, acceptedId;

    JUCE_DECLARE_NON_COPYABLE (NolvaSettings)
};

class NolvaSettingsComponent : public juce::Component,
                               public babylon::LocalisationListener,
                               public settings::SettingsListener,
                               public nolva::ModuleListener,
                               private juce::Timer
{
public:
    explicit NolvaSettingsComponent (NolvaSettings& group);
    ~NolvaSettingsComponent() override;

    void languageChanged (babylon::Localisation&) override;
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void remoteConnected() override;
    void remoteDisconnected() override;
    bool isDeviceAllowed (const juce::String& name, const juce::String& id) override;

    void resized() override;
    void refresh();

    const juce::String& getStatus() const noexcept { return status; }
    juce::Button* getToggle();

    /** How long the DJ has to answer a device's request (by default 30 s). */
    static void setAnswerTimeoutMs (int milliseconds) noexcept;
    /** The question's window title. */
    static constexpr const char* questionTitle = "Remote Device";

private:
    void timerCallback() override;
    void updateTexts();

    NolvaSettings& group;
    juce::String status { "Disconnected" };
    juce::String shownName, shownId;
    settings::SettingsLabel enablerLabel { "enablerLabel", {} };
    std::unique_ptr<juce::Component> toggle;
    juce::HyperlinkButton link;
    settings::SettingsLabel statusLabel { "statusLabel", {} };
    settings::SettingsLabel deviceLabel { "deviceLabel", {} };
    settings::SettingsLabel problemLabel { "problemLabel", {} };
    juce::Component::SafePointer<juce::AlertWindow> question;
    juce::uint32 questionDeadline = 0;

    JUCE_DECLARE_NON_COPYABLE (NolvaSettingsComponent)
};
} // namespace druvo
