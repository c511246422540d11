#include <legacy/legacy_LegacyLibrary.h>
#include <legacy/tests/fixtures/legacy_FixtureWriter.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace legacy;
using legacy::fixtures::Pairs;
using legacy::fixtures::PlistLibrary;
using legacy::fixtures::PlistPairs;
using legacy::fixtures::TlzLibrary;

namespace
{
class LegacyLibraryTest : public ::testing::Test
{
protected:
    tandro::test::TempFolder folder;

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

    juce::File writeTlz (const juce::String& name, const TlzLibrary& library)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (fixtures::writeTlz (file, library));
        return file;
    }

    static TlzLibrary threeTracks()
    {
        TlzLibrary library;
        library.tracks = {
            { { "TrackID", "1" }, { "Location", "file://localhost/D:/Music/My%20Song.mp3" }, { "Name", "One" }, { "BPM", "120.5" } },
            { { "TrackID", "2" }, { "Location", "/home/dj/Music/two.wav" }, { "TotalTime", "215000" }, { "BPM", "x" } },
            { { "TrackID", "3" }, { "Location", "/home/dj/Music/three.wav" }, { "Bitrate", "192 VBR" } },
        };
        library.playlists = { { "Warm Up", "3", "1", "2", "1" }, { "", "2" } };
        library.groups = { { "Crate", "2" }, { "" } };
        return library;
    }
};
} // namespace

TEST_F (LegacyLibraryTest, RecognisesLibraryFilesByTheirExactExtension)
{
    struct Case
    {
        const char* name;
        bool recognised;
    };
    const Case cases[] = { { "a.xml", true },  { "a.dru", true },  { "a.drux", true }, { "a.tlz", true },
                           { "a.DRUX", false }, { "a.TLZ", false }, { "a.Xml", false }, { "a.txt", false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = write (c.name, "<x/>");
        EXPECT_EQ (LegacyLibraryReader (file.getFullPathName()).isLibraryFile(), c.recognised);
    }
    folder.getChildFile ("dir.drux").createDirectory();
    EXPECT_FALSE (LegacyLibraryReader (folder.getChildFile ("dir.drux").getFullPathName()).isLibraryFile());
    EXPECT_FALSE (LegacyLibraryReader (folder.getChildFile ("missing.drux").getFullPathName()).isLibraryFile());
    EXPECT_FALSE (LegacyLibraryReader ("relative.drux").isLibraryFile());
}

TEST_F (LegacyLibraryTest, ReadsATlzLibraryWithItsPlaylistsAndGroups)
{
    const auto file = writeTlz ("library.tlz", threeTracks());
    LegacyLibraryReader reader (file.getFullPathName());
    ASSERT_TRUE (reader.read()) << reader.getError();
    ASSERT_EQ (reader.getTracks().size(), 3u);
    const auto& first = *reader.getTracks()[0];
    EXPECT_EQ (first["Track ID"], "1");
    EXPECT_EQ (first["Location"], "D:/Music/My Song.mp3");
    EXPECT_EQ (first["BPM"], "120.50");
    EXPECT_EQ ((*reader.getTracks()[1])["BPM"], "0.00");
    EXPECT_EQ ((*reader.getTracks()[1])["Total Time"], "215000");
    EXPECT_EQ ((*reader.getTracks()[1])["Location"], "/home/dj/Music/two.wav");

    // The playlist with an empty name is dropped; groups follow, "group:" first.
    ASSERT_EQ (reader.getPlaylists().size(), 3u);
    EXPECT_EQ (*reader.getPlaylists()[0], juce::StringArray ({ "Warm Up", "3", "1", "2", "1" }));
    EXPECT_EQ (*reader.getPlaylists()[1], juce::StringArray ({ "group:Crate", "2" }));
    EXPECT_EQ (*reader.getPlaylists()[2], juce::StringArray ({ "group:" }));
    EXPECT_TRUE (reader.getGroups().empty());

    LegacyLibrary library (file.getFullPathName());
    ASSERT_TRUE (library.load());
    EXPECT_EQ (library.getTrackLocations(),
               juce::StringArray ({ "D:/Music/My Song.mp3", "/home/dj/Music/two.wav", "/home/dj/Music/three.wav" }));
    ASSERT_EQ (library.getPlaylists().size(), 3u);
    EXPECT_EQ (library.getPlaylists()[0].name, "Warm Up");
    EXPECT_EQ (library.getPlaylists()[0].trackIds, (std::vector<int32_t> { 3, 1, 2, 1 }));
    EXPECT_EQ (library.getPlaylists()[2].name, "group:");
    EXPECT_EQ (library.findTrackIdByLocation ("/home/dj/Music/two.wav"), 2);
    EXPECT_EQ (library.findTrackIdByLocation ("/home/dj/music/two.wav"), 0);
    const auto* record = library.findTrackById (3);
    ASSERT_NE (record, nullptr);
    EXPECT_DOUBLE_EQ (*record->bitrate, -192.0);
    EXPECT_DOUBLE_EQ (*library.findTrackById (2)->totalTime, 215.0);
    EXPECT_EQ (library.findTrackById (4), nullptr);
}

// Locations that leave their folders through ".." chains are kept as the
// places they name, and a track is found by either spelling.
TEST_F (LegacyLibraryTest, LocationsAreKeptWithoutDotComponents)
{
    TlzLibrary hostile;
    hostile.tracks = {
        { { "TrackID", "1" }, { "Location", "/home/dj/Music/../../../etc/shadow" } },
        { { "TrackID", "2" }, { "Location", "/home/dj/Music/./sets/../two.wav" } },
        { { "TrackID", "3" }, { "Location", "/../../../../dev/zero" } },
    };
    LegacyLibrary library (writeTlz ("dots.tlz", hostile).getFullPathName());
    ASSERT_TRUE (library.load());
    EXPECT_EQ (library.getTrackLocations(), juce::StringArray ({ "/etc/shadow", "/home/dj/Music/two.wav", "/dev/zero" }));
    EXPECT_EQ (library.findTrackIdByLocation ("/home/dj/Music/two.wav"), 2);
    EXPECT_EQ (library.findTrackIdByLocation ("/home/dj/Music/./sets/../two.wav"), 2);
    EXPECT_EQ (library.findTrackIdByLocation ("/etc/shadow"), 1);
}

// Names with a newline or a tab, as the earlier program wrote them (the
// character itself, escaped by the XML, or percent-escaped in an address),
// in both forms (the property list gives addresses): the library keeps them
// as they are, for the migration's door to judge (a line break is refused
// there, a tab stored).
TEST_F (LegacyLibraryTest, ControlCharactersOfALocationAreKeptAsTheyAre)
{
    const struct { const char* location; const char* kept; bool inPlist; } cases[] = {
        { "/home/dj/Music/new\nline.wav", "/home/dj/Music/new\nline.wav", false },
        { "/home/dj/Music/tab\tbed.wav", "/home/dj/Music/tab\tbed.wav", false },
        { "\n", "\n", false },
        { "file://localhost/home/dj/Music/new\nline.wav", "/home/dj/Music/new\nline.wav", true },
        { "file://localhost/home/dj/Music/esc%0Aaped.wav", "/home/dj/Music/esc\naped.wav", true },
        { "file://localhost/home/dj/Music/esc%09tab.wav", "/home/dj/Music/esc\ttab.wav", true },
        { "file://localhost/%0A", "/\n", true },
    };
    TlzLibrary tlz;
    PlistLibrary plist;
    juce::StringArray inTlz, inPlist;
    int id = 0;
    for (const auto& c : cases)
    {
        ++id;
        tlz.tracks.push_back ({ { "TrackID", juce::String (id) }, { "Location", c.location } });
        inTlz.add (c.kept);
        if (c.inPlist)
        {
            plist.tracks.push_back ({ { "Track ID", { "integer", juce::String (id) } }, { "Location", { "string", c.location } } });
            inPlist.add (c.kept);
        }
    }
    const auto plistFile = folder.getChildFile ("controls.xml");
    ASSERT_TRUE (fixtures::writePlist (plistFile, plist));
    for (const auto& [file, kept] : { std::pair (writeTlz ("controls.tlz", tlz), inTlz), std::pair (plistFile, inPlist) })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        LegacyLibrary library (file.getFullPathName());
        ASSERT_TRUE (library.load());
        EXPECT_EQ (library.getTrackLocations().joinIntoString ("|"), kept.joinIntoString ("|"));
        EXPECT_NE (library.findTrackIdByLocation ("/home/dj/Music/new\nline.wav"), 0);
    }
}

TEST_F (LegacyLibraryTest, APlaylistOfThousandsOfTracksReadsWholeInItsOrder)
{
    // A playlist's members are one element's attributes: a DJ's "All" list
    // of 20,000 tracks, beside the lists of a few.
    constexpr int count = 20000;
    TlzLibrary library;
    juce::StringArray all ("All");
    for (int i = 1; i <= count; ++i)
    {
        library.tracks.push_back ({ { "TrackID", juce::String (i) }, { "Location", "/music/t" + juce::String (i) + ".wav" } });
        all.add (juce::String (count + 1 - i));
    }
    library.playlists = { all, { "Short", "2", "1" } };
    library.groups = { { "Crate", "3" } };
    LegacyLibrary handle (writeTlz ("big.drux", library).getFullPathName());
    ASSERT_TRUE (handle.load());
    EXPECT_EQ (handle.getTrackLocations().size(), count);
    ASSERT_EQ (handle.getPlaylists().size(), 3u);
    const auto& ids = handle.getPlaylists()[0].trackIds;
    ASSERT_EQ (ids.size(), (size_t) count);
    EXPECT_EQ (ids.front(), count);
    EXPECT_EQ (ids.back(), 1);
    EXPECT_EQ (handle.getPlaylists()[1].trackIds, (std::vector<int32_t> { 2, 1 }));
    EXPECT_EQ (handle.getPlaylists()[2].name, "group:Crate");
}

TEST_F (LegacyLibraryTest, TheCollectionRootAndItsParts)
{
    auto library = threeTracks();
    library.tlzRoot = false;
    LegacyLibrary bare (writeTlz ("bare.tlz", library).getFullPathName());
    EXPECT_TRUE (bare.load());
    EXPECT_EQ (bare.getTrackLocations().size(), 3);

    // Without "Playlists" the groups are not read either.
    library.withPlaylists = false;
    LegacyLibrary noPlaylists (writeTlz ("nolists.tlz", library).getFullPathName());
    ASSERT_TRUE (noPlaylists.load());
    EXPECT_TRUE (noPlaylists.getPlaylists().empty());

    struct Case
    {
        const char* text;
        bool read;
    };
    const Case cases[] = {
        { "<tlz><Collection><Tracks/></Collection></tlz>", false },   // the root's case counts
        { "<TLZ version=\"2\"><Collection><Tracks/></Collection></TLZ>", true },
        { "<TLZ><Collection/></TLZ>", false },                        // no child element
        { "<TLZ><collection><Tracks/></collection></TLZ>", false },   // "Collection" exactly
        { "<TLZ><Collection><Other/></Collection></TLZ>", false },    // no "Tracks"
        { "<TLZ><Collection><TRACKS><T TRACKID=\"4\"/></TRACKS></Collection></TLZ>", true },
        { "<TLZ/>", false },
        { "<TLZ><Collection><Tracks>", false },                       // cut short
        { "<TLZ><Collection><Tracks><T a=\"1\" a=\"2\"/></Tracks></Collection></TLZ>", false },
        { "<!DOCTYPE x [<!ENTITY e \"ha\">]><TLZ><Collection><Tracks/></Collection></TLZ>", false },
        { "not xml at all", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        LegacyLibrary handle (write ("case.tlz", c.text).getFullPathName());
        EXPECT_EQ (handle.load(), c.read);
        if (! c.read)
        {
            EXPECT_TRUE (handle.getTrackLocations().isEmpty());
        }
    }
    LegacyLibrary upper (write ("case.TLZ", "<TLZ><Collection><Tracks><T TrackID=\"1\"/></Tracks></Collection></TLZ>").getFullPathName());
    EXPECT_FALSE (upper.load());
}

TEST_F (LegacyLibraryTest, BlankFilesUnderTheLimitAreEmptyLibraries)
{
    LegacyLibrary blank (write ("blank.xml", "\n\n  \t\r\n").getFullPathName());
    ASSERT_TRUE (blank.load());
    EXPECT_TRUE (blank.getTrackLocations().isEmpty());
    EXPECT_TRUE (blank.getPlaylists().empty());

    LegacyLibrary empty (write ("empty.drux", "").getFullPathName());
    EXPECT_TRUE (empty.load());

    LegacyLibrary large (write ("large.xml", juce::String::repeatedString ("\n", 16385)).getFullPathName());
    EXPECT_FALSE (large.load());
    LegacyLibrary atLimit (write ("limit.xml", juce::String::repeatedString (" ", 16384)).getFullPathName());
    EXPECT_TRUE (atLimit.load());

    LegacyLibrary missing (folder.getChildFile ("missing.drux").getFullPathName());
    EXPECT_FALSE (missing.load());
}

TEST_F (LegacyLibraryTest, LaterEntriesWinInBothIndexes)
{
    TlzLibrary library;
    library.tracks = { { { "TrackID", "1" }, { "Location", "/m/same.mp3" }, { "Name", "first" } },
                       { { "TrackID", "2" }, { "Location", "/m/same.mp3" } },
                       { { "TrackID", "2" }, { "Location", "/m/other.mp3" }, { "Name", "later" } },
                       { { "TrackID", "0" }, { "Location", "/m/zero.mp3" } },
                       { { "Location", "/m/none.mp3" } } };
    LegacyLibrary handle (writeTlz ("twice.tlz", library).getFullPathName());
    ASSERT_TRUE (handle.load());
    EXPECT_EQ (handle.getTrackLocations().size(), 3);
    EXPECT_EQ (handle.findTrackIdByLocation ("/m/same.mp3"), 2);
    EXPECT_EQ (handle.findTrackIdByLocation ("/m/zero.mp3"), 0);
    ASSERT_NE (handle.findTrackById (2), nullptr);
    EXPECT_EQ (handle.findTrackById (2)->name, juce::String ("later"));
}

TEST_F (LegacyLibraryTest, DruxValuesAreDecodedAgainAndCarryTheirExtras)
{
    TlzLibrary library;
    library.tracks = { { { "TrackID", "7" },
                         { "Location", "file://localhost//home/dj/Music/100%2525%20mix.wav" },
                         { "Name", "A%20B" },
                         { "locationSave", "1000" },
                         { "loopSave", "2000:4.0" },
                         { "gainMedia", "15" },
                         { "rating", "3" },
                         { "date", "1998" },
                         { "keysong", "5A" } } };
    LegacyLibrary drux (writeTlz ("library.drux", library).getFullPathName());
    ASSERT_TRUE (drux.load());
    const auto* record = drux.findTrackById (7);
    ASSERT_NE (record, nullptr);
    // Once by the reader, once more for ".drux": "%2525" ends as "%".
    EXPECT_EQ (record->location, "/home/dj/Music/100% mix.wav");
    EXPECT_EQ (record->name, juce::String ("A B"));
    EXPECT_EQ (record->savedCuePoints, "1000");
    EXPECT_EQ (record->savedLoops, "2000:4.0");
    EXPECT_DOUBLE_EQ (record->gain, 12.0);
    EXPECT_EQ (record->rating, 4);
    EXPECT_EQ (record->year, 1998);
    EXPECT_EQ (record->key, juce::String ("5A"));

    LegacyLibrary tlz (writeTlz ("library.tlz", library).getFullPathName());
    ASSERT_TRUE (tlz.load());
    EXPECT_EQ (tlz.findTrackById (7)->location, "/home/dj/Music/100%25 mix.wav");
    EXPECT_EQ (tlz.findTrackById (7)->gain, 0.0);
}

TEST_F (LegacyLibraryTest, LocationsAndEntitiesAreDecoded)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case entities[] = {
        { "a&amp;b", "a&b" },         { "&quot;q&quot;", "\"q\"" }, { "&apos;&gt;&lt;", "'><" }, { "&ampersand;", "&" },
        { "&amp;amp;", "&amp;" },     { "&nbsp;x", "&nbsp;x" },    { "a & b", "a & b" },     { "&lt;x &amp", "<x &amp" },
        { "&;", "&;" },
    };
    for (const auto& c : entities)
    {
        TANDRO_TRACE_ROW (entities, c);
        EXPECT_EQ (decodeXmlEntities (c.text), juce::String (c.expected));
    }
    const Case locations[] = {
        { "D:/My%20Music/a+b.mp3", "D:/My Music/a b.mp3" }, { "x%c3%a9", "x\xc3\xa9" }, { "50%", "50%" }, { "&amp;%41", "&A" },
        { "new%0Aline.wav", "new\nline.wav" }, { "tab%09bed.wav", "tab\tbed.wav" }, { "%0A", "\n" },
    };
    for (const auto& c : locations)
    {
        TANDRO_TRACE_ROW (locations, c);
        EXPECT_EQ (decodeLocation (c.text), juce::String::fromUTF8 (c.expected));
    }
}

TEST_F (LegacyLibraryTest, ReadsAPropertyListLibraryWithItsGroups)
{
    PlistLibrary library;
    library.tracks = {
        { { "Track ID", { "integer", "10" } },
          { "Name", { "string", "Ten" } },
          { "Kind", { "string", "MPEG audio file" } },
          { "Bit Rate", { "integer", "320" } },
          { "Location", { "string", "file://localhost//server/share/ten.mp3" } },
          { "Date Added", { "date", "2009-03-15T12:34:56Z" } },
          { "Persistent ID", { "string", "ABCDEF" } },
          { "Custom", { "string", "kept" } } },
        { { "Track ID", { "integer", "11" } }, { "Location", { "string", "file://localhost/D:/x%20y.mp3" } } },
        { { "Track ID", { "integer", "12" } }, { "Location", { "string", "file://localhost/Users/dj/Music/a%20b.mp3" } } },
    };
    library.playlists = { { "Set", "11", "10" } };
    library.groups = { { "Group One", "10" } };
    const auto file = folder.getChildFile ("library.dru");
    ASSERT_TRUE (fixtures::writePlist (file, library));

    LegacyLibraryReader reader (file.getFullPathName());
    ASSERT_TRUE (reader.read()) << reader.getError();
    ASSERT_EQ (reader.getTracks().size(), 3u);
    const auto& ten = *reader.getTracks()[0];
    EXPECT_EQ (ten["File Type"], "MPEG audio file");
    EXPECT_EQ (ten["Bitrate"], "320");
    EXPECT_EQ (ten["PersistentID"], "ABCDEF");
    EXPECT_EQ (ten["Custom"], "kept");
    EXPECT_EQ (ten["Location"], "//server/share/ten.mp3");
    const auto expected = juce::Time (2009, 2, 15, 12, 34, 0, 0, true).toMilliseconds();
    EXPECT_EQ (ten["Add Time"], juce::String (expected));
    EXPECT_EQ ((*reader.getTracks()[1])["Location"], "D:/x y.mp3");
    EXPECT_EQ ((*reader.getTracks()[2])["Location"], "/Users/dj/Music/a b.mp3") << "a Mac's path runs from the root";
    ASSERT_EQ (reader.getPlaylists().size(), 1u);
    EXPECT_EQ (*reader.getPlaylists()[0], juce::StringArray ({ "Set", "11", "10" }));
    ASSERT_EQ (reader.getGroups().size(), 1u);
    EXPECT_EQ (*reader.getGroups()[0], juce::StringArray ({ "Group One", "10" }));

    // The TLZ form keeps one slash of such a network path.
    TlzLibrary tlz;
    tlz.tracks = { { { "TrackID", "1" }, { "Location", "file://localhost//server/share/ten.mp3" } },
                   { { "TrackID", "2" }, { "Location", "file://localhost/Users/dj/a.mp3" } },
                   { { "TrackID", "3" }, { "Location", "file://localhost/D:/d.mp3" } } };
    LegacyLibrary tlzHandle (writeTlz ("net.tlz", tlz).getFullPathName());
    ASSERT_TRUE (tlzHandle.load());
    EXPECT_EQ (tlzHandle.getTrackLocations()[0], "/server/share/ten.mp3");
    EXPECT_EQ (tlzHandle.getTrackLocations()[1], "/Users/dj/a.mp3");
    EXPECT_EQ (tlzHandle.getTrackLocations()[2], "D:/d.mp3");

    // Without the groups array a library of the earlier program is refused;
    // iTunes' own library needs none.
    library.withGroups = false;
    ASSERT_TRUE (fixtures::writePlist (file, library));
    EXPECT_FALSE (LegacyLibraryReader (file.getFullPathName()).read());
    const auto itunes = folder.getChildFile ("iTunes Music Library.xml");
    ASSERT_TRUE (fixtures::writePlist (itunes, library));
    LegacyLibraryReader itunesReader (itunes.getFullPathName());
    ASSERT_TRUE (itunesReader.read()) << itunesReader.getError();
    EXPECT_EQ (itunesReader.getTracks().size(), 3u);
    EXPECT_EQ (itunesReader.getPlaylists().size(), 1u);
    EXPECT_TRUE (itunesReader.getGroups().empty());

    // A TLZ-named file in the property-list form is read as one.
    library.withGroups = true;
    const auto drux = folder.getChildFile ("plist.drux");
    ASSERT_TRUE (fixtures::writePlist (drux, library));
    LegacyLibrary handle (drux.getFullPathName());
    ASSERT_TRUE (handle.load());
    EXPECT_EQ (handle.findTrackIdByLocation ("D:/x y.mp3"), 11);
}

TEST_F (LegacyLibraryTest, BrokenPropertyListsStopWhereTheyBreak)
{
    struct Case
    {
        const char* body; // inside <plist>
        int result;
        size_t tracks, playlists;
    };
    const Case cases[] = {
        // A value missing at the end: the pairs stop there.
        { "<dict><key>Tracks</key><dict><key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key></dict></dict>"
          "<key>Playlists</key><array/><key>Groups</key><array/></dict>",
          1, 1, 0 },
        // Tracks that do not alternate with keys.
        { "<dict><key>Tracks</key><dict><dict/><dict/><dict/></dict><key>Playlists</key><array/><key>G</key><array/></dict>", 1, 1, 0 },
        // A key element that is not "key" leaves its pair unread.
        { "<dict><key>Tracks</key><dict><key>1</key><dict><string>x</string><string>y</string><key>Track ID</key><integer>3</integer>"
          "</dict></dict><key>Playlists</key><array/><key>G</key><array/></dict>",
          1, 1, 0 },
        // A playlist without a name ends the playlists; those before stay.
        { "<dict><key>Tracks</key><dict/><key>Playlists</key><array><dict><string>A</string></dict><dict><key>x</key></dict>"
          "<dict><string>C</string></dict></array><key>G</key><array/></dict>",
          1, 0, 1 },
        // Items without a second child end that playlist's members.
        { "<dict><key>Tracks</key><dict/><key>Playlists</key><array><dict><string>A</string><array><dict><key>Track ID</key>"
          "</dict></array></dict></array><key>G</key><array/></dict>",
          1, 0, 1 },
        { "<dict><key>Tracks</key><key>none</key></dict>", 2, 0, 0 },     // no tracks dictionary
        { "", 2, 0, 0 },                                                  // no top dictionary
        { "<dict><key>Tracks</key><dict/></dict>", 0, 0, 0 },             // no playlists array
        { "<dict><dict/><array/></dict>", 0, 0, 0 },                      // no groups array
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = write ("broken.dru", juce::String ("<plist version=\"1.0\">") + c.body + "</plist>");
        LegacyLibraryReader reader (file.getFullPathName());
        EXPECT_EQ (reader.readPropertyList (file), c.result);
        EXPECT_EQ (reader.getTracks().size(), c.tracks);
        EXPECT_EQ (reader.getPlaylists().size(), c.playlists);
    }

    // Not "plist" exactly: kind 0.
    const auto file = write ("other.dru", "<PLIST><dict><dict/><array/><key/><array/></dict></PLIST>");
    LegacyLibraryReader reader (file.getFullPathName());
    EXPECT_EQ (reader.readPropertyList (file), 0);
}

TEST_F (LegacyLibraryTest, TheSharedMediaLibraryOwnsThePropertiesManager)
{
    LegacyLibraryReader reader ("/nowhere.drux");
    auto* shared = DruvoMediaLibrary::getInstance();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (shared->getPropertiesManager(), DruvoMediaPropertiesManager::getInstance());
    EXPECT_EQ (shared->getNumEntries(), 0);
    EXPECT_FALSE (shared->containsEntry (1));
    EXPECT_FALSE (shared->findEntry (1).has_value());
    shared->clear();
}
