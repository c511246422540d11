// The "itunes-tracks" repository over generated library files: the tree it
// shows, the rows of "Music" and of playlists after the one track pass, rows
// that refuse every store, the playing mark, the loading window's texts,
// reloading a changed file and the setting that names the file.

#include <itracks/itracks_Nodes.h>
#include <itracks/itracks_Repository.h>
#include <itracks/itracks_SettingsProvider.h>
#include <itracks/itracks_TrackStatusItems.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackStatusFactory.h>

#include <settings/settings_Setting.h>
#include <stuff/stuff_NodeCommands.h>

#include "ItunesFixture.h"

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace itracks;
using namespace itunes_fixture;
namespace p = tracks::property;

namespace
{
struct ITunesRepositoryFixture : ::testing::Test
{
    ITunesRepositoryFixture()
    {
        library.addTrack (1, "One", "/music/one.mp3", { num ("Rating", 100) });
        library.addTrack (2, "Two", "/music/two.wav");
        library.addTrack (3, "Three", "/music/three.m4a");
        library.addTrack (4, "Lossless", "/music/four.flac");
        library.addPlaylist (90, "Library", 0x90, 0, { 1, 2, 3 }, { flag ("Visible", false) });
        library.addPlaylist (100, "Party", 0xA0, 0, { 1, 2, 3, 4 });
        library.addPlaylist (200, "Party", 0xB0, 0, { 2 });
        library.addPlaylist (300, "Crates", 0xC0, 0, {}, { flag ("Folder", true) });
        library.addPlaylist (310, "Deep", 0xC1, 0xC0, { 3, 3 });
        library.addPlaylist (320, "Secret", 0xC2, 0xC0, { 1 }, { flag ("Visible", false) });
        write();
        // The boxes the program would show, written down, said soon.
        setNotReadWholeDelay (100);
        stuff::setQuestionFunction ([this] (const juce::String& title, const juce::String& text, const juce::StringArray&)
                                    {
                                        boxes.add (title + " | " + text);
                                        return 0;
                                    });
    }

    ~ITunesRepositoryFixture() override
    {
        if (repository != nullptr)
            repository->close();
        stuff::setQuestionFunction (nullptr);
        setNotReadWholeDelay (6000);
    }

    void write() { ASSERT_TRUE (library.writeTo (file)); }

    void open (const juce::String& authority)
    {
        repository = new ITunesRepository ("iTunes");
        ASSERT_TRUE (repository->open (stuff::RepositoryRoot (itunesTracksScheme, authority)));
    }

    juce::StringArray childNames (const core::Ref<stuff::Node>& node)
    {
        juce::StringArray names;
        node->ensureChildrenLoaded();
        for (int i = 0; i < node->getNumChildren(); ++i)
            names.add (node->getChild (i)->getName());
        return names;
    }

    core::Ref<stuff::Node> node (const juce::String& path) { return repository->getNode (stuff::Path (path)); }

    /** The rows of a node once the track pass (synchronous here) has run. */
    core::Ref<stuff::Rows> loadedRows (const juce::String& path)
    {
        auto rows = node (path)->getRows();
        repository->getLibrary()->load (nullptr, false);
        tandro::test::runPendingMessages();
        return rows;
    }

    tandro::test::TempFolder folder;
    juce::File file { folder.getChildFile ("iTunes/iTunes Music Library.xml") };
    Library library;
    core::Ref<ITunesRepository> repository;
    juce::StringArray boxes;
};
} // namespace

TEST_F (ITunesRepositoryFixture, TreeShowsMusicAndTheVisiblePlaylistsWithUniqueNames)
{
    open (file.getFullPathName());
    auto root = repository->getRootNode();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getName(), "iTunes");
    EXPECT_EQ (root->getTypeFlags(), 128u);
    EXPECT_EQ (childNames (root), juce::StringArray ("Music", "Playlists"));
    EXPECT_EQ (node ("/Music")->getId().get(), 2u);
    EXPECT_EQ (node ("/Playlists")->getId().get(), 3u);
    EXPECT_TRUE (node ("/Playlists")->isOpenByDefault());
    EXPECT_EQ (childNames (node ("/Playlists")), juce::StringArray ("Party", "Crates", "Party (1)"));
    EXPECT_EQ (childNames (node ("/Playlists/Crates")), juce::StringArray ("Deep"));
    EXPECT_TRUE (node ("/Playlists/Crates")->isFolder());
    EXPECT_EQ (node ("/Playlists/Party (1)")->getId().get(), 200u);
    EXPECT_EQ (repository->getDefaultPath().toString(), "/Music");
    for (auto path : { "/Music", "/Playlists", "/Playlists/Party", "/Playlists/Crates", "/Playlists/Crates/Deep" })
    {
        auto* icon = node (path)->getIcon (0);
        ASSERT_NE (icon, nullptr) << path;
        EXPECT_NE (icon->getDrawable(), nullptr) << path;
    }
    EXPECT_NE (root->getIcon (0), nullptr);
}

TEST_F (ITunesRepositoryFixture, NamesTakenAreGivenAfterEveryFreeName)
{
    Library named;
    named.addPlaylist (1, "Party", 0x1, 0, {});
    named.addPlaylist (2, "Party", 0x2, 0, {});
    named.addPlaylist (3, "Party (1)", 0x3, 0, {});
    named.addPlaylist (4, "Party", 0x4, 0, {});
    ASSERT_TRUE (named.writeTo (file));
    open (file.getFullPathName());
    EXPECT_EQ (childNames (node ("/Playlists")), juce::StringArray ("Party", "Party (1)", "Party (2)", "Party (3)"));
    EXPECT_EQ (node ("/Playlists/Party (2)")->getId().get(), 2u);
}

TEST_F (ITunesRepositoryFixture, MusicRowsComeFromOneTrackPass)
{
    open (file.getFullPathName());
    auto proxy = repository->getLibrary();
    auto rows = node ("/Music")->getRows();
    EXPECT_EQ (rows->getSize().get(), 0); // the pass runs from the message loop
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rows->getSize().get() == 3; }, 20000));
    EXPECT_TRUE (proxy->hasLoaded());
    auto row = rows->getRow (lube::Index (0));
    EXPECT_EQ (row->getLabel(), "One");
    EXPECT_EQ (row->getId().get(), (uint64_t) 0x1001);
    EXPECT_EQ ((int) row->getValue (lube::Id (p::rating)).getNumeric(), 255);
    EXPECT_EQ (dynamic_cast<tracks::Track*> (row.get())->getFilePath(), "/music/one.mp3");
    EXPECT_TRUE (row->getValue (lube::Id ((uint64_t) 1 << 32 | p::name)).isVoid());
    // A second request reads nothing again.
    proxy->load (nullptr, false);
    EXPECT_EQ (rows->getSize().get(), 3);
}

TEST_F (ITunesRepositoryFixture, PlaylistRowsCountFromThePlaylistId)
{
    open (file.getFullPathName());
    auto rows = loadedRows ("/Playlists/Party");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rows->getSize().get() == 3; }, 20000));
    for (int i = 0; i < 3; ++i)
    {
        auto row = rows->getRow (lube::Index (i));
        EXPECT_EQ (row->getId().get(), (uint64_t) (101 + i));
        EXPECT_EQ ((int) row->getValue (lube::Id (p::trackNo)).getNumeric(), i + 1);
    }
    // The dropped lossless track is in no playlist; a track twice gives two rows.
    auto deep = node ("/Playlists/Crates/Deep")->getRows();
    EXPECT_EQ (deep->getSize().get(), 2);
    EXPECT_EQ (deep->getRow (lube::Index (1))->getId().get(), 312u);
    EXPECT_EQ (deep->getColumns().getColumnId (0).get(), p::trackNo);
}

TEST_F (ITunesRepositoryFixture, RowsRefuseEveryStore)
{
    open (file.getFullPathName());
    auto rows = loadedRows ("/Music");
    ASSERT_EQ (rows->getSize().get(), 3);
    auto row = rows->getRow (lube::Index (0));
    EXPECT_FALSE (row->isEditable());
    EXPECT_FALSE (row->isColumnEditable (lube::Id (p::rating)));
    EXPECT_FALSE (row->setValue (lube::Id (p::rating), lube::Value::of<lube::Int32Type> (51)));
    EXPECT_FALSE (row->setValue (lube::Id (p::name), lube::Value::of<lube::Int32Type> (1)));
    EXPECT_EQ ((int) row->getValue (lube::Id (p::rating)).getNumeric(), 255);
    EXPECT_EQ (row->getLabel(), "One");
}

TEST_F (ITunesRepositoryFixture, PlayingPropertyShowsTheMark)
{
    auto* factory = tracks::TrackStatusFactory::getInstance();
    factory->addItem (new PlayingTrackStatusItem());
    open (file.getFullPathName());
    auto rows = loadedRows ("/Music");
    ASSERT_EQ (rows->getSize().get(), 3);
    auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (1)).get());
    ASSERT_NE (track, nullptr);
    track->setProperty ("playing", lube::Value::of<lube::Int32Type> (1));
    EXPECT_TRUE (track->getStatus().getItem (PlayingTrackStatusItem::kind) != nullptr);
    track->removeProperty ("playing");
    EXPECT_TRUE (track->getStatus().getItem (PlayingTrackStatusItem::kind) == nullptr);
}

TEST_F (ITunesRepositoryFixture, ReloadReadsTheChangedFileWithoutDoubling)
{
    open (file.getFullPathName());
    auto music = loadedRows ("/Music");
    ASSERT_EQ (music->getSize().get(), 3);
    library.addTrack (5, "Five", "/music/five.mp3");
    library.addPlaylist (400, "Late Night", 0xD0, 0, { 5, 1 });
    write();

    auto root = repository->getRootNode();
    EXPECT_TRUE (ReloadCommand (root.get()).execute()->isOk());
    EXPECT_EQ (childNames (node ("/Playlists")), juce::StringArray ("Party", "Crates", "Late Night", "Party (1)"));
    auto again = loadedRows ("/Music");
    EXPECT_EQ (again->getSize().get(), 4);
    auto late = node ("/Playlists/Late Night")->getRows();
    ASSERT_EQ (late->getSize().get(), 2);
    EXPECT_EQ (late->getRow (lube::Index (0))->getLabel(), "Five");
    // Every playlist fills again, not only the new one.
    EXPECT_EQ (node ("/Playlists/Party")->getRows()->getSize().get(), 3);
}

// A file that is missing shows empty nodes and says nothing; one that cannot
// be read whole (left half-written for good, or no library at all) shows the
// tracks and playlists that read whole, and says so once in a box, however
// often it is read, until it changes.
TEST_F (ITunesRepositoryFixture, ABrokenFileShowsWhatReadWholeAndSaysSoOnce)
{
    const auto whole = library.toXml();
    const struct { const char* what; juce::String text; const char* playlists; int tracks; int partyRows; } cases[] = {
        { "no file", {}, "", 0, -1 },
        { "broken off at the start", "<plist><dict><key>Tracks", "", 0, -1 },
        { "not XML", "not xml at all", "", 0, -1 },
        { "cut in a folder", whole.substring (0, whole.indexOf ("Crates")), "Party,Party (1)", 3, 3 },
        { "cut after every playlist", whole.substring (0, whole.lastIndexOf ("</array>")), "Party,Crates,Party (1)", 3, 3 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        boxes.clear();
        if (c.text.isEmpty())
            file.deleteFile();
        else
            ASSERT_TRUE (file.replaceWithText (c.text));
        for (int opening = 0; opening < 2; ++opening)
        {
            open (file.getFullPathName());
            EXPECT_EQ (childNames (repository->getRootNode()), juce::StringArray ("Music", "Playlists"));
            EXPECT_EQ (childNames (node ("/Playlists")).joinIntoString (","), c.playlists);
            EXPECT_EQ (loadedRows ("/Music")->getSize().get(), c.tracks);
            if (c.partyRows >= 0)
            {
                EXPECT_EQ (loadedRows ("/Playlists/Party")->getSize().get(), c.partyRows);
            }
            // Said once the file stayed so for the delay.
            if (! c.text.isEmpty())
            {
                EXPECT_TRUE (tandro::test::runMessageLoopUntil ([this] { return ! boxes.isEmpty(); }, 5000));
            }
            tandro::test::runMessageLoopFor (300);
            repository->close();
            repository = nullptr;
        }
        if (c.text.isEmpty())
        {
            EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
            continue;
        }
        ASSERT_EQ (boxes.size(), 1) << "once, over two openings with the tree and the tracks read: " << boxes.joinIntoString ("\n");
        EXPECT_TRUE (boxes[0].startsWith ("iTunes Library | The iTunes library could not be read whole: " + file.getFullPathName())) << boxes[0];
        EXPECT_TRUE (boxes[0].endsWith ("\nThe tracks and playlists that were read whole are shown.")) << boxes[0];
    }

    // Being written (half of it there, the rest soon after): nothing is said.
    setNotReadWholeDelay (1500);
    boxes.clear();
    ASSERT_TRUE (file.replaceWithText (whole.substring (0, whole.length() / 2)));
    open (file.getFullPathName());
    childNames (node ("/Playlists"));
    loadedRows ("/Music");
    write();
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    tandro::test::runMessageLoopFor (2500);
    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
}

TEST_F (ITunesRepositoryFixture, ACloneSharesTheProxyUntilTheLastCloses)
{
    open (file.getFullPathName());
    core::Ref<stuff::Repository> clone (repository->clone());
    auto* proxy = repository->getLibrary();
    EXPECT_EQ (dynamic_cast<ITunesRepository*> (clone.get())->getLibrary(), proxy);
    repository->close();
    // The clone still reads through it.
    EXPECT_EQ (dynamic_cast<ITunesRepository*> (clone.get())->getLibrary()->getPath(), file.getFullPathName());
    clone->close();
}

TEST (ITunesLoadingWindow, LongNamesAreCut)
{
    const juce::String fifty = juce::String::repeatedString ("a", 50);
    const juce::String sixty = juce::String::repeatedString ("b", 60);
    EXPECT_EQ (ITunesLoadingProgressWindow::shortenName (fifty), fifty);
    EXPECT_EQ (ITunesLoadingProgressWindow::shortenName (sixty), juce::String::repeatedString ("b", 47) + "...");
    EXPECT_EQ (ITunesLoadingProgressWindow::shortenName ({}), juce::String());
}

TEST (ITunesSettings, OneSettingWhoseDefaultIsInTheMusicFolder)
{
    itracks_settings::ItracksSettingsProvider provider;
    juce::Array<int32_t> ids;
    provider.getSettingIds (ids);
    EXPECT_EQ (provider.getNumSettings(), 1);
    ASSERT_EQ (ids.size(), 1);
    EXPECT_EQ (ids[0], 4096);
    settings::Setting setting;
    provider.describeSetting (4096, setting);
    EXPECT_EQ (setting.key, "itunesLibraryFile");
    EXPECT_EQ (setting.label, "iTunes Library File");
    EXPECT_EQ (setting.group, "General");
    const auto expected = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                              .getChildFile ("iTunes/iTunes Music Library.xml").getFullPathName();
    EXPECT_EQ (itracks_settings::getDefaultLibraryFile(), expected);
    EXPECT_EQ (setting.defaultValue.toString(), expected);
    settings::Setting untouched;
    provider.describeSetting (4097, untouched);
    EXPECT_TRUE (untouched.key.isEmpty());
}

TEST_F (ITunesRepositoryFixture, WithoutAnAuthorityTheSettingsFileIsRead)
{
    itracks_settings::setCurrentLibraryFile (file.getFullPathName());
    open ({});
    EXPECT_EQ (repository->getLibrary()->getPath(), file.getFullPathName());
    EXPECT_EQ (childNames (node ("/Playlists")), juce::StringArray ("Party", "Crates", "Party (1)"));
    repository->close();
    // Until the setting names a file, the default one is read.
    itracks_settings::setCurrentLibraryFile ({});
    open ({});
    EXPECT_EQ (repository->getLibrary()->getPath(), itracks_settings::getDefaultLibraryFile());
}

TEST_F (ITunesRepositoryFixture, TheRootEditorsReloadButtonReadsTheFileAgain)
{
    open (file.getFullPathName());
    auto root = repository->getRootNode();
    auto component = root->createContentEditor();
    ASSERT_TRUE (root->suitsEditor (component.get()));
    EXPECT_FALSE (node ("/Music")->suitsEditor (component.get()));
    auto* editor = dynamic_cast<ITunesRootNodeEditor*> (component.get());
    ASSERT_NE (editor, nullptr);
    editor->setSize (600, 300);
    auto& bar = editor->getTitleBar();
    bar.resized();
    auto& reload = bar.getReloadButton();
    EXPECT_EQ (reload.getBounds(), juce::Rectangle<int> (bar.getTitle().getX() + bar.getTitleWidth() + 20, 4, 31, 20));
    EXPECT_EQ (reload.getTooltip(), "Reload");

    library.addPlaylist (400, "Late Night", 0xD0, 0, {});
    write();
    reload.triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (childNames (node ("/Playlists")), juce::StringArray ("Party", "Crates", "Late Night", "Party (1)"));
}

namespace
{
/** Presses the loading window's "Cancel" as soon as the window shows. */
struct CancelPresser : private juce::Timer
{
    CancelPresser() { startTimer (5); }
    ~CancelPresser() override { stopTimer(); }

    void timerCallback() override
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        {
            auto* window = dynamic_cast<skarn::SkarnThreadWithProgressWindow::ProgressWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            if (window == nullptr || window->getNumButtons() == 0)
                continue;
            if (auto* button = window->getButton (0); button != nullptr && button->getButtonText() == "Cancel")
            {
                button->triggerClick();
                stopTimer();
                pressed = true;
                return;
            }
        }
    }

    bool pressed = false;
};
} // namespace

TEST_F (ITunesRepositoryFixture, CancellingTheLoadingWindowStopsTheReadingAndFillsNoPlaylist)
{
    Library large;
    std::vector<int64_t> items;
    for (int i = 1; i <= 60000; ++i)
        large.addTrack (i, "Track " + juce::String (i), "/music/" + juce::String (i) + ".mp3");
    for (int i = 1; i <= 50; ++i)
        items.push_back (i);
    large.addPlaylist (100, "Party", 0xA0, 0, items);
    ASSERT_TRUE (large.writeTo (file));
    open (file.getFullPathName());
    auto music = node ("/Music")->getRows();
    auto party = node ("/Playlists/Party")->getRows();
    // The rows asked for the pass; it runs from the message loop.
    CancelPresser presser;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return presser.pressed; }, 30000)) << "the loading window never showed";
    tandro::test::runPendingMessages();
    // However far the reading got (the press may come before the first
    // track), it stopped short of the whole library.
    EXPECT_LT (music->getSize().get(), 60000);
    EXPECT_EQ (party->getSize().get(), 0) << "a cancelled pass fills no playlist";
    // Later requests read nothing again.
    repository->getLibrary()->load (nullptr, false);
    EXPECT_LT (music->getSize().get(), 60000);
}

namespace
{
struct ChildrenHeard : stuff::NodeListener
{
    void childrenChanged (stuff::Node*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F (ITunesRepositoryFixture, ALibraryFileThatComesAfterTheTreeFillsThePlaylists)
{
    // The program starts before iTunes (or a copy) writes the file; the
    // playlists come in without the refresh button, whatever was shown.
    enum Before { nothing, musicWithoutFile, musicOnceItCame, halfWritten, musicThenHalfWritten };
    const struct { const char* name; Before before; } cases[] = {
        { "the file half written first", halfWritten },
        { "Music read while there was no file, then the file half written", musicThenHalfWritten },
        { "nothing shown", nothing },
        { "Music read while there was no file", musicWithoutFile },
        { "Music read once the file came", musicOnceItCame },
        { "the file half written first", halfWritten },
    };
    const juce::StringArray playlists ("Party", "Crates", "Party (1)");
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        file.deleteFile();
        open (file.getFullPathName());
        EXPECT_EQ (childNames (node ("/Playlists")).size(), 0);
        auto* waiting = dynamic_cast<ITunesPlaylistsRootNode*> (node ("/Playlists").get());
        ASSERT_NE (waiting, nullptr);
        EXPECT_TRUE (waiting->isWaitingForLibrary());
        ChildrenHeard heard;
        waiting->addListener (&heard);

        if (c.before == musicWithoutFile || c.before == musicThenHalfWritten)
        {
            EXPECT_EQ (loadedRows ("/Music")->getSize().get(), 0);
        }
        if (c.before == halfWritten || c.before == musicThenHalfWritten)
        {
            const auto whole = library.toXml();
            ASSERT_TRUE (file.replaceWithText (whole.substring (0, whole.length() / 2)));
            tandro::test::runMessageLoopFor (1500);
            EXPECT_EQ (node ("/Playlists")->getNumChildren(), 0);
            // Written on: another size.
        }
        write();
        if (c.before == musicOnceItCame)
        {
            EXPECT_EQ (loadedRows ("/Music")->getSize().get(), 3);
        }

        const auto filled = [&] { return childNames (node ("/Playlists")) == playlists; };
        ASSERT_TRUE (tandro::test::runMessageLoopUntil (filled, 10000)) << childNames (node ("/Playlists")).joinIntoString (",");
        // In place: the tree heard it.
        EXPECT_EQ (node ("/Playlists").get(), waiting);
        EXPECT_GE (heard.count, 1);
        waiting->removeListener (&heard);
        auto* filledNode = dynamic_cast<ITunesPlaylistsRootNode*> (node ("/Playlists").get());
        ASSERT_NE (filledNode, nullptr);
        EXPECT_FALSE (filledNode->isWaitingForLibrary());
        EXPECT_EQ (childNames (node ("/Playlists/Crates")), juce::StringArray ("Deep"));
        // "Music" read before the file came fills once it is read again.
        const auto three = [&] { return node ("/Music")->getRows()->getSize().get() == 3; };
        EXPECT_TRUE (tandro::test::runMessageLoopUntil (three, 10000)) << node ("/Music")->getRows()->getSize().get();
        EXPECT_EQ (loadedRows ("/Music")->getSize().get(), 3);
        EXPECT_EQ (node ("/Playlists/Party")->getRows()->getSize().get(), 3);
        repository->close();
        repository = nullptr;
    }
}

TEST_F (ITunesRepositoryFixture, ALibraryFileChangedAfterAReadingIsReadAgainOnceItReadsWhole)
{
    // The file changes after the tree and "Music" were read: written anew
    // with a track and a list more, written in two parts, or left
    // half-written. What was read stays until the file reads whole; each
    // change is read once, and a file that does not change is not read.
    enum Change { addedWhole, inTwoParts, staysHalfWritten, untouched };
    const struct { const char* name; Change change; int tracks; const char* playlists; } cases[] = {
        { "written anew with a track and a list more", addedWhole, 4, "Party,Crates,Late Night,Party (1)" },
        { "written in two parts", inTwoParts, 4, "Party,Crates,Late Night,Party (1)" },
        { "left half-written", staysHalfWritten, 3, "Party,Crates,Party (1)" },
        { "untouched", untouched, 3, "Party,Crates,Party (1)" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        write();
        open (file.getFullPathName());
        ASSERT_EQ (childNames (node ("/Playlists")).joinIntoString (","), "Party,Crates,Party (1)");
        auto music = loadedRows ("/Music");
        ASSERT_EQ (music->getSize().get(), 3);
        auto* proxy = repository->getLibrary();
        auto* playlists = dynamic_cast<ITunesPlaylistsRootNode*> (node ("/Playlists").get());
        ASSERT_NE (playlists, nullptr);
        EXPECT_FALSE (playlists->isWaitingForLibrary());

        auto changed = library;
        changed.addTrack (5, "Five", "/music/five.mp3");
        changed.addPlaylist (400, "Late Night", 0xD0, 0, { 5, 1 });
        const auto whole = changed.toXml();
        const auto half = whole.substring (0, whole.length() / 2);
        const auto readings = [&] { return proxy->getNumReadings(); };
        // Each write another size, and a time the file system tells apart.
        const auto rewrite = [&] (const juce::String& text)
        {
            ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
            file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (readings()));
        };
        const int before = readings();
        if (c.change == addedWhole)
            rewrite (whole);
        if (c.change == inTwoParts || c.change == staysHalfWritten)
        {
            rewrite (half);
            ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return readings() > before; }, 10000));
            // Looked at once, and not again while it stays so.
            const int looked = readings();
            tandro::test::runMessageLoopFor (2500);
            EXPECT_EQ (readings(), looked) << "a half-written file is not read again while it does not change";
            EXPECT_EQ (childNames (node ("/Playlists")).joinIntoString (","), "Party,Crates,Party (1)");
            EXPECT_EQ (music->getSize().get(), 3) << "what was read stays while the file is half-written";
            if (c.change == inTwoParts)
                rewrite (whole);
        }
        const auto names = [&] { return childNames (node ("/Playlists")).joinIntoString (","); };
        const auto shown = [&] { return names() == c.playlists && node ("/Music")->getRows()->getSize().get() == c.tracks; };
        EXPECT_TRUE (tandro::test::runMessageLoopUntil (shown, 10000))
            << names() << " / " << node ("/Music")->getRows()->getSize().get() << " tracks";
        if (c.change == untouched)
        {
            tandro::test::runMessageLoopFor (2500);
            EXPECT_EQ (readings(), before) << "a file that does not change is not read";
        }
        // In place: the same nodes, the tree told.
        EXPECT_EQ (node ("/Playlists").get(), playlists);
        if (c.tracks == 4)
        {
            EXPECT_EQ (loadedRows ("/Playlists/Late Night")->getSize().get(), 2);
            EXPECT_EQ (loadedRows ("/Playlists/Party")->getSize().get(), 3);
        }
        repository->close();
        repository = nullptr;
    }
}

TEST_F (ITunesRepositoryFixture, ANodeKeptPastItsRepositoryStopsLooking)
{
    file.deleteFile();
    open (file.getFullPathName());
    auto kept = node ("/Playlists");
    ASSERT_EQ (childNames (kept).size(), 0);
    repository->close();
    repository = nullptr;
    write();
    tandro::test::runMessageLoopFor (1500);
    EXPECT_EQ (kept->getNumChildren(), 0);
    EXPECT_FALSE (dynamic_cast<ITunesPlaylistsRootNode*> (kept.get())->isWaitingForLibrary());
}
