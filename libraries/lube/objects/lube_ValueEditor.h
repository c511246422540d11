#pragma once

// The base of components that edit one value: the editor holds a counted
// reference to the value it edits and listens to it; a value it cannot edit
// is refused. Its listeners hear when an edit has finished. Viewers and
// editors are model bindings of values (core::Viewer, core::Editor) and
// surfaces: they paint with the style their surface inherits.

#include <lube/objects/lube_Surface.h>
#include <lube/types/lube_Style.h>
#include <lube/types/lube_Value.h>

#include <core/core_Editor.h>
#include <core/core_Notifier.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace lube
{
class ValueEditor;

class ValueEditorListener
{
public:
    virtual ~ValueEditorListener() = default;
    virtual void editFinished (ValueEditor*) {}
};

/** Who hears that an editor finished an edit. */
using ValueEditorBroadcaster = core::Notifier<ValueEditor, ValueEditorListener>;

/** What viewers and editors share over their model binding (Binding: a
    core::Viewer or core::Editor of values): a counted reference to the one
    value they show, listened to while held, with a hook on each edge.
    setValue and clearValue are the binding's setModel and clearModel. */
template <class Binding>
class ValueHolder : public Binding, public virtual Surface
{
public:
    ValueHolder() = default;
    ~ValueHolder() override;

    /** The value's type changed: the value is taken again. */
    void valueTypeChanged (Value*) override;
    void valueChanged (Value*) override {}

    /** Lets go of the held value (valueDetached); then holds and listens to
        the new one when accepts() takes it (valueAttached). Returns whether
        it was taken. Clearing (the binding's clearModel) sets no value. */
    bool setModel (ValueRef v) override;
    bool setValue (const ValueRef& v) { return this->setModel (v); }
    void clearValue() { this->clearModel(); }
    virtual void valueAttached() {}
    virtual void valueDetached() {}

    /** The held value, or a shared void value. */
    Value& getValue() const;
    bool hasValue() const noexcept { return value != nullptr; }

protected:
    virtual bool accepts (const Value&) const = 0;

private:
    void release();

    ValueRef value;
};

using ValueViewerBinding = core::Viewer<Value, ValueListener, core::Empty>;
using ValueEditorBinding = core::Editor<Value, ValueListener, core::Empty>;
extern template class ValueHolder<ValueViewerBinding>;
extern template class ValueHolder<ValueEditorBinding>;

class ValueEditor : public ValueHolder<ValueEditorBinding>, public ValueEditorBroadcaster
{
public:
    ValueEditor() = default;
    ~ValueEditor() override = default;

    virtual bool canEdit (const Value&) const { return false; }
    /** Called by the owner when editing begins. */
    virtual void grabEditFocus() {}
    /** Shows the value without taking it: what an owner calls when the value
        it edits changed. Nothing in the base. */
    virtual void showValue (const Value&) {}
    /** Starts interactive editing (text editors take the keyboard focus, the
        rating stars follow the mouse). Nothing in the base. */
    virtual void beginEditing() {}

    void addEditorListener (ValueEditorListener* l) { ValueEditorBroadcaster::addListener (l); }
    void removeEditorListener (ValueEditorListener* l) { ValueEditorBroadcaster::removeListener (l); }
    /** Tells every listener that an edit finished (nothing without a value). */
    void notifyEditFinished();
    /** Tells every listener that an edit finished, with or without a value:
        for editors that hand their value to an inner editor. */
    void notifyEditFinishedAlways();

protected:
    bool accepts (const Value& v) const override { return canEdit (v); }
};

/** A framework component class made a value editor: a surface over T, whose
    paint draws paintContent with the style in force (T's own paint unless
    overridden). */
template <class T>
class CustomValueEditor : public CustomSurface<T>, public ValueEditor
{
public:
    using CustomSurface<T>::CustomSurface;
};
}
