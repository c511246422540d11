#include <lube/objects/lube_ValueEditor.h>

namespace lube
{
ValueEditor::~ValueEditor()
{
    if (value != nullptr)
        value->removeListener (this);
}

void ValueEditor::valueTypeChanged (Value*)
{
    const ValueRef keep (value);
    setValue (keep);
}

bool ValueEditor::setValue (const ValueRef& v)
{
    const ValueRef keep (v);
    clearValue();
    if (keep == nullptr || ! canEdit (*keep))
        return false;
    value = keep;
    value->addListener (this);
    valueAttached();
    return true;
}

void ValueEditor::clearValue()
{
    if (value == nullptr)
        return;
    value->removeListener (this);
    value = nullptr;
    valueDetached();
}

Value& ValueEditor::getValue() const
{
    if (value != nullptr)
        return *value;
    static thread_local Value empty;
    if (! empty.isVoid())
        empty = Value();
    return empty;
}

void ValueEditor::notifyEditFinished()
{
    if (value == nullptr)
        return;
    editorListeners.call ([this] (ValueEditorListener& l) { l.editFinished (this); });
}
}
