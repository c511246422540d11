#pragma once

// The row of the General page that edits "History Naming Pattern", the time
// format that names the history lists: a label, a 110-pixel field and, below
// the label, what the pattern gives for the current time. What the DJ types
// is cleaned (skarn::TimeFormatter's rules) and stored on Return or when the
// DJ clicks elsewhere; Escape brings back the stored pattern. Message thread.

#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_PatternEditorTooltip.h>
#include <settings/settings_PropertyEditorComponents.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class HistoryNodeNameEditor : public juce::Component,
                              public juce::TextEditor::Listener,
                              public settings::SettingsListener,
                              public babylon::LocalisationListener,
                              public settings::TextEditorContainer
{
public:
    explicit HistoryNodeNameEditor (settings::SettingsManager& manager);
    ~HistoryNodeNameEditor() override;

    /** The help of the pattern's letters, translated now (the field's tooltip). */
    static juce::String getHistoryHelp();

    void languageChanged (babylon::Localisation&) override { updateTexts(); }
    /** Every text in the current language (also at construction). */
    void updateTexts();
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void resized() override;
    void inputAttemptWhenModal() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    /** Told (posted, as the loss is) when the field gains the keyboard focus. */
    void textEditorFocusGained();

    juce::TextEditor& getTextEditor() override { return field; }
    juce::Label& getExampleLabel() noexcept { return example; }
    settings::PatternEditorTooltip& getTooltip() noexcept { return *tooltip; }

private:
    /** The field: tells its owner when it gains the focus. */
    class Field : public juce::TextEditor
    {
    public:
        explicit Field (HistoryNodeNameEditor& o) : owner (o) {}
        void focusGained (FocusChangeType cause) override;

    private:
        HistoryNodeNameEditor& owner;
    };

    juce::String storedPattern() const;
    void updateExample();
    void commit();
    void leaveField();

    settings::SettingsManager& manager;
    settings::SettingsLabel label { "historyNodeNamePattern", {} };
    Field field { *this };
    juce::Label example { "example", {} };
    std::unique_ptr<settings::PatternEditorTooltip> tooltip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryNodeNameEditor)
};
} // namespace druvo
