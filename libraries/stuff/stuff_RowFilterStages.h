#pragma once

// The general stages between a node and its table: the node's rows, their
// invalidation when rows come or go, the node's settings profile, rows by
// index selection, the Uri of selected rows, the snapshot, the count, the
// reduction of stacked filtered views, and the text search.

#include <stuff/stuff_CachedRows.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RowsFilter.h>
#include <stuff/stuff_UriPort.h>

#include <lube/selections/lube_IndexSelectionPort.h>
#include <pipes/pipes_StringArrayPort.h>

#include <juce_events/juce_events.h>

namespace stuff
{
using NodePort = pipes::RefConnectionPort<Node>;

/** The node's rows; none without a node. */
class ExtractNodeRows : public pipes::Filter
{
public:
    ExtractNodeRows();
    juce::String getFilterName() const override { return "ExtractNodeRows"; }
    void process() override;

    pipes::Input<NodePort> node { *this };
    pipes::Output<RowsPort> rows { *this };
};

/** Hands on its rows and marks everything after it for recomputation when
    rows are changed, added or removed (not when one row's value changes).
    Reports from another thread are handled on the message thread. */
class InvalidateRows : public pipes::Filter, private RowsListener, private juce::AsyncUpdater
{
public:
    InvalidateRows();
    ~InvalidateRows() override;
    juce::String getFilterName() const override { return "InvalidateRows"; }
    void process() override;

    pipes::Input<RowsPort> rowsIn { *this };
    pipes::Output<RowsPort> rowsOut { *this };

private:
    void rowsChanged (Rows*) override { invalidateSoon(); }
    void rowsRemoved (Rows*, const lube::IdSelection&) override { invalidateSoon(); }
    void rowsAdded (Rows*, const lube::IdSelection&) override { invalidateSoon(); }
    void rowChanged (Rows*, Row*, lube::Id) override {}
    void handleAsyncUpdate() override { rowsIn.trigger(); }
    void invalidateSoon();

    core::Ref<Rows> held;
    core::Ref<NodeRows> heard;
};

/** The name of the settings profile that the node command provider gives
    for the node; empty without a node. */
class NodeSettingsProfile : public pipes::Filter
{
public:
    NodeSettingsProfile();
    juce::String getFilterName() const override { return "NodeSettingsProfile"; }
    void process() override;

    pipes::Input<NodePort> node { *this };
    pipes::Output<pipes::StringPort> profile { *this };
};

/** The rows at the selected positions (the selection's own row count
    bounds it). */
class RowsIndexFilter : public ConcreteRowsFilter
{
public:
    RowsIndexFilter();
    juce::String getFilterName() const override { return "RowsIndexFilter"; }
    void process() override;

    pipes::Input<lube::IndexSelectionPort> selection { *this };
};

/** The node's Uri with a "# in" query of the selected positions; the null
    Uri over views, without rows or with nothing selected. */
class UriIndexFilter : public pipes::Filter
{
public:
    UriIndexFilter();
    juce::String getFilterName() const override { return "UriIndexFilter"; }
    void process() override;

    pipes::Input<RowsPort> rows { *this };
    pipes::Input<lube::IndexSelectionPort> selection { *this };
    pipes::Output<UriPort> uri { *this };
};

/** A snapshot of its input while enabled; its input itself otherwise. */
class RowsCacheFilter : public ConcreteRowsFilter
{
public:
    RowsCacheFilter();
    juce::String getFilterName() const override { return "RowsCacheFilter"; }
    void process() override;

    pipes::Input<pipes::BoolPort> enabled { *this, true };
};

/** The number of its rows in decimal digits; empty without rows. */
class RowsCountFilter : public pipes::Filter
{
public:
    RowsCountFilter();
    juce::String getFilterName() const override { return "RowsCountFilter"; }
    void process() override;

    pipes::Input<RowsPort> rows { *this };
    pipes::Output<pipes::StringPort> count { *this };
};

/** One filtered view over the list beneath a chain of filtered views,
    showing the same rows in the same order. */
class FilteredRowsReducer : public ConcreteRowsFilter
{
public:
    FilteredRowsReducer();
    juce::String getFilterName() const override { return "FilteredRowsReducer"; }
    void process() override;

    /** The filtered views from the rows down, outermost first. */
    static std::vector<const FilteredRows*> collectChain (const Rows* rows);
    /** The positions of the list beneath the innermost view that the
        outermost does not show. */
    static lube::IndexFilter composeFilters (const std::vector<const FilteredRows*>& chain);
};

/** The rows in which every word of the search text is found in one of the
    searched columns. Words split at blanks; text between double quotes is
    one word (quotes included); repeated words count once, letter case
    aside; "*" and "?" typed in a word are wildcards. */
class SpotlightFilter : public ConcreteRowsFilter
{
public:
    SpotlightFilter();
    juce::String getFilterName() const override { return "SpotlightFilter"; }
    void process() override;

    /** The words of a search text, trimmed, split and without repeats. */
    static juce::StringArray splitWords (const juce::String& text);
    /** "*" + word + "*" for each word, longest first. */
    static juce::StringArray makePatterns (const juce::StringArray& words);
    static bool compareLength (const juce::String& a, const juce::String& b) { return a.length() > b.length(); }
    /** Whether every pattern matches the presentation text of the row's
        value in one of the columns. */
    static bool matchesRow (const Row& row, const juce::StringArray& patterns, const std::vector<lube::Id>& columns);

    pipes::Input<pipes::StringPort> searchText { *this };
    pipes::Input<pipes::StringArrayPort> searchColumns { *this };
};
}
