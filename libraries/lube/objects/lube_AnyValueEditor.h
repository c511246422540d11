#pragma once

// The value editors by interface (editable, logic, enumerable, numeric,
// serialisable) and the editor that edits a value of any type through the
// first of them that takes it. Message thread.

#include <lube/objects/lube_TextValueEditor.h>
#include <lube/objects/lube_ValueViewer.h>
#include <lube/text/lube_NumberFormatter.h>

#include <memory>
#include <vector>

namespace lube
{
/** Values whose type makes its own editor: that editor is the only child,
    kept while the type owns it. Holds no value of its own. */
class EditableValueEditor : public CustomValueEditor<juce::Component>, private ValueEditorListener
{
public:
    EditableValueEditor();
    ~EditableValueEditor() override;

    bool setModel (ValueRef v) override;
    void clearModel() override;
    void grabEditFocus() override;
    void showValue (const Value& value) override;
    void beginEditing() override;
    void resized() override;

    ValueEditor* getChildEditor() const noexcept { return child.get(); }

private:
    void editFinished (ValueEditor*) override;
    void dropChild();

    std::unique_ptr<ValueEditor> child;
};

/** Values of a logic type: the toggle state. */
class LogicValueEditor : public CustomValueEditor<juce::ToggleButton>, private juce::Button::Listener
{
public:
    LogicValueEditor();
    ~LogicValueEditor() override;

    bool canEdit (const Value& v) const override { return v.isLogic(); }
    void valueAttached() override;
    void valueDetached() override;
    void valueChanged (Value*) override;

private:
    void buttonClicked (juce::Button*) override;
};

/** A combo box whose items may be shown in its popup by components of their
    own (a viewer per item); the closed box shows the item's text. */
class ValueComboBox : public juce::ComboBox
{
public:
    explicit ValueComboBox (const juce::String& name = {}) : juce::ComboBox (name) {}
    /** An item drawn in the popup by the component (counted by the box). */
    void addCustomItem (juce::PopupMenu::CustomComponent* component, const juce::String& text, int itemId);
    /** Clears items and components. */
    void clearAll (juce::NotificationType notification);
    int getNumCustomItems() const noexcept { return (int) components.size(); }
    juce::PopupMenu::CustomComponent* getCustomItem (int index) const;
    /** The popup of the items: custom items by their components. */
    juce::PopupMenu createPopup();
    void showPopup() override;

private:
    std::vector<juce::ReferenceCountedObjectPtr<juce::PopupMenu::CustomComponent>> components;
    std::vector<int> ids;
};

/** Values of an enumerable type with at most 256 items: one combo-box item
    per possible value, each shown by a popup value viewer. */
class EnumerableValueEditor : public CustomValueEditor<ValueComboBox>, private juce::ComboBox::Listener
{
public:
    static constexpr int maxItems = 256;

    EnumerableValueEditor();
    ~EnumerableValueEditor() override;

    bool canEdit (const Value& v) const override;
    void valueAttached() override;
    void valueDetached() override;
    void valueChanged (Value*) override;

    int getNumChoices() const noexcept { return (int) choices.size(); }
    const Value& getChoiceValue (int index) const { return *choices[(size_t) index].value; }
    PopupValueViewer* getChoiceViewer (int index) const { return choices[(size_t) index].viewer.get(); }

private:
    void comboBoxChanged (juce::ComboBox*) override;

    struct Choice
    {
        ValueRef value;
        juce::ReferenceCountedObjectPtr<PopupValueViewer> viewer;
    };
    std::vector<Choice> choices;
};

/** Values of a numeric type: the number as the type's formatter writes it
    (the default formatter: 3 decimals). Text that does not parse or lies
    outside the value's range is refused: the value is kept and the text
    restored. */
class NumericValueEditor : public InlineTextValueEditor
{
public:
    NumericValueEditor() = default;
    ~NumericValueEditor() override;

    bool acceptsValue (const Value& v) const override { return v.isNumeric(); }
    void valueAttached() override;
    void valueDetached() override;
    juce::String formatValue (const Value& value) const override;
    bool isValidText (const juce::String& text) const override;
    bool parseText (const juce::String& text, Value& value) override;

    const NumberFormatter& getFormatter() const;
    static const NumberFormatter& getDefaultFormatter();

private:
    std::unique_ptr<NumberFormatter> formatter;
};

/** Values with a text form: the text, read back by the type's parser. */
class SerializableValueEditor : public TextValueEditor
{
public:
    SerializableValueEditor() = default;
    ~SerializableValueEditor() override;

    bool acceptsValue (const Value& v) const override { return v.isSerializable(); }
    juce::String formatValue (const Value& v) const override { return v.serialize(); }
    bool isValidText (const juce::String& text) const override;
    bool parseText (const juce::String& text, Value& value) override;
};

/** Edits a value of any type through the first of its five inner editors
    that takes it (editable, logic, enumerable, numeric, serialisable); its
    listeners hear editFinished from it. Its own held value stays empty. */
class AnyValueEditor : public CustomValueEditor<juce::Component>, private ValueEditorListener
{
public:
    AnyValueEditor();
    ~AnyValueEditor() override;

    /** False, showing nothing, when no inner editor takes the value; the
        inner editor shown already stays shown when it takes it. */
    bool setModel (ValueRef v) override;
    void grabEditFocus() override;
    /** Both handed to the inner editor shown. */
    void showValue (const Value& value) override;
    void beginEditing() override;
    void resized() override;

    /** The inner editor shown, or null. */
    ValueEditor* getShownEditor() const noexcept { return shown; }
    juce::Component* getShownComponent() const;
    EditableValueEditor& getEditableEditor() noexcept { return editable; }
    LogicValueEditor& getLogicEditor() noexcept { return logic; }
    EnumerableValueEditor& getEnumerableEditor() noexcept { return enumerable; }
    NumericValueEditor& getNumericEditor() noexcept { return numeric; }
    SerializableValueEditor& getSerializableEditor() noexcept { return serializable; }

private:
    void editFinished (ValueEditor*) override;

    EditableValueEditor editable;
    LogicValueEditor logic;
    EnumerableValueEditor enumerable;
    NumericValueEditor numeric;
    SerializableValueEditor serializable;
    ValueEditor* shown = nullptr;
    ValueRef kept;
};
}
