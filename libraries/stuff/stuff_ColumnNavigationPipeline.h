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

#include <memory>
#include <vector>

namespace stuff
{
using RowsPort = pipes::RefConnectionPort<Rows>;

/** The distinct values of a column among rows, found in one pass: each row's
    value is reduced to its sort key (its type with the type's whole number,
    or the code points of its text as the type compares them, or nothing for
    a void value), and equal keys are joined by hashing. Two values join
    exactly when Value::compare finds them equal, and the groups sort in the
    order of Value::compare. Remembers every row's group, so a selection of
    values narrows the same rows without reading them again. */
class ColumnValueGroups
{
public:
    static constexpr uint32_t noGroup = 0xffffffffu;

    /** Reads the column of every row. The first value of a group that is not
        left out becomes the group's value; with skipEmpty, defined values
        whose text is empty (or "\"\"") are left out. False, and nothing kept,
        when a value of the column has no sort key. */
    bool build (const core::Ref<Rows>& rows, lube::Id column, bool skipEmpty);

    /** Whether the groups were built over these rows, as they are now. */
    bool isFor (const Rows* rows, lube::Id column) const;

    /** The values of the groups that kept one, in the order of Value::compare. */
    lube::Values getSortedValues() const;

    /** The group of a value equal to the given one; noGroup when none or
        when the value has no sort key. */
    uint32_t find (const lube::Value& value) const;

    int64_t getNumRows() const noexcept { return (int64_t) groupOfRow.size(); }
    uint32_t getGroupOfRow (int64_t position) const noexcept { return groupOfRow[(size_t) position]; }
    uint32_t getNumGroups() const noexcept { return (uint32_t) groups.size(); }

private:
    enum class Kind : uint8_t { empty, number, text };
    struct Key
    {
        const lube::Type* type = nullptr;
        Kind kind = Kind::empty;
        int64_t number = 0;
        const juce::juce_wchar* text = nullptr;
        uint32_t length = 0;
        size_t hash = 0;
    };
    struct Group
    {
        const lube::Type* type;
        Kind kind;
        int64_t number;
        uint32_t textStart, textLength;
        size_t hash;
        std::unique_ptr<lube::Value> value; // none while every member was left out
    };

    bool makeKey (const lube::Value& value, Key& key, std::vector<juce::juce_wchar>& scratch) const;
    bool kindFits (const lube::Type* type, Kind kind);
    bool equal (const Group& group, const Key& key) const noexcept;
    uint32_t lookUp (const Key& key) const noexcept;
    void place (uint32_t group) noexcept;
    void grow();
    void clear();

    core::Ref<Rows> rows;
    lube::Id column;
    int64_t rowCount = 0;
    std::vector<uint32_t> groupOfRow;
    std::vector<Group> groups;
    std::vector<juce::juce_wchar> texts;
    std::vector<uint32_t> slots; // group + 1, 0 for a free slot; a power of two long
    std::vector<std::pair<const lube::Type*, Kind>> kinds;
};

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

    /** The groups of the last extraction; null when it did not use them
        (a classifier, an unsorted list, a value without a sort key). */
    const ColumnValueGroups* getGroups() const noexcept { return groupsValid ? &groups : nullptr; }

private:
    ColumnValueGroups groups;
    bool groupsValid = false;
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

    /** The extractor over the same rows, whose groups narrow the rows
        without reading them again (none: every row is read). */
    void setExtractor (ColumnValuesExtractor* extractor) { groupsFrom = extractor; }

private:
    void filterByGroups (const ColumnValueGroups& groups, const lube::Values& chosen, lube::IndexFilter& hidden) const;

    core::Ref<ColumnValuesExtractor> groupsFrom;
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
