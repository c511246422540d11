#pragma once

// The stages of the column browser: the distinct values of a column among
// rows, the selection in a list of those values turned into chosen values,
// the rows whose column value is chosen, and the chain of these for every
// browsed column.

#include <stuff/stuff_Rows.h>

#include <lube/table/lube_ColumnsView.h>
#include <lube/types/lube_ValuesPort.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <pipes/pipes_SelectionPort.h>
#include <pipes/pipes_StringPort.h>

#include <vector>

namespace stuff
{
using RowsPort = pipes::RefConnectionPort<Rows>;

/** The distinct values of a column over a list of rows. */
class ColumnValuesExtractor : public pipes::Filter
{
public:
    ColumnValuesExtractor();
    juce::String getFilterName() const override { return "ColumnValuesExtractor"; }
    void process() override;

    pipes::Input<pipes::StringPort> column { *this };
    pipes::Input<pipes::BoolPort> active { *this };
    pipes::Input<RowsPort> rows { *this };
    pipes::Input<pipes::BoolPort> withAll { *this };
    pipes::Input<pipes::BoolPort> skipEmpty { *this };
    pipes::Input<pipes::BoolPort> sorted { *this };
    pipes::Input<pipes::BoolPort> unique { *this };
    pipes::Output<lube::ValuesPort> values { *this };
};

/** Turns the selection in a list of entries into chosen values, and keeps
    the chosen values selected when the list changes. */
class ColumnValuesSelectionFilter : public pipes::Filter
{
public:
    ColumnValuesSelectionFilter();
    juce::String getFilterName() const override { return "ColumnValuesSelectionFilter"; }
    void portChanged (pipes::ConnectionPortBase* port) override;
    void process() override;

    pipes::Input<pipes::BoolPort> hasAllEntry { *this };
    pipes::Input<lube::ValuesPort> entries { *this };
    pipes::Input<pipes::SelectionPort> listSelection { *this };
    pipes::Input<pipes::IntPort> clickedEntry { *this };
    pipes::Output<pipes::BoolPort> allChosen { *this };
    pipes::Output<lube::ValuesPort> chosenValues { *this };
    pipes::Output<pipes::SelectionPort> shownSelection { *this };

private:
    void onUserSelection();
    void onEntriesChanged();
    void publishValues (const juce::SparseSet<int>& selection);

    juce::SparseSet<int> lastShown;
    lube::Values lastEntries;
    bool userChanged = false, firstUpdate = true, shownBefore = false;
};

/** The rows whose value in the column is among the chosen values. */
class RowsColumnFilter : public pipes::Filter
{
public:
    RowsColumnFilter();
    juce::String getFilterName() const override { return "RowsColumnFilter"; }
    void process() override;

    pipes::Input<RowsPort> rowsIn { *this };
    pipes::Output<RowsPort> rowsOut { *this };
    pipes::Input<pipes::BoolPort> enabled { *this };
    pipes::Input<pipes::BoolPort> allChosen { *this };
    pipes::Input<pipes::StringPort> columnName { *this };
    pipes::Input<lube::ValuesPort> chosenValues { *this };
};

/** One extractor, selection filter and column filter per visible column of
    a view, chained in view order. */
class ColumnNavigationPipeline
{
public:
    struct Stage
    {
        core::Ref<ColumnValuesExtractor> extractor;
        core::Ref<ColumnValuesSelectionFilter> selection;
        core::Ref<RowsColumnFilter> filter;
    };

    ColumnNavigationPipeline();
    ~ColumnNavigationPipeline();

    /** Rebuilds the stages from the view's visible columns (none: the
        terminal port takes the input). */
    void setInput (const core::Ref<lube::ColumnsView>& view);
    /** Moves one stage; the others keep their order. Answers the new position. */
    int moveStage (int from, int to);
    void clearStages();
    /** Whether a stage browses the column; its value list is computed again. */
    bool hasStage (const juce::String& columnName);

    int getNumStages() const noexcept { return (int) stages.size(); }
    Stage& getStage (int index) { return stages[(size_t) index]; }
    juce::String getColumnName (int index);

    pipes::Input<RowsPort> rowsInput;
    pipes::Input<pipes::BoolPort> enabled;
    pipes::Input<RowsPort> terminal;

private:
    void rewire();

    std::vector<Stage> stages;
};
}
