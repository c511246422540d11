#include <lube/objects/lube_ValueEditor.h>

namespace lube
{
template <class Binding>
ValueHolder<Binding>::~ValueHolder()
{
    if (value != nullptr)
        value->removeListener (this);
}

template <class Binding>
void ValueHolder<Binding>::valueTypeChanged (Value*)
{
    const ValueRef keep (value);
    this->setModel (keep);
}

template <class Binding>
bool ValueHolder<Binding>::setModel (ValueRef v)
{
    const ValueRef keep (v);
    release();
    if (keep == nullptr || ! accepts (*keep))
        return false;
    value = keep;
    value->addListener (this);
    valueAttached();
    return true;
}

template <class Binding>
void ValueHolder<Binding>::release()
{
    if (value == nullptr)
        return;
    value->removeListener (this);
    value = nullptr;
    valueDetached();
}

template <class Binding>
Value& ValueHolder<Binding>::getValue() const
{
    if (value != nullptr)
        return *value;
    static thread_local Value empty;
    if (! empty.isVoid())
        empty = Value();
    return empty;
}

template class ValueHolder<ValueViewerBinding>;
template class ValueHolder<ValueEditorBinding>;

void ValueEditor::notifyEditFinished()
{
    if (hasValue())
        notifyEditFinishedAlways();
}

void ValueEditor::notifyEditFinishedAlways()
{
    notify (this, core::NullaryNotification<ValueEditor, ValueEditorListener, &ValueEditorListener::editFinished>());
}
}
