#pragma once

// Row filters: dataflow stages with a rows input and a rows output, which
// chain into pipelines between a node's rows and the table that shows them.
// The stages here sort by one column (by name, or as a table header says)
// and keep the rows of an id selection.

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_SortedRows.h>

#include <lube/selections/lube_IdSelectionPort.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <pipes/pipes_StringPort.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace stuff
{
using RowsPort = pipes::RefConnectionPort<Rows>;

/** Something with a rows input and a rows output: a stage or a pipeline. */
class RowsFilter
{
public:
    virtual ~RowsFilter() = default;
    virtual RowsPort* getInput() = 0;
    virtual RowsPort* getOutput() = 0;
};

/** A stage with its rows input and output. A change at the input makes it
    dirty; reading the output runs process(). */
class ConcreteRowsFilter : public RowsFilter, public pipes::Filter
{
public:
    ConcreteRowsFilter();
    ~ConcreteRowsFilter() override;

    RowsPort* getInput() override { return &rowsIn; }
    RowsPort* getOutput() override { return &rowsOut; }

    /** The output takes the input's rows (none without input). */
    void passThrough();

    pipes::Input<RowsPort> rowsIn { *this };
    pipes::Output<RowsPort> rowsOut { *this };
};

/** A chain of stages: reading the terminal port pulls the whole chain. The
    owner connects the first stage to rowsInput and terminal to the last. */
class RowsFilterPipeline : public RowsFilter
{
public:
    RowsFilterPipeline() = default;
    ~RowsFilterPipeline() override;

    RowsPort* getInput() override { return &rowsInput; }
    RowsPort* getOutput() override { return &terminal; }

    pipes::Input<RowsPort> rowsInput;
    pipes::Input<RowsPort> terminal;
};

/** The rows sorted by one named column. Passes its input on while switched
    off, without a column name, or with a name no property or none of the
    rows' columns bears. */
class RowsSortByColumnFilter : public ConcreteRowsFilter
{
public:
    RowsSortByColumnFilter();
    juce::String getFilterName() const override { return "RowsSortByColumnFilter"; }
    void process() override;

    pipes::Input<pipes::BoolPort> enabled { *this, true };
    pipes::Input<pipes::StringPort> columnName { *this };
    pipes::Input<pipes::BoolPort> ascending { *this, true };

protected:
    RowOrder order;
};

/** The sort of a table's header: its sort column (by property name) and
    direction; sort column 0 switches sorting off. */
class RowsSortByTableHeader : public RowsSortByColumnFilter, public juce::TableHeaderComponent::Listener
{
public:
    RowsSortByTableHeader();
    ~RowsSortByTableHeader() override;
    juce::String getFilterName() const override { return "RowsSortByTableHeader"; }

    /** Listens to the header (none: to nothing). */
    void setHeader (juce::TableHeaderComponent* header);
    juce::TableHeaderComponent* getHeader() const noexcept { return header.getComponent(); }

    /** Follows the header's sort; the same column and direction again
        change nothing. */
    void followHeader (juce::TableHeaderComponent& header);
    /** The same from a sort column id (0: none) and direction. */
    void followSort (int sortColumnId, bool forwards);
    /** The header's sort column as a property name; empty when none. */
    juce::String getHeaderSortColumnName() const;

    void tableColumnsChanged (juce::TableHeaderComponent*) override {}
    void tableColumnsResized (juce::TableHeaderComponent*) override {}
    void tableSortOrderChanged (juce::TableHeaderComponent* changed) override;

private:
    juce::Component::SafePointer<juce::TableHeaderComponent> header;
};

/** The rows whose ids are selected, in the input's order. */
class RowsIdFilter : public ConcreteRowsFilter
{
public:
    RowsIdFilter();
    juce::String getFilterName() const override { return "RowsIdFilter"; }
    void process() override;

    pipes::Input<lube::IdSelectionPort> ids { *this };
};
}
