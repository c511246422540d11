#pragma once

// A help label that follows a text editor: while the editor has the keyboard
// focus it shows below the editor's lower right corner, drawn like a tooltip.

#include <settings/settings_PropertyEditorComponents.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace settings
{
class PatternEditorTooltip : public juce::Label, private juce::FocusChangeListener
{
public:
    /** Binds the label to the text editor of the container. */
    PatternEditorTooltip (const juce::String& text, TextEditorContainer& container);
    ~PatternEditorTooltip() override;

    /** Sets the text (without notification) and sizes the label to it. */
    void setTooltipText (const juce::String& text);

    void paint (juce::Graphics& g) override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void show();
    void hide();

    juce::TextEditor& editor;
    juce::Component::SafePointer<juce::Component> host;
    bool editorHadFocus = false;
};
} // namespace settings
