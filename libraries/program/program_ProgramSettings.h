#pragma once

// The settings of the program framework itself: the main window's kiosk mode,
// maximised state, position and size, the update offers the user chose to
// forget, the version that wrote the settings file and the update-check
// address. ProgramSettingsProvider registers them with the settings manager
// (they have a key and a default only, so no preference page shows them);
// ProgramSettings reads and writes them by kind.

#include "program_Version.h"

#include <settings/settings_SettingsManager.h>
#include <settings/settings_SettingsProvider.h>
#include <skarn/skarn_Window.h>

namespace program
{
class ProgramSettings
{
public:
    enum Id : int32_t
    {
        mainWindowKioskMode = 0,      // bool, false
        mainWindowMaximized = 1,      // bool, the window options' startMaximised
        mainWindowPosition = 2,       // integer pair, the options' defaultPosition
        mainWindowSize = 3,           // integer pair (frame included), the options' defaultSize
        forgottenUpdatesVersion = 4,  // list of application id + offered version texts
        programVersion = 5,           // major.minor.revision of the program that wrote the file
        updateCheckUrl = 6,           // the update-check address; empty: no check is made
        numSettings = 7
    };

    static const char* getKey (int id);

    explicit ProgramSettings (settings::SettingsManager& managerToUse) : manager (managerToUse) {}

    bool getBool (int id) const;
    juce::Point<int> getPair (int id) const;
    juce::StringArray getStrings (int id) const;
    juce::String getString (int id) const;

    void setBool (int id, bool value);
    void setPair (int id, juce::Point<int> value);
    void setStrings (int id, const juce::StringArray& value);
    void setString (int id, const juce::String& value);

    settings::SettingsManager& getManager() const noexcept { return manager; }

private:
    settings::SettingsManager& manager;
};

class ProgramSettingsProvider : public settings::SettingsProvider
{
public:
    ProgramSettingsProvider (const skarn::WindowOptions& options, const Version& version);

    int32_t getNumSettings() override { return ProgramSettings::numSettings; }
    void getSettingIds (juce::Array<int32_t>& ids) override;
    void describeSetting (int32_t id, settings::Setting& record) override;

private:
    skarn::WindowOptions options;
    Version version;
};
}
