#pragma once

// The base of components that edit one value: the editor holds a counted
// reference to the value it edits and listens to it; a value it cannot edit
// is refused. Its listeners hear when an edit has finished.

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

class ValueEditor : public ValueListener
{
public:
    ValueEditor() = default;
    ~ValueEditor() override;

    /** The value's type changed: the value is taken again. */
    void valueTypeChanged (Value* value) override;
    void valueChanged (Value*) override {}

    /** Lets go of the held value; then holds and listens to the new one when
        canEdit accepts it. Returns whether it was accepted. */
    virtual bool setValue (const ValueRef& value);
    virtual void clearValue();
    virtual bool canEdit (const Value&) const { return false; }
    virtual void valueAttached() {}
    virtual void valueDetached() {}
    /** Called by the owner when editing begins. */
    virtual void grabEditFocus() {}

    /** The held value, or a shared void value. */
    Value& getValue() const;
    bool hasValue() const noexcept { return value != nullptr; }

    void addEditorListener (ValueEditorListener* l) { editorListeners.add (l); }
    void removeEditorListener (ValueEditorListener* l) { editorListeners.remove (l); }
    /** Tells every listener that an edit finished (nothing without a value). */
    void notifyEditFinished();

    const Style& getStyle() const noexcept { return style; }
    void setStyle (const Style& s) { style = s; }

private:
    ValueRef value;
    juce::ListenerList<ValueEditorListener> editorListeners;
    Style style;
};

/** A framework component class made a value editor: its paint draws
    paintContent with the editor's style. */
template <class T>
class CustomValueEditor : public T, public ValueEditor
{
public:
    using T::T;

    virtual void paintContent (juce::Graphics& g, const Style& styleToUse) { juce::ignoreUnused (g, styleToUse); }
    void paint (juce::Graphics& g) override { paintContent (g, getStyle()); }
};
}
