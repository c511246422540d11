#pragma once

// The video plug-in's settings group and its "Video" preference page. The
// group watches "Use Video Plugin": switched on it has the plug-in manager
// load the registered plug-in, switched off it asks for the unload (which
// may ask the DJ first). The page shows the program's Video settings, the
// plug-in's own and a footer with the plug-in's name, version, minimum
// program version, location and frame rate; without a plug-in file, what
// the DJ needs to do. Only an edition with the video plug-in has the group.
// Message thread.

#include <druvo/base/druvo_PluginLoading.h>

#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_PropertyPage.h>
#include <settings/settings_SettingsGroup.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
/** The installed plug-in's path (from the plug-in registry), empty before
    the settings group read it. */
juce::String& pluginPath();

/** The registered video plug-in file of interface 9 with this platform's
    library name, or empty. */
juce::String findRegisteredPluginPath (const juce::File& registryFile);

/** True when the registry names no usable plug-in file for interface 9 but
    registers a video plug-in of another interface above 0 (one this program
    cannot drive). */
bool isInstalledPluginIncompatible (const juce::File& registryFile = {});

class PluginSettings : public settings::SettingsGroup,
                       public settings::SettingsListener,
                       private juce::AsyncUpdater
{
public:
    /** Reads the plug-in path from the registry (the user's unless given),
        listens to the program's settings and has them replayed. */
    PluginSettings (settings::SettingsManager& programSettings, PluginLoading& manager,
                    const juce::File& registryFile = {});
    ~PluginSettings() override;

    std::unique_ptr<juce::Component> createEditor() override;
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    PluginLoading& getManager() const noexcept { return manager; }
    const juce::File& getRegistryFile() const noexcept { return registryFile; }

    /** Invokes a main-window command asynchronously (the control centre's
        command manager unless replaced). */
    std::function<void (int commandId)> invokeCommand;

private:
    void handleAsyncUpdate() override;

    settings::SettingsManager& programSettings;
    PluginLoading& manager;
    juce::File registryFile;
    bool skipOnce = true;
};

class VersionFooter : public juce::Component, private juce::Button::Listener, private juce::Timer
{
public:
    VersionFooter (const juce::String& path, PluginLoading& manager);
    ~VersionFooter() override;

    static constexpr int rowHeight = 30;
    static constexpr int numRows = 5;
    int getWantedHeight() const noexcept { return rowHeight * numRows + 30; }

    bool isExpanded() const noexcept { return expanded; }
    juce::Button& getExpandButton() noexcept { return expand; }
    juce::Label& getValueLabel (int row) noexcept { return *values[(size_t) juce::jlimit (0, numRows - 1, row)]; }
    juce::Label& getKeyLabel (int row) noexcept { return *keys[(size_t) juce::jlimit (0, numRows - 1, row)]; }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    /** The frame-rate text again (each timer tick). */
    void refreshFps();

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override { refreshFps(); }

    PluginLoading& manager;
    juce::String fileName;
    std::array<std::unique_ptr<settings::SettingsLabel>, numRows> keys, values;
    juce::TextButton expand { "+" };
    bool expanded = false;
};

class PluginSettingsComponent : public settings::PropertyPage, public babylon::LocalisationListener
{
public:
    explicit PluginSettingsComponent (PluginSettings& group);
    ~PluginSettingsComponent() override;

    /** The page now open, or null. */
    static PluginSettingsComponent* getOpenPage() noexcept;

    void showLoadingLabel();
    /** Removes every child and row. */
    void reset();
    /** Rebuilds the page for the plug-in's state. */
    void refresh();

    void languageChanged (babylon::Localisation&) override { refresh(); }
    void resized() override;

    juce::Label* getLoadingLabel() const noexcept { return loading.get(); }
    juce::Label* getStatusLabel() const noexcept { return status.get(); }
    VersionFooter* getFooter() const noexcept { return footer.get(); }
    bool isPluginFileFound() const noexcept { return fileFound; }

private:
    PluginSettings& group;
    bool fileFound = false;
    int registryVersion = -1;
    juce::String minimumVersion;
    std::unique_ptr<juce::Label> loading, status;
    std::unique_ptr<juce::HyperlinkButton> link;
    std::unique_ptr<VersionFooter> footer;
};
} // namespace druvo
