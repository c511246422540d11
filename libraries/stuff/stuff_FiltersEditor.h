#pragma once

// The strip above a node's rows table: one tool bar line (the node's name and
// row count, the application title, the filter button and the search field)
// and the filter area below it while the button is on. It owns the stages
// between the node's rows and the table (search, sort, reduction, count) and
// keeps them current as rows and row values change.

#include <stuff/stuff_RowFilterStages.h>
#include <stuff/stuff_RowsSortByColumnsFilter.h>
#include <stuff/stuff_Spotlight.h>
#include <stuff/stuff_TitleBars.h>

#include <lube/boxes/lube_Box.h>

namespace stuff
{
/** A row listener on many rows at once. */
class MultipleRowListener : public RowListener
{
public:
    ~MultipleRowListener() override;

    /** Listens to every row of the list instead of the rows before. */
    void listenTo (const Rows* rows);
    void stopListening();
    size_t getNumListenedRows() const noexcept { return listened.size(); }

private:
    std::vector<core::Ref<Row>> listened;
};

class FiltersEditor;

/** The tool bar line; it lays out the components the filters editor owns
    and owns the filter button. */
class FiltersEditorToolBar : public lube::CustomSurface<juce::Component>
{
public:
    static constexpr int narrowWidth = 550;

    explicit FiltersEditorToolBar (juce::Button::Listener& buttonListener);
    ~FiltersEditorToolBar() override;

    void setParts (Spotlight* spotlight, juce::Component* title, ApplicationTitle* applicationTitle);
    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    juce::Button& getFilterButton() noexcept { return *filterButton; }

private:
    juce::Button::Listener& listener;
    std::unique_ptr<juce::Button> filterButton;
    Spotlight* spotlight = nullptr;
    juce::Component* title = nullptr;
    ApplicationTitle* applicationTitle = nullptr;
};

class FiltersEditor : public lube::CustomSurface<juce::Component>,
                      public pipes::PortHolder,
                      public juce::Button::Listener,
                      public RowsListener,
                      public MultipleRowListener,
                      public juce::ChangeBroadcaster,
                      public juce::TableHeaderComponent::Listener
{
public:
    static constexpr int toolBarHeight = 25;
    static constexpr int filterAreaHeight = 150;

    /** The node's name and its row count. */
    class Title : public juce::Component, public pipes::PortHolder, public babylon::LocalisationListener, public NodeListener
    {
    public:
        Title();
        ~Title() override;

        juce::String getPortHolderName() const override { return "FiltersEditorTitle"; }
        void portsChanged() override;
        void nameChanged (Node*, const juce::String& newName) override;
        void nodeDeleted (Node* node) override;
        void languageChanged (babylon::Localisation&) override { updateText(); }
        void parentHierarchyChanged() override { resized(); }
        void resized() override;

        void setNodeName (const juce::String& name) { nodeName = name; updateText(); }
        void updateText();

        juce::Label& getLabel() noexcept { return label; }
        juce::Button* getCloseButton() const noexcept { return closeButton.get(); }

        pipes::Input<RowsPort> rowsInput;
        pipes::Input<pipes::StringPort> countInput;

    private:
        void followNode (Node* node);

        juce::Label label;
        std::unique_ptr<juce::Button> closeButton;
        juce::String nodeName;
        core::Ref<Node> node;
    };

    FiltersEditor();
    ~FiltersEditor() override;

    juce::String getPortHolderName() const override { return "FiltersEditor"; }
    void portsChanged() override;

    // RowsListener (the node's own rows)
    void rowsChanged (Rows*) override;
    void rowsRemoved (Rows*, const lube::IdSelection&) override {}
    void rowsAdded (Rows*, const lube::IdSelection&) override {}
    void rowChanged (Rows*, Row*, lube::Id) override {}
    // MultipleRowListener (every row of the input)
    void rowChanged (Row* row, lube::Id column, const lube::Value& value) override;

    void parentHierarchyChanged() override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    void tableColumnsChanged (juce::TableHeaderComponent*) override {}
    void tableColumnsResized (juce::TableHeaderComponent*) override {}
    void tableSortOrderChanged (juce::TableHeaderComponent* header) override;

    /** The node's rows, as the rows editor hands them in. */
    pipes::Input<RowsPort> rowsInput;
    /** The rows the table shows: searched, reduced and sorted. */
    pipes::Input<RowsPort> tableRowsPort;
    /** The rows a selection is made in: the node's rows. */
    pipes::Input<RowsPort> selectionRowsPort;

    Spotlight& getSpotlight() noexcept { return *spotlight; }
    Title& getTitle() noexcept { return *title; }
    ApplicationTitle& getApplicationTitle() noexcept { return *applicationTitle; }
    FiltersEditorToolBar& getToolBar() noexcept { return toolBar; }
    lube::LayoutBox& getFilterArea() noexcept { return filterArea; }
    SpotlightFilter& getSpotlightFilter() noexcept { return *spotlightFilter; }
    RowsSortByColumnsFilter& getSortFilter() noexcept { return *sortFilter; }
    RowsCountFilter& getCountFilter() noexcept { return *countFilter; }
    int getSortColumnId() const noexcept { return sortColumnId; }
    bool isAttached() const noexcept { return attached; }
    bool isPending() const noexcept { return pending; }
    /** Reads every port that leaves the stages, so that the stages pass the
        next change on; after new connections to the inputs. */
    void primeStages();

private:
    void stopListeningToRows();

    core::Ref<NodeRows> listenedRows;
    core::Ref<SpotlightFilter> spotlightFilter { new SpotlightFilter() };
    core::Ref<RowsCountFilter> countFilter { new RowsCountFilter() };
    core::Ref<RowsSortByColumnsFilter> sortFilter { new RowsSortByColumnsFilter() };
    core::Ref<FilteredRowsReducer> reducer { new FilteredRowsReducer() };
    lube::LayoutBox filterArea;
    FiltersEditorToolBar toolBar { *this };
    std::unique_ptr<Spotlight> spotlight;
    std::unique_ptr<Title> title;
    std::unique_ptr<ApplicationTitle> applicationTitle;
    int sortColumnId = 0;
    bool attached = false;
    bool pending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiltersEditor)
};
}
