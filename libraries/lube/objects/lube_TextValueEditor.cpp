#include <lube/objects/lube_TextValueEditor.h>

#include <skarn/skarn_WindowHelpers.h>

namespace lube
{
TextValueEditor::TextValueEditor()
{
    juce::TextEditor::addListener (this);
    setMultiLine (true, true);
    setIndents (2, 0);
    setSelectAllWhenFocused (true);
}

TextValueEditor::~TextValueEditor()
{
    juce::TextEditor::removeListener (this);
    clearValue();
}

bool TextValueEditor::isValidText (const juce::String&) const { return true; }

void TextValueEditor::showValueText() { showValue (getValue()); }

void TextValueEditor::valueAttached()
{
    applyFontToAllText (getStyle().getFont());
    setFont (getStyle().getFont());
    showValueText();
}

void TextValueEditor::showValue (const Value& v)
{
    if (! acceptsValue (v))
        return;
    ignoreNextTextChange = true;
    setText (formatValue (v), juce::dontSendNotification);
    ignoreNextTextChange = false;
    moveCaretToEnd();
}

void TextValueEditor::valueChanged (Value* v)
{
    if (v != nullptr && acceptsValue (*v))
        showValueText();
}

void TextValueEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        ignoreNextFocusLoss = true;
    juce::TextEditor::mouseDown (e);
}

void TextValueEditor::textEditorTextChanged (juce::TextEditor&) { ignoreNextTextChange = false; }

void TextValueEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (findParentComponentOfClass<juce::TableListBox>() != nullptr)
    {
        skarn::showTextEditorPopup (this);
        return;
    }
    moveKeyboardFocusToSibling (true);
    // Nothing further takes the focus: the typed text is written all the same.
    if (hasKeyboardFocus (true))
        commit();
}

void TextValueEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (! hasValue())
        return;
    showValueText();
    notifyEditFinished();
    if (! skarn::showTextEditorPopup (this))
        giveAwayKeyboardFocus();
}

void TextValueEditor::textEditorFocusLost (juce::TextEditor&)
{
    if (ignoreNextFocusLoss)
    {
        ignoreNextFocusLoss = false;
        return;
    }
    commit();
}

void TextValueEditor::commit()
{
    if (! hasValue())
        return;
    const ValueRef keep (&getValue());
    const auto text = getText();
    if (text != formatValue (*keep) && ! (isValidText (text) && parseText (text, *keep)))
        showValueText();
    setHighlightedRegion ({});
    notifyEditFinished();
}

//==============================================================================
InlineTextValueEditor::InlineTextValueEditor()
{
    setMultiLine (false, true);
}
}
