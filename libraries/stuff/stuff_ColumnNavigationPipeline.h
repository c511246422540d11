#pragma once

// The stages of the column browser: the distinct values of a column among
// rows, the selection in a list of those values turned into chosen values,
// the rows whose column value is chosen, and the chain of these for every
// browsed column.

#include <stuff/stuff_Rows.h>
#include <stuff/stuff_RowsFilter.h>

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

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace stuff
{
class NodeRows;

/** Where the rows of a view lie in a list below it: every position in
    order (the view is the list), or the list's position of each row of the
    view. */
struct RowPositions
{
    bool everyRow = true;
    int64_t numRows = 0;
    std::vector<uint32_t> positions;

    /** Follows filtered views down to the list; false when the view is
        neither the list nor filtered views over it. */
    bool find (const Rows* view, const Rows* list);
    int64_t size() const noexcept { return everyRow ? numRows : (int64_t) positions.size(); }
    int64_t operator[] (int64_t i) const noexcept { return everyRow ? i : (int64_t) positions[(size_t) i]; }
};

/** The distinct values of a column among rows, found in one pass: each row's
    value is reduced to its sort key (its type with the type's whole number,
    or the code points of its text as the type compares them, or nothing for
    a void value), and equal keys are joined by hashing. Two values join
    exactly when Value::compare finds them equal, and the groups sort in the
    order of Value::compare. A text seen before (the same type and the same
    characters) finds its group by its characters alone, so the sort text
    of a text is made once per distinct text, not once per row; a text whose
    storage was seen before (equal texts of one collection share theirs)
    finds it by the storage's address, without reading the characters. Remembers
    every row's group and whether its value is left out, so a selection of
    values narrows the rows, and the values of a view over the rows are
    listed, without reading the rows again. */
class ColumnValueGroups
{
public:
    static constexpr uint32_t noGroup = 0xffffffffu;

    ColumnValueGroups();
    ~ColumnValueGroups();

    /** Reads the column of every row. The first value of a group that is not
        left out becomes the group's value; with skipEmpty, defined values
        whose text is empty (or "\"\"") are left out. False, and nothing kept,
        when a value of the column has no sort key. */
    bool build (const core::Ref<Rows>& rows, lube::Id column, bool skipEmpty);

    /** The same, fed one value at a time (so that one pass reads several
        columns): begin, add for each position in order (false: a value has
        no sort key, and nothing is kept), then finish. */
    void begin (int64_t numRows, bool skipEmpty);
    bool add (int64_t position, const lube::Value& value);
    void finish (const core::Ref<Rows>& rows, lube::Id column);

    /** Whether the groups were built over these rows, as they are now. */
    bool isFor (const Rows* rows, lube::Id column) const;

    /** The values of the groups that kept one, in the order of Value::compare. */
    lube::Values getSortedValues() const;

    /** The same for the rows of a view over the rows: each listed group's
        value is its first member in the view that is not left out (with
        skipEmpty; else its first member). A value that is not the group's
        own is read from its row. */
    lube::Values getSortedValues (const RowPositions& view, bool skipEmpty) const;

    /** The group of a value equal to the given one; noGroup when none or
        when the value has no sort key. */
    uint32_t find (const lube::Value& value) const;

    int64_t getNumRows() const noexcept { return (int64_t) groupOfRow.size(); }
    uint32_t getGroupOfRow (int64_t position) const noexcept { return groupOfRow[(size_t) position]; }
    uint32_t getNumGroups() const noexcept { return (uint32_t) groups.size(); }
    /** The rows the groups were built over. */
    const Rows* getRows() const noexcept { return rows.get(); }

private:
    enum class Kind : uint8_t { empty, number, text };
    struct Key
    {
        const lube::Type* type = nullptr;
        Kind kind = Kind::empty;
        int64_t number = 0;
        const char* text = nullptr; // the sort text, UTF-8 (its byte order is the code points' order)
        uint32_t length = 0;
        uint64_t hash = 0;
    };
    struct Group
    {
        const lube::Type* type;
        Kind kind;
        int8_t leftOut; // -1 not known yet; for values that are not texts
        int64_t number;
        uint32_t textStart, textLength;
        uint64_t hash;
        uint32_t value;         // into values: the first member not left out; noGroup when none
        uint32_t firstValue;    // into values: the first member
        uint32_t valueText, firstText; // their texts seen (noGroup: not a text)
        int64_t valuePosition;  // their rows
        int64_t firstPosition;
    };
    struct Table;

    bool makeKey (const lube::Value& value, Key& key, std::vector<juce::juce_wchar>& codePoints, std::string& scratch) const;
    bool kindFits (const lube::Type* type, Kind kind);
    bool equal (const Group& group, const Key& key) const noexcept;
    uint32_t lookUp (const Key& key) const noexcept;
    uint32_t addGroup (const Key& key);
    uint32_t groupOf (const lube::Value& value);
    void clear();

    core::Ref<Rows> rows;
    lube::Id column;
    int64_t rowCount = 0;
    bool skipping = true;
    std::vector<uint32_t> groupOfRow;
    std::vector<uint8_t> leftOutRow;
    std::vector<uint32_t> textOfRow; // the text seen in each row (noGroup: not a text): equal texts, equal values
    std::vector<Group> groups;
    std::vector<uint32_t> order; // every group, in the order of Value::compare
    std::string texts;
    std::unique_ptr<Table> table;
    // The groups' values (a deque: never moved, so never copied again),
    // shown by the lists made of them; a new pass makes a new one.
    std::shared_ptr<std::deque<lube::Value>> values = std::make_shared<std::deque<lube::Value>>();
    std::vector<std::pair<const lube::Type*, Kind>> kinds;
};

/** The groups of the browsed columns over the rows that enter a pipeline,
    kept until those rows change: until the pipeline's input is set again or
    the list below tells of a change. Each column is read once, in the rows'
    own way, when a stage first asks for it; the other stages' columns not
    read yet are read then too. */
class ColumnGroupsCache : public core::RefCounted, private pipes::ConnectionPortBaseListener, private RowsListener
{
public:
    explicit ColumnGroupsCache (RowsPort& input);
    ~ColumnGroupsCache() override;

    /** The columns of the stages. */
    void setColumns (const std::vector<lube::Id>& columns);

    /** The rows that enter the pipeline (null when none). */
    core::Ref<Rows> getRows();

    /** The groups of the column over those rows; null when the column's
        values have no sort keys, or classify. */
    const ColumnValueGroups* get (lube::Id column);

    /** Counts the changes of the rows: a result made at the same count
        still holds. */
    uint64_t getGeneration() const noexcept { return generation; }

    /** Forgets one column's groups (they are read again when asked). */
    void drop (lube::Id column);
    /** Forgets everything. */
    void reset();
    /** The pipeline goes: its input is no longer heard. */
    void detach();

private:
    void portChanged (pipes::ConnectionPortBase*) override { reset(); }
    void portDeleted (pipes::ConnectionPortBase*) override;
    // The list below keeps being heard (and held) while it tells.
    void rowsChanged (Rows*) override { forget(); }
    void rowsRemoved (Rows*, const lube::IdSelection&) override { forget(); }
    void rowsAdded (Rows*, const lube::IdSelection&) override { forget(); }
    void rowChanged (Rows*, Row*, lube::Id changed) override { drop (changed); }
    void forget();
    void stopHearing();

    struct Entry
    {
        lube::Id column;
        bool read = false;
        std::unique_ptr<ColumnValueGroups> groups; // null once read: no groups
    };

    RowsPort* input = nullptr;
    core::Ref<Rows> base;
    NodeRows* heard = nullptr;
    std::vector<Entry> entries;
    uint64_t generation = 1;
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

    /** The groups of the last extraction over its own rows; null when it did
        not make them (a classifier, an unsorted list, a value without a sort
        key, or the shared groups of a pipeline were used). */
    const ColumnValueGroups* getGroups() const noexcept { return groupsValid ? &groups : nullptr; }

    /** The shared groups of the pipeline's rows: the values of views over
        those rows are listed from them (none: the rows are read). */
    void setGroupsCache (ColumnGroupsCache* cache) { shared = cache; }

private:
    bool listFromShared (const core::Ref<Rows>& source, lube::Id column, bool skipEmpty, lube::Values& list);

    ColumnValueGroups groups;
    bool groupsValid = false;
    core::Ref<ColumnGroupsCache> shared;

    // The last list made from the shared groups, and what it was made of.
    struct Made
    {
        core::Ref<Rows> rows;
        int64_t size = -1;
        uint64_t generation = 0;
        lube::Id column;
        bool skipEmpty = false;
        lube::Values list;
    } made;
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
class RowsColumnFilter : public ConcreteRowsFilter
{
public:
    RowsColumnFilter();
    juce::String getFilterName() const override { return "RowsColumnFilter"; }
    void process() override;

    pipes::Input<pipes::BoolPort> enabled { *this };
    pipes::Input<pipes::BoolPort> allChosen { *this };
    pipes::Input<pipes::StringPort> columnName { *this };
    pipes::Input<lube::ValuesPort> chosenValues { *this };

    /** The extractor over the same rows, whose groups narrow the rows
        without reading them again (none: every row is read). */
    void setExtractor (ColumnValuesExtractor* extractor) { groupsFrom = extractor; }
    /** The shared groups of the pipeline's rows, which narrow views over
        those rows without reading them. */
    void setGroupsCache (ColumnGroupsCache* cache) { shared = cache; }

private:
    static void filterByGroups (const ColumnValueGroups& groups, const RowPositions& rows, const lube::Values& chosen,
                                lube::IndexFilter& hidden);

    core::Ref<ColumnValuesExtractor> groupsFrom;
    core::Ref<ColumnGroupsCache> shared;

    // The last narrowed view made from the shared groups, and what it was
    // made of: the same choice over the same rows gives the same view.
    struct Made
    {
        core::Ref<Rows> source;
        int64_t size = -1;
        uint64_t generation = 0;
        lube::Id column;
        lube::Values chosen;
        core::Ref<Rows> view;
    } made;
};

/** One extractor, selection filter and column filter per visible column of
    a view, chained in view order. */
class ColumnNavigationPipeline : public RowsFilterPipeline
{
public:
    struct Stage
    {
        core::Ref<ColumnValuesExtractor> extractor;
        core::Ref<ColumnValuesSelectionFilter> selection;
        core::Ref<RowsColumnFilter> filter;
    };

    ColumnNavigationPipeline();
    ~ColumnNavigationPipeline() override;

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

    pipes::Input<pipes::BoolPort> enabled;

private:
    void rewire();

    std::vector<Stage> stages;
    core::Ref<ColumnGroupsCache> groupsCache;
};
}
