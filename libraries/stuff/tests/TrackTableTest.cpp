#include "StuffTestModel.h"

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_SortedRows.h>
#include <stuff/stuff_TableEditor.h>
#include <stuff/stuff_TableHeaderColumnsView.h>

#include <lube/objects/lube_PropertyNames.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace stuff;
using namespace stuff::test;

namespace
{
constexpr uint64_t orderColumn = countColumn; // the manual order of the list
constexpr uint64_t tableArtistColumn = 4;

class PlayableRow : public TestRow
{
public:
    using TestRow::TestRow;
    bool isPlayed() const override { return played; }
    bool played = false;
};

/** A list with a manual order in column 2 and an artist in column 4. */
class PlaylistRows : public TestRows
{
public:
    using TestRows::TestRows;
    lube::Id getOrderColumn() const override { return hasOrder ? lube::Id (orderColumn) : lube::Id(); }
    void fillColumns (lube::Columns& columnsToUse) const override
    {
        TestRows::fillColumns (columnsToUse);
        columnsToUse.add (tableArtistColumn, lube::Value (juce::String()));
    }
    PlayableRow* addTrack (uint64_t id, const juce::String& title, int position, const juce::String& artist = {})
    {
        auto* row = new PlayableRow (this, id, title);
        row->storeValue (orderColumn, lube::Value (position));
        row->storeValue (tableArtistColumn, lube::Value (artist));
        indexRow (row);
        return row;
    }
    bool hasOrder = true;
};

class ListNode : public TestNode
{
public:
    using TestNode::TestNode;
    core::Ref<Rows> createRows() override { return core::Ref<Rows> (new PlaylistRows (this)); }
};

/** Re-sorts the shown rows when the header's sort changes, as the rows
    editor's sorting view does. */
struct SortFollower : juce::TableHeaderComponent::Listener
{
    SortFollower (juce::TableHeaderComponent& h, pipes::RefConnectionPort<Rows>& p, Rows* b) : header (h), port (p), base (b)
    {
        header.addListener (this);
    }
    ~SortFollower() override { header.removeListener (this); }
    void tableColumnsChanged (juce::TableHeaderComponent*) override {}
    void tableColumnsResized (juce::TableHeaderComponent*) override {}
    void tableSortOrderChanged (juce::TableHeaderComponent*) override { apply(); }
    void apply()
    {
        const auto column = header.getSortColumnId();
        if (column == 0)
            port.setReference (base.get());
        else
            port.setReference (new SortedRows (base.get(), lube::Id ((uint64_t) column), header.isSortedForwards()));
    }
    juce::TableHeaderComponent& header;
    pipes::RefConnectionPort<Rows>& port;
    core::Ref<Rows> base;
};

struct RecordingRowsProvider : SingleRowsCommandProvider
{
    struct Asked
    {
        juce::String uri;
        juce::ModifierKeys mods;
    };
    std::unique_ptr<lube::Command> createRemoveCommand (const Uri& uri, const juce::ModifierKeys& mods) override
    {
        asked->push_back ({ uri.toString(), mods });
        return nullptr;
    }
    std::vector<Asked>* asked;
};

struct RecordingNodeProvider : NodeCommandProvider
{
    std::unique_ptr<lube::Command> getDropCommand (Node* target, const juce::String& dropped, int flags, int position) override
    {
        drops.push_back ({ target, dropped, flags, position });
        return nullptr;
    }
    bool offers = true;
    struct Drop
    {
        Node* target;
        juce::String text;
        int flags, position;
    };
    std::vector<Drop> drops;
};

struct TrackTable : testing::Test
{
    TrackTable()
    {
        static int counter = 0;
        name = "tracktable-scheme-" + juce::String (++counter);
        scheme = new TestScheme (name);
        scheme->onCreate = [] (TestRepository& r) { r.root->addChild (new ListNode (&r, "List"), false); };
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        // The browser keeps the repository open (and its nodes' Uris valid).
        browser->cd (Uri (name + "://" + "/List"));
        node = browser->getCurrentNode();
        rows = dynamic_cast<PlaylistRows*> (node->getRows().get());

        const char* titles[] = { "Zebra", "Abba Gold", "Absolute", "Foo  Bar", "Beta", "Alpha", "Gamma", "Delta", "Omega", "Kappa" };
        for (int i = 0; i < 10; ++i)
            rows->addTrack ((uint64_t) (i + 1), titles[i], i + 1, i % 2 == 0 ? "Ann" : "Bob");

        auto* names = lube::PropertyNames::getInstance();
        names->add ("title", titleColumn);
        names->add ("trackOrder", orderColumn);
        names->add ("artist", tableArtistColumn);
        registerColumnKinds();

        view = new lube::ColumnsView();
        view->addColumn (std::make_unique<TableHeaderColumn> (titleColumn, "Title", 120, true, "Title"));
        view->addColumn (std::make_unique<TableHeaderColumn> (orderColumn, "Track Order", 60, true, "#"));
        view->addColumn (std::make_unique<TableHeaderColumn> (tableArtistColumn, "Artist", 100, true, "Artist"));

        editor.setSize (400, 300);
        rowsTable = new RowsTable();
        rowsTable->rowsInput.connect (&rowsSource, false);
        editor.setTable (rowsTable.get());
        columns = std::make_unique<TableHeaderColumnsView> (editor);
        columns->columnsViewInput.connect (&viewSource, false);
        window = std::make_unique<tandro::test::TestWindow> (editor);
        follower = std::make_unique<SortFollower> (editor.getHeader(), rowsSource, rows.get());
        viewSource.setReference (view.get());
        rowsSource.setReference (rows.get());
        settle();
    }

    ~TrackTable() override
    {
        follower.reset();
        columns.reset();
        editor.setTable (nullptr);
        RowsCommandProvider::setInstance (nullptr);
        NodeCommandProvider::setInstance (nullptr);
    }

    void settle() { tandro::test::runPendingMessages (3); }

    juce::String titleAt (int viewRow) const { return rowsTable->getValue (viewRow, titleColumn).getPresentationText(); }

    std::vector<int64_t> selected() const
    {
        std::vector<int64_t> out;
        for (int64_t r = 0; r < editor.getSelection().getSize().get(); ++r)
            if (editor.getSelection().contains (r))
                out.push_back (r);
        return out;
    }

    std::vector<int> orderValues() const
    {
        std::vector<int> out;
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            out.push_back ((int) rows->getRow (i)->getValue (orderColumn).getNumeric());
        return out;
    }

    void sortBy (uint64_t column, bool forwards)
    {
        editor.getHeader().setSortColumnId ((int) column, forwards);
        settle();
    }

    void select (std::initializer_list<int64_t> viewRows)
    {
        lube::IndexSelection s (rowsTable->getNumRows());
        for (auto r : viewRows)
            s.add (r);
        // As after a click: a current cell on the first row, then the rows.
        editor.setCurrentCell ({ *viewRows.begin(), lube::Id (titleColumn) });
        if (&editor.getState() != &lube::TableEditor::rowSelectionState())
            editor.goToState (lube::TableEditor::rowSelectionState());
        editor.setSelection (s);
    }

    bool press (juce::juce_wchar c, juce::ModifierKeys mods = {}) { return editor.keyPressed (juce::KeyPress ((int) c, mods, c)); }

    juce::String name;
    core::Ref<TestScheme> scheme;
    core::Ref<Browser> browser { new Browser() };
    core::Ref<Node> node;
    core::Ref<PlaylistRows> rows;
    core::Ref<lube::ColumnsView> view;
    pipes::RefConnectionPort<Rows> rowsSource;
    pipes::RefConnectionPort<lube::ColumnsView> viewSource;
    stuff::TableEditor editor;
    core::Ref<RowsTable> rowsTable;
    std::unique_ptr<TableHeaderColumnsView> columns;
    std::unique_ptr<tandro::test::TestWindow> window;
    std::unique_ptr<SortFollower> follower;
};

TEST_F (TrackTable, ShowsRowsAndCellTextsThroughTheModel)
{
    EXPECT_EQ (editor.getHeader().getHeight(), 25);
    EXPECT_EQ (editor.getNumRows(), 10);
    EXPECT_EQ (rowsTable->getNumColumns(), lube::Index (3));
    EXPECT_EQ (titleAt (3), "Foo  Bar");
    EXPECT_EQ (rowsTable->getRowId (4), lube::Id (5));
    EXPECT_TRUE (rowsTable->getValue (99, titleColumn).isVoid());
    EXPECT_TRUE (editor.isReady());
    EXPECT_EQ (editor.getHeader().getNumColumns (true), 3);
    EXPECT_EQ (editor.getHeader().getColumnName ((int) orderColumn), "Track Order");
    EXPECT_EQ (editor.getHeader().getColumnWidth ((int) titleColumn), 120);

    // Played rows: their own background ids and grey text.
    auto& lf = editor.getLookAndFeel();
    lf.setColour (RowsTable::playedRowAlternateBackground, juce::Colours::red);
    lf.setColour (RowsTable::playedActiveHighlight, juce::Colours::green);
    dynamic_cast<PlayableRow*> (rows->getRow (3).get())->played = true;
    EXPECT_EQ (rowsTable->getRowBackgroundColour (3, false, false, lf), juce::Colours::red);
    EXPECT_EQ (rowsTable->getRowBackgroundColour (3, true, true, lf), juce::Colours::green);
    EXPECT_EQ (rowsTable->getCellTextColour (3, lf), juce::Colour (0xFF808080u));
    EXPECT_EQ (rowsTable->getRowBackgroundColour (2, false, false, lf), lf.findColour (lube::TableColourIds::rowBackground));
    EXPECT_EQ (rowsTable->getRowBackgroundColour (50, false, false, lf), juce::Colours::transparentBlack);

    // No rows on the input: an empty list, never none.
    rowsSource.setReference (nullptr);
    settle();
    EXPECT_EQ (rowsTable->getNumRows(), lube::Index (0));
    EXPECT_FALSE (editor.isReady());
}

TEST_F (TrackTable, HeaderClicksReSortThroughASortedView)
{
    tandro::test::PeerInput input (editor);
    const auto titleX = editor.getHeader().getColumnPosition (0).getCentreX();
    input.click ({ titleX, 10 });
    settle();
    ASSERT_EQ (editor.getSortColumn(), lube::Id (titleColumn));
    EXPECT_TRUE (editor.getHeader().isSortedForwards());
    EXPECT_EQ (titleAt (0), "Abba Gold");
    EXPECT_EQ (view->getSortId(), lube::Id (titleColumn)) << "the sort went into the columns view";

    input.click ({ titleX, 10 });
    settle();
    EXPECT_FALSE (editor.getHeader().isSortedForwards());
    EXPECT_EQ (titleAt (0), "Zebra");
    EXPECT_FALSE (view->isSortForwards());
}

TEST_F (TrackTable, ClicksSelectAndTheSelectionLeavesInSourceIndices)
{
    sortBy (titleColumn, true); // Abba Gold, absolute, Alpha, Beta, Delta, Foo  Bar, Gamma, Kappa, Omega, Zebra
    tandro::test::PeerInput input (editor);
    auto centre = [this] (int row) { return juce::Point<int> (60, editor.getHeader().getHeight() + row * 16 + 8); };
    input.click (centre (0));
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 0 }));
    EXPECT_TRUE (editor.getSourceSelection().contains (1)) << "Abba Gold is source row 1";

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    input.click (centre (2));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 0, 1, 2 }));
    const auto published = editor.selectedRowsPort.getValue();
    EXPECT_EQ (published.getNumSelected(), lube::Index (3));
    EXPECT_TRUE (published.contains (1) && published.contains (2) && published.contains (5));

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::ctrlModifier;
    input.click (centre (1));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 0, 2 }));
    EXPECT_EQ (editor.getNumSelectedRows(), 2) << "the list box mirrors the editor";

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (editor.cursorRowPort.getValue().getFirst(), lube::Index (4)) << "the cursor moved to Beta";
}

TEST_F (TrackTable, TypeToFindSelectsTheFirstTitleBeginningWithTheTypedLetters)
{
    EXPECT_FALSE (press ('a')) << "no sort column: the key is not used";
    sortBy (titleColumn, true);

    EXPECT_TRUE (press ('a'));
    EXPECT_TRUE (press ('b'));
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 0 }));
    EXPECT_EQ (titleAt (0), "Abba Gold");
    EXPECT_TRUE (press ('s'));
    EXPECT_EQ (titleAt (selected().front()), "Absolute") << "caseless, begins with abs";

    EXPECT_TRUE (press ('q')) << "no match: used, selection kept";
    EXPECT_EQ (titleAt (selected().front()), "Absolute");

    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([this] { return editor.getTypedText().isEmpty(); }, 2000));
    for (auto c : juce::String ("foo bar"))
        EXPECT_TRUE (press (c));
    EXPECT_EQ (editor.getTypedText(), "foo bar");
    EXPECT_EQ (titleAt (selected().front()), "Foo  Bar");

    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([this] { return editor.getTypedText().isEmpty(); }, 2000));
    EXPECT_FALSE (press (' ')) << "a Space that begins nothing is passed on";
    EXPECT_FALSE (press ('a', juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::F3Key)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
}

TEST_F (TrackTable, DeleteAndBackspaceAskForARemoveCommand)
{
    std::vector<RecordingRowsProvider::Asked> asked;
    core::Ref<RowsCommandProvider> provider (new RowsCommandProvider());
    auto recording = std::make_unique<RecordingRowsProvider>();
    recording->asked = &asked;
    provider->addProvider (std::move (recording));
    RowsCommandProvider::setInstance (provider.get());

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey))) << "nothing selected: used";
    EXPECT_TRUE (asked.empty());

    select ({ 2 });
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_TRUE (asked.empty());
    // Taken before the key: the removed row leaves the table at once.
    const auto selectionUri = editor.getSelectionUri().toString();
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, ctrl, 0)));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (rows->getSize(), lube::Index (9)) << "no sub-provider offered one: the fallback removed the row";
    EXPECT_TRUE (asked[0].mods.isCtrlDown());
    EXPECT_EQ (asked[0].uri, selectionUri);
    EXPECT_TRUE (asked[0].uri.contains ("/List?")) << asked[0].uri;

    RowsCommandProvider::setInstance (new RowsCommandProvider());
    select ({ 0 });
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (rows->getSize(), lube::Index (8));
    EXPECT_EQ (rowsTable->getNumRows(), lube::Index (8));
}

TEST_F (TrackTable, DraggingRowsReordersAndRenumbers)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> moved;
        int64_t target;
        bool forwards;
        std::vector<juce::String> titles; // in the new order
    };
    const Case cases[] = {
        { "rows 2 and 3 onto 6 land after it", { 2, 3 }, 6, true,
          { "Zebra", "Abba Gold", "Beta", "Alpha", "Gamma", "Absolute", "Foo  Bar", "Delta", "Omega", "Kappa" } },
        { "row 6 onto 2 lands before it", { 6 }, 2, true,
          { "Zebra", "Abba Gold", "Gamma", "Absolute", "Foo  Bar", "Beta", "Alpha", "Delta", "Omega", "Kappa" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int64_t i = 0; i < 10; ++i)
            rows->getRow (i)->setValue (orderColumn, lube::Value ((int) i + 1));
        editor.getHeader().setSortColumnId (0, true);
        rowsSource.setReference (rows.get());
        settle();

        lube::IndexSelection moved (10);
        for (auto r : c.moved)
            moved.add (r);
        editor.moveRows (moved, c.target);
        settle();
        EXPECT_EQ (editor.getSortColumn(), lube::Id (orderColumn)) << "sorted by the order column, forwards";
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (titleAt (i), c.titles[(size_t) i]) << i;
    }

    // Backwards by the order column: n .. 1.
    sortBy (orderColumn, false);
    lube::IndexSelection none (10);
    editor.moveRows (none, 0);
    settle();
    auto order = orderValues();
    std::sort (order.begin(), order.end());
    EXPECT_EQ (order, std::vector<int> ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_EQ ((int) rowsTable->getValue (0, orderColumn).getNumeric(), 10);
}

TEST_F (TrackTable, ReorderingIsAcceptedOnlyForTheOrderColumnAndDropsKeepTheSelection)
{
    juce::DragAndDropTarget::SourceDetails internal ({}, &editor, {});
    EXPECT_TRUE (editor.isInterestedInDragSource (internal)) << "no sort column";
    sortBy (orderColumn, true);
    EXPECT_TRUE (editor.isInterestedInDragSource (internal));
    sortBy (tableArtistColumn, true);
    EXPECT_FALSE (editor.isInterestedInDragSource (internal)) << "sorted by another column";
    rows->hasOrder = false;
    sortBy (0, true);
    EXPECT_FALSE (editor.isInterestedInDragSource (internal)) << "no order column";
    rows->hasOrder = true;

    // A real drop: rows 2 and 3 dropped over row 6 stay selected at their new places.
    select ({ 2, 3 });
    const auto key = editor.getDragDescription();
    EXPECT_EQ (uriOfValue (DragAndDropDataPool::instance().get (key)).toString(), editor.getSelectionUri().toString());
    const juce::DragAndDropTarget::SourceDetails drop (key, &editor, { 50, 25 + 6 * 16 + 8 });
    editor.itemDragMove (drop);
    EXPECT_TRUE (editor.isDropLineVisible());
    editor.itemDropped (drop);
    settle();
    EXPECT_FALSE (editor.isDropLineVisible());
    EXPECT_EQ (titleAt (5), "Absolute");
    EXPECT_EQ (titleAt (6), "Foo  Bar");
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 5, 6 }));

    // Dropped over the header: to the top.
    EXPECT_EQ (editor.dropTargetRow ({ 50, 5 }), lube::Index (0));
    EXPECT_EQ (editor.dropTargetRow ({ 50, 290 }), lube::Index (9));
}

TEST_F (TrackTable, DropsFromElsewhereGoToTheNodeProviderWith16)
{
    core::Ref<RecordingNodeProvider> provider (new RecordingNodeProvider());
    NodeCommandProvider::setInstance (provider.get());
    juce::Label other;
    const juce::DragAndDropTarget::SourceDetails drop ("some-key", &other, { 10, 40 });
    editor.isInterestedInDragSource (drop);
    editor.itemDropped (drop);
    ASSERT_EQ (provider->drops.size(), 2u);
    EXPECT_EQ (provider->drops[1].target, node.get());
    EXPECT_EQ (provider->drops[1].text, "some-key");
    EXPECT_EQ (provider->drops[1].flags, 16);
    EXPECT_EQ (provider->drops[1].position, -1);
}

TEST_F (TrackTable, RowChangesAreCoalescedPerIdAndToldInIdOrder)
{
    struct Heard : lube::TableListener
    {
        void rowsChanged (lube::Table*) override { ++all; }
        void rowChanged (lube::Table*, lube::Index row) override { indices.push_back (row.get()); }
        void cellChanged (lube::Table*, lube::Index, lube::Id) override {}
        std::vector<int64_t> indices;
        int all = 0;
    } heard;
    rowsTable->addListener (&heard);

    for (int i = 0; i < 10; ++i)
        rows->getRowById (4)->setValue (tableArtistColumn, lube::Value ("Name " + juce::String (i)));
    settle();
    EXPECT_EQ (heard.indices, std::vector<int64_t> ({ 3 }));

    heard.indices.clear();
    for (uint64_t id : { 7u, 3u, 5u })
        rows->getRowById (id)->setValue (tableArtistColumn, lube::Value ("x"));
    settle();
    EXPECT_EQ (heard.indices, std::vector<int64_t> ({ 2, 4, 6 }));

    // Reported from a worker thread: still told on the message thread.
    heard.indices.clear();
    std::thread worker ([this] {
        for (int i = 0; i < 100; ++i)
            rowsTable->rowChanged (rows.get(), rows->getRowById (8).get(), tableArtistColumn);
    });
    worker.join();
    settle();
    EXPECT_EQ (heard.indices, std::vector<int64_t> ({ 7 }));

    // A row removed before the update: the invalid index.
    heard.indices.clear();
    core::Ref<Row> doomed = rows->getRowById (2);
    doomed->setValue (tableArtistColumn, lube::Value ("gone"));
    rows->removeRow (doomed.get(), false);
    rowsTable->flushRowChanges();
    EXPECT_EQ (heard.indices, std::vector<int64_t> ({ -1 }));

    // New rows on the input: one rows-changed notification.
    heard.all = 0;
    rowsSource.setReference (rows.get());
    settle();
    EXPECT_EQ (heard.all, 1);
    rowsTable->removeListener (&heard);
}

TEST_F (TrackTable, RowsThatJoinOrLeaveTheListShowWithoutChoosingItAgain)
{
    struct Heard : lube::TableListener
    {
        void rowsChanged (lube::Table*) override { ++all; }
        void rowChanged (lube::Table*, lube::Index) override {}
        void cellChanged (lube::Table*, lube::Index, lube::Id) override {}
        int all = 0;
    } heard;
    rowsTable->addListener (&heard);
    rows->acceptsRows = true;
    ASSERT_EQ (rowsTable->getNumRows().get(), 10);

    // Added on the message thread, as an import's transfer adds them: told at once.
    rows->insertRow (new PlayableRow (rows.get(), 11, "Imported"), true);
    EXPECT_EQ (heard.all, 1);
    EXPECT_EQ (rowsTable->getNumRows().get(), 11);
    EXPECT_EQ (editor.getNumRows(), 11);
    EXPECT_EQ (titleAt (10), "Imported");

    // Told from a worker thread: on the next turn of the message loop.
    std::thread worker ([this] { rowsTable->rowsAdded (rows.get(), lube::IdSelection()); });
    worker.join();
    EXPECT_EQ (heard.all, 1);
    settle();
    EXPECT_EQ (heard.all, 2);

    rows->removeRow (rows->getRowById (11).get(), true);
    EXPECT_EQ (heard.all, 3);
    EXPECT_EQ (editor.getNumRows(), 10);

    // A change of the list without rows joining or leaving it keeps the table as it is.
    rows->notifyChanged();
    EXPECT_EQ (heard.all, 3);
    rowsTable->removeListener (&heard);
}

TEST_F (TrackTable, BrowseItemsAroundTheCurrentRow)
{
    for (uint64_t id = 11; id <= 100; ++id)
        rows->addTrack (id, "Track " + juce::String (id), (int) id);
    rowsSource.setReference (rows.get());
    settle();

    struct Case
    {
        int current, wanted;
        int firstRow, position;
    };
    for (auto c : { Case { 50, 2, 48, 2 }, Case { 1, 2, 0, 1 }, Case { 99, 2, 95, 4 } })
    {
        SCOPED_TRACE (c.current);
        std::vector<BrowseItem> items (5);
        int position = c.wanted;
        rowsTable->fillBrowseItems (items, position, c.current, titleColumn, false);
        EXPECT_EQ (position, c.position);
        EXPECT_EQ (items[0].text, titleAt (c.firstRow));
        EXPECT_EQ (items[4].text, titleAt (c.firstRow + 4));
        EXPECT_EQ (items[0].flags, 0x40);
    }

    std::vector<BrowseItem> title (3);
    int position = 0;
    rowsTable->nodeInput.setReference (node.get());
    rowsTable->fillBrowseItems (title, position, 3, titleColumn, true);
    EXPECT_EQ (title[0].text, "List");
    EXPECT_EQ (title[1].text, "Foo  Bar");
    EXPECT_TRUE (title[2].text.isEmpty());
    position = 0;
    rowsTable->fillBrowseItems (title, position, lube::Index (-1), titleColumn, false);
    EXPECT_EQ (position, -1);
}

TEST_F (TrackTable, FewRowsFillOnlyTheirBrowseItems)
{
    for (uint64_t id = 4; id <= 10; ++id)
        rows->removeRow (rows->getRowById (id).get(), false);
    rowsSource.setReference (rows.get());
    settle();
    std::vector<BrowseItem> items (5);
    items[3].text = "untouched";
    int position = 2;
    rowsTable->fillBrowseItems (items, position, 1, titleColumn, false);
    EXPECT_EQ (items[2].text, "Absolute");
    EXPECT_EQ (items[3].text, "untouched");
    EXPECT_EQ (position, 1);
}

juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();
    return nullptr;
}

std::vector<juce::String> itemTexts (juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.push_back (it.getItem().isSectionHeader ? "[" + it.getItem().text + "]"
                                                      : it.getItem().isSeparator ? "-" : it.getItem().text);
    return texts;
}

TEST_F (TrackTable, HeaderMenuOffersRenumberOnlyOnTheSortColumn)
{
    auto& header = editor.getEditorHeader();
    editor.setAutoSizeMenuOptionShown (true);
    sortBy (titleColumn, false);

    juce::PopupMenu onOther;
    header.addMenuItems (onOther, (int) tableArtistColumn);
    EXPECT_EQ (findItem (onOther, TableEditorHeader::renumberItem), nullptr);

    juce::PopupMenu onSort;
    header.addMenuItems (onSort, (int) titleColumn);
    EXPECT_EQ (itemTexts (onSort), std::vector<juce::String> ({ "Renumber Track Order", "-", "Auto-size this column", "Auto-size all columns",
                                                                "Default", "-", "[Visible Properties]", "Artist", "Title",
                                                                "Track Order (#)" }));
    EXPECT_FALSE (findItem (onSort, (int) titleColumn)->isEnabled) << "the sort column cannot be hidden";
    EXPECT_TRUE (findItem (onSort, (int) tableArtistColumn)->isEnabled);
    EXPECT_TRUE (findItem (onSort, (int) tableArtistColumn)->isTicked);
    ASSERT_NE (header.getRenumberCommand(), nullptr);
    EXPECT_EQ (header.getRenumberCommand()->getColumn(), lube::Id (titleColumn));
    EXPECT_FALSE (header.getRenumberCommand()->isAscending());

    // Renumbering in the header's order: Zebra first.
    header.reactToMenuItem (TableEditorHeader::renumberItem, (int) titleColumn);

    EXPECT_EQ ((int) rows->getRowById (1)->getValue (orderColumn).getNumeric(), 1);
    EXPECT_EQ ((int) rows->getRowById (2)->getValue (orderColumn).getNumeric(), 10) << "Abba Gold last";

    // Toggling a column's visibility through the menu.
    header.reactToMenuItem ((int) tableArtistColumn, 0);
    EXPECT_FALSE (header.isColumnVisible ((int) tableArtistColumn));
    header.reactToMenuItem ((int) tableArtistColumn, 0);
    EXPECT_TRUE (header.isColumnVisible ((int) tableArtistColumn));

    juce::PopupMenu clickedNowhere;
    header.addMenuItems (clickedNowhere, 0);
    EXPECT_FALSE (findItem (clickedNowhere, lube::TableEditorHeader::autoSizeColumnItem)->isEnabled);

    // A list without an order column offers no renumbering.
    rows->hasOrder = false;
    juce::PopupMenu unordered;
    header.addMenuItems (unordered, (int) titleColumn);
    EXPECT_EQ (findItem (unordered, TableEditorHeader::renumberItem), nullptr);
}

TEST_F (TrackTable, HeaderColumnsViewWritesTheUsersChangesBack)
{
    struct Heard : lube::ColumnsViewListener
    {
        void columnsChanged (lube::ColumnsView*) override { ++changes; }
        void resetToDefault (lube::ColumnsView*) override { ++resets; }
        int changes = 0, resets = 0;
    } heard;
    columns->addColumnsViewListener (&heard);
    editor.getEditorHeader().addColumnsViewListener (&heard);

    auto& header = editor.getHeader();
    header.setColumnWidth ((int) tableArtistColumn, 150);
    header.moveColumn ((int) tableArtistColumn, 0);
    settle();
    EXPECT_EQ (heard.changes, 1);
    EXPECT_EQ (view->getColumnIds(), std::vector<lube::Id> ({ tableArtistColumn, titleColumn, orderColumn }));
    EXPECT_EQ (ColumnsViewRef (view).getHeaderSize (tableArtistColumn), 150);

    editor.getEditorHeader().reactToMenuItem (TableEditorHeader::defaultItem, 0);
    EXPECT_EQ (heard.resets, 1);

    // A column the header lacks comes with width 100 and minimum 30.
    core::Ref<lube::ColumnsView> wider (new lube::ColumnsView());
    wider->assign (*view);
    auto extra = std::make_unique<TableHeaderColumn> (7, "Seven", 0, true);
    extra->headerResizable = false;
    wider->addColumn (std::move (extra));
    viewSource.setReference (wider.get());
    settle();
    EXPECT_EQ (header.getColumnWidth (7), 100);
    EXPECT_EQ (header.getIndexOfColumnId (7, false), 3);
    header.setColumnWidth (7, 10);
    EXPECT_EQ (header.getColumnWidth (7), 30) << "the minimum width";

    columns->removeColumnsViewListener (&heard);
    editor.getEditorHeader().removeColumnsViewListener (&heard);
}

TEST_F (TrackTable, SelectionsAreRestoredWhenRowsChange)
{
    sortBy (titleColumn, true);
    select ({ 3, 4 }); // Beta (source 4) and Delta (source 7)
    rowsSource.setReference (new SortedRows (rows.get(), titleColumn, false));
    settle();
    EXPECT_EQ (titleAt (selected().front()), "Delta") << "same source rows, other places";
    EXPECT_EQ (selected().size(), 2u);

    rows->addTrack (11, "New", 11);
    follower->apply();
    settle();
    EXPECT_EQ (selected().size(), 1u) << "the count changed: only the first stays";
    EXPECT_EQ (editor.getSourceSelection().getFirst(), lube::Index (4));
}

TEST (ColumnKinds, DefaultsAttributesAndAbsentIds)
{
    registerColumnKinds();
    auto xml = juce::parseXML ("<ColumnsView class=\"TableHeaderColumn\"><c id=\"title\" label=\"Title\"/></ColumnsView>");
    lube::PropertyNames::getInstance()->add ("title", titleColumn);
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    view->fromXml (*xml, lube::ViewableColumnFactory::getInstance());
    ColumnsViewRef ref (view);
    EXPECT_TRUE (ref.isHeaderResizable (titleColumn));
    EXPECT_TRUE (ref.isHeaderSortable (titleColumn));
    EXPECT_FALSE (ref.isColumnVisible (titleColumn));
    EXPECT_EQ (ref.getHeaderLabel (titleColumn), "");

    // Ids the view lacks answer false, 0 or nothing.
    EXPECT_FALSE (ref.isColumnVisible (999));
    EXPECT_EQ (ref.getHeaderSize (999), 0);
    EXPECT_EQ (ref.getHeaderLabel (999), "");
    EXPECT_FALSE (ref.isHeaderSortable (999));
    EXPECT_EQ (ref.getMenuLabel (999), "");
    ref.setColumnVisible (999, true);
    EXPECT_EQ (ref.countActive(), 0);

    auto nav = juce::parseXML ("<ColumnsView class=\"NavigatorColumn\"><c id=\"title\" label=\"Genre\" multipleLabel=\"Multiple Genres\" "
                               "allLabel=\"Any Genre\" visible=\"1\"/><c id=\"title\" label=\"x\"/></ColumnsView>");
    view->fromXml (*nav, lube::ViewableColumnFactory::getInstance());
    EXPECT_EQ (view->getColumn (0)->toXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<c id=\"title\" label=\"Genre\" multipleLabel=\"Multiple Genres\" allLabel=\"Any Genre\" visible=\"1\"/>");
    EXPECT_FALSE (dynamic_cast<NavigatorColumn*> (view->getColumn (1))->visible);
}
}
