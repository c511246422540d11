#pragma once

// The "General" page of the preferences: the analysis and samples folders,
// Security Mode and the quit question, the analysis tempo range, the sync
// mode, tag writing, the history names, lead-in and lead-out, pitch bend, the
// audio cache, the two-dimensional effect control, gain and pitch at track
// load, the crossfader curve and the decks' start and brake times. Each row
// edits its setting in place. Message thread.

#include <druvo/mixer_panel/druvo_CrossfaderCurveDisplay.h>
#include <druvo/settings/druvo_HistoryNodeNameEditor.h>
#include <druvo/settings/druvo_PageEditors.h>

#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace druvo
{
class MediaSettingsComponent : public juce::Component,
                               public babylon::LocalisationListener,
                               public settings::SettingsListener
{
public:
    /** memoryMegabytes: the computer's physical memory (the system's when empty). */
    explicit MediaSettingsComponent (settings::SettingsManager& manager, std::function<int()> memoryMegabytes = {});
    ~MediaSettingsComponent() override;

    /** The cache slider's suffix for p percent of M megabytes (M = memory + 1):
        " % (1.64GB)" above 1000 MB, else " % (410MB)". */
    static juce::String audioCacheSuffix (int percent, int megabytesPlusOne);

    void languageChanged (babylon::Localisation&) override { updateTexts(); }
    /** Every text in the current language (also at construction). */
    void updateTexts();
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void resized() override;
    void updateAudioCacheText();

    settings::SettingsLabel* getLabel (const juce::String& key) const { return rows.label (key); }
    juce::Component* getEditor (int32_t id) const { return rows.editor (id); }
    HistoryNodeNameEditor& getHistoryEditor() noexcept { return *history; }
    CrossfaderCurveSettingDisplay& getCurveDisplay() noexcept { return *curveDisplay; }

private:
    void placeRight (int32_t id, int width, int height, int rightEdge, int y);

    settings::SettingsManager& manager;
    PageRows rows { *this, manager };
    std::function<int()> memoryMegabytes;
    settings::FilePropertyEditor folderEditor;
    std::unique_ptr<HistoryNodeNameEditor> history;
    std::unique_ptr<CrossfaderCurveSettingDisplay> curveDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaSettingsComponent)
};
} // namespace druvo
