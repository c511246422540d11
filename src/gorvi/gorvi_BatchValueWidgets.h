#pragma once

// The Info widgets for several tracks at once: a viewer of what the tracks
// share (the one value, or how many different ones), and a frame around an
// editor that marks an edit as pending until the section applies it.
//
// Threads: message thread only.

#include <lube/objects/lube_AnyValueEditor.h>
#include <lube/objects/lube_Surface.h>
#include <lube/objects/lube_ValuePortWidgets.h>
#include <lube/types/lube_ValuesPort.h>

#include <babylon/babylon_LocalisationListener.h>
#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Input.h>

namespace gorvi
{
class BatchValuePortViewer : public lube::CustomSurface<juce::Component>,
                             public pipes::ComponentPortHolder,
                             public babylon::LocalisationListener
{
public:
    /** The texts (untranslated) for several values ("Titles") and for none ("Unknown Title(s)"). */
    BatchValuePortViewer (const juce::String& severalText, const juce::String& noValueText);
    ~BatchValuePortViewer() override;

    pipes::Input<lube::ValuesPort> valuesPort;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "BatchValuePortViewer"; }
    void languageChanged (babylon::Localisation&) override { portsChanged(); }
    void resized() override;

    /** What shows: the one value's text, or the label's. */
    juce::String getShownText() const;
    /** The label text for n different values (0: the no-value text). */
    juce::String labelFor (int count) const;

private:
    juce::String several, none;
    juce::Label label;
    lube::AnyValueViewer viewer;
    int shownCount = 0;
};

/** Holds an editor (a child, given by the section) 20 pixels in from the
    left; once its value was edited, a yellow mark shows that the edit waits
    for "Apply Changes". */
class BatchValuePortEditor : public lube::CustomSurface<juce::Component>, public pipes::ComponentPortHolder
{
public:
    static constexpr int margin = 20;
    explicit BatchValuePortEditor (juce::Component* editor);
    ~BatchValuePortEditor() override;

    /** Connected to the wrapped editor's edited flag. */
    pipes::Input<pipes::BoolPort> modifiedPort;
    /** Set while the section applies this editor's value. */
    pipes::BoolPort applyPort;

    juce::Component* getEditor() const noexcept { return editor; }
    bool isModified() { return modifiedPort.getValue(); }

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "BatchValuePortEditor"; }
    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

private:
    juce::Component* editor;
};
} // namespace gorvi
