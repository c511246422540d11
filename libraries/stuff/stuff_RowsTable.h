#pragma once

// The table model that lets the table editors show a list of rows.

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Node.h>

#include <lube/table/lube_Table.h>

#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <set>
#include <vector>

namespace stuff
{
/** One entry of the list that external player displays show while browsing. */
struct BrowseItem
{
    juce::String text;
    int flags = 0;
};

/** Shows the rows of its rows input: one table row per row, one column per
    column. Changes of single rows may be reported on any thread; they are
    gathered per row id and told on the message thread, in id order, once per
    message-loop turn. */
class RowsTable : public lube::Table, public pipes::PortHolder, public RowsListener
{
public:
    /** Colour ids of played rows; the collection's look-and-feel sets them. */
    enum PlayedColourIds
    {
        playedActiveHighlight = 0x2020010F,
        playedPassiveHighlight = 0x20200110,
        playedRowBackground = 0x2020010E,
        playedRowAlternateBackground = 0x20200111
    };

    RowsTable();
    ~RowsTable() override;

    pipes::Input<pipes::RefConnectionPort<Rows>> rowsInput;
    pipes::Input<pipes::RefConnectionPort<Node>> nodeInput;

    /** The rows shown: never null (an empty list without rows on the input). */
    Rows& getRows() const noexcept { return *current; }

    //==============================================================================
    lube::Index getNumRows() const override { return current->getSize(); }
    const lube::Columns& getColumns() const override { return current->getColumns(); }
    bool isRowAvailable (lube::Index row) const override;
    bool isRowFlagged (lube::Index row) const override;
    juce::Colour getRowBackgroundColour (lube::Index row, bool selected, bool focused, juce::LookAndFeel& lookAndFeel) const override;
    juce::Colour getCellTextColour (lube::Index row, juce::LookAndFeel& lookAndFeel) const override;
    bool isCellEditable (lube::Index row, lube::Id column) const override;
    bool setValue (lube::Index row, lube::Id column, const lube::Value& value) override;
    const lube::Value& getValue (lube::Index row, lube::Id column) const override;
    void getRowIds (const lube::IndexSelection& rows, lube::IdSelection& ids) const override;
    void getRowSelection (const lube::IdSelection& ids, lube::IndexSelection& rows) const override;

    /** Selections between the shown rows and the list beneath all views. */
    virtual void fromSourceIndices (const lube::IndexSelection& source, lube::IndexSelection& out) const;
    virtual void toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const;

    /** Fills the items around the current row (list mode) or the node's name
        and the current row's text (title mode); position is the wanted place
        of the current row in, its actual place out. */
    void fillBrowseItems (std::vector<BrowseItem>& items, int& position, lube::Index current, lube::Id column, bool titleMode);

    //==============================================================================
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "RowsTable"; }

    void rowsChanged (Rows*) override {}
    /** Rows that joined or left the list: the table is told at once on the
        message thread, else on its next turn. */
    void rowsRemoved (Rows*, const lube::IdSelection&) override { membershipChanged(); }
    void rowsAdded (Rows*, const lube::IdSelection&) override { membershipChanged(); }
    /** Any thread: the row's id waits for the next message-loop turn. */
    void rowChanged (Rows* rows, Row* row, lube::Id column) override;

    /** Reports the waiting row changes now (message thread). */
    void flushRowChanges();

private:
    class RowChangeAsyncNotifier : public juce::AsyncUpdater
    {
    public:
        explicit RowChangeAsyncNotifier (RowsTable& t) : table (t) {}
        ~RowChangeAsyncNotifier() override { cancelPendingUpdate(); }
        void add (uint64_t id);
        void handleAsyncUpdate() override;

    private:
        /** Sorts the ids from sorted on, merges them into the sorted unique
            ones before and drops repeats; merged is the working space. */
        static void compact (std::vector<uint64_t>& ids, size_t sorted, std::vector<uint64_t>& merged);

        RowsTable& table;
        juce::CriticalSection lock;
        // Ids as told: the first pendingSorted are sorted and unique. Every
        // vector keeps its capacity.
        std::vector<uint64_t> pending, pendingMerged, taken, takenMerged;
        size_t pendingSorted = 0;
        size_t compactAt = 4096;
        std::vector<int64_t> indices; // of the taken ids, in the current rows
    };

    void listenTo (Rows* rows);
    void membershipChanged();

    struct MembershipNotifier : public juce::AsyncUpdater
    {
        explicit MembershipNotifier (RowsTable& t) : table (t) {}
        ~MembershipNotifier() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override
        {
            table.handleUpdateNowIfNeeded();
            table.notifyRowsChanged();
        }
        RowsTable& table;
    };

    core::Ref<Rows> current;
    NodeRows* listened = nullptr;
    core::Ref<Rows> listenedHold;
    std::unique_ptr<RowChangeAsyncNotifier> notifier;
    MembershipNotifier membershipNotifier { *this };
};
}
