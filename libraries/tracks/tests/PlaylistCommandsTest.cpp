#include "PlaylistWorld.h"

#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackTypeCommands.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RowsCommandProvider.h>

#include <lube/types/lube_BoolType.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using playlist_world::codeOf;
using playlist_world::World;

struct PlaylistCommandsTest : ::testing::Test
{
    PlaylistCommandsTest()
    {
        tracks::registerTrackPropertyNames();
        tracks::setRenameRequest ([this] (stuff::Node& n) { renamed.add (n.getName()); });
    }
    ~PlaylistCommandsTest() override
    {
        tracks::setRenameRequest (nullptr);
        tracks::setPlaylistFileChooser (nullptr);
        tracks::setExportAlert (nullptr);
    }

    juce::StringArray childNames (const juce::String& path) const
    {
        juce::StringArray names;
        auto n = world.node (path);
        n->ensureChildrenLoaded();
        for (int i = 0; i < n->getNumChildren(); ++i)
            names.add (n->getChild (i)->getName());
        return names;
    }

    static juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block.toString();
    }

    World world;
    juce::StringArray renamed;
    tandro::test::TempFolder folder;
};

juce::String lastOf (const stuff::Uri& uri)
{
    const auto& path = uri.getPath();
    return path.getNumComponents() > 0 ? path.getComponent (path.getNumComponents() - 1) : juce::String();
}
}

TEST_F (PlaylistCommandsTest, NewListsTakeTheDefaultNameAndOnlyUnnamedOnesOpenForRenaming)
{
    const struct { std::function<std::unique_ptr<stuff::Command> (const juce::String&)> make; const char* parent; const char* name;
                   const char* expected; bool renames; } cases[] = {
        { [&] (auto& n) { return std::make_unique<tracks::CreatePlaylistCommand> (world.uri ("/Playlists/"), n); }, "/Playlists/", "", "Untitled Playlist", true },
        { [&] (auto& n) { return std::make_unique<tracks::CreatePlaylistCommand> (world.uri ("/Playlists/"), n); }, "/Playlists/", "Warm-up", "Warm-up", false },
        { [&] (auto& n) { return std::make_unique<tracks::CreateSmartlistCommand> (world.uri ("/Smartlists/"), n); }, "/Smartlists/", "", "Untitled Smartlist", true },
        { [&] (auto& n) { return std::make_unique<tracks::CreateSampleBankCommand> (world.uri ("/SampleBanks/"), n); }, "/SampleBanks/", "", "Sample Bank", true },
        { [&] (auto& n) { return std::make_unique<tracks::CreatePlaylistFolderCommand> (world.uri ("/Playlists/"), n); }, "/Playlists/", "", "Untitled Folder", true },
        { [&] (auto& n) { return std::make_unique<tracks::CreatePlaylistFolderCommand> (world.uri ("/Playlists/"), n); }, "/Playlists/", "Sets", "Sets", true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        renamed.clear();
        auto command = c.make (c.name);
        EXPECT_EQ (codeOf (command->execute()), 0);
        auto* create = dynamic_cast<tracks::CreatePlaylistCommandBase*> (command.get());
        ASSERT_NE (create, nullptr);
        EXPECT_EQ (lastOf (create->getCreatedUri()), juce::String (c.expected));
        EXPECT_TRUE (childNames (c.parent).contains (c.expected));
        EXPECT_EQ (renamed.size(), c.renames ? 1 : 0);
    }
    // A folder that work names for itself opens no name editor.
    renamed.clear();
    tracks::CreatePlaylistFolderCommand quiet (world.uri ("/Playlists/"), "Migrated");
    quiet.leaveNameClosed();
    EXPECT_EQ (codeOf (quiet.execute()), 0);
    EXPECT_TRUE (childNames ("/Playlists/").contains ("Migrated"));
    EXPECT_TRUE (renamed.isEmpty());
    // A second unnamed playlist gets a free name from the parent.
    tracks::CreatePlaylistCommand again (world.uri ("/Playlists/"), {});
    again.execute();
    EXPECT_TRUE (childNames ("/Playlists/").contains ("Untitled Playlist (1)"));
}

TEST_F (PlaylistCommandsTest, ACreationThatTheStoreRefusesReportsItAndCreatesNothing)
{
    world.root().playlists->refuseChildren = true;
    tracks::CreatePlaylistCommand create (world.uri ("/Playlists/"), {});
    EXPECT_EQ (codeOf (create.execute()), 5);
    EXPECT_TRUE (create.getCreatedUri().isNull());
    EXPECT_TRUE (renamed.isEmpty());
    tracks::CreatePlaylistCommand nowhere (world.uri ("/NoSuchRoot/"), {});
    EXPECT_NE (codeOf (nowhere.execute()), 0);
}

TEST_F (PlaylistCommandsTest, CopyingABankTakesItsNameWithCopyAndEveryRowInOrder)
{
    tracks::CreateSampleBankCommand create (world.uri ("/SampleBanks/"), "Kicks");
    ASSERT_EQ (codeOf (create.execute()), 0);
    auto* kicks = world.rows ("/SampleBanks/Kicks");
    ASSERT_NE (kicks, nullptr);
    for (auto* p : { "/s/k3.wav", "/s/k1.wav", "/s/k2.wav" })
        kicks->add (p);

    renamed.clear();
    tracks::CopySampleBankCommand copy (world.uri ("/SampleBanks/Kicks"), world.uri ("/SampleBanks/"), {});
    EXPECT_EQ (codeOf (copy.execute()), 0);
    auto* copied = world.rows ("/SampleBanks/Kicks-copy");
    ASSERT_NE (copied, nullptr);
    juce::StringArray paths;
    for (int64_t i = 0; i < copied->getSize().get(); ++i)
        paths.add (static_cast<tracks::Track*> (copied->getRow (i).get())->getFilePath());
    EXPECT_EQ (paths, juce::StringArray ({ "/s/k3.wav", "/s/k1.wav", "/s/k2.wav" }));
    EXPECT_EQ (renamed, juce::StringArray ({ "Kicks-copy" }));

    // A copy that fails leaves the new bank without opening its name.
    renamed.clear();
    world.rows ("/SampleBanks/Kicks-copy")->refuse = true;
    tracks::CopySampleBankCommand broken (world.uri ("/SampleBanks/NoBank"), world.uri ("/SampleBanks/"), "Other");
    EXPECT_NE (codeOf (broken.execute()), 0);
    EXPECT_TRUE (childNames ("/SampleBanks/").contains ("Other"));
    EXPECT_TRUE (renamed.isEmpty());
}

TEST_F (PlaylistCommandsTest, TheExportWritesFullPathsWithCrLfAndNothingElse)
{
    tracks::CreatePlaylistCommand create (world.uri ("/Playlists/"), "Party 2.0");
    ASSERT_EQ (codeOf (create.execute()), 0);
    juce::File proposed;
    const auto target = folder.getChildFile ("out.m3u");
    tracks::setPlaylistFileChooser ([&] (bool save, const juce::String&, const juce::File& initial, const juce::String& patterns) {
        EXPECT_TRUE (save);
        EXPECT_EQ (patterns, "*.m3u");
        proposed = initial;
        return target;
    });

    // An empty list: zero bytes.
    const auto party = create.getCreatedUri();
    tracks::SavePlaylistAsCommand empty (party);
    EXPECT_EQ (codeOf (empty.execute()), 0);
    EXPECT_EQ (proposed.getFileName(), "Party 2.m3u");
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getSize(), 0);

    auto* rows = dynamic_cast<playlist_world::WorldRows*> (stuff::RepositoryRegistry::getNode (party)->getRows().get());
    ASSERT_NE (rows, nullptr);
    rows->add (juce::String::fromUTF8 ("/music/Ämbient/één.mp3"));
    rows->add ("/music/b.flac");
    tracks::SavePlaylistAsCommand save (party);
    EXPECT_EQ (codeOf (save.execute()), 0);
    juce::MemoryBlock block;
    target.loadFileAsData (block);
    const juce::String expected = juce::String::fromUTF8 ("/music/Ämbient/één.mp3\r\n/music/b.flac\r\n");
    EXPECT_EQ (block.getSize(), expected.getNumBytesAsUTF8());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) block.getData(), (int) block.getSize()), expected);

    // A cancel writes nothing and stays 0.
    tracks::setPlaylistFileChooser ([] (bool, auto&, auto&, auto&) { return juce::File(); });
    EXPECT_EQ (codeOf (tracks::SavePlaylistAsCommand (party).execute()), 0);
}

TEST_F (PlaylistCommandsTest, AnExportThatCannotBeWrittenSaysSoAndLeavesTheOldFile)
{
    tracks::CreatePlaylistCommand create (world.uri ("/Playlists/"), "Set");
    ASSERT_EQ (codeOf (create.execute()), 0);
    world.rows ("/Playlists/Set")->add ("/music/new.mp3");
    const auto target = folder.getChildFile ("old.m3u");
    ASSERT_TRUE (target.replaceWithText ("/music/old.mp3\r\n"));
    // The place of the file written beside the target is taken by a folder.
    ASSERT_TRUE (folder.getChildFile (".old.m3u.writing/keep").create().wasOk());

    juce::String alerted;
    tracks::setExportAlert ([&] (auto&, const juce::String& message) { alerted = message; });
    tracks::setPlaylistFileChooser ([&] (bool, auto&, auto&, auto&) { return target; });
    auto status = tracks::SavePlaylistAsCommand (world.uri ("/Playlists/Set")).execute();
    ASSERT_NE (codeOf (status), 0);
    EXPECT_TRUE (static_cast<lube::Status*> (status.get())->getMessage().contains (target.getFullPathName()));
    EXPECT_TRUE (alerted.contains (target.getFullPathName()));
    EXPECT_EQ (bytesOf (target), "/music/old.mp3\r\n");
}

TEST_F (PlaylistCommandsTest, PlaylistNamesComeFromTheFileName)
{
    const struct { const char* file; const char* name; } cases[] = {
        { "/lists/Party.Mix.m3u", "Party.Mix" }, { "/lists/set.pls", "set" }, { "/lists/plain", "plain" },
        { "/lists/.hidden", ".hidden" }, { "/lists/back\\slash.m3u", "back\\slash" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (tracks::playlistNameOf (juce::File (c.file)), juce::String (c.name));
    }
}

namespace
{
/** A files drop that fails, as an import that took none of the files does,
    or takes every file it is given and keeps them. */
class DropProvider final : public stuff::NodeCommandProvider
{
public:
    explicit DropProvider (bool failsToUse) : fails (failsToUse) {}

    struct Drop final : lube::Command
    {
        Drop (DropProvider& p, const stuff::Uri& t, const juce::StringArray& f) : provider (p), target (t), files (f) {}
        juce::String getName() const override { return "import-files"; }
        std::unique_ptr<lube::CommandResult> execute() override
        {
            if (provider.fails)
                return lube::Status::failure (7, "No track could be imported");
            provider.dropped.add (files.joinIntoString ("|"));
            auto node = stuff::RepositoryRegistry::getNode (target);
            auto rows = node != nullptr ? node->getRows() : core::Ref<stuff::Rows>();
            if (auto* list = dynamic_cast<playlist_world::WorldRows*> (rows.get()); list != nullptr && provider.fills)
            {
                juce::StringArray once (files);
                once.removeDuplicates (false);
                for (const auto& f : once)
                    list->add (f);
            }
            return lube::Status::ok();
        }
        DropProvider& provider;
        stuff::Uri target;
        juce::StringArray files;
    };
    std::unique_ptr<lube::Command> getFilesDropCommand (const stuff::Uri& target, const juce::StringArray& files) override
    {
        return std::make_unique<Drop> (*this, target, files);
    }

    const bool fails;
    /** Each file's track comes into the list once, as the collection's import brings it. */
    bool fills = false;
    juce::StringArray dropped;
};

juce::String messageOf (const std::unique_ptr<lube::CommandResult>& r)
{
    auto* status = dynamic_cast<lube::Status*> (r.get());
    return status != nullptr ? status->getMessage() : juce::String();
}
}

TEST_F (PlaylistCommandsTest, ADirectoryImportTakesTheM3uFilesOfEveryLevelOnly)
{
    for (auto* name : { "a.mp3", "b.mp3", "c.mp3" })
        folder.getChildFile (name).create();
    folder.getChildFile ("a.m3u").replaceWithText ("a.mp3\n");
    folder.getChildFile ("b.pls").replaceWithText ("[playlist]\nFile1=b.mp3\nTitle1=b\nLength1=1\n");
    folder.getChildFile ("sub/c.m3u").create();
    folder.getChildFile ("sub/c.m3u").replaceWithText ("#EXTM3U\n#EXTINF:1,c\n../c.mp3\n");
    core::Ref<DropProvider> provider (new DropProvider (false));
    stuff::NodeCommandProvider::setInstance (provider.get());
    tracks::ImportPlaylistDirectoryCommand import (world.uri ("/Playlists/"), folder.getFile().getFullPathName());
    EXPECT_EQ (codeOf (import.execute()), 0);
    stuff::NodeCommandProvider::setInstance (nullptr);
    auto names = childNames ("/Playlists/");
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "a", "c" }));
}

TEST_F (PlaylistCommandsTest, EveryFailedPlaylistImportNamesTheFileAndTheCauseAndLeavesNoList)
{
    const auto at = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    for (auto* name : { "a.wav", "b.wav", "c.wav", "notes.txt" })
        folder.getChildFile (name).create();
    folder.getChildFile ("crate").createDirectory();
    const auto write = [this] (const char* name, const juce::String& text) { folder.getChildFile (name).replaceWithText (text); };
    write ("Empty.m3u", "\n\n");
    write ("Header.m3u", "#EXTM3U\n# nothing else\n");
    write ("Listed.m3u", at ("a.wav") + "\n");
    write ("Gone.m3u8", "#EXTM3U\n/music/a.mp3\n/music/b.mp3\n/music/c.mp3\n/music/d.mp3\n/music/e.mp3\n");
    write ("GoneUntimed.pls", "[playlist]\nFile1=/music/a.mp3\nTitle1=A\nFile2=/music/b.mp3\nTitle2=B\n");
    write ("Radio.m3u", "http://radio:8000/stream\n/nowhere/missing.mp3\n" + at ("notes.txt") + "\n" + at ("crate") + "\n\x01\x02junk\n");
    juce::File chosen;
    tracks::setPlaylistFileChooser ([&] (bool save, const juce::String& title, const juce::File&, const juce::String& patterns) {
        EXPECT_FALSE (save);
        EXPECT_TRUE (title.endsWith (" *.m3u, *.pls"));
        EXPECT_EQ (patterns, "*.m3u;*.pls;*.m3u8");
        return chosen;
    });
    core::Ref<DropProvider> failing (new DropProvider (true)), taking (new DropProvider (false));

    const struct { const char* name; const char* file; const char* target; bool failingDrop; std::vector<const char*> said, notSaid; } cases[] = {
        { "unreadable", "Empty.m3u", "/Playlists/", false, { "cannot be read" }, {} },
        { "no entries", "Header.m3u", "/Playlists/", false, { "no playlist was made", "holds no entries" }, {} },
        { "missing files without #EXTINF", "Gone.m3u8", "/Playlists/", false,
          { "no playlist was made", "5 files do not exist: /music/a.mp3, /music/b.mp3, /music/c.mp3 and 2 more" }, { "EXTINF", "/music/d.mp3" } },
        { "missing files without Length", "GoneUntimed.pls", "/Playlists/", false,
          { "2 files do not exist: /music/a.mp3, /music/b.mp3" }, { "Title", "Length" } },
        { "one kind each", "Radio.m3u", "/Playlists/", false,
          { "1 file does not exist: /nowhere/missing.mp3", "2 entries are not track files: ", "notes.txt", "crate",
            "1 entry is a web address, not a file: http://radio:8000/stream", "1 line was not understood (line 5)" }, {} },
        { "no such target", "Listed.m3u", "/Nowhere/", false, {}, {} },
        { "the drop fails", "Listed.m3u", "/Playlists/", true, { "no playlist was made" }, {} },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        chosen = folder.getChildFile (c.file);
        stuff::NodeCommandProvider::setInstance (c.failingDrop ? failing.get() : taking.get());
        auto status = tracks::ImportPlaylistCommand (world.uri (c.target)).execute();
        stuff::NodeCommandProvider::setInstance (nullptr);
        ASSERT_NE (codeOf (status), 0);
        const auto message = messageOf (status);
        EXPECT_TRUE (message.contains (chosen.getFullPathName())) << message;
        for (auto* text : c.said)
            EXPECT_TRUE (message.contains (text)) << message;
        for (auto* text : c.notSaid)
            EXPECT_FALSE (message.contains (text)) << message;
        EXPECT_FALSE (childNames ("/Playlists/").contains (chosen.getFileNameWithoutExtension()));
    }
    EXPECT_TRUE (taking->dropped.isEmpty());

    // A directory import names the files it could not import.
    stuff::NodeCommandProvider::setInstance (taking.get());
    auto directory = tracks::ImportPlaylistDirectoryCommand (world.uri ("/Playlists/"), folder.getFile().getFullPathName()).execute();
    stuff::NodeCommandProvider::setInstance (nullptr);
    EXPECT_EQ (codeOf (directory), 2);
    EXPECT_TRUE (messageOf (directory).contains (at ("Empty.m3u")));
    EXPECT_FALSE (messageOf (directory).contains (at ("Listed.m3u")));

    // A cancel.
    chosen = juce::File();
    EXPECT_EQ (codeOf (tracks::ImportPlaylistCommand (world.uri ("/Playlists/")).execute()), 0);
}

TEST_F (PlaylistCommandsTest, AListIsMadeOfTheFilesThatAreHereInOrderAndTheRestIsTold)
{
    const auto at = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        folder.getChildFile (name).create();
    const auto three = at ("a.wav") + "|" + at ("b.wav") + "|" + at ("c.wav");
    const struct { const char* file; juce::String text; const char* note; } cases[] = {
        { "Bare.m3u", "#EXTM3U\n" + at ("a.wav") + "\n" + at ("b.wav") + "\n" + at ("c.wav") + "\n", nullptr },
        { "Bare.pls", "[playlist]\nNumberOfEntries=3\nFile1=a.wav\nFile2=b.wav\nFile3=c.wav\n", nullptr },
        { "Some.m3u8", "#EXTM3U\r\n#EXTINF:1,A\r\na.wav\r\n/gone/x.wav\r\nb.wav\r\nfile://" + at ("c.wav") + "\r\n",
          "1 file does not exist: /gone/x.wav" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile (c.file);
        file.replaceWithText (c.text);
        core::Ref<DropProvider> taking (new DropProvider (false));
        stuff::NodeCommandProvider::setInstance (taking.get());
        tracks::setPlaylistFileChooser ([&] (bool, auto&, auto&, auto&) { return file; });
        auto status = tracks::ImportPlaylistCommand (world.uri ("/Playlists/")).execute();
        stuff::NodeCommandProvider::setInstance (nullptr);
        EXPECT_EQ (codeOf (status), 0) << messageOf (status);
        EXPECT_EQ (taking->dropped, juce::StringArray (three));
        EXPECT_TRUE (childNames ("/Playlists/").contains (file.getFileNameWithoutExtension()));
        if (c.note == nullptr)
        {
            EXPECT_EQ (messageOf (status), lube::Status::okText);
        }
        else
        {
            EXPECT_TRUE (messageOf (status).contains (c.note)) << messageOf (status);
            EXPECT_TRUE (messageOf (status).contains (file.getFullPathName())) << messageOf (status);
        }
    }
}

TEST_F (PlaylistCommandsTest, TenThousandMissingEntriesGiveOneShortMessage)
{
    juce::String text ("#EXTM3U\n");
    for (int i = 0; i < 10000; ++i)
        text << "#EXTINF:200,Artist - Title " << i << "\n/nowhere/music/track " << i << ".mp3\n";
    const auto file = folder.getChildFile ("Lost.m3u");
    file.replaceWithText (text);
    core::Ref<DropProvider> taking (new DropProvider (false));
    stuff::NodeCommandProvider::setInstance (taking.get());
    auto status = tracks::importPlaylistFile (world.uri ("/Playlists/"), file);
    stuff::NodeCommandProvider::setInstance (nullptr);
    EXPECT_EQ (codeOf (status), 2);
    const auto message = messageOf (status);
    EXPECT_TRUE (message.contains ("10000 files do not exist: /nowhere/music/track 0.mp3, /nowhere/music/track 1.mp3, "
                                   "/nowhere/music/track 2.mp3 and 9997 more")) << message;
    EXPECT_LT (message.length(), 600);

    // Lines as long as a line may be: named cut short, the message stays short.
    const juce::String longPath ("/nowhere/" + juce::String::repeatedString ("x", 30000) + ".mp3");
    file.replaceWithText (longPath + "\n" + longPath + "\n");
    stuff::NodeCommandProvider::setInstance (taking.get());
    const auto cut = messageOf (tracks::importPlaylistFile (world.uri ("/Playlists/"), file));
    stuff::NodeCommandProvider::setInstance (nullptr);
    EXPECT_TRUE (cut.contains ("2 files do not exist: /nowhere/xxx")) << cut.substring (0, 200);
    EXPECT_LT (cut.length(), 1000);
    EXPECT_TRUE (taking->dropped.isEmpty());
    EXPECT_FALSE (childNames ("/Playlists/").contains ("Lost"));
}

namespace
{
struct EditingHeard : tracks::SmartPlaylistModelListener
{
    void rulesChanged (tracks::SmartPlaylistModel*) override {}
    void editingChanged (tracks::SmartPlaylistModel*) override { ++count; }
    int count = 0;
};
}

TEST_F (PlaylistCommandsTest, EditingASmartPlaylistTwiceNotifiesOnceAndOtherListsAnswer15)
{
    ASSERT_EQ (codeOf (tracks::CreateSmartlistCommand (world.uri ("/Smartlists/"), "Hot").execute()), 0);
    ASSERT_EQ (codeOf (tracks::CreatePlaylistCommand (world.uri ("/Playlists/"), "Plain").execute()), 0);
    auto* model = dynamic_cast<tracks::SmartPlaylistModel*> (tracks::trackListModelOf (world.node ("/Smartlists/Hot").get()));
    ASSERT_NE (model, nullptr);
    EditingHeard heard;
    model->addListener (&heard);
    EXPECT_EQ (codeOf (tracks::EditSmartPlaylistCommand (world.uri ("/Smartlists/Hot"), true).execute()), 0);
    EXPECT_EQ (codeOf (tracks::EditSmartPlaylistCommand (world.uri ("/Smartlists/Hot"), true).execute()), 0);
    EXPECT_EQ (heard.count, 1);
    EXPECT_TRUE (model->isEditing());

    auto status = tracks::EditSmartPlaylistCommand (world.uri ("/Playlists/Plain"), true).execute();
    ASSERT_EQ (codeOf (status), 15);
    EXPECT_NE (static_cast<lube::Status*> (status.get())->getMessage(), "OK");
    model->removeListener (&heard);
}

TEST_F (PlaylistCommandsTest, TrackTypeCommandsMarkExactlyTheirRows)
{
    ASSERT_EQ (codeOf (tracks::CreatePlaylistCommand (world.uri ("/Playlists/"), "Src").execute()), 0);
    ASSERT_EQ (codeOf (tracks::CreatePlaylistCommand (world.uri ("/Playlists/"), "Dst").execute()), 0);
    auto* src = world.rows ("/Playlists/Src");
    auto* dst = world.rows ("/Playlists/Dst");
    auto* untouched = dst->add ("/music/old.mp3");
    lube::IdSelection two;
    for (auto* p : { "/m/1.mp3", "/m/2.mp3", "/m/3.mp3" })
        if (auto* t = src->add (p); two.getNumIds() < 2)
            two.add (t->getId());
    const auto isSample = [] (stuff::Row* r) { return r->getValue (lube::Id (tracks::property::isSample)).template get<lube::BoolType>(); };

    tracks::SetTrackTypeCommand set (stuff::makeIdSelectionUri (world.uri ("/Playlists/Src"), two), world.uri ("/Playlists/Dst"), true);
    EXPECT_EQ (codeOf (set.execute()), 0);
    EXPECT_TRUE (isSample (src->getRow (0).get()));
    EXPECT_TRUE (isSample (src->getRow (1).get()));
    EXPECT_TRUE (src->getRow (2)->getValue (lube::Id (tracks::property::isSample)).isVoid());

    tracks::ImportTrackAndSetTypeCommand import (stuff::makeIdSelectionUri (world.uri ("/Playlists/Src"), two), world.uri ("/Playlists/Dst"), true);
    EXPECT_EQ (codeOf (import.execute()), 0);
    EXPECT_EQ (import.getAddedIds().getNumIds(), 2);
    EXPECT_EQ (dst->getSize().get(), 3);
    EXPECT_TRUE (untouched->getValue (lube::Id (tracks::property::isSample)).isVoid());
    for (auto id : import.getAddedIds().getIds())
        EXPECT_TRUE (isSample (dst->getRowById (id).get()));
}

TEST_F (PlaylistCommandsTest, RepeatedEntriesStayWhereTheListMayHoldATrackTwiceAndAreCountedWhereNot)
{
    const auto at = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    for (auto* name : { "One.wav", "Two.wav", "Three.wav" })
        folder.getChildFile (name).create();
    const auto m3u = [&] (std::initializer_list<const char*> names)
    {
        juce::String text ("#EXTM3U\r\n");
        for (auto* name : names)
            text << (juce::String (name).startsWith ("/") ? juce::String (name) : at (name)) << "\r\n";
        return text;
    };
    const struct { const char* name; const char* file; juce::String text; bool once; const char* rows; const char* note; } cases[] = {
        { "a track twice, then again", "Repeats.m3u", m3u ({ "One.wav", "Two.wav", "One.wav", "One.wav" }), false,
          "One|Two|One|One", nullptr },
        { "the same in a list of each track once", "Repeats.m3u", m3u ({ "One.wav", "Two.wav", "One.wav", "One.wav" }), true,
          "One|Two", "2 repeated entries were left out: the list holds each track once" },
        { "one repeat in a list of each track once", "Again.m3u", m3u ({ "Two.wav", "One.wav", "Two.wav" }), true, "Two|One",
          "1 repeated entry was left out: the list holds each track once" },
        { "a repeat beside a missing file", "Gaps.m3u", m3u ({ "Three.wav", "/gone/x.wav", "Three.wav", "/gone/x.wav" }), false,
          "Three|Three", "2 files do not exist: /gone/x.wav, /gone/x.wav" },
        { "a PLS by its numbers, with a repeat", "Numbered.pls",
          "[playlist]\nFile3=" + at ("One.wav") + "\nfile1=" + at ("Two.wav") + "\nFILE2=" + at ("One.wav") + "\nNumberOfEntries=3\n", false,
          "Two|One|One", nullptr },
        { "no repeats", "Plain.m3u", m3u ({ "Three.wav", "Two.wav", "One.wav" }), true, "Three|Two|One", nullptr },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        world.root().playlists->holdsEachTrackOnce = c.once;
        const auto file = folder.getChildFile (c.file);
        ASSERT_TRUE (file.replaceWithText (c.text));
        core::Ref<DropProvider> taking (new DropProvider (false));
        taking->fills = true;
        stuff::NodeCommandProvider::setInstance (taking.get());
        auto status = tracks::importPlaylistFile (world.uri ("/Playlists/"), file);
        stuff::NodeCommandProvider::setInstance (nullptr);
        ASSERT_EQ (codeOf (status), 0) << messageOf (status);
        const auto name = file.getFileNameWithoutExtension();
        auto* rows = world.rows ("/Playlists/" + name);
        ASSERT_NE (rows, nullptr);
        juce::StringArray titles;
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            titles.add (juce::File (static_cast<tracks::Track*> (rows->getRow (i).get())->getFilePath()).getFileNameWithoutExtension());
        EXPECT_EQ (titles.joinIntoString ("|"), juce::String (c.rows));
        if (c.note == nullptr)
        {
            EXPECT_EQ (messageOf (status), lube::Status::okText);
        }
        else
        {
            EXPECT_TRUE (messageOf (status).contains (c.note)) << messageOf (status);
            EXPECT_FALSE (messageOf (status).contains ("repeated") && juce::String (c.note).contains ("exist")) << messageOf (status);
        }
        ASSERT_EQ (codeOf (stuff::DeleteNodeCommand (world.uri ("/Playlists/" + name), false, {}).execute()), 0);
    }
    world.root().playlists->holdsEachTrackOnce = false;
}

TEST (TrackListModels, OrderedListsMayHoldATrackTwiceAndListsOfRulesMayNot)
{
    core::Ref<tracks::TrackListModel> plain (new tracks::PlaylistModel ("Playlists", lube::Id (1)));
    core::Ref<tracks::TrackListModel> bank (new tracks::SampleBankModel ("Banks", lube::Id (2)));
    core::Ref<tracks::TrackListModel> history (new tracks::HistoryModel ("History", lube::Id (3)));
    core::Ref<tracks::TrackListModel> smart (new playlist_world::SmartModel ("Smartlists", lube::Id (4)));
    EXPECT_TRUE (plain->canHoldTrackTwice());
    EXPECT_TRUE (bank->canHoldTrackTwice());
    EXPECT_TRUE (history->canHoldTrackTwice());
    EXPECT_FALSE (smart->canHoldTrackTwice());
}
