#pragma once

// The criteria panel of a smart playlist: a header with the match button and
// the Add, Clear and Validate buttons, then a list of rows: auto refresh,
// limit, order and one row per criterion (property, operator and the value
// editors). The panel keeps no rules of its own: every edit goes straight
// into the model, which stores itself and tells the rows to redraw.
// Message thread only.

#include <tracks/tracks_RepositoryLookAndFeel.h>
#include <tracks/tracks_SmartPlaylistModel.h>

#include <babylon/babylon_LocalisationListener.h>
#include <babylon/babylon_LocalisedComboBox.h>
#include <babylon/babylon_LocalisedLabel.h>
#include <lube/objects/lube_AnyValueEditor.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <skarn/skarn_LayoutManager.h>
#include <skarn/skarn_SkarnBaseLookAndFeel.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tracks
{
/** Whether operator codes show their first editor, and their second with
    "to". */
bool showsFirstValue (int operatorCode) noexcept;
bool showsSecondValue (int operatorCode) noexcept;

/** A typed limit count: leading white space, an optional sign, the digits up
    to the first other character (0 when none); a negative count is 0 and a
    count too large for 32 bits the largest one. */
int32_t parseLimitCount (const juce::String& text) noexcept;

/** The match button's drawing: the highlight only while the mouse is over
    it, the text bold at half the height. */
class SmartPlaylistLookAndFeel : public skarn::SkarnBaseLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool over, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool over, bool down) override;
};

/** Row 0: the auto-refresh toggle. */
class SmartPlaylistAutoRefreshComponent : public juce::Component, private SmartPlaylistModelListener, private juce::Button::Listener
{
public:
    SmartPlaylistAutoRefreshComponent();
    ~SmartPlaylistAutoRefreshComponent() override;
    void setModel (SmartPlaylistModel* model);
    void resized() override;
    juce::ToggleButton& getToggle() noexcept { return toggle; }

private:
    void rulesChanged (SmartPlaylistModel*) override;
    void buttonClicked (juce::Button*) override;

    juce::ToggleButton toggle;
    babylon::LocalisedLabel label { "Auto Refresh" };
    skarn::HorizontalLayoutManager layout;
    core::Ref<SmartPlaylistModel> model;
};

/** Row 1: the limit toggle, count and unit. */
class SmartPlaylistLimitCriterionComponent : public juce::Component,
                                             private SmartPlaylistModelListener,
                                             private juce::Button::Listener,
                                             private juce::TextEditor::Listener,
                                             private juce::ComboBox::Listener,
                                             private babylon::LocalisationListener
{
public:
    SmartPlaylistLimitCriterionComponent();
    ~SmartPlaylistLimitCriterionComponent() override;
    void setModel (SmartPlaylistModel* model);
    void resized() override;

    juce::ToggleButton& getToggle() noexcept { return toggle; }
    juce::TextEditor& getCount() noexcept { return count; }
    juce::ComboBox& getUnit() noexcept { return unit; }

private:
    void readModel();
    void writeModel();
    void rulesChanged (SmartPlaylistModel*) override { readModel(); }
    void buttonClicked (juce::Button*) override { writeModel(); }
    void comboBoxChanged (juce::ComboBox*) override { writeModel(); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void languageChanged (babylon::Localisation&) override { translateUnits(); }
    /** The unit texts in the current language; ids and selection kept. */
    void translateUnits();

    juce::ToggleButton toggle;
    babylon::LocalisedLabel label { "Limit to" };
    juce::TextEditor count;
    babylon::LocalisedComboBox unit;
    skarn::HorizontalLayoutManager layout;
    core::Ref<SmartPlaylistModel> model;
    bool reading = false;
};

/** Row 2: the order toggle and the sort choice. */
class SmartPlaylistSortCriterionComponent : public juce::Component,
                                            private SmartPlaylistModelListener,
                                            private juce::Button::Listener,
                                            private juce::ComboBox::Listener,
                                            private babylon::LocalisationListener
{
public:
    SmartPlaylistSortCriterionComponent();
    ~SmartPlaylistSortCriterionComponent() override;
    void setModel (SmartPlaylistModel* model);
    void resized() override;

    juce::ToggleButton& getToggle() noexcept { return toggle; }
    juce::ComboBox& getChoice() noexcept { return choice; }

private:
    void fill();
    void readModel();
    void writeModel();
    void rulesChanged (SmartPlaylistModel*) override { readModel(); }
    void buttonClicked (juce::Button*) override { writeModel(); }
    void comboBoxChanged (juce::ComboBox*) override { writeModel(); }
    void languageChanged (babylon::Localisation&) override;

    juce::ToggleButton toggle;
    babylon::LocalisedLabel label { "Ordered by" };
    juce::ComboBox choice;
    skarn::HorizontalLayoutManager layout;
    core::Ref<SmartPlaylistModel> model;
    bool reading = false;
};

/** Rows 3 and on: one criterion. */
class SmartPlaylistCriterionComponent : public juce::Component,
                                        private juce::ComboBox::Listener,
                                        private juce::Button::Listener,
                                        private SmartPlaylistCriterionListener,
                                        private lube::ValueListener,
                                        private babylon::LocalisationListener
{
public:
    SmartPlaylistCriterionComponent();
    ~SmartPlaylistCriterionComponent() override;

    /** Binds the row to the criterion (not owned); nothing when bound already. */
    void setCriterion (SmartPlaylistCriterion* criterion);
    SmartPlaylistCriterion* getCriterion() const noexcept { return criterion; }

    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    juce::ComboBox& getPropertyChoice() noexcept { return property; }
    juce::ComboBox& getOperatorChoice() noexcept { return op; }
    lube::AnyValueEditor& getEditor (int index) noexcept { return index == 0 ? editor1 : editor2; }
    juce::Label& getToLabel() noexcept { return to; }
    juce::Button* getRemoveButton() const noexcept { return removeButton.get(); }

private:
    void makeLayout();
    void fillProperties();
    void fillOperators();
    void updateEditors();
    void holdCopy (lube::ValueRef& held, const lube::Value& value, lube::AnyValueEditor& editor);

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void columnChanged (SmartPlaylistCriterion*) override { fillOperators(); }
    void operatorChanged (SmartPlaylistCriterion*) override;
    void valuesChanged (SmartPlaylistCriterion*) override { updateEditors(); }
    void criterionDeleted (SmartPlaylistCriterion*) override;
    void valueTypeChanged (lube::Value*) override {}
    void valueChanged (lube::Value* value) override;
    void languageChanged (babylon::Localisation&) override { fillProperties(); }

    std::unique_ptr<juce::Button> removeButton;
    juce::ComboBox property, op;
    lube::AnyValueEditor editor1, editor2;
    babylon::LocalisedLabel to { "to" };
    lube::ValueRef value1, value2;
    SmartPlaylistCriterion* criterion = nullptr;
    std::unique_ptr<skarn::HorizontalLayoutManager> layout;
    juce::LookAndFeel* madeWith = nullptr;
    bool filling = false;
};

class SmartPlaylistComponent;

/** The rows of the panel: three fixed rows, then one per criterion. */
class SmartPlaylistListBoxModel : public juce::ListBoxModel
{
public:
    explicit SmartPlaylistListBoxModel (SmartPlaylistComponent& panelToUse) : panel (panelToUse) {}
    void setModel (SmartPlaylistModel* m) noexcept { model = m; }
    SmartPlaylistModel* getModel() const noexcept { return model; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

private:
    SmartPlaylistComponent& panel;
    SmartPlaylistModel* model = nullptr;
};

/** The criteria panel: the host sets the model into modelInput. */
class SmartPlaylistComponent : public juce::Component,
                               public pipes::ComponentPortHolder,
                               private juce::Button::Listener,
                               private SmartPlaylistModelListener,
                               private babylon::LocalisationListener
{
public:
    static constexpr int headerHeight = 25, rowHeight = 22;

    SmartPlaylistComponent();
    ~SmartPlaylistComponent() override;

    pipes::Input<pipes::RefConnectionPort<SmartPlaylistModel>> modelInput;

    SmartPlaylistModel* getModel() const noexcept { return model.get(); }
    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton& getMatchButton() noexcept { return match; }
    juce::Button* getAddButton() const noexcept { return addButton.get(); }
    juce::Button* getClearButton() const noexcept { return clearButton.get(); }
    juce::Button* getValidateButton() const noexcept { return validateButton.get(); }

    /** Asks "Clear criteria"; the answer comes to the callback (true: OK).
        Tests replace it; null restores the alert window. */
    using ClearQuestion = std::function<void (std::function<void (bool)> answer)>;
    static void setClearQuestion (ClearQuestion question);

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "SmartPlaylistComponent"; }
    void resized() override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    /** A look-and-feel that came with a new parent counts as a change. */
    void parentHierarchyChanged() override;

private:
    void setModel (SmartPlaylistModel* newModel);
    void updateMatchText();
    void buttonClicked (juce::Button* button) override;
    void rulesChanged (SmartPlaylistModel*) override;
    void languageChanged (babylon::Localisation&) override { updateMatchText(); }

    core::Ref<SmartPlaylistModel> model;
    SmartPlaylistListBoxModel listModel { *this };
    juce::ListBox list;
    std::unique_ptr<juce::Button> addButton, clearButton, validateButton;
    SmartPlaylistLookAndFeel matchLookAndFeel;
    juce::TextButton match;
    skarn::VerticalLayoutManager layout;
    skarn::HorizontalLayoutManager* header = nullptr;
    juce::LookAndFeel* madeWith = nullptr;
};
}
