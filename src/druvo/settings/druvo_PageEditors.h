#pragma once

// What the preference pages build their rows with: the editing component of
// one setting, bound to its live value, and the widgets inside such
// components. Message thread.

#include <settings/settings_PropertyEditorComponents.h>
#include <settings/settings_SettingsManager.h>

#include <settings/settings_SettingsLabel.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace druvo
{
/** The editor's component for the setting; an empty component when the
    setting is not registered (the row then shows nothing). */
std::unique_ptr<juce::Component> makeSettingEditor (settings::SettingsManager& manager, int32_t id,
                                                    settings::PropertyEditor& editor);

/** The slider of an integer or real editor's component, or null. */
juce::Slider* sliderOf (juce::Component* editorComponent);
/** The button of a toggle editor's component, or null. */
juce::Button* buttonOf (juce::Component* editorComponent);
/** The choice box of a list editor's component, or null. */
juce::ComboBox* comboBoxOf (juce::Component* editorComponent);

/** The labels (by key) and editing components (by setting) of one page,
    owned here and shown as children of the page. */
class PageRows
{
public:
    PageRows (juce::Component& owner, settings::SettingsManager& settings) : page (owner), manager (settings) {}

    /** Makes the setting's editing component, replacing the one it had. */
    juce::Component& addEditor (int32_t id, settings::PropertyEditor& editor);
    /** A label with that key as its name and no text yet. */
    settings::SettingsLabel& addLabel (const juce::String& key);

    /** The label of that key, or null. */
    settings::SettingsLabel* label (const juce::String& key) const;
    /** The editing component of that setting, or null. */
    juce::Component* editor (int32_t id) const;
    /** Every label and editing component enabled, or not. */
    void setAllEnabled (bool enabled);

private:
    juce::Component& page;
    settings::SettingsManager& manager;
    std::map<juce::String, std::unique_ptr<settings::SettingsLabel>> labels;
    std::map<int32_t, std::unique_ptr<juce::Component>> editors;
};
} // namespace druvo
