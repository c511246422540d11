#pragma once

// The content of the preferences window: a row of page buttons (62 pixels,
// icon above the title) and the current page below them. Which buttons exist
// is decided once, at construction, from what the settings manager has
// enabled. A page is built the first time its button is chosen and then
// kept until the panel goes, so it keeps its state while the window is open.
// Message thread only.

#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <map>
#include <memory>

namespace settings { class SettingsManager; }

namespace druvo
{
class SettingsPanel : public juce::PreferencesPanel, public babylon::LocalisationListener
{
public:
    /** Adds the buttons the manager's groups and pages allow; the first one's
        page is built at once, and "General" is current when an audio group is set. */
    explicit SettingsPanel (settings::SettingsManager& settings);
    ~SettingsPanel() override;

    /** Called by the base each time a page is shown: a holder of the cached
        page, which is built on the first call for its name. */
    juce::Component* createComponentForPage (const juce::String& pageName) override;
    void languageChanged (babylon::Localisation&) override;

    /** The page names of the buttons, left to right. */
    juce::StringArray getPageNames() const;
    /** The button of a page, or none. */
    juce::Button* getButton (const juce::String& pageName) const;
    /** The cached page of that name (built or not yet: none). */
    juce::Component* getCachedPage (const juce::String& pageName) const;
    int getNumPagesBuilt() const noexcept { return pagesBuilt; }
    const juce::String& getCurrentPageName() const noexcept { return currentPage; }

private:
    void addPage (const juce::String& name, int iconWidth, int iconHeight);
    std::unique_ptr<juce::Component> buildPage (const juce::String& name);

    settings::SettingsManager& settings;
    std::map<juce::String, std::unique_ptr<juce::Component>> cache;
    juce::StringArray pageNames;
    juce::String firstGroup;
    juce::String currentPage;
    int pagesBuilt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace druvo
