// Removing rows on the remover's worker thread under its real modal window,
// through the "remove" command and the remover itself. A list that holds one
// removal until the thread is asked to stop lets the tests read the window
// and cancel at a known row.

#include "StuffTestModel.h"

#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_RowsRemover.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using namespace stuff;
using namespace stuff::test;

/** A list that counts its removal brackets, may refuse every removal, and
    may hold its n-th removal (after taking the row out) until the worker is
    asked to stop. */
class GatedRows : public TestRows
{
public:
    using TestRows::TestRows;

    void beginRemove() override { ++begins; }
    void endRemove() override { ++ends; }

    bool removeAnyRow (Row* row) override
    {
        if (refuseAll || ! TestRows::removeAnyRow (row))
            return false;
        if (++removals == holdAt)
        {
            held = true;
            tandro::test::waitUntil ([] { return juce::Thread::currentThreadShouldExit(); }, 30000);
        }
        return true;
    }

    bool refuseAll = false;
    int holdAt = -1;
    int begins = 0, ends = 0;
    std::atomic<int> removals { 0 };
    std::atomic<bool> held { false };
};

class RemoverListNode : public TestNode
{
public:
    using TestNode::TestNode;
    core::Ref<Rows> createRows() override { return core::Ref<Rows> (new GatedRows (this)); }
};

/** What the list's listeners hear, and on which thread. */
struct Heard : RowsListener
{
    void rowsChanged (Rows*) override
    {
        ++changes;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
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

/** Once the list holds a removal, reads the modal progress window and,
    when asked to, clicks its Cancel button; else lets the list go on by
    asking nothing (the list then waits for the end of the thread). */
struct WindowReader final : private juce::Timer
{
    WindowReader (GatedRows& l, RowsRemover* r = nullptr) : list (l), remover (r) { startTimer (5); }

    void timerCallback() override
    {
        auto* window = dynamic_cast<skarn::SkarnThreadWithProgressWindow::ProgressWindow*> (juce::Component::getCurrentlyModalComponent());
        if (! list.held || window == nullptr || ! window->isShowing())
            return;
        if (remover != nullptr && remover->getStatusMessage().isEmpty())
            return;
        stopTimer();
        title = window->getName();
        if (remover != nullptr)
            status = remover->getStatusMessage();
        numButtons = window->getNumButtons();
        if (numButtons > 0)
            window->getButton (0)->triggerClick();
    }

    GatedRows& list;
    RowsRemover* remover;
    juce::String title, status;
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
    Heard heard;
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
    WindowReader reader (*list);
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
        list->removals = 0;
        list->held = false;
        list->holdAt = 1;
        list->addRow (1, c.label);
        lube::IndexSelection only (lube::Index (1));
        only.add (lube::Index (0));

        RowsRemover remover (*list, only);
        WindowReader reader (*list, &remover);
        remover.removeAll();
        EXPECT_EQ (reader.status, c.shown);
        EXPECT_EQ (remover.getNumRemoved(), 1) << "the held row was taken out before the cancel";
        EXPECT_TRUE (remover.wasCancelled());
    }
}
}
