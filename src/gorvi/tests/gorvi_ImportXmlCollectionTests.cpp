// The import of another program's collection into a real collection file:
// the tracks with their hot cues, the playlist tree, a second import that
// replaces the first (nested folders and all) or is added beside it, the
// tag question answered once, and files of no known kind.

#include "CaseTable.h"
#include "CollectionHome.h"

#include <gorvi/gorvi_NodeCommandProvider.h>

#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_ImportXmlCollection.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks/tracks_XmlLibrary.h>
#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <stuff/stuff_RepositoryRegistry.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sqlite3.h>

namespace
{
namespace p = tracks::property;

class ImportXmlCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<gorvi_test::CollectionHome>();
        collection = env->open();
        ASSERT_NE (collection, nullptr);
        // The program's start-up registers the other programs' schemes with the track module.
        tracks::registerXmlCollectionSchemes();
        tracks::ImportXmlCollectionDialogs dialogs;
        dialogs.warn = [this] (const juce::String&, const juce::String& message) { warnings.add (message); };
        dialogs.askReplaceOrAdd = [this] (const juce::String& name)
        {
            asked.add (name);
            return replaceOrAdd;
        };
        dialogs.askLoadTags = [this] (const juce::String& title)
        {
            tagQuestions.add (title);
            return tagAnswer;
        };
        dialogs.chooseFile = [this] { return chosen; };
        tracks::setImportXmlCollectionDialogs (dialogs);
        for (int i = 1; i <= 3; ++i)
            writeWav (env->getChildFile ("music/t" + juce::String (i) + ".wav"));
    }

    void TearDown() override
    {
        tracks::setImportXmlCollectionDialogs ({});
        env.reset();
    }

    static void writeWav (const juce::File& file)
    {
        juce::AudioBuffer<float> buffer (1, 4410);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.3f * (float) std::sin (0.05 * i));
        tandro::test::writeWav (file, buffer, 44100.0);
    }

    juce::String location (int i) const { return "file://localhost" + env->getChildFile ("music/t" + juce::String (i) + ".wav").getFullPathName(); }

    juce::File writeRekordbox (const juce::String& secondName, const juce::String& secondArtist) const
    {
        auto file = env->getChildFile ("rekordbox.xml");
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DJ_PLAYLISTS Version=\"1\"><PRODUCT Name=\"rekordbox\"/>"
                              "<COLLECTION Entries=\"3\">"
                              "<TRACK TrackID=\"1\" Name=\"One\" Artist=\"A\" AverageBpm=\"124\" TotalTime=\"60\" Location=\"" + location (1) + "\">"
                              "<TEMPO Inizio=\"0.1\" Bpm=\"124\"/><POSITION_MARK Type=\"0\" Start=\"1.5\"/>"
                              "<POSITION_MARK Type=\"4\" Start=\"2\" End=\"4\"/></TRACK>"
                              "<TRACK TrackID=\"2\" Name=\"" + secondName + "\" Artist=\"" + secondArtist + "\" Location=\"" + location (2) + "\" Kind=\"WAV File\"/>"
                              "<TRACK TrackID=\"3\" Name=\"Three\" Location=\"file://localhost/elsewhere/gone.mp3\"/>"
                              "<TRACK TrackID=\"4\" Name=\"Nowhere\" Location=\"C:/Music/x.mp3\"/>"
                              "</COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\"><NODE Type=\"0\" Name=\"Sets\">"
                              "<NODE Type=\"0\" Name=\"Inner\"><NODE Name=\"Deep\" Type=\"1\" KeyType=\"0\"><TRACK Key=\"1\"/></NODE></NODE>"
                              "<NODE Name=\"Warm\" Type=\"1\" KeyType=\"0\"><TRACK Key=\"2\"/><TRACK Key=\"1\"/><TRACK Key=\"9\"/></NODE>"
                              "</NODE></NODE></PLAYLISTS></DJ_PLAYLISTS>");
        return file;
    }

    std::unique_ptr<lube::CommandResult> import (const juce::File& file)
    {
        chosen = file;
        tracks::ImportXmlCollectionCommand command (collection->getMusicUri(), collection->getPlaylistsUri());
        return command.execute();
    }

    core::Ref<stuff::Node> node (const juce::String& path) const
    {
        return stuff::RepositoryRegistry::getNode (stuff::Uri (collection->getDatabaseKey(), stuff::Path (path)));
    }

    juce::StringArray titles (const juce::String& path) const
    {
        juce::StringArray out;
        if (auto n = node (path))
            if (auto rows = n->getRows())
                for (int64_t i = 0; i < rows->getSize().get(); ++i)
                    out.add (rows->getRow (lube::Index (i))->getValue (lube::Id (p::name)).serialize());
        return out;
    }

    tracks_db::CollectionTrack* trackNamed (const juce::String& name) const
    {
        auto rows = collection->getMusicRows();
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            if (auto* t = dynamic_cast<tracks_db::CollectionTrack*> (rows->getRow (lube::Index (i)).get()))
                if (t->getValue (lube::Id (p::name)).serialize() == name)
                    return t;
        return nullptr;
    }

    std::unique_ptr<gorvi_test::CollectionHome> env;
    tracks_db::Collection* collection = nullptr;
    juce::File chosen;
    juce::StringArray warnings, asked, tagQuestions;
    int replaceOrAdd = 2, tagAnswer = 0;
};
} // namespace

TEST_F (ImportXmlCollectionTest, TracksCuesAndThePlaylistTreeComeIn)
{
    const auto result = import (writeRekordbox ("Two", "B"));
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getCode(), 0);
    // An entry of another system is kept (shown missing); one with no path of any system is not, and the end says so.
    // "Warm" names an entry (Key 9) the collection does not hold: it is told as well.
    EXPECT_EQ (warnings, juce::StringArray ("1 entry of the collection was not imported:\n1 entry whose location names no file\n"
                                            "1 playlist entry names no track of the collection"));
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);
    auto* one = trackNamed ("One");
    ASSERT_NE (one, nullptr);
    ASSERT_NE (one->getCueLoops(), nullptr);
    double start = 0, end = 0;
    ASSERT_TRUE (one->getCueLoops()->getCueLoop (9, start, end));
    EXPECT_DOUBLE_EQ (start, 1500.0);
    ASSERT_TRUE (one->getCueLoops()->getCueLoop (10, start, end));
    EXPECT_DOUBLE_EQ (end, 4000.0);
    EXPECT_NEAR (one->getValue (lube::Id (p::bpm)).getNumeric(), 124.0, 1e-9);
    EXPECT_EQ (titles ("/Playlists/import-Rekordbox/Sets/Warm"), juce::StringArray ("Two", "One"));
    EXPECT_EQ (titles ("/Playlists/import-Rekordbox/Sets/Inner/Deep"), juce::StringArray ("One"));
    EXPECT_TRUE (tagQuestions.isEmpty());
    // "Kind" names the second entry's format in words; the collection keeps the code of its extension.
    auto* two = trackNamed ("Two");
    ASSERT_NE (two, nullptr);
    EXPECT_TRUE (two->getValue (lube::Id (p::fileType)).is<tracks::FileFormatType>());
    EXPECT_EQ (two->getValue (lube::Id (p::fileType)).getNumeric(), 1.0);
}

// The playlist phase as the shown program runs it, behind its window a
// slice at a time: the same tree in the same order, with the same entries,
// as the phase made at once.
TEST_F (ImportXmlCollectionTest, ThePlaylistPhaseBehindItsWindowMakesTheTreeTheImmediatePhaseMakes)
{
    const auto file = writeRekordbox ("Two", "B");
    const auto scheme = tracks::identifyXmlCollection (file);
    ASSERT_TRUE (scheme.isNotEmpty());
    auto source = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot (scheme, file.getFullPathName()), true);
    ASSERT_NE (source, nullptr);
    auto root = source->getRootNode();
    ASSERT_NE (root, nullptr);
    root->ensureChildrenLoaded();
    auto lists = root->findChildAt (lube::Id (3));
    ASSERT_NE (lists, nullptr);
    // The tree of names below a node, one line each, indented by depth.
    std::function<juce::String (const core::Ref<stuff::Node>&, int)> tree = [&] (const core::Ref<stuff::Node>& n, int depth)
    {
        juce::String out;
        n->ensureChildrenLoaded();
        for (int i = 0; i < n->getNumChildren(); ++i)
        {
            auto child = n->getChild (i);
            out << juce::String::repeatedString ("  ", depth) << child->getName() << "\n" << tree (child, depth + 1);
        }
        return out;
    };
    const struct { const char* name; const char* folder; bool behindWindow; } cases[] = {
        { "at once", "At Once", false },
        { "behind its window", "Behind", true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tracks::XmlImportProgressWindow phase (collection->getMusicUri(), collection->getPlaylistsUri(), *root, false);
        bool made = false, finished = true;
        if (c.behindWindow)
        {
            tracks::XmlPlaylistsProgressWindow window (phase, *lists, collection->getPlaylistsUri(), c.folder);
            window.runThread();
            made = ! window.hasFailed();
            finished = window.hasFinished();
        }
        else
            made = phase.importNode (*lists, collection->getPlaylistsUri(), c.folder);
        EXPECT_TRUE (made);
        EXPECT_TRUE (finished);
        const auto folder = node (juce::String ("/Playlists/") + c.folder);
        ASSERT_NE (folder, nullptr);
        EXPECT_EQ (tree (folder, 0), "Sets\n  Inner\n    Deep\n  Warm\n");
        EXPECT_EQ (titles (juce::String ("/Playlists/") + c.folder + "/Sets/Warm"), juce::StringArray ("Two", "One"));
        EXPECT_EQ (titles (juce::String ("/Playlists/") + c.folder + "/Sets/Inner/Deep"), juce::StringArray ("One"));
    }
    source->close();
}

TEST_F (ImportXmlCollectionTest, AMacCollectionComesInAsMissingTracksWithCuesAndGridsAndTheRefusedAreCountedByReason)
{
    juce::String entries;
    for (int i = 1; i <= 3; ++i)
        entries << "<ENTRY TITLE=\"Mac " << i << "\"><LOCATION DIR=\"/:Users/:dj/:Music/:\" FILE=\"t" << i
                << ".wav\" VOLUME=\"Macintosh HD\" VOLUMEID=\"Macintosh HD\"/><TEMPO BPM=\"125\"/>"
                   "<CUE_V2 TYPE=\"4\" START=\"240\"/><CUE_V2 TYPE=\"0\" START=\"" << (1000 * i) << "\" HOTCUE=\"0\"/>"
                   "<CUE_V2 TYPE=\"5\" START=\"5000\" LEN=\"1920\" HOTCUE=\"1\"/></ENTRY>";
    entries << "<ENTRY TITLE=\"Nowhere\"><INFO GENRE=\"House\"/></ENTRY>"
               "<ENTRY TITLE=\"Flat\"><LOCATION DIR=\"\" FILE=\"x.wav\" VOLUME=\"Macintosh HD\"/></ENTRY>"
               "<ENTRY TITLE=\"Top\"><LOCATION DIR=\"/:\" FILE=\"\" VOLUME=\"osx\"/></ENTRY>";
    auto file = env->getChildFile ("collection.nml");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/>"
                          "<COLLECTION ENTRIES=\"6\">" + entries + "</COLLECTION><PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\">"
                          "<SUBNODES COUNT=\"1\"><NODE TYPE=\"PLAYLIST\" NAME=\"Set\"><PLAYLIST ENTRIES=\"4\" TYPE=\"LIST\">"
                          "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"Macintosh HD/:Users/:dj/:Music/:t3.wav\"/></ENTRY>"
                          "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"Macintosh HD/:Users/:dj/:Music/:t1.wav\"/></ENTRY>"
                          "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"Macintosh HD/:Users/:dj/:Music/:gone.wav\"/></ENTRY>"
                          "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"osx/:x.wav\"/></ENTRY>"
                          "</PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>");
    const auto result = import (file);
    EXPECT_EQ (result->getCode(), 0);
    ASSERT_EQ (warnings.size(), 1) << "one message for all of them";
    EXPECT_EQ (warnings[0], "3 entries of the collection were not imported:\n2 entries whose location names no file\n1 entry without a location\n"
                            "2 playlist entries name no track of the collection");
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* track = trackNamed ("Mac " + juce::String (i));
        ASSERT_NE (track, nullptr);
        EXPECT_EQ (track->getFilePath(), "/Users/dj/Music/t" + juce::String (i) + ".wav");
        ASSERT_NE (track->getCueLoops(), nullptr);
        double start = 0, end = 0;
        ASSERT_TRUE (track->getCueLoops()->getCueLoop (10, start, end));
        EXPECT_DOUBLE_EQ (start, 1000.0 * i);
        ASSERT_TRUE (track->getCueLoops()->getCueLoop (11, start, end));
        EXPECT_DOUBLE_EQ (end, 6920.0);
        auto analysis = track->getAnalysisResult();
        ASSERT_NE (analysis, nullptr);
        ASSERT_TRUE (analysis->hasBeatGrid());
        std::unique_ptr<tracks::BeatGridBase> grid;
        analysis->cloneBeatGrid (grid);
        ASSERT_NE (grid, nullptr);
        EXPECT_NEAR (grid->getFirstBeatPosition(), 240.0, 1e-6);
    }
    EXPECT_EQ (titles ("/Playlists/import-Traktor/Set"), juce::StringArray ("Mac 3", "Mac 1"));

    // An import that leaves nothing out says nothing.
    warnings.clear();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/>"
                          "<COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"Here\"><LOCATION DIR=\"" + env->getChildFile ("music").getFullPathName().replace ("/", "/:")
                          + "/:\" FILE=\"t1.wav\" VOLUME=\"\"/></ENTRY></COLLECTION></NML>");
    import (file);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    EXPECT_NE (trackNamed ("Here"), nullptr);
}

// A rekordbox file whose refused entries a list names too: the list brings
// none of them in as a track without a location, the box counts them, and
// the line breaks XML writes as character references are line breaks.
TEST_F (ImportXmlCollectionTest, AListNamingRefusedEntriesBringsOnlyThePlainTracksAndTheBoxCountsTheRest)
{
    const auto music = env->getChildFile ("music").getFullPathName();
    juce::String tracksText, listText;
    const juce::StringArray refused { "file://localhost" + music + "/L1%0A.wav", "file://localhost" + music + "/L2&#10;.wav",
                                      "file://localhost" + music + "/L3&#13;.wav", "file://localhost" + music + "/L4\n.wav",
                                      "file://localhost/C:\\Music\\L\\L6.wav" };
    int id = 0;
    for (const auto& location : refused)
    {
        ++id;
        tracksText << "<TRACK TrackID=\"" << id << "\" Name=\"Refused " << id << "\" Location=\"" << location << "\"/>";
    }
    for (int i = 1; i <= 4; ++i)
    {
        writeWav (env->getChildFile ("music/plain" + juce::String (i) + ".wav"));
        tracksText << "<TRACK TrackID=\"" << ++id << "\" Name=\"Plain " << i << "\" Location=\"file://localhost" << music << "/plain" << i << ".wav\"/>";
    }
    for (int k = 1; k <= id; ++k)
        listText << "<TRACK Key=\"" << k << "\"/>";
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DJ_PLAYLISTS Version=\"1.0.0\"><PRODUCT Name=\"rekordbox\"/><COLLECTION Entries=\"9\">"
                      + tracksText + "</COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\"><NODE Name=\"All\" Type=\"1\" KeyType=\"0\">"
                      + listText + "</NODE></NODE></PLAYLISTS></DJ_PLAYLISTS>";
    auto file = env->getChildFile ("rekordbox.xml");
    ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8())) << "the raw line break kept as it is";
    ASSERT_EQ (import (file)->getCode(), 0);
    ASSERT_EQ (warnings.size(), 1) << warnings.joinIntoString ("\n");
    EXPECT_EQ (warnings[0], "5 entries of the collection were not imported:\n"
                            "3 entries whose location holds a line break\n"
                            "2 entries whose location names no file\n"
                            "5 playlist entries name a track that was not imported");
    auto& db = collection->getCollectionRepository()->getDatabase();
    EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM Music"), "4");
    EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM Music WHERE fullpath IS NULL OR trim(fullpath) = ''"), "0");
    EXPECT_EQ (titles ("/Playlists/import-Rekordbox/All"), juce::StringArray ({ "Plain 1", "Plain 2", "Plain 3", "Plain 4" }));
}

TEST_F (ImportXmlCollectionTest, ReplaceDeletesTheNestedFoldersAndAddMakesASecondFolder)
{
    import (writeRekordbox ("Two", "B"));
    replaceOrAdd = 2;
    tagAnswer = 0; // "No", "Don't ask me again." ticked
    import (writeRekordbox ("Renamed", "B"));
    EXPECT_EQ (asked, juce::StringArray ("import-Rekordbox"));
    EXPECT_EQ (tagQuestions.size(), 1);
    EXPECT_NE (node ("/Playlists/import-Rekordbox (1)/Sets/Warm"), nullptr);
    EXPECT_NE (trackNamed ("Two"), nullptr) << "the tags were taken after \"No\"";
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);

    replaceOrAdd = 1;
    tagAnswer = 2; // "Yes", not asked again
    import (writeRekordbox ("Renamed", ""));
    EXPECT_EQ (node ("/Playlists/import-Rekordbox/Sets/Inner/Deep") != nullptr, true);
    auto playlists = node ("/Playlists/");
    playlists->ensureChildrenLoaded();
    int named = 0;
    for (int i = 0; i < playlists->getNumChildren(); ++i)
        named += playlists->getChild (i)->getName() == "import-Rekordbox" ? 1 : 0;
    EXPECT_EQ (named, 1) << "Replace kept the old folder";
    // "Yes" takes the file's name, and an empty artist in the file keeps the collection's.
    auto* renamed = trackNamed ("Renamed");
    ASSERT_NE (renamed, nullptr);
    EXPECT_EQ (renamed->getValue (lube::Id (p::artist)).serialize(), "B");

    replaceOrAdd = 0; // Cancel: nothing more
    const auto before = collection->getMusicRows()->getSize().get();
    import (writeRekordbox ("Other", "C"));
    EXPECT_EQ (trackNamed ("Other"), nullptr);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), before);
}

TEST_F (ImportXmlCollectionTest, AFileOfNoKnownKindOrABrokenOneIsToldAndImportsNothing)
{
    auto text = env->getChildFile ("notes.xml");
    text.replaceWithText ("xml, but a shopping list");
    auto result = import (text);
    EXPECT_NE (result->getCode(), 0);
    EXPECT_EQ (warnings, juce::StringArray ("The collection file could not be identified"));

    warnings.clear();
    auto broken = writeRekordbox ("Two", "B");
    const auto whole = broken.loadFileAsString();
    broken.replaceWithText (whole.substring (0, whole.length() - 40));
    result = import (broken);
    EXPECT_NE (result->getCode(), 0);
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].contains ("rekordbox.xml")) << warnings[0];
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 0);
    EXPECT_EQ (node ("/Playlists/import-Rekordbox"), nullptr);

    // Cancelled chooser: nothing, and no message.
    warnings.clear();
    result = import (juce::File());
    EXPECT_EQ (result->getCode(), 0);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (ImportXmlCollectionTest, AVirtualDjDatabaseBringsTheListsOfItsPlaylistsFolder)
{
    auto provider = gorvi::createNodeCommandProvider();
    stuff::NodeCommandProvider::setInstance (provider.get());
    const auto folder = env->getChildFile ("vdj");
    folder.getChildFile ("Playlists").createDirectory();
    const auto t1 = env->getChildFile ("music/t1.wav").getFullPathName();
    const auto t3 = env->getChildFile ("music/t3.wav").getFullPathName();
    folder.getChildFile ("database.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VirtualDJ_Database Version=\"8\"><Song FilePath=\"" + t1
                          + "\"><Display Title=\"Vee\"/><Infos SongLength=\"441000\"/></Song>"
                            "<VirtualFolder Name=\"Crate\"><Song FilePath=\"" + t1 + "\"/></VirtualFolder></VirtualDJ_Database>");
    // An extended list: each path after its "#EXTINF:" line.
    folder.getChildFile ("Playlists/Night.m3u").replaceWithText ("#EXTM3U\n#EXTINF:10,Vee\n" + t1 + "\n#EXTINF:10,Three\n" + t3 + "\n");
    const auto result = import (folder.getChildFile ("database.xml"));
    stuff::NodeCommandProvider::setInstance (nullptr);
    EXPECT_EQ (result->getCode(), 0);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    EXPECT_EQ (titles ("/Playlists/import-VirtualDJ/Virtual-Folders/Crate/Folder-Tracks"), juce::StringArray ("Vee"));
    // The list of the ".m3u" beside the database is made in the imported folder.
    ASSERT_NE (node ("/Playlists/import-VirtualDJ/Night"), nullptr);
    EXPECT_EQ (titles ("/Playlists/import-VirtualDJ/Night").size(), 2);
}



namespace
{
/** The writing statements of a connection (their first four words), in order. */
struct TracedWrites
{
    explicit TracedWrites (sqlite3* c) : connection (c) { sqlite3_trace_v2 (connection, SQLITE_TRACE_STMT, keep, this); }
    ~TracedWrites() { sqlite3_trace_v2 (connection, 0, nullptr, nullptr); }
    static int keep (unsigned, void* context, void* statement, void*)
    {
        const juce::String sql (sqlite3_sql (static_cast<sqlite3_stmt*> (statement)));
        auto& self = *static_cast<TracedWrites*> (context);
        const std::lock_guard<std::mutex> held (self.lock);
        if (! sql.startsWithIgnoreCase ("SELECT") && ! sql.startsWithIgnoreCase ("PRAGMA"))
            self.seen.add (juce::StringArray::fromTokens (sql, false).joinIntoString (" ", 0, 4));
        return 0;
    }
    juce::StringArray get()
    {
        const std::lock_guard<std::mutex> held (lock);
        return seen;
    }
    sqlite3* connection;
    std::mutex lock;
    juce::StringArray seen;
};
} // namespace

// The playlists, their folders, their entries and the tracks they add go in
// one transaction: a program stopped at any moment of it leaves them all or
// none, never a list without its entries.
TEST_F (ImportXmlCollectionTest, TheListsGoInWithTheirEntriesInOneTransaction)
{
    auto& db = collection->getCollectionRepository()->getDatabase();
    juce::StringArray writes;
    {
        TracedWrites traced (db.getConnection());
        ASSERT_EQ (import (writeRekordbox ("Two", "B"))->getCode(), 0);
        writes = traced.get();
    }
    const int firstList = writes.indexOf ("INSERT INTO Playlists VALUES");
    ASSERT_GE (firstList, 0) << writes.joinIntoString (" / ");
    int entries = 0, entriesInside = 0, end = -1;
    for (int i = 0; i < writes.size(); ++i)
    {
        const bool entry = writes[i].startsWith ("INSERT INTO PlaylistsTracks");
        entries += entry ? 1 : 0;
        if (i > firstList && end < 0)
        {
            if (writes[i] == "COMMIT;")
                end = i;
            else
            {
                entriesInside += entry ? 1 : 0;
                EXPECT_FALSE (writes[i].startsWith ("BEGIN")) << "a transaction of its own at " << i << ": " << writes.joinIntoString (" / ");
            }
        }
    }
    EXPECT_EQ (entries, 3);
    EXPECT_EQ (entriesInside, entries) << writes.joinIntoString (" / ");
    int before = 0;
    for (int i = 0; i < firstList; ++i)
        before += writes[i].startsWith ("BEGIN") ? 1 : 0;
    EXPECT_GE (before, 1) << "the lists' transaction began before the first list";
    EXPECT_EQ (titles ("/Playlists/import-Rekordbox/Sets/Warm"), juce::StringArray ({ "Two", "One" }));
}

// A full disk ends the import with a message that names what did not come
// in; what the collection held stays, and no list comes without its entries.
TEST_F (ImportXmlCollectionTest, AFullDiskEndsTheImportNamingWhatDidNotComeIn)
{
    auto& db = collection->getCollectionRepository()->getDatabase();
    const auto pages = [&db] { return tracks_db::test::text (db, "SELECT page_count FROM pragma_page_count()"); };
    // The tracks' phase: a track too long for the pages left.
    const auto first = writeRekordbox ("Two", "B");
    first.replaceWithText (first.loadFileAsString().replace ("/elsewhere/gone.mp3", "/elsewhere/" + juce::String::repeatedString ("long", 5000) + ".mp3"));
    ASSERT_TRUE (db.execute ("PRAGMA max_page_count = " + pages() + ";"));
    auto result = import (first);
    EXPECT_EQ (result->getCode(), tracks::ImportXmlCollectionCommand::writeFailedCode);
    ASSERT_EQ (warnings.size(), 1) << warnings.joinIntoString ("\n");
    EXPECT_EQ (warnings[0], "The disk is full: 4 of 4 tracks of rekordbox.xml were not imported, nor its playlists.");
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 0);
    EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM Music"), "0");
    EXPECT_EQ (node ("/Playlists/import-Rekordbox"), nullptr);

    // The lists' phase: the tracks are in, a list's name is too long for the
    // pages left; the first import's lists stay whole, none of the second's comes.
    ASSERT_TRUE (db.execute ("PRAGMA max_page_count = 1073741823;"));
    ASSERT_EQ (import (writeRekordbox ("Two", "B"))->getCode(), 0);
    warnings.clear();
    const auto second = writeRekordbox ("Two", "B");
    second.replaceWithText (second.loadFileAsString().replace ("Name=\"Warm\"", "Name=\"" + juce::String::repeatedString ("Warm", 5000) + "\""));
    ASSERT_TRUE (db.execute ("PRAGMA max_page_count = " + pages() + ";"));
    replaceOrAdd = 2;
    result = import (second);
    ASSERT_TRUE (db.execute ("PRAGMA max_page_count = 1073741823;"));
    EXPECT_EQ (result->getCode(), tracks::ImportXmlCollectionCommand::writeFailedCode);
    ASSERT_EQ (warnings.size(), 1) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (warnings[0].startsWith ("The disk is full: ")) << warnings[0];
    EXPECT_TRUE (warnings[0].endsWith (", nor its playlists.")) << warnings[0];
    EXPECT_EQ (node ("/Playlists/import-Rekordbox (1)"), nullptr);
    EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM Playlists WHERE name LIKE 'import-Rekordbox (1)%'"), "0");
    EXPECT_EQ (titles ("/Playlists/import-Rekordbox/Sets/Warm"), juce::StringArray ({ "Two", "One" }));
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);
}

//==============================================================================
namespace
{
/** One location of a hostile or careless library, as each program writes it. */
struct DoorCase
{
    const char* what;
    juce::String rekordbox;                   // the Location attribute
    juce::String traktorVolume, traktorPath;  // VOLUME, and the path whose folders become DIR and FILE
    juce::String virtualDj;                   // the FilePath attribute
    const char* verdict;                      // "stored", "not a file", "not a track file" or "line break"
};

juce::String xmlEscaped (const juce::String& text)
{
    return text.replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\n", "&#10;").replace ("\r", "&#13;").replace ("\t", "&#9;");
}

/** The NML's DIR and FILE of a path: "/:home/:dj/:" and "a.wav". */
std::pair<juce::String, juce::String> traktorDirAndFile (const juce::String& path)
{
    const int slash = path.lastIndexOfChar ('/');
    juce::StringArray folders;
    folders.addTokens (path.substring (0, slash), "/", {});
    folders.removeEmptyStrings();
    juce::String dir ("/:");
    for (const auto& f : folders)
        dir << f << "/:";
    return { dir, path.substring (slash + 1) };
}

enum class DoorFormat
{
    rekordbox,
    traktor,
    virtualDj
};

class ImportDoorTest : public ImportXmlCollectionTest, public ::testing::WithParamInterface<DoorFormat>
{
protected:
    juce::String music (const juce::String& name) const { return env->getChildFile ("music").getFullPathName() + "/" + name; }
    // rekordbox writes its folders' slashes as they are, and a space as "%20".
    static juce::String localhost (const juce::String& path)
    {
        return "file://localhost" + path.replace ("%", "%25").replace (" ", "%20").replace ("\n", "%0A").replace ("\t", "%09");
    }
    DoorCase local (const char* what, const juce::String& path, const char* verdict) const
    {
        return { what, localhost (path), {}, path, path, verdict };
    }
    /** A location whose line breaks rekordbox's file holds as XML's character references ("&#10;"). */
    DoorCase referenced (const char* what, const juce::String& path) const
    {
        return { what, "file://localhost" + path.replace ("%", "%25").replace (" ", "%20"), {}, path, path, "line break" };
    }

    std::vector<DoorCase> makeCases()
    {
        const auto m = env->getChildFile ("music");
        writeWav (m.getChildFile ("T4.WAV"));
        writeWav (m.getChildFile ("new\nline.wav"));
        writeWav (m.getChildFile ("tab\tbed.wav"));
        EXPECT_EQ (::symlink (music ("t2.wav").toRawUTF8(), music ("link-to-t2.mp3").toRawUTF8()), 0);
        EXPECT_EQ (::mkfifo (music ("pipe.wav").toRawUTF8(), 0600), 0);
        EXPECT_EQ (::symlink (music ("pipe.wav").toRawUTF8(), music ("pipe-link.mp3").toRawUTF8()), 0);
        EXPECT_EQ (::symlink ("/proc/self/mem", music ("mem.mp3").toRawUTF8()), 0);
        EXPECT_EQ (::symlink ("/etc/passwd", music ("passwd.mp3").toRawUTF8()), 0);
        EXPECT_TRUE (m.getChildFile ("Crate.mp3").createDirectory());
        EXPECT_TRUE (m.getChildFile ("Crate").createDirectory());
        EXPECT_TRUE (m.getChildFile ("notes.txt").replaceWithText ("liner notes"));
        EXPECT_TRUE (m.getChildFile ("setup.exe").replaceWithText ("MZ"));
        const auto up = music ("../../../../../../../..");
        return {
            local ("a track", music ("t1.wav"), "stored"),
            local ("a track's name in capitals", music ("T4.WAV"), "stored"),
            local ("a link to a track", music ("link-to-t2.mp3"), "stored"),
            local ("a track that is not there", music ("gone.wav"), "stored"),
            local ("a name with a tab", music ("tab\tbed.wav"), "stored"),
            local ("a name with a newline", music ("new\nline.wav"), "line break"),
            local ("a missing track's name with a newline", music ("gone\nline.wav"), "line break"),
            { "a location that is only a newline", "file://localhost/%0A", {}, "/\n", "\n", "line break" },
            referenced ("a newline as a character reference", music ("new\nline.wav")),
            referenced ("a carriage return as a character reference", music ("cr\rline.wav")),
            referenced ("a missing track's carriage return and newline as character references", music ("gone\r\nline.wav")),
            { "a Mac volume", "file://localhost/Volumes/DJ%20USB/Music/a.m4a", "Macintosh HD", "/Users/dj/Music/a.m4a",
              "/Volumes/DJ USB/Music/a.m4a", "stored" },
            { "a drive letter", "file://localhost/C:/Music/x.mp3", "C:", "/Music/x.mp3", "C:\\Music\\x.mp3", "stored" },
            { "a program on a drive", "file://localhost/C:/Windows/notepad.exe", "C:", "/Windows/notepad.exe", "C:\\Windows\\notepad.exe",
              "not a track file" },
            { "/etc/passwd above the root", "file://localhost/../../../../etc/passwd", {}, "/../../../../etc/passwd",
              "/../../../../etc/passwd", "not a track file" },
            local ("/etc/shadow above the music", up + "/etc/shadow", "not a track file"),
            local ("/dev/zero", "/dev/zero", "not a file"),
            local ("/dev/stdin", "/dev/stdin", "not a file"),
            local ("/dev/urandom", "/dev/urandom", "not a file"),
            local ("/proc/self/mem", "/proc/self/mem", "not a file"),
            local ("/proc/self/environ", "/proc/self/environ", "not a file"),
            local ("/proc/cpuinfo", "/proc/cpuinfo", "not a file"),
            local ("/sys/kernel/notes", "/sys/kernel/notes", "not a file"),
            local ("/dev/zero above the music", up + "/dev/zero", "not a file"),
            local ("a track's name in /dev", "/dev/nothing.wav", "not a file"),
            local ("a FIFO", music ("pipe.wav"), "not a file"),
            local ("a link to a FIFO", music ("pipe-link.mp3"), "not a file"),
            local ("a link to /proc/self/mem", music ("mem.mp3"), "not a file"),
            local ("a folder with a track's name", music ("Crate.mp3"), "not a file"),
            local ("a folder", music ("Crate"), "not a file"),
            local ("a text file", music ("notes.txt"), "not a track file"),
            local ("a program", music ("setup.exe"), "not a track file"),
            local ("a link to /etc/passwd with a track's name", music ("passwd.mp3"), "not a track file"),
        };
    }

    /** A playlist of the library: its name and the cases it names, by their indexes. */
    struct DoorList
    {
        juce::String name;
        std::vector<size_t> entries;
    };

    /** The library of the cases (entry i named "E<i>") and its playlists. */
    juce::File writeLibrary (const std::vector<DoorCase>& cases, const std::vector<DoorList>& lists) const
    {
        juce::String text;
        switch (GetParam())
        {
            case DoorFormat::rekordbox:
            {
                text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DJ_PLAYLISTS Version=\"1.0.0\"><PRODUCT Name=\"rekordbox\" Version=\"6.8.2\"/>"
                     << "<COLLECTION Entries=\"" << (int) cases.size() << "\">";
                for (size_t i = 0; i < cases.size(); ++i)
                    text << "<TRACK TrackID=\"" << (int) i + 1 << "\" Name=\"E" << (int) i << "\" Kind=\"WAV File\" Location=\""
                         << xmlEscaped (cases[i].rekordbox) << "\"/>";
                text << "</COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\" Count=\"" << (int) lists.size() << "\">";
                for (const auto& list : lists)
                {
                    text << "<NODE Name=\"" << list.name << "\" Type=\"1\" KeyType=\"0\" Entries=\"" << (int) list.entries.size() << "\">";
                    for (auto i : list.entries)
                        text << "<TRACK Key=\"" << (int) i + 1 << "\"/>";
                    text << "</NODE>";
                }
                text << "</NODE></PLAYLISTS></DJ_PLAYLISTS>";
                return write ("rekordbox.xml", text);
            }
            case DoorFormat::traktor:
            {
                const auto key = [&cases] (size_t i)
                {
                    const auto [dir, file] = traktorDirAndFile (cases[i].traktorPath);
                    return cases[i].traktorVolume + dir + file;
                };
                text << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?><NML VERSION=\"19\"><HEAD COMPANY=\"www.native-instruments.com\" "
                        "PROGRAM=\"Traktor\"/><COLLECTION ENTRIES=\"" << (int) cases.size() << "\">";
                for (size_t i = 0; i < cases.size(); ++i)
                {
                    const auto [dir, file] = traktorDirAndFile (cases[i].traktorPath);
                    text << "<ENTRY TITLE=\"E" << (int) i << "\"><LOCATION DIR=\"" << xmlEscaped (dir) << "\" FILE=\"" << xmlEscaped (file)
                         << "\" VOLUME=\"" << xmlEscaped (cases[i].traktorVolume) << "\" VOLUMEID=\"" << xmlEscaped (cases[i].traktorVolume)
                         << "\"/></ENTRY>";
                }
                text << "</COLLECTION><PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"" << (int) lists.size() << "\">";
                for (const auto& list : lists)
                {
                    text << "<NODE TYPE=\"PLAYLIST\" NAME=\"" << list.name << "\"><PLAYLIST ENTRIES=\"" << (int) list.entries.size()
                         << "\" TYPE=\"LIST\" UUID=\"" << list.name << "\">";
                    for (auto i : list.entries)
                        text << "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"" << xmlEscaped (key (i)) << "\"/></ENTRY>";
                    text << "</PLAYLIST></NODE>";
                }
                text << "</SUBNODES></NODE></PLAYLISTS></NML>";
                return write ("collection.nml", text);
            }
            case DoorFormat::virtualDj:
            {
                text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VirtualDJ_Database Version=\"8.2\">";
                for (size_t i = 0; i < cases.size(); ++i)
                    text << "<Song FilePath=\"" << xmlEscaped (cases[i].virtualDj) << "\"><Display Title=\"E" << (int) i << "\"/></Song>";
                for (const auto& list : lists)
                {
                    text << "<VirtualFolder Name=\"" << list.name << "\">";
                    for (auto i : list.entries)
                        text << "<Song FilePath=\"" << xmlEscaped (cases[i].virtualDj) << "\"/>";
                    text << "</VirtualFolder>";
                }
                text << "</VirtualDJ_Database>";
                return write ("database.xml", text);
            }
        }
        return {};
    }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto file = env->getChildFile ("library").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    /** The titles of the collection's playlist of that name wherever the
        import put it; "(none)" when there is no such list. */
    juce::StringArray listTitles (const juce::String& name = "Set") const
    {
        // VirtualDJ's folder holds its songs in a list of its own.
        if (GetParam() == DoorFormat::virtualDj)
        {
            const auto path = "/Playlists/import-VirtualDJ/Virtual-Folders/" + name + "/Folder-Tracks";
            return node (path) != nullptr ? titles (path) : juce::StringArray ("(none)");
        }
        return titlesOfList ("/Playlists", name);
    }

    juce::StringArray titlesOfList (const juce::String& path, const juce::String& name) const
    {
        auto n = node (path);
        if (n == nullptr)
            return juce::StringArray ("(none)");
        n->ensureChildrenLoaded();
        for (int i = 0; i < n->getNumChildren(); ++i)
            if (auto child = n->getChild (i))
            {
                const auto childPath = path + "/" + child->getName();
                if (! child->isFolder() && child->getName() == name)
                    return titles (childPath);
                if (child->isFolder())
                    if (auto found = titlesOfList (childPath, name); found != juce::StringArray ("(none)"))
                        return found;
            }
        return juce::StringArray ("(none)");
    }
};
} // namespace

// Each location of a library is stored (a track, or a missing one the DJ
// relocates later) or refused with the playlist door's words, whichever
// program wrote it; the playlists do not bring a refused entry in either,
// nor a row without a location: each entry naming one is left out of its
// list and counted (twice when named twice), and a list of refused entries
// alone is made empty and named.
TEST_P (ImportDoorTest, EachLocationIsStoredOrRefusedWithItsWord)
{
    const auto cases = makeCases();
    const auto index = [&cases] (const char* what)
    {
        for (size_t i = 0; i < cases.size(); ++i)
            if (juce::String (cases[i].what) == what)
                return i;
        ADD_FAILURE() << what;
        return size_t (0);
    };
    const std::vector<size_t> set { index ("a track"), index ("a FIFO"), index ("/etc/passwd above the root"),
                                    index ("a name with a newline"), index ("a track that is not there"), index ("/proc/self/mem"),
                                    index ("a newline as a character reference"), index ("a name with a newline") };
    const std::vector<size_t> refusedOnly { index ("a carriage return as a character reference"), index ("a FIFO"),
                                            index ("a carriage return as a character reference") };
    const auto result = import (writeLibrary (cases, { { "Set", set }, { "Refused", refusedOnly } }));
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getCode(), 0);

    int notFiles = 0, notTracks = 0, lineBreaks = 0;
    juce::StringArray expected;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const juce::String verdict (cases[i].verdict);
        notFiles += verdict == "not a file" ? 1 : 0;
        notTracks += verdict == "not a track file" ? 1 : 0;
        lineBreaks += verdict == "line break" ? 1 : 0;
        if (verdict == "stored")
            expected.add ("E" + juce::String ((int) i));
        SCOPED_TRACE (cases[i].what);
        EXPECT_EQ (trackNamed ("E" + juce::String ((int) i)) != nullptr, verdict == "stored") << verdict;
        // A location of this system is stored as the path that names its file.
        if (auto* t = trackNamed ("E" + juce::String ((int) i)); t != nullptr && cases[i].traktorVolume.isEmpty())
        {
            EXPECT_EQ (t->getFilePath(), cases[i].traktorPath);
        }
    }
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), expected.size());
    ASSERT_EQ (warnings.size(), 1);
    const auto refusedList = GetParam() == DoorFormat::virtualDj ? "import-VirtualDJ/Virtual-Folders/Refused/Folder-Tracks"
                             : GetParam() == DoorFormat::traktor   ? "import-Traktor/Refused"
                                                                   : "import-Rekordbox/Refused";
    EXPECT_EQ (warnings[0], juce::String (notFiles + notTracks + lineBreaks) + " entries of the collection were not imported:\n"
                                + juce::String (notFiles) + " entries are not files\n" + juce::String (notTracks) + " entries are not track files\n"
                                + juce::String (lineBreaks) + " entries whose location holds a line break\n"
                                + "9 playlist entries name a track that was not imported\n"
                                + "1 playlist was made empty, since each of its entries names a track that was not imported: \"" + refusedList + "\"");
    EXPECT_EQ (listTitles(), juce::StringArray ("E0", "E3"));
    EXPECT_EQ (listTitles ("Refused"), juce::StringArray()) << "made, and empty";
    // Nothing refused is a row of the collection, whatever its path.
    auto rows = collection->getMusicRows();
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        if (auto* t = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (i)).get()))
        {
            const auto path = t->getFilePath();
            EXPECT_FALSE (path.startsWith ("/etc") || path.startsWith ("/dev") || path.startsWith ("/proc") || path.startsWith ("/sys")) << path;
        }
}

INSTANTIATE_TEST_SUITE_P (ImportXmlCollectionTest, ImportDoorTest,
                          ::testing::Values (DoorFormat::rekordbox, DoorFormat::traktor, DoorFormat::virtualDj),
                          [] (const auto& param)
                          {
                              return param.param == DoorFormat::rekordbox ? "rekordbox" : param.param == DoorFormat::traktor ? "traktor" : "virtualDj";
                          });

// Cancel in the import's window, as the shown program runs it: in the track
// phase the tracks imported so far stay and no playlist comes; in the
// playlist phase every list made goes again and all the tracks stay. One
// box says how many tracks came in.
TEST_F (ImportXmlCollectionTest, ACancelInEitherPhaseKeepsWhatCameInTakesBackTheListsAndSaysSoOnce)
{
    constexpr int numTracks = 3000, numLists = 2000;
    auto file = env->getChildFile ("big.xml");
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DJ_PLAYLISTS Version=\"1\"><PRODUCT Name=\"rekordbox\"/><COLLECTION>");
        for (int i = 1; i <= numTracks; ++i)
            xml << "<TRACK TrackID=\"" << i << "\" Name=\"Tune " << i << "\" Location=\"file://localhost"
                << env->getChildFile ("gone/tune" + juce::String (i) + ".mp3").getFullPathName() << "\"/>";
        xml << "</COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\">";
        for (int l = 0; l < numLists; ++l)
        {
            xml << "<NODE Name=\"List " << l << "\" Type=\"1\" KeyType=\"0\">";
            for (int k = 0; k < 5; ++k)
                xml << "<TRACK Key=\"" << 1 + (l * 5 + k * 7) % numTracks << "\"/>";
            xml << "</NODE>";
        }
        xml << "</NODE></PLAYLISTS></DJ_PLAYLISTS>";
        ASSERT_TRUE (file.replaceWithText (xml));
    }
    // The program's own windows: no chooser hook, so the phases run behind them.
    tracks::ImportXmlCollectionDialogs dialogs;
    dialogs.warn = [this] (const juce::String&, const juce::String& message) { warnings.add (message); };
    // The tracks of the first case come again in the second: they keep their tags.
    dialogs.askLoadTags = [] (const juce::String&) { return 0; };
    tracks::setImportXmlCollectionDialogs (dialogs);

    const auto folder = [this] { return node ("/Playlists/import-Rekordbox"); };
    // Escape in the import's window once its worker is held in the phase,
    // behind the phase's first entries: the phase cannot end before the key.
    struct Canceller : juce::Timer
    {
        juce::String hold;
        bool pressed = false;
        void timerCallback() override
        {
            auto* window = dynamic_cast<skarn::SkarnThreadWithProgressWindow::ProgressWindow*> (juce::Component::getCurrentlyModalComponent());
            if (! pressed && window != nullptr && skarn::SkarnThreadWithProgressWindow::getTestHeldAt() == hold)
                pressed = window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    };
    const struct Unhold
    {
        ~Unhold() { skarn::SkarnThreadWithProgressWindow::setTestHolds ({}); }
    } unhold;
    const struct { const char* name; const char* hold; bool listsMade; } cases[] = {
        { "track phase", "import tracks", false },
        { "playlist phase", "import playlists", true },
    };
    auto& db = collection->getCollectionRepository()->getDatabase();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        warnings.clear();
        Canceller canceller;
        canceller.hold = c.hold;
        skarn::SkarnThreadWithProgressWindow::setTestHolds ({ c.hold });
        canceller.startTimer (5);
        tracks::ImportXmlCollectionCommand command (collection->getMusicUri(), collection->getPlaylistsUri());
        const auto result = command.importFile (file);
        canceller.stopTimer();
        ASSERT_TRUE (canceller.pressed);
        EXPECT_EQ (result->getCode(), 5);
        const auto held = (int) collection->getMusicRows()->getSize().get();
        if (c.listsMade)
            EXPECT_EQ (held, numTracks);
        else
            EXPECT_LT (held, numTracks);
        EXPECT_EQ (warnings, juce::StringArray ("The import was cancelled: " + juce::String (held) + " of " + juce::String (numTracks)
                                                + " tracks of big.xml were imported, no playlist."));
        EXPECT_EQ (folder(), nullptr);
        EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM Playlists"), "0");
        EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM Music"), juce::String (held));
    }
}
