#pragma once

// The "Recording" page of the preferences: the recordings folder, the naming
// pattern and the name a recording started now would get, the audio format
// (and the quality of OGG files), the recorded inputs and the automatic
// start. The recorded inputs are six buttons, one per bit of "recInput"; the
// last selected one cannot be cleared. While a recording runs the page is
// locked. Message thread.

#include <druvo/base/druvo_RecorderStatus.h>
#include <druvo/settings/druvo_PageEditors.h>
#include <druvo/widgets/druvo_DruvoButton.h>

#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_PatternEditorTooltip.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace druvo
{
class RecSettingsComponent : public juce::Component,
                             public settings::SettingsListener,
                             public juce::Button::Listener,
                             public babylon::LocalisationListener,
                             public RecorderListener
{
public:
    static constexpr int numInputs = 6;

    /** recorder: the program's recorder (none: the page is never locked). */
    RecSettingsComponent (settings::SettingsManager& manager, RecorderStatus* recorder);
    ~RecSettingsComponent() override;

    /** The naming pattern's help: the ten tokens with their short forms. */
    static juce::String getNamingHelp();
    /** The file extension of the stored format: 1 AIFF, 2 OGG, 3 FLAC, else WAV. */
    static juce::String extensionForFormat (int format);

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void buttonClicked (juce::Button* button) override;
    void languageChanged (babylon::Localisation&) override { updateTexts(); }
    /** Every text in the current language (also at construction). */
    void updateTexts();
    void recorderStateChanged (RecorderState state) override;
    void updateForRecordingState (bool recording);
    void resized() override;

    const juce::String& getExampleFileName();
    settings::SettingsLabel* getLabel (const juce::String& key) const { return rows.label (key); }
    juce::Component* getEditor (int32_t id) const { return rows.editor (id); }
    DruvoButton& getInputButton (int index) noexcept { return *inputs[(size_t) index]; }

private:
    void showInputs();
    void showExample (const juce::String& separator);

    settings::SettingsManager& manager;
    PageRows rows { *this, manager };
    RecorderStatus* recorder;
    settings::FilePropertyEditor folderEditor;
    std::array<std::unique_ptr<DruvoButton>, numInputs> inputs;
    std::unique_ptr<settings::PatternEditorTooltip> tooltip;
    juce::String exampleFileName;
    bool exampleOutOfDate = true;
    bool recording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecSettingsComponent)
};
} // namespace druvo
