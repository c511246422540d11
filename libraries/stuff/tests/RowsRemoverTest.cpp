// Removing rows on the message thread under the remover's real modal window,
// through the "remove" command and the remover itself. A list that can run a
// step at its n-th removal (and then take longer than a slice, so that the
// window's loop turns right after it) lets the tests read the window, cancel
// at a known row and paint a table of the list in the middle of a removal.

#include "StuffTestModel.h"

#include <core/core_MessageThread.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_RowsRemover.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_TableEditor.h>
#include <stuff/stuff_TableHeaderColumnsView.h>

#include <lube/objects/lube_PropertyNames.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using namespace stuff;
using namespace stuff::test;

/** A list that counts its removal brackets, may refuse every removal, notes
    whether every removal ran on the message thread, and may run a step after
    its n-th removal (after taking the row out), then take longer than a
    slice of the remover. */
class GatedRows : public TestRows
{
public:
    using TestRows::TestRows;

    void beginRemove() override { ++begins; }
    void endRemove() override { ++ends; }

    bool removeAnyRow (Row* row) override
    {
        removalsOnMessageThread = removalsOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        if (refuseAll || ! TestRows::removeAnyRow (row))
            return false;
        if (++removals == holdAt)
        {
            if (atHold)
                atHold();
            juce::Thread::sleep ((int) (2 * RowsRemover::sliceMs));
        }
        return true;
    }

    bool refuseAll = false;
    int holdAt = -1;
    std::function<void()> atHold;
    int begins = 0, ends = 0;
    int removals = 0;
    bool removalsOnMessageThread = true;
};
class RemoverListNode : public TestNode
{
public:
    using TestNode::TestNode;
    core::Ref<Rows> createRows() override { return core::Ref<Rows> (new GatedRows (this)); }
};

/** What the list's listeners hear, and on which thread. */
struct HeardRemovals : RowsListener
{
    void rowsChanged (Rows*) override
    {
        ++changes;
        onMessageThread = onMessageThread && core::isMessageThread();
    }
    void rowsRemoved (Rows*, const lube::IdSelection& ids) override
    {
        ++removals;
        removedIds = ids;
    }
    int changes = 0, removals = 0;
    bool onMessageThread = true;
    lube::IdSelection removedIds;
};

/** What the remover's modal window shows at the list's hold; clicks its
    Cancel button when asked to (heard on the next turn of the window's loop). */
struct WindowReader
{
    void read (bool cancel)
    {
        auto* window = dynamic_cast<skarn::SkarnThreadWithProgressWindow::ProgressWindow*> (juce::Component::getCurrentlyModalComponent());
        if (window == nullptr || ! window->isShowing())
            return;
        title = window->getName();
        numButtons = window->getNumButtons();
        if (cancel && numButtons > 0)
            window->getButton (0)->triggerClick();
    }

    juce::String title;
    int numButtons = -1;
};

juce::String messageOf (const std::unique_ptr<lube::CommandResult>& result)
{
    auto* status = dynamic_cast<const lube::Status*> (result.get());
    return status != nullptr ? status->getMessage() : juce::String ("<none>");
}

struct RowsRemoverTest : ::testing::Test
{
    RowsRemoverTest()
    {
        static int counter = 0;
        name = "remover-scheme-" + juce::String (++counter);
        scheme = new TestScheme (name);
        scheme->onCreate = [] (TestRepository& r) { r.root->addChild (new RemoverListNode (&r, "My List"), false); };
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        // Held so that the registry keeps it open (and its nodes) meanwhile.
        repository = RepositoryRegistry::getRepository (RepositoryRoot (name, ""), true);
        node = RepositoryRegistry::getNode (Uri (name + ":///"))->findChild ("My List");
        list = dynamic_cast<GatedRows*> (node->getRows().get());
        list->addListener (&heard);
    }

    ~RowsRemoverTest() override { list->removeListener (&heard); }

    void fill (int n)
    {
        for (int i = 0; i < n; ++i)
            list->addRow ((uint64_t) (i + 1), "row " + juce::String (i + 1));
    }

    /** The Uri of the rows at the indices. */
    Uri selecting (std::initializer_list<int> indices) const
    {
        lube::IdSelection ids;
        for (auto i : indices)
            ids.add (list->getRow (lube::Index (i))->getId());
        return list->makeSelectionUri (ids);
    }

    juce::String remainingIds() const
    {
        juce::StringArray ids;
        for (int64_t i = 0; i < list->getSize().get(); ++i)
            ids.add (juce::String ((juce::uint64) list->getRow (lube::Index (i))->getId().get()));
        return ids.joinIntoString (" ");
    }

    juce::String name;
    core::Ref<TestScheme> scheme;
    core::Ref<Repository> repository;
    core::Ref<Node> node;
    GatedRows* list = nullptr;
    HeardRemovals heard;
};

TEST_F (RowsRemoverTest, RemovesExactlyTheSelectedRowsAndCountsThem)
{
    fill (10);
    const auto result = RemoveRowsCommand (selecting ({ 2, 5, 7 })).execute();
    EXPECT_EQ (messageOf (result), "3 row(s) removed");
    EXPECT_EQ (remainingIds(), "1 2 4 5 7 9 10");
    EXPECT_EQ (list->begins, 1);
    EXPECT_EQ (list->ends, 1);
    EXPECT_EQ (heard.changes, 1);
    EXPECT_EQ (heard.removals, 1);
    EXPECT_EQ (heard.removedIds.getNumIds(), 3);
    for (auto id : { 3, 6, 8 })
        EXPECT_TRUE (heard.removedIds.contains (lube::Id ((uint64_t) id))) << id;
    EXPECT_TRUE (heard.onMessageThread);
}

TEST_F (RowsRemoverTest, NothingRemovedNotifiesNobody)
{
    // An empty selection, and a list that refuses every removal.
    const struct { bool refuse; bool empty; } cases[] = { { false, true }, { true, false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        list->clearIndex();
        list->begins = list->ends = 0;
        fill (4);
        list->refuseAll = c.refuse;
        const auto uri = c.empty ? list->makeSelectionUri ({}) : selecting ({ 0, 1, 3 });
        EXPECT_EQ (messageOf (RemoveRowsCommand (uri).execute()), "0 row(s) removed");
        EXPECT_EQ (list->getSize().get(), 4);
        EXPECT_EQ (list->begins, 1) << "the bracket is opened and closed all the same";
        EXPECT_EQ (list->ends, 1);
        EXPECT_EQ (heard.changes, 0);
        EXPECT_EQ (heard.removals, 0);
    }
}

TEST_F (RowsRemoverTest, CancellingAfterTwoOfFiveKeepsTheOtherThree)
{
    fill (5);
    list->holdAt = 2;
    WindowReader reader;
    list->atHold = [&] { reader.read (true); };
    const auto result = RemoveRowsCommand (selecting ({ 0, 1, 2, 3, 4 })).execute();
    EXPECT_EQ (reader.title, "Removing Tracks - My List (5)");
    EXPECT_EQ (reader.numButtons, 1) << "a Cancel button";
    EXPECT_EQ (messageOf (result), "2 row(s) removed");
    EXPECT_EQ (remainingIds(), "1 2 3") << "the last selected rows go first";
    EXPECT_EQ (list->ends, 1);
    EXPECT_EQ (heard.changes, 1);
    EXPECT_EQ (heard.removals, 1);
    EXPECT_EQ (heard.removedIds.getNumIds(), 2);
    EXPECT_TRUE (heard.removedIds.contains (lube::Id (4)));
    EXPECT_TRUE (heard.removedIds.contains (lube::Id (5)));
}

TEST_F (RowsRemoverTest, TheStatusShowsTheRowLabelCutAfterFiftyCharacters)
{
    const juce::String fifty = juce::String::repeatedString ("x", 50);
    const struct { juce::String label, shown; } cases[] = {
        { fifty + "y", juce::String::repeatedString ("x", 47) + "..." },
        { fifty, fifty },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        list->clearIndex();
        list->addRow (1, c.label);
        lube::IndexSelection only (lube::Index (1));
        only.add (lube::Index (0));

        RowsRemover remover (*list, only);
        remover.removeAll();
        EXPECT_EQ (remover.getStatusMessage(), c.shown);
        ASSERT_NE (remover.getWindow(), nullptr);
        EXPECT_EQ (remover.getWindow()->getMessage(), c.shown) << "what the window showed";
        EXPECT_EQ (remover.getNumRemoved(), 1);
        EXPECT_FALSE (remover.wasCancelled());
        EXPECT_FALSE (remover.getWindow()->isVisible());
    }
}

TEST_F (RowsRemoverTest, OffTheMessageThreadTheRowsGoAtOnceWithoutAWindow)
{
    fill (4);
    lube::IndexSelection chosen (list->getSize());
    chosen.add (lube::Index (1));
    chosen.add (lube::Index (2));
    RowsRemover remover (*list, chosen);
    std::thread worker ([&] { remover.removeAll(); });
    worker.join();
    EXPECT_EQ (remover.getNumRemoved(), 2);
    EXPECT_EQ (remainingIds(), "1 4");
    EXPECT_EQ (remover.getWindow(), nullptr);
    EXPECT_EQ (list->begins, 1);
    EXPECT_EQ (list->ends, 1);
}

/** A table of the list, as the collection panel shows it, painted in the
    middle of a removal: the remover takes its rows out on the message thread
    between the turns of its window's loop, so a paint, which reads the list,
    never runs while a row is taken out (under ThreadSanitizer a removal on
    another thread is reported as a race with the paint). */
TEST_F (RowsRemoverTest, ATableOfTheListPaintsBetweenSlicesOfTheRemoval)
{
    constexpr int total = 2000, paintAt = 3;
    fill (total);

    auto* names = lube::PropertyNames::getInstance();
    names->add ("title", titleColumn);
    registerColumnKinds();
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    view->addColumn (std::make_unique<TableHeaderColumn> (titleColumn, "Title", 200, true, "Title"));
    pipes::RefConnectionPort<lube::ColumnsView> viewSource;
    pipes::RefConnectionPort<Rows> rowsSource;
    stuff::TableEditor editor;
    editor.setSize (400, 300);
    core::Ref<RowsTable> table (new RowsTable());
    table->rowsInput.connect (&rowsSource, false);
    editor.setTable (table.get());
    TableHeaderColumnsView columns (editor);
    columns.columnsViewInput.connect (&viewSource, false);
    tandro::test::TestWindow window (editor);
    viewSource.setReference (view.get());
    rowsSource.setReference (list);
    tandro::test::runPendingMessages (3);
    ASSERT_EQ (table->getNumRows().get(), total);

    // At the hold a paint is posted; it runs when the loop next turns.
    int removalsBeforePaint = -1, rowsAtPaint = -1;
    juce::String firstTitleAtPaint;
    list->holdAt = paintAt;
    list->atHold = [&]
    {
        juce::MessageManager::callAsync ([&]
        {
            removalsBeforePaint = list->removals;
            rowsAtPaint = (int) table->getNumRows().get();
            firstTitleAtPaint = table->getValue (0, titleColumn).getPresentationText();
            const auto picture = editor.createComponentSnapshot (editor.getLocalBounds());
            EXPECT_TRUE (picture.isValid());
        });
    };

    lube::IdSelection all;
    for (int i = 0; i < total; ++i)
        all.add (lube::Id ((uint64_t) (i + 1)));
    const auto result = RemoveRowsCommand (list->makeSelectionUri (all)).execute();

    EXPECT_EQ (messageOf (result), juce::String (total) + " row(s) removed");
    EXPECT_TRUE (list->removalsOnMessageThread);
    EXPECT_EQ (removalsBeforePaint, paintAt) << "the paint ran right after the slice that held";
    EXPECT_EQ (rowsAtPaint, total - paintAt);
    EXPECT_EQ (firstTitleAtPaint, "row 1");
    EXPECT_EQ (list->getSize().get(), 0);
    tandro::test::runPendingMessages (3);
    EXPECT_EQ (table->getNumRows().get(), 0);
    editor.setTable (nullptr);
}
}
