#pragma once

// The base of the Info pane's sections: a styled component given the rows
// (tracks) to describe, which builds per property a small pipeline from the
// rows into a value widget and, for editable properties, from the widget back
// into every row; the row of command buttons at a section's bottom, and the
// two helpers the sections share.
//
// Threads: message thread only.

#include <gorvi/gorvi_BatchValueWidgets.h>

#include <stuff/stuff_ColumnNavigationPipeline.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Rows.h>
#include <stuff/stuff_RowsColumnValues.h>

#include <babylon/babylon_LocalisationListener.h>
#include <babylon/babylon_LocalisedLabel.h>
#include <lube/objects/lube_AnyValueEditor.h>
#include <lube/objects/lube_Surface.h>
#include <lube/objects/lube_ValuePortWidgets.h>
#include <skarn/skarn_LayoutManager.h>

#include <map>

namespace gorvi
{
class InfoSectionCommandRack;

using InfoValueViewer = lube::ValuePortViewer<lube::AnyValueViewer>;
using InfoValueEditor = lube::ValuePortEditor<lube::AnyValueEditor>;

class InfoSection : public lube::CustomSurface<juce::Component>
{
public:
    InfoSection();
    ~InfoSection() override;

    virtual juce::String getId() const = 0;
    virtual juce::String getTitle() const = 0;
    /** Runs the section's command of that number; nothing in the base. */
    virtual void performAction (int number);
    /** New rows were set (before the pipelines see them); nothing in the base. */
    virtual void rowsChanged (stuff::Rows* rows);
    /** The rows were taken away (setRows with none); nothing in the base. */
    virtual void rowsReleased() {}

    /** Shows the rows (null: none). Null rows do not call rowsChanged. */
    void setRows (stuff::Rows* rows);
    core::Ref<stuff::Rows> getRows() { return rowsPort.getReference(); }

    /** A viewer of the property of the rows, added as a visible child. */
    InfoValueViewer* addViewer (uint64_t property);
    /** An editor of the property that writes every edit into all rows at once. */
    InfoValueEditor* addEditor (uint64_t property);
    /** Like addEditor, over other rows (the album side of the album section);
        its reader goes to the given map. */
    InfoValueEditor* addEditorOn (uint64_t property, stuff::RowsPort& source,
                                  std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap);

    /** The distinct values of the property among the rows, as one value or a count. */
    BatchValuePortViewer* addBatchViewer (uint64_t property, const juce::String& severalText, const juce::String& noValueText);
    /** An editor whose edit waits, marked, until applyBatchEdits. */
    BatchValuePortEditor* addBatchEditor (uint64_t property);
    /** Like addBatchEditor, over other rows (the album side); its reader goes to the map. */
    BatchValuePortEditor* addBatchEditorOn (uint64_t property, stuff::RowsPort& source,
                                            std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap);
    /** Each different value of the property among the rows with its count, read only. */
    ValuesPortRepresentativesViewer* addRepresentativesViewer (uint64_t property, int rowsShown);
    /** The representatives list in its editing form: the picked (or edited)
        value waits, marked, until applyBatchEdits. */
    BatchValuePortEditor* addBatchRepresentativesEditor (uint64_t property, int rowsShown);
    /** One cover for all rows of the source, shown from their artworks when
        fromRows (else it starts empty); waits, marked, until applyBatchEdits. */
    BatchValuePortEditor* addBatchArtworkEditor (stuff::RowsPort& source, bool fromRows,
                                                 std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap);
    /** Writes the value of every batch editor that was edited, in the order
        they were added, into all rows; the others write nothing. The number
        of editors applied. */
    int applyBatchEdits();

    /** Every widget reads its value from the rows again. */
    void refreshReaders();

    /** The command buttons, added as a visible child. */
    InfoSectionCommandRack* createCommandRack();
    /** A field label: bold 14 px, left and bottom, translated. */
    babylon::LocalisedLabel* addFieldLabel (const juce::String& text);

    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    /** A row of the list changed: when it is one of the section's, the
        reader of that property reads again. */
    void rowChanged (stuff::Row* row, lube::Id column);

    /** A value widget and the property it shows, in the order made. */
    struct Field
    {
        uint64_t property;
        juce::Component* widget;
        bool editable;
    };
    const std::vector<Field>& getFields() const noexcept { return fields; }
    /** The text the field's widget shows (its value's presentation). */
    static juce::String getShownText (const Field& field);

    const std::map<uint64_t, core::Ref<pipes::Filter>>& getReaders() const noexcept { return readers; }
    const std::map<uint64_t, core::Ref<pipes::Filter>>& getWriters() const noexcept { return writers; }

    /** The rows every pipeline reads. */
    stuff::RowsPort rowsPort;

protected:
    /** The colour of the id from the component, its parents or its
        look-and-feel; the fallback where none sets it (a section shown
        outside the Info pane's look-and-feel). */
    juce::Colour colourOr (int colourId, juce::Colour fallback) const;
    /** Paints the section's gradient and its bottom line. */
    void paintBackground (juce::Graphics& g);
    /** One-pixel lines over 75 % of the spacer's width, the Info line gradient. */
    void paintSeparator (juce::Graphics& g, juce::Rectangle<int> spacer, bool onOwnRow);

    std::map<uint64_t, core::Ref<pipes::Filter>> readers, writers;
    std::vector<Field> fields;
    struct BatchEdit
    {
        uint64_t property;
        BatchValuePortEditor* wrapper;
        /** The value an apply writes. */
        lube::ValuePort* value;
        /** The rows it is written into. */
        stuff::RowsPort* target;
    };
    std::vector<BatchEdit> batchEdits;
    /** Whether an apply may write this edit now; always in the base. */
    virtual bool mayWrite (const BatchEdit&) { return true; }

private:
    /** The distinct (or all) values of the property among the source's rows. */
    core::Ref<stuff::ColumnValuesExtractor> makeValuesReader (uint64_t property, stuff::RowsPort& source, bool unique);
    /** Feeds the widget's values port from a values reader of the property
        (switched on when extract), kept in the map. */
    template <class Widget>
    Widget* feedValues (Widget* widget, uint64_t property, stuff::RowsPort& source, bool unique, bool extract,
                        std::map<uint64_t, core::Ref<pipes::Filter>>& readerMap);
    /** Keeps the write of an apply: a writer left switched off for the
        property, the wrapper and where its value comes from. */
    void addBatchWrite (uint64_t property, BatchValuePortEditor* wrapper, lube::ValuePort& value, stuff::RowsPort& target);

    void stopListening();

    // Listens to the list at the bottom of the shown rows' views; the
    // section's own rowsChanged is its hook for new rows.
    struct RowsWatcher : stuff::RowsListener
    {
        explicit RowsWatcher (InfoSection& s) : section (s) {}
        void rowsChanged (stuff::Rows*) override {}
        void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}
        void rowChanged (stuff::Rows*, stuff::Row* row, lube::Id column) override { section.rowChanged (row, column); }
        InfoSection& section;
    };

    RowsWatcher watcher { *this };
    core::Ref<stuff::Rows> heldRows;
    stuff::NodeRows* heard = nullptr;
};

/** The right-aligned command buttons of a section; a click runs the
    section's performAction with the button's number ("cmdId"). */
class InfoSectionCommandRack : public juce::Component, public juce::Button::Listener, public babylon::LocalisationListener
{
public:
    static constexpr int gap = 20;
    explicit InfoSectionCommandRack (InfoSection& section);
    ~InfoSectionCommandRack() override;

    juce::TextButton* addCommand (const juce::String& text, int number);
    void setCommandEnabled (int number, bool enabled);
    /** Width of a button showing the text: 14-px text + 10, at least 80. */
    static int buttonWidthFor (const juce::String& translatedText);

    void buttonClicked (juce::Button* button) override;
    void languageChanged (babylon::Localisation&) override;
    void resized() override;

private:
    skarn::HorizontalLayoutManager layout;
    InfoSection& section;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
};

/** Depth first: the component itself (when checkSelf) or the first
    descendant whose property under the key equals the value; none. */
juce::Component* findComponentWithProperty (juce::Component* component, const juce::Identifier& key, const juce::var& value,
                                            bool checkSelf);
/** The component is enabled exactly when it is not read-only. */
void setReadOnly (juce::Component* component, bool readOnly);
} // namespace gorvi
