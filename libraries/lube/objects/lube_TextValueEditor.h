#pragma once

// The text editor that every text-based value editor is built on: it shows
// the value's text, writes a changed text back when it loses the focus
// (restoring the value's text when the text does not parse), puts the
// value's text back on Escape, and moves on on Return. Message thread.

#include <lube/objects/lube_ValueEditor.h>

namespace lube
{
class TextValueEditor : public CustomValueEditor<juce::TextEditor>, private juce::TextEditor::Listener
{
public:
    /** Multi-line with word wrap. */
    TextValueEditor();
    ~TextValueEditor() override;

    /** Whether the editor edits the value (canEdit). */
    virtual bool acceptsValue (const Value& value) const = 0;
    /** The text shown for the value. */
    virtual juce::String formatValue (const Value& value) const = 0;
    /** Whether the text would be taken: used before committing. */
    virtual bool isValidText (const juce::String& text) const;
    /** Writes the text into the value; false when it does not fit. */
    virtual bool parseText (const juce::String& text, Value& value) = 0;

    bool canEdit (const Value& v) const override { return acceptsValue (v); }
    void valueAttached() override;
    void valueChanged (Value* value) override;
    void grabEditFocus() override { grabKeyboardFocus(); }
    /** The value's text when the editor would edit the value. */
    void showValue (const Value& value) override;
    void beginEditing() override { grabEditFocus(); }

    void mouseDown (const juce::MouseEvent& e) override;

    /** What leaving the editor does: the text is written into the value, or
        the value's text is put back; then the edit is finished. */
    void commit();

protected:
    /** The value's text, without a text-change message, caret at the end. */
    void showValueText();

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    bool ignoreNextTextChange = false, ignoreNextFocusLoss = false;
};

/** The single-line text editor. */
class InlineTextValueEditor : public TextValueEditor
{
public:
    InlineTextValueEditor();
};
}
