#include <lube/objects/lube_AnyValueEditor.h>

#include <lube/types/lube_Range.h>

namespace lube
{
EditableValueEditor::EditableValueEditor() { setName ("EditableValueEditor"); }

EditableValueEditor::~EditableValueEditor() { dropChild(); }

void EditableValueEditor::dropChild()
{
    if (child == nullptr)
        return;
    child->removeEditorListener (this);
    if (auto* c = dynamic_cast<juce::Component*> (child.get()))
        removeChildComponent (c);
    child.reset();
}

bool EditableValueEditor::setModel (ValueRef v)
{
    const ValueRef keep (v);
    if (keep == nullptr || ! keep->isEditable())
    {
        dropChild();
        return false;
    }
    if (child != nullptr && keep->isOwnEditor (child.get()))
    {
        child->setValue (keep);
        return true;
    }
    dropChild();
    child = keep->createEditor();
    if (child == nullptr)
        return false;
    if (auto* c = dynamic_cast<juce::Component*> (child.get()))
        addAndMakeVisible (c);
    child->setValue (keep);
    child->addEditorListener (this);
    resized();
    return true;
}

void EditableValueEditor::clearModel() { dropChild(); }

void EditableValueEditor::grabEditFocus()
{
    if (child != nullptr)
        child->grabEditFocus();
}

void EditableValueEditor::showValue (const Value& v)
{
    if (child != nullptr)
        child->showValue (v);
}

void EditableValueEditor::beginEditing()
{
    if (child != nullptr)
        child->beginEditing();
}

void EditableValueEditor::resized()
{
    if (auto* c = dynamic_cast<juce::Component*> (child.get()))
        c->setBounds (getLocalBounds());
}

void EditableValueEditor::editFinished (ValueEditor*)
{
    // This editor holds no value, so the base's notifyEditFinished would stay silent.
    notifyEditFinishedAlways();
}

//==============================================================================
LogicValueEditor::LogicValueEditor()
{
    setToggleState (false, juce::dontSendNotification);
    setEnabled (false);
}

LogicValueEditor::~LogicValueEditor() { clearValue(); }

void LogicValueEditor::valueAttached()
{
    setToggleState (getValue().getLogic(), juce::dontSendNotification);
    setEnabled (true);
    juce::Button::addListener (this);
}

void LogicValueEditor::valueDetached()
{
    juce::Button::removeListener (this);
    setToggleState (false, juce::dontSendNotification);
    setEnabled (false);
}

void LogicValueEditor::valueChanged (Value*) { setToggleState (getValue().getLogic(), juce::dontSendNotification); }

void LogicValueEditor::buttonClicked (juce::Button*)
{
    if (hasValue() && getToggleState() != getValue().getLogic())
        getValue().setLogic (getToggleState());
}

//==============================================================================
void ValueComboBox::addCustomItem (juce::PopupMenu::CustomComponent* component, const juce::String& text, int itemId)
{
    addItem (text.isNotEmpty() ? text : juce::String (itemId), itemId);
    components.emplace_back (component);
    ids.push_back (itemId);
}

void ValueComboBox::clearAll (juce::NotificationType notification)
{
    clear (notification);
    components.clear();
    ids.clear();
}

juce::PopupMenu::CustomComponent* ValueComboBox::getCustomItem (int index) const
{
    return juce::isPositiveAndBelow (index, (int) components.size()) ? components[(size_t) index].get() : nullptr;
}

juce::PopupMenu ValueComboBox::createPopup()
{
    juce::PopupMenu menu;
    const int selected = getSelectedId();
    for (size_t i = 0; i < components.size(); ++i)
    {
        juce::PopupMenu::Item item;
        item.itemID = ids[i];
        item.customComponent = components[i];
        item.isTicked = ids[i] == selected;
        menu.addItem (item);
    }
    return menu;
}

void ValueComboBox::showPopup()
{
    if (components.empty())
    {
        juce::ComboBox::showPopup();
        return;
    }
    juce::Component::SafePointer<ValueComboBox> self (this);
    createPopup().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                                 [self] (int result)
                                 {
                                     if (self != nullptr)
                                     {
                                         self->hidePopup();
                                         if (result != 0)
                                             self->setSelectedId (result, juce::sendNotificationSync);
                                     }
                                 });
}

//==============================================================================
EnumerableValueEditor::EnumerableValueEditor()
{
    setName ("EnumerableValueEditor");
    setTextWhenNothingSelected ({});
    setTextWhenNoChoicesAvailable ({});
    setEditableText (false);
    setEnabled (false);
}

EnumerableValueEditor::~EnumerableValueEditor() { clearValue(); }

bool EnumerableValueEditor::canEdit (const Value& v) const
{
    return v.isEnumerable() && v.getNumItems().get() <= maxItems;
}

void EnumerableValueEditor::valueAttached()
{
    const auto& edited = getValue();
    const auto n = (size_t) juce::jmax ((int64_t) 0, edited.getNumItems().get());
    if (choices.size() > n)
        choices.resize (n);
    while (choices.size() < n)
        choices.push_back ({ new Value(), new PopupValueViewer() });

    for (size_t i = 0; i < n; ++i)
    {
        auto& c = choices[i];
        *c.value = edited;
        c.value->setItemIndex (Index ((int64_t) i));
        c.viewer->setValue (c.value);
    }

    clearAll (juce::dontSendNotification);
    for (size_t i = 0; i < n; ++i)
    {
        auto& v = *choices[i].value;
        auto text = v.isPrettyPrintable() ? v.getPresentationText() : v.serialize();
        addCustomItem (choices[i].viewer.get(), text, (int) i + 1);
    }
    setSelectedItemIndex ((int) edited.getItemIndex().get(), juce::dontSendNotification);
    setEnabled (true);
    juce::ComboBox::addListener (this);
}

void EnumerableValueEditor::valueDetached()
{
    juce::ComboBox::removeListener (this);
    setEnabled (false);
    clearAll (juce::dontSendNotification);
    choices.clear();
}

void EnumerableValueEditor::valueChanged (Value*)
{
    const int index = (int) getValue().getItemIndex().get();
    if (index != getSelectedItemIndex())
        setSelectedItemIndex (index, juce::dontSendNotification);
}

void EnumerableValueEditor::comboBoxChanged (juce::ComboBox*)
{
    if (! hasValue() || getSelectedItemIndex() < 0)
        return;
    Value copy (getValue());
    copy.setItemIndex (Index ((int64_t) getSelectedItemIndex()));
    if (copy != getValue())
        getValue() = copy;
}

//==============================================================================
NumericValueEditor::~NumericValueEditor() { clearValue(); }

const NumberFormatter& NumericValueEditor::getDefaultFormatter()
{
    static const DecimalNumberFormatter formatter (3, {}, false);
    return formatter;
}

const NumberFormatter& NumericValueEditor::getFormatter() const
{
    return formatter != nullptr ? *formatter : getDefaultFormatter();
}

void NumericValueEditor::valueAttached()
{
    formatter = getValue().createNumberFormatter();
    InlineTextValueEditor::valueAttached();
}

void NumericValueEditor::valueDetached() { formatter.reset(); }

juce::String NumericValueEditor::formatValue (const Value& v) const
{
    const double x = v.getNumeric();
    NumericRange range;
    v.getNumericRange (range);
    return range.contains (x) ? getFormatter().format (x) : juce::String();
}

bool NumericValueEditor::isValidText (const juce::String& text) const { return getFormatter().isValid (text); }

bool NumericValueEditor::parseText (const juce::String& text, Value& v)
{
    // A text that gives no number in range is refused: the value stays as it
    // was, and the editor puts its text back.
    double x = 0.0;
    if (! getFormatter().parse (text, x))
        return false;
    NumericRange range;
    v.getNumericRange (range);
    if (! range.contains (x))
        return false;
    if (v.getNumeric() != x)
        v.setNumeric (x);
    return true;
}

//==============================================================================
SerializableValueEditor::~SerializableValueEditor() { clearValue(); }

// Text types whose text form is quoted take what a person types as it is,
// the way a table cell does.
bool SerializableValueEditor::parseText (const juce::String& text, Value& v) { return v.parseText (text) || v.parseText (text.quoted()); }

bool SerializableValueEditor::isValidText (const juce::String& text) const
{
    if (! hasValue())
        return false;
    Value copy (getValue());
    return copy.parseText (text) || copy.parseText (text.quoted());
}

//==============================================================================
AnyValueEditor::AnyValueEditor()
{
    setInterceptsMouseClicks (false, true);
    for (auto* c : { (juce::Component*) &editable, (juce::Component*) &logic, (juce::Component*) &enumerable,
                     (juce::Component*) &numeric, (juce::Component*) &serializable })
        addChildComponent (c);
    for (auto* e : { (ValueEditor*) &editable, (ValueEditor*) &logic, (ValueEditor*) &enumerable, (ValueEditor*) &numeric,
                     (ValueEditor*) &serializable })
        e->addEditorListener (this);
}

AnyValueEditor::~AnyValueEditor()
{
    for (auto* e : { (ValueEditor*) &editable, (ValueEditor*) &logic, (ValueEditor*) &enumerable, (ValueEditor*) &numeric,
                     (ValueEditor*) &serializable })
        e->removeEditorListener (this);
    removeAllChildren();
    for (auto* e : { (ValueEditor*) &editable, (ValueEditor*) &logic, (ValueEditor*) &enumerable, (ValueEditor*) &numeric,
                     (ValueEditor*) &serializable })
        e->clearValue();
    kept = nullptr;
}

juce::Component* AnyValueEditor::getShownComponent() const { return dynamic_cast<juce::Component*> (shown); }

bool AnyValueEditor::setModel (ValueRef v)
{
    const ValueRef keep (v);
    struct Inner { ValueEditor* editor; juce::Component* component; };
    const Inner inner[] = { { &editable, &editable }, { &logic, &logic }, { &enumerable, &enumerable },
                            { &numeric, &numeric }, { &serializable, &serializable } };
    const Inner* chosen = nullptr;
    for (const auto& i : inner)
    {
        if (i.editor->setValue (keep))
        {
            chosen = &i;
            break;
        }
    }
    if (chosen != nullptr && chosen->editor == shown)
        return true;

    for (const auto& i : inner)
    {
        i.component->setVisible (false);
        if (chosen == nullptr || i.editor != chosen->editor)
            i.editor->clearValue();
    }
    shown = chosen != nullptr ? chosen->editor : nullptr;
    kept = keep;
    if (chosen == nullptr)
        return false;
    chosen->component->setVisible (true);
    chosen->component->setBounds (getLocalBounds());
    return true;
}

void AnyValueEditor::grabEditFocus()
{
    if (shown != nullptr)
        shown->grabEditFocus();
}

void AnyValueEditor::showValue (const Value& v)
{
    if (shown != nullptr)
        shown->showValue (v);
}

void AnyValueEditor::beginEditing()
{
    if (shown != nullptr)
        shown->beginEditing();
}

void AnyValueEditor::resized()
{
    if (auto* c = getShownComponent())
        c->setBounds (getLocalBounds());
}

void AnyValueEditor::editFinished (ValueEditor*) { notifyEditFinishedAlways(); }
}
