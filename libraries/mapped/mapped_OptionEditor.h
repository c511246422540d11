#pragma once

#include <core/core_Notifier.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace mapping
{
/** Port name to value text, for one object of a circuit. */
using PortMap = std::map<juce::String, juce::String>;

class ParameterEditor;
class MappingOptionEditor;

/** Told of a parameter widget's change. */
class ParameterEditorListener
{
public:
    virtual ~ParameterEditorListener() = default;
    virtual void parameterChanged (ParameterEditor* editor) = 0;
};

/** One widget of an option editor: a value knob, a toggle. */
class ParameterEditor : public juce::Component
{
public:
    virtual juce::String getValueText() const = 0;
    virtual void setValueText (const juce::String& text) = 0;

    /** During a notification the addition waits until it ends. */
    void addListener (ParameterEditorListener* l) { listeners.addListener (l); }
    void removeListener (ParameterEditorListener* l) { listeners.removeListener (l); }
    /** Tells every listener parameterChanged. */
    void notifyChanged();

private:
    core::Notifier<ParameterEditor, ParameterEditorListener> listeners;
};

/** Told of every change the user makes in an option editor. */
class MappingOptionEditorListener
{
public:
    virtual ~MappingOptionEditorListener() = default;
    virtual void optionChanged (MappingOptionEditor* editor) = 0;
};

/** The small panel in which the user sets one option of a preset: a titled
    column of labelled parameter widgets. It knows only keys and value
    texts: its preset hands it the stored map of the object it is bound to
    and stores what it writes under that object. */
class MappingOptionEditor : public juce::Component, public ParameterEditorListener
{
public:
    explicit MappingOptionEditor (const juce::String& title = {});
    ~MappingOptionEditor() override;

    /** Writes the edited values into the (empty) map. */
    virtual void saveTo (PortMap& ports) const = 0;
    /** Takes the values it edits from the map (a missing key reads as empty). */
    virtual void loadFrom (const PortMap& ports) = 0;

    const juce::String& getTitle() const noexcept { return title; }

    void addListener (MappingOptionEditorListener* l) { listeners.addListener (l); }
    void removeListener (MappingOptionEditorListener* l) { listeners.removeListener (l); }

    /** Tells the listeners optionChanged. */
    void parameterChanged (ParameterEditor* editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The value text of a number: decimal, without the trailing noise of
        binary fractions (0.37, not 0.37000000000000005). */
    static juce::String numberText (double value);
    /** The map's value of the key, empty when absent. */
    static juce::String valueOf (const PortMap& ports, const juce::String& key);

protected:
    /** Shows the widget (kept by the option editor) with its label in the
        column, 35 pixels high with a label and 25 without; it hears the
        widget's changes. */
    template <class Editor>
    Editor* addParameter (std::unique_ptr<Editor> editor, const juce::String& label)
    {
        auto* raw = editor.get();
        addParameterEditor (std::move (editor), label);
        return raw;
    }

private:
    void addParameterEditor (std::unique_ptr<ParameterEditor> editor, const juce::String& label);

    juce::String title;
    juce::OwnedArray<juce::Component> parameters;
    std::vector<int> heights;
    core::Notifier<MappingOptionEditor, MappingOptionEditorListener> listeners;
};
}
