#pragma once

// The Info widgets for several tracks at once: a viewer of what the tracks
// share (the one value, or how many different ones), a list of each
// different value with how many tracks hold it, a frame around an editor
// that marks an edit as pending until the section applies it, and the cover
// editor for several tracks.
//
// Threads: message thread only.

#include <lube/objects/lube_AnyValueEditor.h>
#include <lube/objects/lube_Surface.h>
#include <lube/objects/lube_ValuePortWidgets.h>
#include <lube/selections/lube_ValuePort.h>
#include <lube/table/lube_ValuesListBoxModel.h>
#include <lube/types/lube_ValuesPort.h>

#include <babylon/babylon_LocalisationListener.h>
#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Input.h>

#include <map>
#include <memory>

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

class ValuesPortRepresentativesViewer;

/** The rows of the representatives list: each different value after the
    number of tracks that hold it. */
class RepresentativesListBoxModel : public lube::ValuesListBoxModel
{
public:
    using Counts = std::map<lube::Value, int>;
    explicit RepresentativesListBoxModel (ValuesPortRepresentativesViewer& owner);

    void setCounts (Counts counts, int largest);
    void clearCounts();
    const Counts& getCounts() const noexcept { return counts; }
    int getLargestCount() const noexcept { return largest; }
    /** Width of the count column: the largest count's text and 10 pixels. */
    int getCountWidth (const juce::Font& font) const;

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    Counts counts;
    int largest = 0;
    ValuesPortRepresentativesViewer& owner;
};

/** The different values of a property among the tracks: one value shows in
    an editor (editable when the viewer edits), several as a list of values
    with their counts, in which a click picks the value to apply. */
class ValuesPortRepresentativesViewer : public lube::CustomSurface<juce::Component>, public pipes::ComponentPortHolder
{
public:
    using SingleEditor = lube::ValuePortEditor<lube::AnyValueEditor>;
    static constexpr int rowHeight = 18;

    /** rowsShown: how many list rows the viewer is made to show at once
        (its list rows are the height shared among them, at most 18 pixels
        each, and it scrolls beyond); editable: a value may be picked or
        edited. */
    ValuesPortRepresentativesViewer (int rowsShown, bool editable);
    ~ValuesPortRepresentativesViewer() override;

    pipes::Input<lube::ValuesPort> valuesPort;
    /** True once a value was picked or the single value edited. */
    pipes::Input<pipes::BoolPort> pickedPort;
    /** The picked (or edited) value. */
    pipes::Input<lube::ValuePort> pickedValuePort;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "ValuesPortRepresentativesViewer"; }
    void resized() override;

    /** Picks the list's row: as a click on it does. */
    void pick (int row);

    bool showsList() const noexcept { return list->isVisible(); }
    bool isEditable() const noexcept { return editable; }
    int getRowsShown() const noexcept { return rowsShown; }
    SingleEditor& getSingleEditor() noexcept { return *single; }
    juce::ListBox& getList() noexcept { return *list; }
    RepresentativesListBoxModel& getModel() noexcept { return *model; }
    /** The single value's text, or "value (count)" per row joined by ", ". */
    juce::String getShownText() const;

private:
    void reset();
    void showSingle (const lube::Value& value);

    const int rowsShown;
    const bool editable;
    std::unique_ptr<SingleEditor> single;
    std::unique_ptr<RepresentativesListBoxModel> model;
    std::unique_ptr<juce::ListBox> list;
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

/** One cover for several tracks: shows the mosaic of up to nine of the
    artworks it is given, and passes an edited cover on. */
class BatchArtworkEditor : public lube::CustomSurface<juce::Component>, public pipes::ComponentPortHolder
{
public:
    using Editor = lube::ValuePortEditor<lube::AnyValueEditor>;
    BatchArtworkEditor();
    ~BatchArtworkEditor() override;

    /** The tracks' artworks. */
    pipes::Input<lube::ValuesPort> valuesPort;
    /** The inner editor's edited flag and edited cover. */
    pipes::Input<pipes::BoolPort> editedPort;
    pipes::Input<lube::ValuePort> editedValuePort;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "BatchArtworkEditor"; }
    void resized() override;
    Editor& getEditor() noexcept { return *inner; }

private:
    std::unique_ptr<Editor> inner;
};
} // namespace gorvi
