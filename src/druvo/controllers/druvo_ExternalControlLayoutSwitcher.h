#pragma once

// Keeps the skin's control-deck blocks in step with the external-control
// settings: each control deck's overlay shown or hidden (the skin's
// "toggleExtControl" script) and the two switch blocks in their "regular"
// arrangement (the left control deck drives A) or their "goofy" one (it
// drives B, the DJ standing the other way round).

#include <maquillage/maquillage_LayoutManager.h>
#include <settings/settings_ManagerWatcher.h>
#include <settings/settings_SettingsManager.h>

#include <juce_events/juce_events.h>

namespace druvo
{
class ExternalControlLayoutSwitcher : public settings::SettingsListener,
                                      public settings::SettingsManagerWatcher,
                                      public maquillage::LayoutManagerListener,
                                      public juce::DeletedAtShutdown
{
public:
    /** The one switcher, made on first use (listening to the settings given
        then); none once shut-down has deleted it. Message thread. */
    static ExternalControlLayoutSwitcher* getInstance (settings::SettingsManager* settings = nullptr);
    /** Deletes the switcher now (tests); the next getInstance makes a new one. */
    static void deleteInstance();

    ~ExternalControlLayoutSwitcher() override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    /** A layout (re)loaded shows its default cases: it is brought to the settings. */
    void layoutLoaded (maquillage::LayoutManager*) override;
    void layoutAboutToLoad (maquillage::LayoutManager*) override {}
    /** The switcher outlives the settings (it goes at shut-down): it forgets them. */
    void settingsManagerDeleted (settings::SettingsManager&) override { settingsManager = nullptr; }

    bool isRegular() const noexcept { return regular; }
    /** The script that shows (or hides) control deck 1 or 2's overlay. */
    static juce::String toggleScript (int controlDeck, bool shown);

private:
    explicit ExternalControlLayoutSwitcher (settings::SettingsManager* settings);

    void arrange (bool shouldBeRegular, bool evenIfShown = false);
    static maquillage::LayoutManager* loadedLayout();

    settings::SettingsManager* settingsManager;
    bool regular = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControlLayoutSwitcher)
};
} // namespace druvo
