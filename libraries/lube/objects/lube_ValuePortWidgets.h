#pragma once

// Value widgets fed by a dataflow port: the viewer shows whatever value its
// port holds; the editor edits a copy of its port's value, enables itself by
// a second port, and publishes the edited value (and that it was edited) on
// two output ports. The Info pane's sections are built of them.
//
// Threads: message thread; port changes arrive while the widget shows.

#include <lube/objects/lube_ValueViewer.h>
#include <lube/objects/lube_ValueEditor.h>
#include <lube/selections/lube_ValuePort.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Input.h>

namespace lube
{
template <class Viewer>
class ValuePortViewer : public Viewer, public pipes::ComponentPortHolder
{
public:
    ValuePortViewer() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)) { addPort (&valuePort); }
    ~ValuePortViewer() override
    {
        removePort (&valuePort);
        valuePort.disconnect();
        Viewer::clearValue();
    }

    pipes::Input<ValuePort> valuePort;

    void portsChanged() override
    {
        // A copy of its own, so that the viewer's listening never touches the port's value.
        Viewer::setValue (ValueRef (new Value (valuePort.getValue())));
    }
    juce::String getPortHolderName() const override { return "ValuePortViewer"; }
};

template <class Editor>
class ValuePortEditor : public Editor, public pipes::ComponentPortHolder
{
public:
    ValuePortEditor() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
    {
        addPort (&valuePort);
        addPort (&editablePort);
        Editor::addEditorListener (&editListener);
    }

    ~ValuePortEditor() override
    {
        Editor::removeEditorListener (&editListener);
        removePort (&valuePort);
        removePort (&editablePort);
        valuePort.disconnect();
        editablePort.disconnect();
        Editor::clearValue();
    }

    /** The value to edit, and whether it may be edited. */
    pipes::Input<ValuePort> valuePort;
    pipes::Input<pipes::BoolPort> editablePort;
    /** True after the user edited the value; false again when a new value arrives. */
    pipes::BoolPort editedPort;
    /** The value as edited. */
    ValuePort editedValuePort;

    /** The copy being edited (void before the first value). */
    const Value& getEdited() const noexcept { return held != nullptr ? *held : voidValue(); }

    void portsChanged() override
    {
        if (hasChanged (&editablePort))
            static_cast<juce::Component&> (*this).setEnabled (editablePort.getValue());
        if (hasChanged (&valuePort))
            takeValue (valuePort.getValue());
    }
    juce::String getPortHolderName() const override { return "ValuePortEditor"; }

    /** Shows a new value as not edited. */
    void takeValue (const Value& v)
    {
        editedPort.setValue (false);
        original = v;
        held = ValueRef (new Value (v));
        if (! Editor::setValue (held))
            held = nullptr;
        static_cast<juce::Component&> (*this).resized();
    }

    /** The user finished an edit: publishes the value when it changed. */
    void valueEdited()
    {
        // Leaving a field without changing it writes nothing.
        if (held == nullptr || *held == original)
            return;
        original = *held;
        editedPort.setValue (true);
        editedValuePort.setValue (*held);
    }

private:
    static const Value& voidValue()
    {
        static const Value none;
        return none;
    }

    struct EditListener : ValueEditorListener
    {
        explicit EditListener (ValuePortEditor& o) : owner (o) {}
        void editFinished (ValueEditor*) override { owner.valueEdited(); }
        ValuePortEditor& owner;
    };

    EditListener editListener { *this };
    ValueRef held;
    Value original;
};
}
