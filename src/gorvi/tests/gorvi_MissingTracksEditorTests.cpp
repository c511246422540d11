// The missing tracks resolver over a real collection whose music folder
// moved: its window's modal loop runs, and the scripted steps act inside it
// as a user would (select, "Relocate", "Remove", Delete).

#include <gorvi/gorvi_MissingTracksEditor.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_MissingTrackSteps.h>

#include <PlaylistWorld.h>
#include <TracksDbTestSupport.h>
#include "CollectionHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace
{
struct ScriptedDialogs : tracks_db::RelocationDialogs
{
    juce::File chooseFile (const juce::String&, const juce::File&, const juce::String&) override
    {
        shown.add ("choose");
        if (choices.empty())
            return {};
        auto next = choices.front();
        choices.pop_front();
        return next;
    }
    void showWarning (const juce::String&, const juce::String& message) override { shown.add ("warning " + message); }
    bool askYesNo (const juce::String&, const juce::String& message) override
    {
        shown.add ("ask " + message.fromLastOccurrenceOf ("\n", false, false));
        return yes;
    }
    void showInfo (const juce::String& title, const juce::String& message) override { shown.add ("info " + title + ": " + message); }

    std::deque<juce::File> choices;
    bool yes = true;
    juce::StringArray shown;
};

class MissingTracksEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<gorvi_test::CollectionHome>();
        collection = env->open();
        ASSERT_NE (collection, nullptr);
        gorvi::registerCommandProviders();
        tracks_db::RelocationDialogs::set (&dialogs);
        stuff::setQuestionFunction ([this] (const juce::String&, const juce::String&, const juce::StringArray&) {
            ++questions;
            return 0;
        });
        auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        ASSERT_NE (rows, nullptr);
        for (auto* name : { "Old/Album/a.mp3", "Old/Album/b.mp3", "Old/Album/c.mp3", "Old/Other/d.mp3", "Here/e.mp3" })
        {
            auto f = env->getChildFile (name);
            f.getParentDirectory().createDirectory();
            f.replaceWithText ("sound");
            core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack (1, nullptr, f.getFullPathName()));
            const auto result = rows->insertRow (source.get(), true);
            ASSERT_TRUE (result.accepted);
            tracks.push_back (rows->getRowById (result.rowId));
        }
        // The DJ moved Old into Backup and lost d.
        env->getChildFile ("Backup").createDirectory();
        ASSERT_TRUE (env->getChildFile ("Old").moveFileTo (env->getChildFile ("Backup/Old")));
        env->getChildFile ("Backup/Old/Other/d.mp3").deleteFile();
    }

    void TearDown() override
    {
        tracks.clear();
        stuff::setQuestionFunction (nullptr);
        tracks_db::RelocationDialogs::set (nullptr);
        stuff::releaseCommandProviders();
        env.reset();
    }

    tracks_db::CollectionTrack& track (int i) { return dynamic_cast<tracks_db::CollectionTrack&> (*tracks[(size_t) i]); }
    int64_t shown (gorvi::MissingTracksEditor& editor) { return editor.getShownRows() != nullptr ? editor.getShownRows()->getSize().get() : -1; }

    static void select (gorvi::MissingTracksEditor& editor, std::initializer_list<int> rows)
    {
        auto& table = editor.getTableEditor();
        lube::IndexSelection selection (lube::Index (table.getNumRows()));
        for (int r : rows)
            selection.add (lube::Index (r));
        table.setSelection (selection);
    }

    /** Runs the editor over the whole collection; the actions run in turn
        inside its modal loop, each once the window is up. */
    bool resolveWith (gorvi::MissingTracksEditor& editor, std::vector<std::function<void()>> actions)
    {
        auto queue = std::make_shared<std::deque<std::function<void()>>> (actions.begin(), actions.end());
        auto step = std::make_shared<std::function<void()>>();
        // The step holds itself weakly (the posted call holds it), else the
        // two would keep each other for ever.
        *step = [queue, self = std::weak_ptr<std::function<void()>> (step), &editor]
        {
            if (queue->empty() || editor.getWindow() == nullptr || ! editor.getWindow()->isCurrentlyModal())
                return;
            auto next = queue->front();
            queue->pop_front();
            next();
            if (auto again = self.lock())
                juce::MessageManager::callAsync ([again] { (*again)(); });
        };
        juce::MessageManager::callAsync ([step] { (*step)(); });
        auto rows = collection->getMusicRows();
        tracks_db::findMissingTracks (*rows, skarn::SilentProgressReporter::getInstance());
        return editor.resolveMissingTracks (rows.get(), rows.get());
    }

    std::unique_ptr<gorvi_test::CollectionHome> env;
    tracks_db::Collection* collection = nullptr;
    std::vector<core::Ref<stuff::Row>> tracks;
    ScriptedDialogs dialogs;
    int questions = 0;
};
} // namespace

TEST_F (MissingTracksEditorTest, WithNothingMissingTheResolverSaysSoAndShowsNoWindow)
{
    gorvi::MissingTracksEditor editor;
    auto rows = collection->getMusicRows();
    lube::IdSelection present;
    present.add (tracks[4]->getId());
    auto here = stuff::RepositoryRegistry::getQueriedRows (stuff::makeIdSelectionUri (
        stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(), present), true);
    tracks_db::findMissingTracks (*here, skarn::SilentProgressReporter::getInstance());
    EXPECT_TRUE (editor.resolveMissingTracks (rows.get(), here.get()));
    EXPECT_EQ (editor.getWindow(), nullptr);
    EXPECT_EQ (dialogs.shown, juce::StringArray (juce::String ("info Missing Tracks Resolver: The missing tracks have been resolved.")));
}

TEST_F (MissingTracksEditorTest, TheButtonsFollowTheSelectionAndTheWindowIsPlacedAsItShouldBe)
{
    gorvi::MissingTracksEditor editor;
    const struct { std::initializer_list<int> rows; bool relocate, remove; } cases[] = {
        { {}, false, false }, { { 1 }, true, true }, { { 0, 2 }, false, true }, { { 0, 1, 2, 3 }, false, true },
    };
    std::vector<std::function<void()>> actions;
    actions.push_back ([&] {
        EXPECT_EQ (shown (editor), 4) << "the four tracks of Old; e is there";
        auto* window = editor.getWindow();
        EXPECT_EQ (window->getName(), "Missing Tracks Resolver");
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (200, 200, 800, 600));
        EXPECT_FALSE (editor.getToolbar().relocateButton.isEnabled());
        EXPECT_EQ (editor.getToolbar().relocateButton.getWidth(), 90);
        for (const auto& c : cases)
        {
            select (editor, c.rows);
            EXPECT_EQ (editor.getToolbar().relocateButton.isEnabled(), c.relocate);
            EXPECT_EQ (editor.getToolbar().removeButton.isEnabled(), c.remove);
        }
        // Escape closes the window; nothing is resolved.
        EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    });
    EXPECT_FALSE (resolveWith (editor, actions));
    EXPECT_EQ (editor.getWindow(), nullptr);
    EXPECT_TRUE (dialogs.shown.isEmpty());
}

TEST_F (MissingTracksEditorTest, OneRelocationBringsBackTheAlbumAndRemovingTheLostTrackResolvesTheRest)
{
    gorvi::MissingTracksEditor editor;
    dialogs.choices = { env->getChildFile ("Backup/Old/Album/a.mp3") };
    std::vector<std::function<void()>> actions;
    actions.push_back ([&] {
        // Sorted as the table shows them; find a's row.
        auto* rows = editor.getShownRows();
        int found = -1;
        for (int i = 0; i < (int) rows->getSize().get(); ++i)
            if (rows->getRow (lube::Index (i))->getId() == tracks[0]->getId())
                found = i;
        ASSERT_GE (found, 0);
        select (editor, { found });
        ASSERT_TRUE (editor.getToolbar().relocateButton.isEnabled());
        editor.getToolbar().relocateButton.onClick();
    });
    actions.push_back ([&] {
        EXPECT_EQ (dialogs.shown, juce::StringArray ({ "choose", "ask 'Album'", "info Missing Tracks Resolver: 2 additional tracks were found." }));
        EXPECT_EQ (shown (editor), 1) << "only d is left";
        select (editor, { 0 });
        // The Delete key asks first; the button does not.
        EXPECT_TRUE (editor.getTableEditor().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        EXPECT_EQ (questions, 1);
    });
    EXPECT_FALSE (resolveWith (editor, actions));
    EXPECT_EQ (dialogs.shown[dialogs.shown.size() - 1], "info Missing Tracks Resolver: The missing tracks have been resolved.");
    EXPECT_EQ (editor.getWindow(), nullptr);
    auto rows = collection->getMusicRows();
    EXPECT_EQ (rows->getSize().get(), 4) << "d left the collection";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (track (i).getFilePath(), env->getChildFile ("Backup/Old/Album").getChildFile (juce::String::charToString ((juce::juce_wchar) ('a' + i)) + ".mp3").getFullPathName());
        EXPECT_FALSE (track (i).isSourceMissing());
    }
}

TEST_F (MissingTracksEditorTest, TheRemoveButtonAsksNothingAndACancelledChooserChangesNothing)
{
    gorvi::MissingTracksEditor editor;
    std::vector<std::function<void()>> actions;
    actions.push_back ([&] {
        select (editor, { 0 });
        editor.getToolbar().relocateButton.onClick();
    });
    actions.push_back ([&] {
        EXPECT_EQ (dialogs.shown, juce::StringArray (juce::String ("choose")));
        EXPECT_EQ (shown (editor), 4);
        select (editor, { 0, 1, 2, 3 });
        editor.getToolbar().removeButton.onClick();
    });
    EXPECT_FALSE (resolveWith (editor, actions));
    EXPECT_EQ (questions, 0);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 1);
}

// A Windows library's tracks (as a rekordbox or Traktor import stores them)
// whose files now lie here: the folder question names the new folder, and
// "Yes" brings the others of the old folder's tree; the tracks of Old stay.
TEST_F (MissingTracksEditorTest, ATrackOfAWindowsLibraryRelocatedHereBringsTheOthersOfItsFolder)
{
    auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
    const size_t first = tracks.size();
    for (auto* location : { "C:\\Music\\Set\\A\\w1.wav", "C:/Music/Set/A/w2.wav", "C:\\Music\\Set\\B\\w3.wav", "C:\\Music\\Set\\B\\lost.wav" })
    {
        // Its values as the import brings them: no file of this system is made of the location.
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[tracks::property::fullpath] = lube::Value (juce::String (location));
        source->values[tracks::property::fileName] = lube::Value (tracks_db::locationName (location));
        const auto result = rows->insertRow (source.get(), true);
        ASSERT_TRUE (result.accepted);
        tracks.push_back (rows->getRowById (result.rowId));
    }
    for (auto* name : { "Win/Set/A/w1.wav", "Win/Set/A/w2.wav", "Win/Set/B/w3.wav" })
    {
        auto f = env->getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("sound");
    }
    gorvi::MissingTracksEditor editor;
    dialogs.choices = { env->getChildFile ("Win/Set/A/w1.wav") };
    std::vector<std::function<void()>> actions;
    // A turn of the message loop first: the table takes the rows it shows
    // (until then a selection names no row of it).
    actions.push_back ([] {});
    actions.push_back ([&] {
        ASSERT_EQ (editor.getTableEditor().getNumRows(), 8);
        EXPECT_EQ (shown (editor), 8);
        auto* listed = editor.getShownRows();
        int found = -1;
        for (int i = 0; i < (int) listed->getSize().get(); ++i)
            if (listed->getRow (lube::Index (i))->getId() == tracks[first]->getId())
                found = i;
        ASSERT_GE (found, 0);
        select (editor, { found });
        editor.getToolbar().relocateButton.onClick();
    });
    actions.push_back ([&] {
        EXPECT_EQ (dialogs.shown, juce::StringArray ({ "choose", "ask 'A'", "info Missing Tracks Resolver: 2 additional tracks were found." }))
            << dialogs.shown.joinIntoString (" / ");
        EXPECT_EQ (shown (editor), 5) << "Old's four and the lost one";
        EXPECT_TRUE (editor.getWindow()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    });
    EXPECT_FALSE (resolveWith (editor, actions));
    juce::StringArray paths;
    for (auto i = first; i < tracks.size(); ++i)
        paths.add (track ((int) i).getFilePath().replace (env->getChildFile ("Win").getFullPathName(), "~"));
    EXPECT_EQ (paths, juce::StringArray ({ "~/Set/A/w1.wav", "~/Set/A/w2.wav", "~/Set/B/w3.wav", "C:\\Music\\Set\\B\\lost.wav" }))
        << paths.joinIntoString (" / ");
    EXPECT_TRUE (track ((int) first + 3).isSourceMissing());
}
