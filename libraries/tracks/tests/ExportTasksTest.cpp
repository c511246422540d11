#include "PlaylistWorld.h"

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_NodeCommands.h>

#include <tracks/tracks_PlaylistCommands.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using playlist_world::codeOf;
using playlist_world::World;

/** Records what a task tells its listeners. */
struct TaskLog : task::TaskListener
{
    void taskCancelled (task::Task*) override {}
    void taskFinished (task::Task*) override {}
    void taskNameChanged (task::Task* t) override { names.add (t->getName()); }
    void taskStatusChanged (task::Task* t) override { statuses.add (t->getStatus()); }
    void taskProgressChanged (task::Task*, float percent) override { progress.push_back (percent); }

    juce::StringArray names, statuses;
    std::vector<float> progress;
};

/** Rows ordered by "trackNo", as a playlist's are. */
struct OrderedRows : playlist_world::WorldRows
{
    using WorldRows::WorldRows;
    lube::Id getOrderColumn() const override { return lube::Id (tracks::property::trackNo); }
};

struct ExportTasksTest : ::testing::Test
{
    ExportTasksTest() { tracks::registerTrackPropertyNames(); }
    ~ExportTasksTest() override { stuff::setQuestionFunction (nullptr); }

    /** A list (or folder) made under the parent of the world. */
    static core::Ref<stuff::Node> make (World& w, const juce::String& parent, const juce::String& name, bool folder)
    {
        auto n = w.node (parent);
        n->ensureChildrenLoaded();
        core::Ref<stuff::Node> description (new stuff::EmptyReferenceNode());
        description->setRenamable (true);
        description->rename (name);
        description->setFolder (folder);
        auto child = n->createChild (description.get());
        n->addChild (child.get(), false);
        return child;
    }

    static juce::StringArray pathsOf (stuff::Rows* rows)
    {
        juce::StringArray paths;
        for (int64_t i = 0; rows != nullptr && i < rows->getSize().get(); ++i)
            paths.add (static_cast<tracks::Track*> (rows->getRow (i).get())->getFilePath());
        return paths;
    }

    static juce::StringArray childNames (World& w, const juce::String& path)
    {
        juce::StringArray names;
        auto n = w.node (path);
        n->ensureChildrenLoaded();
        for (int i = 0; i < n->getNumChildren(); ++i)
            names.add (n->getChild (i)->getName());
        return names;
    }

    /** Answers each question with the next answer, remembering its text. */
    void answer (std::vector<int> answers)
    {
        stuff::setQuestionFunction ([this, answers, next = size_t (0)] (auto&, const juce::String& text, const juce::StringArray& buttons) mutable {
            asked.add (text);
            askedButtons.add (buttons.joinIntoString ("|"));
            return next < answers.size() ? answers[next++] : -1;
        });
    }

    World source, target;
    juce::StringArray asked, askedButtons;
};
}

TEST_F (ExportTasksTest, ARowTaskNamesEachRowAndCountsWhatItAdded)
{
    make (source, "/Playlists/", "Ten", false);
    make (target, "/Playlists/", "Into", false);
    auto* rows = source.rows ("/Playlists/Ten");
    for (int i = 1; i <= 9; ++i)
        rows->add ("/m/t" + juce::String (i) + ".mp3");
    const auto longPath = "/m/" + juce::String::repeatedString ("x", 53) + ".mp3";
    ASSERT_EQ (longPath.length(), 60);
    rows->add (longPath);

    core::Ref<stuff::ExportRowsTask> copy (new stuff::ExportRowsTask (source.node ("/Playlists/Ten").get(), target.uri ("/Playlists/Into"), nullptr));
    TaskLog log;
    copy->addListener (&log);
    EXPECT_TRUE (stuff::runTaskHere (copy.get()));
    copy->removeListener (&log);

    ASSERT_EQ (log.names.size(), 10);
    EXPECT_EQ (log.names[0], "Transferring 1/10");
    EXPECT_EQ (log.names[9], "Transferring 10/10");
    EXPECT_EQ (log.statuses[0], "/m/t1.mp3");
    EXPECT_EQ (log.statuses[9], longPath.substring (0, 47) + "...");
    ASSERT_FALSE (log.progress.empty());
    EXPECT_FLOAT_EQ (log.progress.back(), 90.0f);
    EXPECT_EQ (copy->getTotal(), 10);
    EXPECT_EQ (copy->getInsertedIds().getNumIds(), 10);
    EXPECT_EQ (copy->getPresentIds().getNumIds(), 10);
    EXPECT_EQ (pathsOf (target.rows ("/Playlists/Into")).size(), 10);

    // A list that refuses rows: every row is skipped, none counts.
    target.rows ("/Playlists/Into")->refuse = true;
    core::Ref<stuff::ExportRowsTask> refused (new stuff::ExportRowsTask (source.node ("/Playlists/Ten").get(), target.uri ("/Playlists/Into"), nullptr));
    EXPECT_TRUE (stuff::runTaskHere (refused.get()));
    EXPECT_TRUE (refused->getInsertedIds().isEmpty());
    EXPECT_TRUE (refused->getPresentIds().isEmpty());
}

TEST_F (ExportTasksTest, RowsAreCopiedInTheOrderOfTheSourcesOrderColumn)
{
    auto list = make (source, "/Playlists/", "Ordered", false);
    make (target, "/Playlists/", "Into", false);
    core::Ref<OrderedRows> ordered (new OrderedRows (list.get()));
    const struct { const char* path; int position; } entries[] = { { "/m/c.mp3", 3 }, { "/m/a.mp3", 1 }, { "/m/b.mp3", 2 } };
    for (auto& e : entries)
        ordered->add (e.path)->values[tracks::property::trackNo] = lube::Value (e.position);

    struct OrderedNode : stuff::EmptyReferenceNode
    {
        explicit OrderedNode (core::Ref<stuff::Rows> rowsToGive) : given (std::move (rowsToGive)) {}
        core::Ref<stuff::Rows> createRows() override { return given; }
        core::Ref<stuff::Rows> given;
    };
    core::Ref<stuff::Node> holder (new OrderedNode (core::Ref<stuff::Rows> (ordered.get())));
    core::Ref<stuff::ExportRowsTask> copy (new stuff::ExportRowsTask (holder.get(), target.uri ("/Playlists/Into"), nullptr));
    EXPECT_TRUE (stuff::runTaskInWindow (copy.get()));
    EXPECT_EQ (pathsOf (target.rows ("/Playlists/Into")), juce::StringArray ({ "/m/a.mp3", "/m/b.mp3", "/m/c.mp3" }));
}

TEST_F (ExportTasksTest, TransfersOfSeveralRowsRunUnderTheWindowAndReportTheirIds)
{
    make (source, "/Playlists/", "From", false);
    make (target, "/Playlists/", "Into", false);
    for (auto* p : { "/m/1.mp3", "/m/2.mp3", "/m/3.mp3" })
        source.rows ("/Playlists/From")->add (p);
    stuff::ExportRowsCommand transfer (stuff::makeAllRowsUri (source.uri ("/Playlists/From")), target.uri ("/Playlists/Into"));
    EXPECT_EQ (codeOf (transfer.execute()), 0);
    EXPECT_EQ (transfer.getAddedIds().getNumIds(), 3);
    EXPECT_EQ (pathsOf (target.rows ("/Playlists/Into")), juce::StringArray ({ "/m/1.mp3", "/m/2.mp3", "/m/3.mp3" }));

    stuff::DuplicateRowsCommand duplicate (stuff::makeAllRowsUri (target.uri ("/Playlists/Into")));
    EXPECT_EQ (codeOf (duplicate.execute()), 0);
    EXPECT_EQ (pathsOf (target.rows ("/Playlists/Into")).size(), 6);
}

TEST_F (ExportTasksTest, AFolderClashIsReplacedMergedOrCancelled)
{
    make (source, "/Playlists/", "Sets", true);
    make (source, "/Playlists/Sets", "A", false);
    make (source, "/Playlists/Sets", "B", false);
    source.rows ("/Playlists/Sets/A")->add ("/m/new-a.mp3");
    source.rows ("/Playlists/Sets/B")->add ("/m/new-b.mp3");

    const struct { int answer; int code; const char* names; const char* rowsOfA; } cases[] = {
        { 0, 0, "A,B", "/m/new-a.mp3" },               // Replace
        { 1, 0, "A,Old,B", "/m/old-a.mp3,/m/new-a.mp3" }, // Merge
        { 2, 7, "A,Old", "/m/old-a.mp3" },              // Cancel
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        World into;
        make (into, "/Playlists/", "Sets", true);
        make (into, "/Playlists/Sets", "A", false);
        make (into, "/Playlists/Sets", "Old", false);
        into.rows ("/Playlists/Sets/A")->add ("/m/old-a.mp3");
        asked.clear();
        answer ({ c.answer });
        stuff::ExportNodeCommand exportNode (source.uri ("/Playlists/Sets"), into.uri ("/Playlists/"), -1, 0);
        EXPECT_EQ (codeOf (exportNode.execute()), c.code);
        ASSERT_EQ (asked.size(), 1);
        EXPECT_EQ (asked[0], "A folder named Sets already exists.\r\nDo you want to replace or merge this folder with the one you're exporting?");
        EXPECT_EQ (askedButtons[0], "Replace|Merge|Cancel");
        EXPECT_EQ (childNames (into, "/Playlists/Sets").joinIntoString (","), juce::String (c.names));
        EXPECT_EQ (pathsOf (into.rows ("/Playlists/Sets/A")).joinIntoString (","), juce::String (c.rowsOfA));
    }
}

TEST_F (ExportTasksTest, AListOntoAFolderOfItsNameIsRenamedBesideIt)
{
    make (source, "/Playlists/", "Sets", false);
    source.rows ("/Playlists/Sets")->add ("/m/1.mp3");
    make (target, "/Playlists/", "Sets", true);
    answer ({ 1 });
    stuff::ExportNodeCommand exportNode (source.uri ("/Playlists/Sets"), target.uri ("/Playlists/"), -1, 1);
    EXPECT_EQ (codeOf (exportNode.execute()), 0);
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], "A folder named Sets already exists.\r\n"
                         "Do you want to replace this folder with the list you're importing or rename the list?");
    EXPECT_EQ (askedButtons[0], "Replace|Rename|Cancel");
    EXPECT_EQ (childNames (target, "/Playlists/"), juce::StringArray ({ "Sets", "Sets (1)" }));
    EXPECT_TRUE (target.node ("/Playlists/Sets")->isFolder());
    auto renamedList = target.node ("/Playlists/")->findChild ("Sets (1)");
    ASSERT_NE (renamedList, nullptr);
    EXPECT_EQ (pathsOf (renamedList->getRows().get()), juce::StringArray ({ "/m/1.mp3" }));

    // Without a clash nothing is asked.
    asked.clear();
    make (source, "/Playlists/", "Fresh", false);
    EXPECT_EQ (codeOf (stuff::ExportNodeCommand (source.uri ("/Playlists/Fresh"), target.uri ("/Playlists/"), -1, 0).execute()), 0);
    EXPECT_TRUE (asked.isEmpty());
}

TEST_F (ExportTasksTest, ARoutedNodeExportPutsEveryRowThroughTheIntermediate)
{
    make (source, "/Playlists/", "Mix", false);
    for (auto* p : { "/m/1.mp3", "/m/2.mp3" })
        source.rows ("/Playlists/Mix")->add (p);
    World route;
    make (route, "/Playlists/", "Collection", false);

    stuff::RoutedExportNodeCommand exportNode (source.uri ("/Playlists/Mix"), route.uri ("/Playlists/Collection"), target.uri ("/Playlists/"), -1, 0);
    EXPECT_EQ (codeOf (exportNode.execute()), 0);
    EXPECT_EQ (pathsOf (route.rows ("/Playlists/Collection")).size(), 2);
    EXPECT_EQ (pathsOf (target.rows ("/Playlists/Mix")), juce::StringArray ({ "/m/1.mp3", "/m/2.mp3" }));
    EXPECT_EQ (exportNode.getTransferredIds().getNumIds(), 2);

    // The same node as destination starts nothing.
    EXPECT_EQ (codeOf (stuff::ExportNodeCommand (source.uri ("/Playlists/Mix"), source.uri ("/Playlists/Mix"), -1, 0).execute()), 6);
}
