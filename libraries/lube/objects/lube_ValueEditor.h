#pragma once

// The base of components that edit one value: the editor holds a counted
// reference to the value it edits and listens to it; a value it cannot edit
// is refused. Its listeners hear when an edit has finished. Viewers and
// editors are surfaces: they paint with the style their surface inherits.

#include <lube/objects/lube_Surface.h>
#include <lube/types/lube_Style.h>
#include <lube/types/lube_Value.h>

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

/** What viewers and editors share: a counted reference to the one value
    they show, listened to while held, with a hook on each edge. */
class ValueHolder : public ValueListener, public virtual Surface
{
public:
    ValueHolder() = default;
    ~ValueHolder() override;

    /** The value's type changed: the value is taken again. */
    void valueTypeChanged (Value* value) override;
    void valueChanged (Value*) override {}

    /** Lets go of the held value (valueDetached); then holds and listens to
        the new one when accepts() takes it (valueAttached). Returns whether
        it was taken. */
    virtual bool setValue (const ValueRef& value);
    virtual void clearValue();
    virtual void valueAttached() {}
    virtual void valueDetached() {}

    /** The held value, or a shared void value. */
    Value& getValue() const;
    bool hasValue() const noexcept { return value != nullptr; }

protected:
    virtual bool accepts (const Value&) const = 0;

private:
    ValueRef value;
};

class ValueEditor : public ValueHolder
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

    void addEditorListener (ValueEditorListener* l) { editorListeners.add (l); }
    void removeEditorListener (ValueEditorListener* l) { editorListeners.remove (l); }
    /** Tells every listener that an edit finished (nothing without a value). */
    void notifyEditFinished();
    /** Tells every listener that an edit finished, with or without a value:
        for editors that hand their value to an inner editor. */
    void notifyEditFinishedAlways();

protected:
    bool accepts (const Value& v) const override { return canEdit (v); }

private:
    juce::ListenerList<ValueEditorListener> editorListeners;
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
