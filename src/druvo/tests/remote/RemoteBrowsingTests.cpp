// What the remote device browses: the working tables that list requests
// build in the served collection, the pages read from them (each row once),
// the criteria and tempo-range lists, the answer documents and covers, and
// the iTunes mirror the iTunes Tabs are answered from. Requests are handed
// to the server as its request threads hand them.
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/remote/druvo_DruvoHttpServer.h>
#include <druvo/remote/druvo_ITunesParser.h>

#include <itracks/itracks_LibraryReader.h>
#include <stuff/stuff_Query.h>
#include <tracks/tracks_TrackProperties.h>

#include "CaseTable.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using druvo::DruvoHttpServer;

juce::String browseDocument (const juce::String& inside) { return "<Nolva_Collection>" + inside + "</Nolva_Collection>"; }

/** The answer to one request, as the request thread would send it. */
juce::String askServer (DruvoHttpServer& server, const juce::String& inside, bool whole = false)
{
    druvo::HttpServerRequest request;
    request.isPost = true;
    request.body = juce::URL::addEscapeChars (whole ? inside : browseDocument (inside), true);
    server.handleRequest (request);
    return request.content;
}

int countOf (const juce::String& text, const juce::String& part)
{
    int n = 0;
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++n;
    return n;
}

juce::MemoryBlock pngOf (int width, int height, bool noise)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, noise ? juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u) : juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A generated collection of 100 tracks in the program's collection port:
    genres House (40), Techno (40) and none (20); tempos in steps over 0 to
    150, one stored as 1200; a playlist "Warm-up" of tracks 5, 3 and 9 in
    that order and one named with quotes, "&" and "<3"; covers on the first
    two tracks (an image and bytes that are none). */
struct BrowsedCollection
{
    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    DruvoHttpServer server;

    static constexpr int trackCount = 100;

    BrowsedCollection()
    {
        DruvoHttpServer::setParseErrorsPrinted (false);
        // The smart lists' rules name their columns as the program's start-up registered them.
        tracks::registerTrackPropertyNames();
        tracks_db::initialise();
        collection = tracks_db::Collection::create (folder.getFile().getChildFile ("browse.tandrodb"));
        auto& db = database();
        const auto cover = pngOf (120, 120, true);
        EXPECT_TRUE (db.beginTransaction (false));
        for (int n = 1; n <= trackCount; ++n)
        {
            sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, artist, album, genre, fullpath, fileName, bpm, duration, artwork) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            EXPECT_TRUE (db.prepare (insert));
            insert.bindText ("Track " + juce::String (n) + (n == 7 ? " deep house" : ""));
            insert.bindText ("Artist " + juce::String (n % 7) + (n == 8 ? " deep" : ""));
            insert.bindText (n == 8 ? "House Album" : "Album " + juce::String (n % 5));
            insert.bindText (n <= 40 ? "House" : n <= 80 ? "Techno" : "");
            insert.bindText (folder.getFile().getChildFile ("t" + juce::String (n) + ".mp3").getFullPathName());
            insert.bindText ("t" + juce::String (n) + ".mp3");
            insert.bindDouble (tempoOf (n));
            insert.bindDouble (180.0 + n);
            if (n == 1)
                insert.bindBlob (cover.getData(), (int) cover.getSize());
            else if (n == 2)
                insert.bindBlob ("not a picture", 13);
            else
                insert.bindNull();
            EXPECT_TRUE (insert.step());
        }
        for (const auto& name : { juce::String ("Warm-up"), juce::String ("R&B <3 'n' \"soul\"") })
        {
            sqlite_wrapper::Statement insert (db, "INSERT INTO Playlists (folder, parentID, name) VALUES (0, 0, ?)");
            EXPECT_TRUE (db.prepare (insert) && insert.bindText (name) && insert.step());
        }
        const int warmUp = scalar ("SELECT id FROM Playlists WHERE name = 'Warm-up'");
        int position = 0;
        for (const int track : { 5, 3, 9 })
            EXPECT_TRUE (db.execute ("INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo) VALUES (" + juce::String (track) + ", "
                                     + juce::String (warmUp) + ", " + juce::String (++position) + ")"));
        EXPECT_TRUE (db.commit());
        druvo::getCollectionPort().setReference (collection);
        server.openDatabase();
    }

    ~BrowsedCollection()
    {
        server.dropWorkingTables();
        server.setCollectionAvailable (false);
        druvo::getCollectionPort().setReference (nullptr);
        tandro::test::runPendingMessages();
        collection->close();
        collection = nullptr;
        DruvoHttpServer::setParseErrorsPrinted (true);
    }

    /** 0 for every tenth track, else steps of 1.5 up to 150; track 50 is stored as 1200. */
    static double tempoOf (int n) { return n == 50 ? 1200.0 : n % 10 == 0 ? 0.0 : 1.5 * n; }

    sqlite_wrapper::Database& database() { return collection->getCollectionRepository()->getDatabase(); }

    int scalar (const juce::String& sql)
    {
        auto& db = database();
        sqlite_wrapper::Statement select (db, sql);
        return db.prepare (select) && select.step() && select.hasRow() ? select.firstColumnInt() : -1;
    }

    juce::StringArray tableNames (const juce::String& prefix)
    {
        juce::StringArray names;
        auto& db = database();
        sqlite_wrapper::Statement select (db, "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE ? ORDER BY name");
        if (db.prepare (select) && select.bindText (prefix + "%"))
            while (select.step() && select.hasRow())
                names.add (select.firstColumnText());
        return names;
    }

    juce::String ask (const juce::String& inside) { return askServer (server, inside); }

    juce::String page (const juce::String& type, int offset, int size = 20, int cells = 10)
    {
        ask ("<Query_type>setup</Query_type><File_Size>" + juce::String (size) + "</File_Size><Cell_Number>" + juce::String (cells) + "</Cell_Number>");
        return ask ("<Query_type>offset</Query_type><Request_ID>9</Request_ID><Offset type='" + type + "'>" + juce::String (offset) + "</Offset>");
    }

    juce::String searchAll() { return ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search></Search>"); }
};

juce::String listAnswer (const juce::String& tag, int total)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + ">\n     <total>" + juce::String (total) + "</total>\n</" + tag + ">";
}

std::vector<int> slotsOf (const std::vector<DruvoHttpServer::TrackEntry>& tracks)
{
    std::vector<int> slots;
    for (const auto& t : tracks)
        slots.push_back (t.slot);
    return slots;
}

std::vector<int> range (int from, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back (from + i);
    return out;
}
} // namespace

TEST (RemoteBrowsing, PageWindowsAreCentredAndClamped)
{
    struct Case
    {
        int total, pageSize, cells, offset, windowOffset, windowLimit;
    };
    const Case cases[] = {
        { 100, 20, 10, 0, 0, 20 },     // before the first row: from row 0
        { 100, 20, 10, 95, 91, 9 },    // the end of the list
        { 100, 20, 10, 200, 91, 9 },   // beyond the end: the last page
        { 100, 20, 10, 40, 36, 20 },   // centred on the visible cells
        { 5, 20, 10, 1000, 0, 5 },     // far beyond a short list: never before row 0
        { 0, 20, 10, 50, 0, 0 },       // an empty list
        { 100, 0, 0, 10, 10, 0 },      // no page size
        { 100, 20, 10, -5000, 0, 20 }, // a negative offset
    };
    for (const auto& c : cases)
    {
        const auto w = DruvoHttpServer::computeWindow (c.total, c.pageSize, c.cells, c.offset);
        EXPECT_EQ (w.offset, c.windowOffset) << c.total << " " << c.offset;
        EXPECT_EQ (w.limit, c.windowLimit) << c.total << " " << c.offset;
    }
}

TEST (RemoteBrowsing, EscapingIsUndoneExactly)
{
    EXPECT_EQ (DruvoHttpServer::escapeXml ("R&B <3 'n' \"soul\" >"), "R&amp;B &lt;3 &apos;n&apos; &quot;soul&quot; &gt;");
    for (const juce::String text : { "", "plain", "a & b <3", "&lt;", "&amp;lt;", "'\"<>&", "&&&;;" })
        EXPECT_EQ (DruvoHttpServer::unescapeXml (DruvoHttpServer::escapeXml (text)), text) << text;
}

TEST (RemoteBrowsing, ResultTablesCycleThroughTheirNames)
{
    BrowsedCollection c;
    const auto list = "<Query_type>full</Query_type><Tab>collection_playlists</Tab>";
    c.ask (list);
    EXPECT_EQ (c.tableNames ("NolvaTable"), juce::StringArray ("NolvaTable1"));
    for (int build = 2; build <= 10; ++build)
        c.ask (list);
    EXPECT_EQ (c.tableNames ("NolvaTable"), juce::StringArray ("NolvaTable10"));
    // The eleventh makes the second again and drops the tenth.
    c.ask (list);
    EXPECT_EQ (c.tableNames ("NolvaTable"), juce::StringArray ("NolvaTable2"));
    EXPECT_EQ (c.server.getWorkState().currentTable, "NolvaTable2");
    EXPECT_EQ (c.server.getWorkState().previousTable, "NolvaTable10");
}

TEST (RemoteBrowsing, TrackPagesHandEachRowOutOnce)
{
    BrowsedCollection c;
    EXPECT_EQ (c.searchAll(), listAnswer ("collection", BrowsedCollection::trackCount));
    auto answer = c.page ("tracks", 0);
    EXPECT_EQ (countOf (answer, "<track id="), 20);
    EXPECT_TRUE (answer.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection>\n<request_id>9</request_id>\n    <track id='1'>\n"
                                    "        <slot>0</slot>\n        <tandro_id>"))
        << answer;
    EXPECT_TRUE (answer.endsWith ("    </track>\n</collection>"));
    EXPECT_EQ (slotsOf (c.server.getTrackPage()), range (0, 20));
    // The same window again: all sent.
    answer = c.page ("tracks", 0);
    EXPECT_EQ (countOf (answer, "<track id="), 0);
    EXPECT_EQ (answer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection>\n<request_id>9</request_id>\n</collection>");
    // An overlapping window (rows 16 to 35) hands out only the rows not sent yet.
    c.page ("tracks", 20);
    EXPECT_EQ (slotsOf (c.server.getTrackPage()), range (20, 16));
    c.page ("tracks", 95);
    EXPECT_EQ (slotsOf (c.server.getTrackPage()), range (91, 9));

    // A new list: far beyond its end gives its last page.
    c.searchAll();
    c.page ("tracks", 200);
    EXPECT_EQ (slotsOf (c.server.getTrackPage()), range (91, 9));
    // Tempos stored above 999 read as 0; the collection keeps them.
    c.searchAll();
    c.page ("tracks", 49, 1, 0);
    ASSERT_EQ (c.server.getTrackPage().size(), 1u);
    EXPECT_EQ (c.server.getTrackPage()[0].bpm, 0.0);
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music WHERE bpm = 1200"), 1);
}

TEST (RemoteBrowsing, PagingThroughAListLeavesTheCollectionFileAsItWas)
{
    BrowsedCollection c;
    const auto file = c.folder.getFile().getChildFile ("browse.tandrodb");
    const auto bytes = [&file] {
        juce::MemoryBlock data;
        EXPECT_TRUE (file.loadFileAsData (data));
        return data;
    };
    struct Case
    {
        const char* list;
        const char* type;
        const char* item;
        int count;
    };
    for (const auto& k : { Case { "<Tab>collection</Tab><Search></Search>", "tracks", "<track id=", 20 },
                           Case { "<Tab>collection_playlists</Tab>", "playlists", "<playlist>", 2 },
                           Case { "<Tab>collection</Tab><Level value=''>1</Level>", "criterias", "<criteria>", 3 } })
    {
        c.ask ("<Query_type>criteria</Query_type><Criteria name='1'>genre</Criteria>");
        c.ask (juce::String ("<Query_type>full</Query_type>") + k.list);
        const auto before = bytes();
        // Each row is handed out once, and the marks are not written into the user's file.
        EXPECT_EQ (countOf (c.page (k.type, 0), k.item), k.count) << k.type;
        EXPECT_EQ (countOf (c.page (k.type, 0), k.item), 0) << k.type;
        EXPECT_TRUE (bytes() == before) << k.type;
        // The same list built again hands its rows out again.
        c.ask (juce::String ("<Query_type>full</Query_type>") + k.list);
        EXPECT_EQ (countOf (c.page (k.type, 0), k.item), k.count) << k.type;
    }
}

TEST (RemoteBrowsing, SearchWordsAreBoundAndMustAllMatch)
{
    BrowsedCollection c;
    // "deep" and "house" in any of the columns: track 7 (its name) and track 8 (artist and album).
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>deep  house</Search>"), listAnswer ("collection", 2));
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>deep</Search>"), listAnswer ("collection", 2));
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>tRACK</Search>"), listAnswer ("collection", BrowsedCollection::trackCount));
    // A word is a value, never SQL.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>%' OR 1=1; DROP TABLE Music; --</Search>"),
               listAnswer ("collection", 0));
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music"), BrowsedCollection::trackCount);
}

TEST (RemoteBrowsing, PlaylistsAndTheirTracks)
{
    BrowsedCollection c;
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_playlists</Tab>"), listAnswer ("playlists", 2));
    auto answer = c.page ("playlists", 0);
    EXPECT_EQ (answer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlists>\n<request_id>9</request_id>\n"
                       "  <playlist>R&amp;B &lt;3 &apos;n&apos; &quot;soul&quot;</playlist>\n  <playlist>Warm-up</playlist>\n</playlists>");
    EXPECT_EQ (c.page ("playlists", 0), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlists>\n<request_id>9</request_id>\n</playlists>");

    // The playlist's tracks in their order, without a Sort.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_playlist_tracks</Tab><Playlist>Warm-up</Playlist>"), listAnswer ("collection", 3));
    c.page ("tracks", 0);
    std::vector<int> ids;
    for (const auto& t : c.server.getTrackPage())
        ids.push_back (t.id);
    EXPECT_EQ (ids, (std::vector<int> { 5, 3, 9 }));
    // Sorted by a column of the tracks.
    c.ask ("<Query_type>full</Query_type><Tab>collection_playlist_tracks</Tab><Playlist>Warm-up</Playlist><Sort order='asc'>name</Sort>");
    c.page ("tracks", 0);
    ids.clear();
    for (const auto& t : c.server.getTrackPage())
        ids.push_back (t.id);
    EXPECT_EQ (ids, (std::vector<int> { 3, 5, 9 }));
    // A Sort on a column the tracks do not have gives an empty list and changes nothing.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_playlist_tracks</Tab><Playlist>Warm-up</Playlist>"
                      "<Sort order='asc'>name; DROP TABLE Music</Sort>"),
               listAnswer ("collection", 0));
    EXPECT_TRUE (c.tableNames ("NolvaTable").isEmpty());
    EXPECT_EQ (countOf (c.page ("tracks", 0), "<track id="), 0);
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music"), BrowsedCollection::trackCount);
    // A name that is no playlist's.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_playlist_tracks</Tab><Playlist>Warm-up' OR '1'='1</Playlist>"),
               listAnswer ("collection", 0));
}

TEST (RemoteBrowsing, SmartListsAndTheirTracks)
{
    BrowsedCollection c;
    // Tempos 120 to 135: tracks 81 to 89 (80 and 90 have none).
    for (const auto& [name, rules] : { std::pair<juce::String, juce::String> ("Fast", "ALL;ON;OFF;bpmAsc;OFF;25;LTR;bpm,15,120,135;"),
                                       std::pair<juce::String, juce::String> ("Nothing", "ALL;ON;OFF;titleAsc;OFF;25;LTR;name,21,\"none\",\"\";") })
    {
        sqlite_wrapper::Statement insert (c.database(), "INSERT INTO SmartPlaylists (folder, parentID, name, rules) VALUES (0, 0, ?, ?)");
        const auto bytes = rules.toStdString();
        EXPECT_TRUE (c.database().prepare (insert) && insert.bindText (name) && insert.bindBlob (bytes.data(), (int) bytes.size()) && insert.step());
    }
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_smartlists</Tab>"), listAnswer ("playlists", 2));

    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_smartlist_tracks</Tab><Smartlist>Fast</Smartlist>"), listAnswer ("collection", 9));
    c.page ("tracks", 0);
    std::vector<int> ids;
    for (const auto& t : c.server.getTrackPage())
        ids.push_back (t.id);
    EXPECT_EQ (ids, range (81, 9));
    // Sorted the other way, then searched within.
    c.ask ("<Query_type>full</Query_type><Tab>collection_smartlist_tracks</Tab><Smartlist>Fast</Smartlist><Sort order='desc'>bpm</Sort>");
    c.page ("tracks", 0);
    ASSERT_EQ (c.server.getTrackPage().size(), 9u);
    EXPECT_EQ (c.server.getTrackPage()[0].id, 89);
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_smartlist_tracks</Tab><Smartlist>Fast</Smartlist><Search>Track 85</Search>"),
               listAnswer ("collection", 1));
    // A list whose rules select nothing, and a name that is no list's.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_smartlist_tracks</Tab><Smartlist>Nothing</Smartlist>"), listAnswer ("collection", 0));
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection_smartlist_tracks</Tab><Smartlist>Fast' OR '1'='1</Smartlist>"),
               listAnswer ("collection", 0));
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music"), BrowsedCollection::trackCount);
}

TEST (RemoteBrowsing, GenreCriteriaWalkDownToTheTracks)
{
    BrowsedCollection c;
    EXPECT_EQ (c.ask ("<Query_type>criteria</Query_type><Criteria name='1'>genre</Criteria><Criteria name='2'>artist</Criteria>"
                      "<Criteria name='3'>album</Criteria>"),
               "");
    EXPECT_EQ (c.server.getQueryState().criteriaCount, 3);
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value=''>1</Level>"), listAnswer ("criterias", 3));

    // The unknown genre sorts first; on a page that does not reach the end it is only remembered.
    auto answer = c.page ("criterias", 0, 2, 0);
    EXPECT_EQ (answer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<criterias>\n<request_id>9</request_id>\n"
                       "  <criteria>House</criteria>\n  <from>0</from>\n</criterias>");
    answer = c.page ("criterias", 2, 2, 0);
    EXPECT_EQ (answer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<criterias>\n<request_id>9</request_id>\n"
                       "  <criteria>Techno</criteria>\n  <criteria>Unknown Genre</criteria>\n  <from>1</from>\n</criterias>");

    // Level 2 under the unknown genre: the tracks without one.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='Unknown Genre'>2</Level>"), listAnswer ("criterias", 7));
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel2"), 20);
    // Level 2 under "House", then 3 and 4.
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='House'>2</Level>");
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel2"), 40);
    // Artist 1 in House: tracks 1, 15, 22, 29 and 36 (track 8's is "Artist 1 deep").
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='Artist 1'>3</Level>");
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel3"), 5);
    // Of those, Album 1: tracks 1 and 36.
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='Album 1'>4</Level>"), listAnswer ("collection", 2));
    EXPECT_EQ (countOf (c.page ("tracks", 0), "<track id="), 2);

    // Going back to level 1 reloads its values.
    answer = c.ask ("<Query_type>offset</Query_type><Request_ID>3</Request_ID><Reload_Criteria>1</Reload_Criteria><Offset type='criterias'>0</Offset>");
    EXPECT_EQ (c.server.getWorkState().total, 3);
    EXPECT_TRUE (answer.contains ("  <criteria>House</criteria>\n  <criteria>Techno</criteria>\n")) << answer;

    // A criteria column that is none of the tracks' builds nothing.
    c.ask ("<Query_type>criteria</Query_type><Criteria name='1'>genre FROM Music; DROP TABLE Music; --</Criteria>");
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value=''>1</Level>"), listAnswer ("criterias", 0));
    EXPECT_TRUE (c.tableNames ("NolvaTable").isEmpty());
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music"), BrowsedCollection::trackCount);

    // The connection goes: nothing stays behind, level 4 neither.
    c.server.dropWorkingTables();
    EXPECT_TRUE (c.tableNames ("Nolva").isEmpty()) << c.tableNames ("Nolva").joinIntoString (" ");
}

TEST (RemoteBrowsing, TempoCriteriaListTenBpmRanges)
{
    BrowsedCollection c;
    c.ask ("<Query_type>criteria</Query_type><Criteria name='1'>bpm</Criteria><Criteria name='2'>genre</Criteria>");
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value=''>1</Level>");
    const auto answer = c.page ("criterias", 0, 20, 10);
    // Tempos 1.5 to 148.5 in steps of 1.5 (0 every tenth, 1200 read as 0): every range from 0 to 150.
    juce::String expected ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<criterias>\n<request_id>9</request_id>\n");
    for (int low = 0; low < 150; low += 10)
        expected << "  <criteria>" << low << " to " << low + 10 << "</criteria>\n";
    expected << "  <criteria>Unknown BPM</criteria>\n</criterias>";
    EXPECT_EQ (answer, expected);
    // The whole list went at once.
    EXPECT_EQ (c.page ("criterias", 0, 20, 10), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<criterias>\n<request_id>9</request_id>\n</criterias>");

    // A range holds its lower bound and not its upper one.
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='120 to 130'>2</Level>");
    int expectedCount = 0;
    for (int n = 1; n <= BrowsedCollection::trackCount; ++n)
        expectedCount += BrowsedCollection::tempoOf (n) >= 120.0 && BrowsedCollection::tempoOf (n) < 130.0 ? 1 : 0;
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel2"), expectedCount);
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel2 WHERE bpm < 120 OR bpm >= 130"), 0);
    // The unknown tempo: 0, and the one stored as 1200.
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='Unknown BPM'>2</Level>");
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel2"), 10);
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value='0 to 10'>2</Level>");
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM NolvaCriteriaLevel2 WHERE bpm = 0"), 0);
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music WHERE bpm = 1200"), 1);
}

TEST (RemoteBrowsing, TenThousandUnsentTemposGoOutOnOnePage)
{
    BrowsedCollection c;
    auto& db = c.database();
    // 10,000 more tracks, tempos 0.1 apart from 0 to 999.9.
    ASSERT_TRUE (db.beginTransaction (false));
    for (int n = 0; n < 10000; ++n)
    {
        sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, fullpath, fileName, bpm) VALUES (?, ?, ?, ?)");
        ASSERT_TRUE (db.prepare (insert) && insert.bindText ("Tempo " + juce::String (n)) && insert.bindText ("/tempo/" + juce::String (n) + ".mp3")
                     && insert.bindText (juce::String (n) + ".mp3") && insert.bindDouble (n / 10.0) && insert.step());
    }
    ASSERT_TRUE (db.commit());
    c.ask ("<Query_type>criteria</Query_type><Criteria name='1'>bpm</Criteria><Criteria name='2'>genre</Criteria>");
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Level value=''>1</Level>");
    const auto answer = c.page ("criterias", 0, 20, 10);
    // Every range from 0 to 1000 once, in order, then the unknown tempo; the window does not cut the listing.
    juce::String expected ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<criterias>\n<request_id>9</request_id>\n");
    for (int low = 0; low < 1000; low += 10)
        expected << "  <criteria>" << low << " to " << low + 10 << "</criteria>\n";
    expected << "  <criteria>Unknown BPM</criteria>\n</criterias>";
    EXPECT_EQ (answer, expected);
    EXPECT_EQ (countOf (c.page ("criterias", 0, 20, 10), "<criteria>"), 0);
}

TEST (RemoteBrowsing, CoversAreSentOnceAsSmallPictures)
{
    BrowsedCollection c;
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>Track</Search><Sort order='asc'>id</Sort>");
    // No page read yet: no covers to give.
    EXPECT_EQ (c.ask ("<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot>"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    c.page ("tracks", 0, 4, 0);
    const auto answer = c.ask ("<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot><Artwork_Slot>1</Artwork_Slot>"
                               "<Artwork_Slot>2</Artwork_Slot><Artwork_Slot>2000000000</Artwork_Slot>");
    ASSERT_TRUE (answer.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<artworks>\n    <artwork id='0'>\n        <data>")) << answer;
    EXPECT_TRUE (answer.contains ("    <artwork id='1'>\n        <data></data>\n    </artwork>\n")) << answer;
    EXPECT_TRUE (answer.contains ("    <artwork id='3'>\n        <data></data>\n    </artwork>\n</artworks>")) << answer;
    // The thumbnail is a 62 x 61 PNG.
    const auto base64 = answer.fromFirstOccurrenceOf ("<data>", false, false).upToFirstOccurrenceOf ("</data>", false, false);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (png, base64));
    const auto thumbnail = juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    ASSERT_TRUE (thumbnail.isValid());
    EXPECT_EQ (thumbnail.getWidth(), 62);
    EXPECT_EQ (thumbnail.getHeight(), 61);
    // Each goes once.
    EXPECT_EQ (c.ask ("<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot><Artwork_Slot>3</Artwork_Slot>"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<artworks>\n</artworks>");
    // Bytes that are no picture give no thumbnail.
    EXPECT_TRUE (DruvoHttpServer::makeThumbnail ("not a picture", 13).isEmpty());
}

TEST (RemoteBrowsing, ThumbnailsHoldThePixelsDrawnForThem)
{
    struct Case
    {
        int width, height;
        bool noise;
    };
    for (const auto& c : { Case { 120, 120, true }, Case { 62, 61, true }, Case { 30, 500, false }, Case { 1, 1, false } })
    {
        const auto cover = pngOf (c.width, c.height, c.noise);
        const auto png = DruvoHttpServer::makeThumbnail (cover.getData(), cover.getSize());
        const auto thumbnail = juce::PNGImageFormat::loadFrom (png.getData(), png.getSize());
        ASSERT_TRUE (thumbnail.isValid()) << c.width << " x " << c.height;
        ASSERT_EQ (thumbnail.getWidth(), 62);
        ASSERT_EQ (thumbnail.getHeight(), 61);
        // The same drawing, as the framework makes it.
        juce::Image drawn (juce::Image::RGB, 62, 61, true, juce::SoftwareImageType());
        {
            const auto source = juce::ImageFileFormat::loadFrom (cover.getData(), cover.getSize());
            juce::Graphics g (drawn);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (source, 0, 0, 62, 61, 0, 0, source.getWidth(), source.getHeight());
        }
        int differing = 0;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 62; ++x)
                differing += thumbnail.getPixelAt (x, y).getARGB() != drawn.getPixelAt (x, y).getARGB() ? 1 : 0;
        EXPECT_EQ (differing, 0) << c.width << " x " << c.height;
    }
}

TEST (RemoteBrowsing, ALargeJpegCoverIsDecodedSmallAndADamagedCoverIsNone)
{
    // A photograph-like cover: smooth gradients under a little grain.
    juce::Image picture (juce::Image::RGB, 800, 800, true);
    juce::Random random (5);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / 800), (juce::uint8) (y * 255 / 800),
                                                    (juce::uint8) (128 + random.nextInt (16))));
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, jpeg));
    const auto png = DruvoHttpServer::makeThumbnail (jpeg.getData(), jpeg.getDataSize());
    const auto thumbnail = juce::PNGImageFormat::loadFrom (png.getData(), png.getSize());
    ASSERT_TRUE (thumbnail.isValid());
    EXPECT_EQ (thumbnail.getWidth(), 62);
    EXPECT_EQ (thumbnail.getHeight(), 61);
    // Close to the whole picture drawn small, pixel by pixel.
    juce::Image drawn (juce::Image::RGB, 62, 61, true, juce::SoftwareImageType());
    {
        juce::Graphics g (drawn);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (picture, 0, 0, 62, 61, 0, 0, 800, 800);
    }
    int worst = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 62; ++x)
        {
            const auto a = thumbnail.getPixelAt (x, y), b = drawn.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                std::abs ((int) a.getBlue() - (int) b.getBlue()) });
        }
    EXPECT_LE (worst, 24);

    // A cover cut short or of noise after its header: no thumbnail, or one of the size asked; never a crash.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } damaged[] = {
        { "png cut short", juce::MemoryBlock (pngOf (40, 40, true).getData(), 300) },
        { "jpeg cut short", juce::MemoryBlock (jpeg.getData(), 200) },
        { "jpeg header then noise", [&jpeg] {
              juce::MemoryBlock bytes (jpeg.getData(), 600);
              juce::Random noise (9);
              for (int i = 0; i < 20000; ++i)
                  bytes.append (std::array<char, 1> { (char) noise.nextInt (256) }.data(), 1);
              return bytes;
          }() },
    };
    for (const auto& c : damaged)
    {
        const auto made = DruvoHttpServer::makeThumbnail (c.bytes.getData(), c.bytes.getSize());
        if (! made.isEmpty())
        {
            const auto image = juce::PNGImageFormat::loadFrom (made.getData(), made.getSize());
            EXPECT_EQ (image.getWidth(), 62) << c.name;
        }
    }
}

TEST (RemoteBrowsing, CoversNeverAskedForAreNotAllKept)
{
    BrowsedCollection c;
    // 1000 more tracks, each with a cover of noise (its thumbnail about 11 KB).
    const auto cover = pngOf (62, 61, true);
    auto& db = c.database();
    EXPECT_TRUE (db.beginTransaction (false));
    for (int n = 0; n < 1000; ++n)
    {
        sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, fullpath, bpm, artwork) VALUES (?, ?, 120, ?)");
        EXPECT_TRUE (db.prepare (insert) && insert.bindText ("Covered " + juce::String (n)) && insert.bindText ("/covered/" + juce::String (n))
                     && insert.bindBlob (cover.getData(), (int) cover.getSize()) && insert.step());
    }
    EXPECT_TRUE (db.commit());
    EXPECT_EQ (c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>Covered</Search><Sort order='asc'>id</Sort>"),
               listAnswer ("collection", 1000));
    // The device pages through them all and asks for no cover: a window of 20 from each offset + 9.
    size_t mostHeld = 0;
    for (int first = 0; first < 1000; first += 20)
    {
        c.page ("tracks", first + 9, 20, 0);
        ASSERT_EQ (c.server.getTrackPage().size(), 20u) << first;
        mostHeld = std::max (mostHeld, c.server.getArtworkBytesHeld());
    }
    EXPECT_LE (mostHeld, DruvoHttpServer::artworkBudgetBytes);
    EXPECT_GT (mostHeld, DruvoHttpServer::artworkBudgetBytes / 2);

    // The last pages' covers are there; the first page's were let go and are passed over.
    auto answer = c.ask ("<Query_type>artwork</Query_type><Artwork_Slot>980</Artwork_Slot><Artwork_Slot>999</Artwork_Slot>");
    EXPECT_EQ (countOf (answer, "<data>"), 20) << answer.substring (0, 300);
    EXPECT_EQ (countOf (answer, "<data></data>"), 0);
    answer = c.ask ("<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot><Artwork_Slot>19</Artwork_Slot>");
    EXPECT_EQ (answer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<artworks>\n</artworks>");
    const auto afterAsking = c.server.getArtworkBytesHeld();
    EXPECT_LT (afterAsking, mostHeld);
    // A new list lets go of all of them.
    c.searchAll();
    EXPECT_EQ (c.server.getArtworkBytesHeld(), 0u);
}

TEST (RemoteBrowsing, MalformedRequestsLoseNothing)
{
    BrowsedCollection c;
    c.searchAll();
    const auto before = c.server.getQueryState();
    for (const juce::String broken : { "<Nolva_Collection><Query_type>offset", "not xml at all", "<a><b></a>", "%" })
        EXPECT_EQ (askServer (c.server, broken, true), "<error>Parsing</error>") << broken;
    const auto after = c.server.getQueryState();
    EXPECT_EQ (after.tab, before.tab);
    EXPECT_EQ (after.hasSearch, before.hasSearch);
    EXPECT_EQ (c.server.getWorkState().currentTable, "NolvaTable1");
    // The list is still there to page through.
    EXPECT_EQ (countOf (c.page ("tracks", 0), "<track id="), 20);

    // The collection goes between two requests: empty answers, no table touched.
    c.server.setCollectionAvailable (false);
    EXPECT_EQ (c.page ("tracks", 40), "");
    EXPECT_EQ (c.searchAll(), "");
}

TEST (RemoteBrowsing, RequestsAndTheProgramsWritesShareTheConnection)
{
    BrowsedCollection c;
    auto& db = c.database();
    std::atomic<bool> done { false };
    std::atomic<int> written { 0 };
    // The program writes through the collection's connection in its own brackets.
    std::thread program ([&] {
        for (int i = 0; i < 60; ++i)
        {
            if (db.beginTransaction (false))
            {
                sqlite_wrapper::Statement insert (db, "INSERT INTO Music (name, fullpath, fileName) VALUES (?, ?, ?)");
                if (db.prepare (insert) && insert.bindText ("Written " + juce::String (i)) && insert.bindText ("/w/" + juce::String (i) + ".mp3")
                    && insert.bindText (juce::String (i) + ".mp3") && insert.step() && db.commit())
                    ++written;
                else
                    db.rollback();
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        done = true;
    });
    std::vector<std::thread> devices;
    for (int t = 0; t < 3; ++t)
        devices.emplace_back ([&, t] {
            while (! done)
            {
                askServer (c.server, "<Query_type>full</Query_type><Tab>collection</Tab><Search>Track " + juce::String (t) + "</Search>");
                askServer (c.server, "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>");
                askServer (c.server, "<Query_type>full</Query_type><Tab>collection_playlists</Tab>");
            }
        });
    program.join();
    for (auto& d : devices)
        d.join();
    EXPECT_EQ (written.load(), 60);
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music WHERE name LIKE 'Written %'"), 60);
}

namespace
{
/** The collection a cover is made beside, and how many of the program's
    writes to it ended while a cover was being made (and how many did not
    within 5 s). */
std::atomic<sqlite_wrapper::Database*> coverCollection { nullptr };
std::atomic<int> writesBesideCovers { 0 }, writesKeptWaiting { 0 };
std::mutex lateWritersLock;
std::vector<std::thread> lateWriters;

juce::MemoryBlock makeThumbnailWhileTheProgramWrites (const void* bytes, size_t size)
{
    auto finished = std::make_shared<std::atomic<bool>> (false);
    std::thread writer ([finished] {
        auto& db = *coverCollection.load();
        if (db.beginTransaction (false))
        {
            if (db.execute ("UPDATE Music SET name = 'Written' WHERE id = 3"))
                db.commit();
            else
                db.rollback();
        }
        *finished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (! *finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ++(*finished ? writesBesideCovers : writesKeptWaiting);
    // One kept waiting ends once the request lets go of the connection.
    const std::lock_guard<std::mutex> held (lateWritersLock);
    lateWriters.push_back (std::move (writer));
    return DruvoHttpServer::makeThumbnail (bytes, size);
}
} // namespace

TEST (RemoteBrowsing, CoversAreMadeWhileTheProgramWritesItsCollection)
{
    BrowsedCollection c;
    coverCollection = &c.database();
    writesBesideCovers = writesKeptWaiting = 0;
    c.server.setThumbnailMaker (&makeThumbnailWhileTheProgramWrites);
    c.ask ("<Query_type>full</Query_type><Tab>collection</Tab><Search>Track</Search><Sort order='asc'>id</Sort>");
    c.page ("tracks", 0, 4, 0);
    for (auto& writer : lateWriters)
        writer.join();
    lateWriters.clear();
    // Both covers of the page (a picture and bytes that are none) were made
    // while the program's write went through.
    EXPECT_EQ (writesBesideCovers.load(), 2);
    EXPECT_EQ (writesKeptWaiting.load(), 0);
    EXPECT_EQ (c.scalar ("SELECT COUNT(*) FROM Music WHERE name = 'Written'"), 1);
    const auto answer = c.ask ("<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot>");
    EXPECT_TRUE (answer.contains ("    <artwork id='0'>\n        <data>i")) << answer;
    coverCollection = nullptr;
}

//==============================================================================
namespace
{
juce::String libraryTrack (int id, const juce::String& name, const juce::String& extra, const juce::String& location)
{
    return "<key>" + juce::String (id) + "</key><dict><key>Track ID</key><integer>" + juce::String (id) + "</integer><key>Name</key><string>" + name
           + "</string><key>Persistent ID</key><string>0A1B" + juce::String (id) + "</string>" + extra
           + (location.isEmpty() ? juce::String() : "<key>Location</key><string>" + location + "</string>") + "</dict>";
}

/** A library of five tracks, a stream and one without a location; a folder
    holding the playlist "Warm-up" (tracks 3, 1, 2). */
juce::String libraryDocument (const juce::File& folder)
{
    const auto file = [&folder] (const juce::String& name) { return "file://localhost" + folder.getChildFile (name).getFullPathName().replace (" ", "%20"); };
    juce::String tracks;
    tracks << libraryTrack (1, "One", "<key>BPM</key><integer>1200</integer><key>Total Time</key><integer>215000</integer>", file ("a b.mp3"))
           << libraryTrack (2, "Two &amp; more", "<key>Genre</key><string>House</string><key>BPM</key><integer>128</integer>", file ("two.mp3"))
           << libraryTrack (3, "Three", "", file ("three.mp3")) << libraryTrack (4, "Four", "", file ("four.mp3"))
           << libraryTrack (5, "Five", "", file ("five.mp3")) << libraryTrack (6, "Radio", "", "http://radio.invalid/stream")
           << libraryTrack (7, "Nowhere", "", {});
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict><key>Tracks</key><dict>"
           + tracks
           + "</dict><key>Playlists</key><array>"
             "<dict><key>Name</key><string>Sets</string><key>Playlist ID</key><integer>100</integer>"
             "<key>Playlist Persistent ID</key><string>F00D</string><key>Folder</key><true/></dict>"
             "<dict><key>Name</key><string>Warm-up</string><key>Playlist ID</key><integer>101</integer>"
             "<key>Playlist Persistent ID</key><string>BEEF</string><key>Parent Persistent ID</key><string>F00D</string>"
             "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>3</integer></dict>"
             "<dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track ID</key><integer>2</integer></dict></array></dict>"
             "</array></dict></plist>";
}

/** The mirror beside a served collection (requests need one). */
struct MirrorFixture
{
    BrowsedCollection served;
    tandro::test::TempFolder folder;
    sqlite_wrapper::Database mirror;
    DruvoHttpServer& server { served.server };

    MirrorFixture() { druvo::ITunesParser::setMirrorFolder (folder.getFile()); }
    ~MirrorFixture()
    {
        server.dropCriteriaTables();
        server.setITunesDatabase (nullptr, -1);
        mirror.close();
        druvo::ITunesParser::setMirrorFolder ({});
    }

    void build (const juce::String& libraryText)
    {
        const auto library = folder.getFile().getChildFile ("Library.xml");
        library.replaceWithText (libraryText);
        druvo::ITunesParser parser;
        parser.setLibraryPath (library.getFullPathName());
        parser.setServer (&server);
        parser.setDatabase (&mirror);
        server.setITunesParsing (true);
        parser.startThread();
        EXPECT_TRUE (parser.waitForThreadToExit (20000));
    }

    juce::StringArray column (const juce::String& sql)
    {
        juce::StringArray out;
        sqlite_wrapper::Statement select (mirror, sql);
        if (mirror.prepare (select))
            while (select.step() && select.hasRow())
                out.add (select.firstColumnText());
        return out;
    }
};
} // namespace

TEST (ITunesMirror, LocationsBecomeThisSystemsPaths)
{
    EXPECT_EQ (druvo::ITunesParser::pathOfLocation ("file://localhost/home/dj/a%20b.mp3"), "/home/dj/a b.mp3");
    EXPECT_EQ (druvo::ITunesParser::pathOfLocation ("FILE://LOCALHOST/home/dj/x.mp3"), "/home/dj/x.mp3");
    EXPECT_EQ (druvo::ITunesParser::pathOfLocation ("/already/a%26b.mp3"), "/already/a&b.mp3");
}

// The browser's reader and the mirror decode one library's locations by two
// rules: the reader keeps what follows the last "file://localhost/" and also
// takes "file://" locations without a host and drive letters below the root,
// the mirror keeps what follows the first one. Where they agree and where
// they part, side by side.
TEST (ITunesMirror, LocationsDecodeAsTheBrowsersReaderWhereTheirRulesAgree)
{
    struct Case { const char* location; const char* reader; const char* mirror; };
    const Case cases[] = {
        { "file://localhost/C:/My%20Music/a.mp3", "C:/My Music/a.mp3", "/C:/My Music/a.mp3" },
        { "file://localhost//nas/music/a.m4a", "//nas/music/a.m4a", "//nas/music/a.m4a" },
        { "file://localhost/C:/Music/a%20b.mp3", "C:/Music/a b.mp3", "/C:/Music/a b.mp3" },
        { "file://localhost//NAS/share/x.mp3", "//NAS/share/x.mp3", "//NAS/share/x.mp3" },
        { "file://localhost/Users/dj/Music/a.mp3", "/Users/dj/Music/a.mp3", "/Users/dj/Music/a.mp3" },
        { "FILE://LOCALHOST/home/dj/x.mp3", "/home/dj/x.mp3", "/home/dj/x.mp3" },
        { "file:///Users/dj/Music/a.mp3", "/Users/dj/Music/a.mp3", "file:///Users/dj/Music/a.mp3" },
        { "file://localhost/a/file://localhost/b.mp3", "/b.mp3", "/a/file://localhost/b.mp3" },
        { "/already/a%26b.mp3", "/already/a&b.mp3", "/already/a&b.mp3" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (itracks::pathFromLocation (c.location), juce::String::fromUTF8 (c.reader)) << c.location;
        EXPECT_EQ (druvo::ITunesParser::pathOfLocation (c.location), juce::String::fromUTF8 (c.mirror)) << c.location;
    }
}

TEST (ITunesMirror, TheLibraryIsMirroredAndServed)
{
    MirrorFixture m;
    m.build (libraryDocument (m.folder.getFile()));
    ASSERT_TRUE (m.server.isMirrorReady());
    EXPECT_FALSE (m.server.isITunesParsing());
    EXPECT_TRUE (m.folder.getFile().getChildFile ("iTunesNolva.db").existsAsFile());
    // Five files: no stream, nothing without a location.
    EXPECT_EQ (m.column ("SELECT name FROM Music ORDER BY id"), juce::StringArray ({ "One", "Two & more", "Three", "Four", "Five" }));
    EXPECT_EQ (m.column ("SELECT fullpath FROM Music WHERE id = 1")[0], m.folder.getFile().getChildFile ("a b.mp3").getFullPathName());
    EXPECT_EQ (m.column ("SELECT bpm FROM Music WHERE id = 1")[0].getDoubleValue(), 0.0);
    EXPECT_EQ (m.column ("SELECT duration FROM Music WHERE id = 1")[0].getDoubleValue(), 215.0);
    EXPECT_EQ (m.column ("SELECT bpm FROM Music WHERE id = 2")[0].getDoubleValue(), 128.0);
    // The folder is gone, its playlist stays with its items in order.
    EXPECT_EQ (m.column ("SELECT name FROM Playlists"), juce::StringArray ("Warm-up"));
    EXPECT_EQ (m.column ("SELECT trackitunesID FROM PlaylistsTracks ORDER BY trackNo"), juce::StringArray ({ "3", "1", "2" }));

    // Answered from the mirror.
    EXPECT_EQ (askServer (m.server, "<Query_type>notification</Query_type><Notification>itunes</Notification>"), "<answer_itunes>YES</answer_itunes>");
    EXPECT_EQ (askServer (m.server, "<Query_type>full</Query_type><Tab>itunes</Tab><Search></Search>"), listAnswer ("collection", 5));
    EXPECT_EQ (askServer (m.server, "<Query_type>setup</Query_type><File_Size>20</File_Size><Cell_Number>10</Cell_Number>"), "");
    askServer (m.server, "<Query_type>full</Query_type><Tab>itunes</Tab><Search></Search>");
    const auto page = askServer (m.server, "<Query_type>offset</Query_type><Tab>itunes</Tab><Offset type='tracks'>0</Offset>");
    EXPECT_EQ (countOf (page, "<track id="), 5) << page;
    EXPECT_TRUE (page.contains ("<name>Two &amp; more</name>"));
    EXPECT_EQ (askServer (m.server, "<Query_type>full</Query_type><Tab>itunes_playlist_tracks</Tab><Playlist>Warm-up</Playlist>"),
               listAnswer ("collection", 3));
    // A load of a mirror track names its persistent id.
    askServer (m.server, "<Query_type>loadA</Query_type><Track_ID>2</Track_ID>");
    const auto actions = m.server.takePendingAction();
    ASSERT_EQ (actions.size(), 1u);
    const auto* query = dynamic_cast<const stuff::IdSelectionQuery*> (actions[0].uri.getQuery());
    ASSERT_NE (query, nullptr);
    ASSERT_EQ (query->getIds().getIds().size(), 1u);
    EXPECT_EQ (query->getIds().getIds()[0].get(), (uint64_t) 0x0A1B2);
}

TEST (ITunesMirror, ALibraryThatIsNoneLeavesTheMirrorEmpty)
{
    for (const juce::String text : { "not xml <", "<?xml version=\"1.0\"?><notaplist><dict/></notaplist>", "" })
    {
        MirrorFixture m;
        m.build (text);
        EXPECT_FALSE (m.server.isMirrorReady()) << text;
        EXPECT_FALSE (m.server.isITunesParsing()) << text;
        EXPECT_EQ (askServer (m.server, "<Query_type>notification</Query_type><Notification>itunes</Notification>"),
                   "<answer_itunes>EMPTY</answer_itunes>")
            << text;
    }
}

namespace
{
/** What the server sends for a GET of the path: the file's real place, or empty for the missing-file answer. */
juce::String servedFileOf (DruvoHttpServer& server, const juce::String& path)
{
    druvo::HttpServerRequest request;
    request.isPost = false;
    request.target = juce::URL::addEscapeChars (path, false).replace ("%2F", "/").replace ("%2f", "/");
    if (! request.target.startsWithChar ('/'))
        request.target = "/" + request.target;
    server.handleRequest (request);
    return request.serveFile ? request.content : juce::String();
}
} // namespace

// A hostile iTunes library mirrored for the device: what the collection's door
// refuses is never mirrored, and whatever a collection or a mirror already
// holds is sent only when the door takes it for a track, at its real place.
TEST (ITunesMirror, OnlyWhatTheDoorTakesForATrackIsMirroredOrSent)
{
    MirrorFixture m;
    const auto at = [&m] (const char* name) { return m.folder.getFile().getChildFile (name).getFullPathName(); };
    ASSERT_TRUE (juce::File (at ("real.mp3")).replaceWithText ("mirror bytes"));
    ASSERT_TRUE (juce::File (at ("LOUD.M4A")).replaceWithText ("loud bytes"));
    ASSERT_TRUE (juce::File (at ("notes.txt")).replaceWithText ("liner notes"));
    ASSERT_TRUE (juce::File (at ("Crate.mp3")).createDirectory());
    ASSERT_EQ (::mkfifo (at ("pipe.mp3").toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink (at ("pipe.mp3").toRawUTF8(), at ("pipe-link.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/etc/passwd", at ("passwd.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/proc/self/environ", at ("environ.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (at ("real.mp3").toRawUTF8(), at ("link-to-real.mp3").toRawUTF8()), 0);
    const auto up = m.folder.getFile().getFullPathName() + "/../../../../../../../..";

    const struct
    {
        juce::String path;
        bool mirrored; // stored by the mirror from a library that names it
        bool sent;     // sent when the collection or the mirror holds it
    } cases[] = {
        { at ("real.mp3"), true, true },
        { at ("LOUD.M4A"), true, true },
        { at ("link-to-real.mp3"), true, true },
        { at ("gone.mp3"), true, false },
        { at ("notes.txt"), false, false },
        { at ("Crate.mp3"), false, false },
        { at ("pipe.mp3"), false, false },
        { at ("pipe-link.mp3"), false, false },
        { at ("passwd.mp3"), false, false },
        { at ("environ.mp3"), false, false },
        { "/etc/passwd", false, false },
        { "/etc/hostname", false, false },
        { up + "/etc/passwd", false, false },
        { "/dev/urandom", false, false },
        { "/dev/zero", false, false },
        { "/proc/cpuinfo", false, false },
        { "/proc/self/environ", false, false },
        { "/sys/kernel/notes", false, false },
    };
    juce::String tracks;
    int id = 0;
    for (const auto& c : cases)
    {
        ++id;
        tracks << libraryTrack (id, "T" + juce::String (id), {}, "file://localhost" + c.path.replace ("%", "%25").replace (" ", "%20"));
    }
    m.build ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Tracks</key><dict>" + tracks
             + "</dict><key>Playlists</key><array/></dict></plist>");
    ASSERT_TRUE (m.server.isMirrorReady());
    const auto mirrored = m.column ("SELECT fullpath FROM Music ORDER BY id");
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.path.toStdString());
        EXPECT_EQ (mirrored.contains (c.path), c.mirrored);
    }

    // As an earlier import or mirror left them: every path stored as it
    // stands, in the collection and in the mirror alike.
    for (auto* db : { &m.served.database(), &m.mirror })
        for (const auto& c : cases)
        {
            sqlite_wrapper::Statement insert (*db, "INSERT OR IGNORE INTO Music (name, fullpath) VALUES ('Stored', ?)");
            ASSERT_TRUE (db->prepare (insert) && insert.bindText (c.path) && insert.step()) << c.path;
        }
    m.server.openDatabase();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.path.toStdString());
        const auto sent = juce::Time::getMillisecondCounterHiRes();
        const auto file = servedFileOf (m.server, c.path);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - sent, 5000.0) << "the answer waited";
        EXPECT_EQ (file.isNotEmpty(), c.sent) << file;
        if (c.sent)
        {
            EXPECT_EQ (file, juce::File (c.path).getLinkedTarget().getFullPathName());
        }
    }
    // Only the collection's own paths, as they stand: a path never stored is not sent.
    EXPECT_EQ (servedFileOf (m.server, at ("LOUD.M4A") + "/."), "");
    EXPECT_EQ (servedFileOf (m.server, m.folder.getFile().getFullPathName() + "/x/../real.mp3"), "");
}
