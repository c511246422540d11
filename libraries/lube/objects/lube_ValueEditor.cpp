#include <lube/objects/lube_ValueEditor.h>

namespace lube
{
ValueHolder::~ValueHolder()
{
    if (value != nullptr)
        value->removeListener (this);
}

void ValueHolder::valueTypeChanged (Value*)
{
    const ValueRef keep (value);
    setValue (keep);
}

bool ValueHolder::setValue (const ValueRef& v)
{
    const ValueRef keep (v);
    clearValue();
    if (keep == nullptr || ! accepts (*keep))
        return false;
    value = keep;
    value->addListener (this);
    valueAttached();
    return true;
}

void ValueHolder::clearValue()
{
    if (value == nullptr)
        return;
    value->removeListener (this);
    value = nullptr;
    valueDetached();
}

Value& ValueHolder::getValue() const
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
    if (hasValue())
        notifyEditFinishedAlways();
}

void ValueEditor::notifyEditFinishedAlways()
{
    editorListeners.call ([this] (ValueEditorListener& l) { l.editFinished (this); });
}
}
