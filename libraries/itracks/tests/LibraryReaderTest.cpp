// The reader of iTunes library files: the key hash, the conversions of the
// track values, both passes over generated files, the playlist rules
// (parents first, one persistent id, hidden ones), cancelling, and files that
// are missing, broken or hostile.

#include <itracks/itracks_LibraryReader.h>

#include <tracks/tracks_DateText.h>

#include "ItunesFixture.h"

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <unistd.h>

using namespace itracks;
using namespace itunes_fixture;

namespace
{
struct Recorder : ITunesLibraryReaderListener
{
    void trackRead (ITunesLibraryReader& reader, int index, int total, ITunesTrackModel& track) override
    {
        tracks.push_back ({ index, total, track.name.getPresentationText() });
        if (cancelAfter >= 0 && (int) tracks.size() >= cancelAfter)
            reader.cancel();
    }
    void playlistRead (ITunesLibraryReader&, int index, int total, ITunesPlaylistModel* playlist) override
    {
        playlists.push_back ({ index, total, playlist != nullptr ? playlist->name : juce::String ("(refused)") });
    }

    struct Seen
    {
        int index, total;
        juce::String name;
    };
    std::vector<Seen> tracks, playlists;
    int cancelAfter = -1;
};

struct ITunesReaderFixture : ::testing::Test
{
    juce::File write (const Library& written)
    {
        auto file = folder.getFile().getChildFile ("iTunes Music Library.xml");
        EXPECT_TRUE (written.writeTo (file));
        return file;
    }

    juce::File writeText (const juce::String& text)
    {
        auto file = folder.getFile().getChildFile ("broken.xml");
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    void playlistPass (const juce::File& file)
    {
        ITunesLibraryRapidXmlReader reader (library);
        reader.addListener (&recorder);
        ASSERT_TRUE (reader.open (file));
        reader.readPlaylists();
    }

    void trackPass (const juce::File& file)
    {
        ITunesLibraryRapidXmlReader reader (library);
        reader.addListener (&recorder);
        ASSERT_TRUE (reader.open (file));
        reader.read();
    }

    tandro::test::TempFolder folder;
    ITunesLibrary library;
    Recorder recorder;
};
} // namespace

TEST (ITunesKeys, HashIsTimes31PlusEachSignedByte)
{
    EXPECT_EQ (hashKey ("A"), 65);
    EXPECT_EQ (hashKey ("Aa"), 65 * 31 + 97);
    EXPECT_EQ (hashKey ("Aa"), hashKey ("BB"));
    EXPECT_EQ (hashKey ("\xc3\xa9"), (int32_t) ((uint32_t) (int32_t) (signed char) 0xc3 * 31u + (uint32_t) (int32_t) (signed char) 0xa9));
    EXPECT_EQ (hashKey (""), 0);
}

TEST (ITunesValues, RatingsScaleTo255WithTiesToEven)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 10, 26 }, { 20, 51 }, { 30, 76 }, { 40, 102 }, { 50, 128 },
                                          { 60, 153 }, { 70, 178 }, { 80, 204 }, { 90, 230 }, { 100, 255 } };
    for (auto [itunes, ours] : cases)
        EXPECT_EQ (ratingFromITunes (itunes), ours) << itunes;
}

TEST (ITunesValues, FormatComesFromTheExtension)
{
    const std::pair<const char*, int> cases[] = {
        { "file:///m/a.mp3", 3 }, { "file:///m/a.MP3", 3 }, { "file:///m/a.Mp4", 4 }, { "file:///m/a.AAC", 4 },
        { "file:///m/a.m4a", 4 }, { "file:///m/a.wav", 1 },  { "file:///m/a.aif", 2 },  { "file:///m/a.AIFF", 2 },
        { "file:///m/a.flac", 0 }, { "file:///m/a.ogg", 0 }, { "file:///m/noextension", 0 },
    };
    for (auto [location, format] : cases)
        EXPECT_EQ (formatFromLocation (location), format) << location;
}

TEST (ITunesValues, LocationsBecomePaths)
{
    const std::pair<const char*, const char*> cases[] = {
        { "file://localhost/C:/My%20Music/a.mp3", "C:/My Music/a.mp3" },
        { "file:///Users/x/a.mp3", "/Users/x/a.mp3" },
        { "file://localhost/Users/x/a.mp3", "/Users/x/a.mp3" },
        { "FILE://LOCALHOST/Users/x/a.mp3", "/Users/x/a.mp3" },
        { "file://localhost//nas/music/a.m4a", "//nas/music/a.m4a" },
        { "file:///home/dj/Caf%C3%A9/b%23.mp3", "/home/dj/Caf\xc3\xa9/b#.mp3" },
        { "/plain/path.mp3", "/plain/path.mp3" },
        { "file://localhost/Users/x/Music/../../../etc/shadow", "/etc/shadow" },
        { "file:///Users/x/./Music/a%2F..%2F..%2Fb.mp3", "/Users/x/b.mp3" },
    };
    for (auto [location, path] : cases)
        EXPECT_EQ (pathFromLocation (location), juce::String::fromUTF8 (path)) << location;
}

TEST_F (ITunesReaderFixture, TrackPassReadsEveryValue)
{
    Library l;
    l.addTrack (11, "First", "/m/one.mp3",
                { str ("Album Artist", "AA"), str ("Composer", "Comp"), str ("Album", "Alb"), str ("Genre", "House"),
                  str ("Comments", "note"), num ("Size", 3000000000LL), num ("Track Number", 4), num ("Disc Number", 2),
                  num ("BPM", 124), num ("Rating", 90), num ("Total Time", 215040), num ("Year", 2009),
                  str ("Grouping", "G"), date ("Release Date", "2009-05-21T07:00:00Z"), num ("Sample Rate", 44100),
                  num ("Bit Rate", 320), date ("Date Added", "2010-01-02T03:04:05Z"), flag ("Has Video", false) });
    trackPass (write (l));

    auto* t = library.findTrack (11);
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->persistentId, 0x1000 + 11);
    EXPECT_EQ (t->name.getPresentationText(), "First");
    EXPECT_EQ (t->artist.getPresentationText(), "Artist 11");
    EXPECT_EQ (t->albumArtist.getPresentationText(), "AA");
    EXPECT_EQ (t->composer.getPresentationText(), "Comp");
    EXPECT_EQ (t->album.getPresentationText(), "Alb");
    EXPECT_EQ (t->genre.getPresentationText(), "House");
    // Sizes past 2 GiB are kept whole.
    EXPECT_EQ ((int64_t) t->size.getNumeric(), 3000000000LL);
    EXPECT_EQ ((int) t->trackNumber.getNumeric(), 4);
    EXPECT_EQ ((int) t->discNumber.getNumeric(), 2);
    EXPECT_DOUBLE_EQ (t->tempo.getNumeric(), 124.0);
    EXPECT_EQ ((int) t->rating.getNumeric(), 230);
    EXPECT_NEAR (t->duration.getNumeric(), 215.04, 1e-9);
    EXPECT_EQ ((int) t->year.getNumeric(), 2009);
    EXPECT_EQ ((int64_t) t->releaseDate.getNumeric(), tracks::parseDateTime ("2009-05-21T07:00:00Z").toMilliseconds());
    const juce::Time released ((int64_t) t->releaseDate.getNumeric());
    EXPECT_EQ (released.getYear(), 2009);
    EXPECT_EQ (released.getMonth(), 4);
    EXPECT_EQ (released.getDayOfMonth(), 21);
    EXPECT_EQ (released.getHours(), 7);
    EXPECT_DOUBLE_EQ (t->sampleRate.getNumeric(), 44100.0);
    EXPECT_EQ ((int) t->bitRate.getNumeric(), 320);
    EXPECT_EQ (t->location.getPresentationText(), "/m/one.mp3");
    EXPECT_EQ (t->fileName.getPresentationText(), "one.mp3");
    EXPECT_EQ ((int) t->fileFormat.getNumeric(), 3);
    EXPECT_EQ ((int) t->mediaType.getNumeric(), 1); // "Has Video" counts whatever follows it
    ASSERT_EQ (recorder.tracks.size(), 1u);
    EXPECT_EQ (recorder.tracks[0].total, 1);
}

TEST_F (ITunesReaderFixture, UnknownFormatsAndMissingIdsAreDroppedButCounted)
{
    Library l;
    l.addTrack (1, "kept", "/m/a.mp3");
    l.addTrack (2, "lossless", "/m/b.flac");
    l.tracks.push_back ({ 3, { str ("Name", "no id"), str ("Location", "file:///m/c.mp3") } });
    l.addTrack (4, "also kept", "/m/d.Mp4");
    trackPass (write (l));

    ASSERT_EQ (recorder.tracks.size(), 2u);
    EXPECT_EQ (recorder.tracks[0].index, 0);
    EXPECT_EQ (recorder.tracks[1].index, 3);
    EXPECT_EQ (recorder.tracks[1].total, 4);
    EXPECT_EQ (library.findTrack (2), nullptr);
    EXPECT_EQ (library.getNumTracks(), 2);
}

TEST_F (ITunesReaderFixture, OneTrackIdTwiceKeepsBothAndFindsTheLater)
{
    Library l;
    l.addTrack (7, "earlier", "/m/a.mp3");
    l.addTrack (7, "later", "/m/b.mp3");
    l.addPlaylist (100, "Mix", 0xA1, 0, { 7 });
    const auto file = write (l);
    playlistPass (file);
    trackPass (file);

    EXPECT_EQ (library.getNumTracks(), 2);
    ASSERT_NE (library.findTrack (7), nullptr);
    EXPECT_EQ (library.findTrack (7)->name.getPresentationText(), "later");
    auto* mix = library.findPlaylist (0xA1);
    ASSERT_NE (mix, nullptr);
    ASSERT_EQ (mix->items.size(), 1u);
    EXPECT_EQ (mix->items[0]->name.getPresentationText(), "later");
}

TEST_F (ITunesReaderFixture, AKeyWithTheHashOfNameIsName)
{
    ASSERT_EQ (hashKey ("OBme"), hashKey ("Name"));
    Library l;
    l.tracks.push_back ({ 5, { num ("Track ID", 5), str ("OBme", "collided"), str ("Location", "file:///m/a.wav") } });
    trackPass (write (l));
    ASSERT_NE (library.findTrack (5), nullptr);
    EXPECT_EQ (library.findTrack (5)->name.getPresentationText(), "collided");
}

TEST_F (ITunesReaderFixture, PlaylistPassBuildsTheTreeParentsFirst)
{
    Library l;
    l.addTrack (1, "a", "/m/a.mp3");
    l.addPlaylist (10, "Library", 0x10, 0, {}, { flag ("Visible", false) });
    l.addPlaylist (20, "Crates", 0x20, 0, {}, { flag ("Folder", true) });
    l.addPlaylist (30, "Warmup", 0x30, 0x20, { 1 });
    l.addPlaylist (40, "Orphan", 0x40, 0x99, {});        // its parent is nowhere
    l.addPlaylist (50, "Early child", 0x50, 0x60, {});   // its parent comes later
    l.addPlaylist (60, "Late parent", 0x60, 0, {});
    l.addPlaylist (70, "Twin", 0x30, 0, {});              // a persistent id already read
    l.addPlaylist (80, "Smart", 0x80, 0, {}, { { "Smart Info", "data", "AQEA" } });
    playlistPass (write (l));

    ASSERT_EQ (recorder.playlists.size(), 8u);
    const char* expected[] = { "Library", "Crates", "Warmup", "(refused)", "(refused)", "Late parent", "(refused)", "Smart" };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (recorder.playlists[i].name, expected[i]) << i;
        EXPECT_EQ (recorder.playlists[i].index, (int) i);
        EXPECT_EQ (recorder.playlists[i].total, 8);
    }

    auto visible = library.getTopLevelPlaylists (false);
    std::vector<juce::String> names;
    for (auto* p : visible)
        names.push_back (p->name);
    EXPECT_EQ (names, (std::vector<juce::String> { "Crates", "Late parent", "Smart" }));
    EXPECT_EQ (library.getTopLevelPlaylists (true).size(), 4u);

    auto* crates = library.findPlaylist (0x20);
    ASSERT_NE (crates, nullptr);
    EXPECT_TRUE (crates->folder);
    ASSERT_EQ (crates->getChildren (false).size(), 1u);
    EXPECT_EQ (crates->getChildren (false)[0]->name, "Warmup");
    EXPECT_EQ (crates->getChildren (false)[0]->parentPersistentId, 0x20);
    EXPECT_TRUE (library.findPlaylist (0x80)->smart);
    EXPECT_FALSE (library.findPlaylist (0x10)->visible);
    // Refused after its persistent id was read: still found by it, shown nowhere.
    EXPECT_NE (library.findPlaylist (0x50), nullptr);
    EXPECT_EQ (library.findPlaylist (0x30)->name, "Warmup");
    // The playlist pass reads no items.
    EXPECT_TRUE (library.findPlaylist (0x30)->items.empty());
}

TEST_F (ITunesReaderFixture, TrackPassFillsKnownPlaylistsSkippingUnknownTracks)
{
    Library l;
    l.addTrack (1, "a", "/m/a.mp3");
    l.addTrack (2, "b", "/m/b.flac");
    l.addTrack (3, "c", "/m/c.wav");
    l.addPlaylist (100, "Party", 0xA, 0, { 1, 2, 3, 1, 99 });
    const auto file = write (l);
    playlistPass (file);
    trackPass (file);

    auto* party = library.findPlaylist (0xA);
    ASSERT_NE (party, nullptr);
    ASSERT_EQ (party->items.size(), 3u);
    EXPECT_EQ (party->items[0]->trackId, 1);
    EXPECT_EQ (party->items[1]->trackId, 3);
    EXPECT_EQ (party->items[2]->trackId, 1);
}

TEST_F (ITunesReaderFixture, CancellingTheTrackPassLeavesPlaylistsEmpty)
{
    Library l;
    for (int i = 1; i <= 5; ++i)
        l.addTrack (i, "t" + juce::String (i), "/m/" + juce::String (i) + ".mp3");
    l.addPlaylist (100, "Party", 0xA, 0, { 1, 2, 3 });
    const auto file = write (l);
    playlistPass (file);
    recorder.cancelAfter = 2;
    trackPass (file);

    EXPECT_EQ (recorder.tracks.size(), 2u);
    EXPECT_EQ (library.getNumTracks(), 2);
    EXPECT_TRUE (library.findPlaylist (0xA)->items.empty());
}

TEST_F (ITunesReaderFixture, FilesThatCannotBeOpenedMakeNothing)
{
    ITunesLibraryRapidXmlReader reader (library);
    EXPECT_FALSE (reader.open (folder.getFile().getChildFile ("missing.xml")));
    EXPECT_FALSE (reader.open (folder.getFile()));
    EXPECT_FALSE (reader.getError().isEmpty());
}

// A document left half-written (or broken in one place, as a fuzzer found
// it: a tag misspelt in a track's location): each pass keeps what read whole,
// the tracks and the playlists whose dictionaries closed, takes back the one
// it broke in, fills only whole playlists, and says why it stopped.
TEST_F (ITunesReaderFixture, ABrokenDocumentKeepsWhatReadWholeAndSaysWhy)
{
    Library l;
    l.addTrack (1, "a", "/m/a.mp3");
    l.addTrack (2, "b", "/m/b.mp3");
    l.addPlaylist (100, "Party", 0xA, 0, { 1, 2 });
    l.addPlaylist (200, "Crates", 0xB, 0, {}, { flag ("Folder", true) });
    l.addPlaylist (210, "Deep", 0xB1, 0xB, { 2 });
    const auto whole = l.toXml();
    const auto cutAfter = [&whole] (const juce::String& text, int nth)
    {
        int at = -1;
        for (int i = 0; i < nth; ++i)
            at = whole.indexOf (at + 1, text);
        return whole.substring (0, at + text.length());
    };
    const struct { const char* what; juce::String text; const char* tracks; const char* playlists; } cases[] = {
        { "cut in the second track", cutAfter ("/m/b.mp3", 1), "a", "" },
        { "a tag misspelt in the second track", whole.replace ("/m/b.mp3</string>", "/m/b.mp3</swring>"), "a", "" },
        { "cut after the tracks", cutAfter ("<key>Playlists</key>", 1), "a,b", "" },
        { "cut in the first playlist's items", cutAfter ("<key>Track ID</key>", 3), "a,b", "" },
        { "cut after the first playlist", cutAfter ("</dict>", 6), "a,b", "Party:a+b" },
        { "cut in the folder's child", cutAfter ("Parent Persistent ID</key>", 1), "a,b", "Party:a+b,Crates:" },
        { "a document without its end", whole.substring (0, whole.lastIndexOf ("</dict>")), "a,b", "Party:a+b,Crates:(Deep:b)" },
        { "an entity declared", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><dict>"
                                "<key>Tracks</key><dict></dict></dict></plist>", "", "" },
        { "no document", "", "", "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = writeText (c.text);
        ITunesLibrary read;
        ITunesLibraryRapidXmlReader playlists (read);
        ASSERT_TRUE (playlists.open (file));
        playlists.readPlaylists();
        EXPECT_FALSE (playlists.getError().isEmpty());
        ITunesLibraryRapidXmlReader tracks (read);
        ASSERT_TRUE (tracks.open (file));
        tracks.read();
        EXPECT_FALSE (tracks.getError().isEmpty());

        juce::StringArray names;
        for (const auto& t : read.getTracksInOrder())
            names.add (t->name.getPresentationText());
        EXPECT_EQ (names.joinIntoString (","), c.tracks);
        std::function<juce::String (const std::vector<ITunesPlaylistModel*>&)> tree = [&tree] (const std::vector<ITunesPlaylistModel*>& level)
        {
            juce::StringArray out;
            for (auto* p : level)
            {
                juce::StringArray items;
                for (auto* t : p->items)
                    items.add (t->name.getPresentationText());
                out.add (p->name + ":" + items.joinIntoString ("+") + (p->children.empty() ? juce::String() : "(" + tree (p->children) + ")"));
            }
            return out.joinIntoString (",");
        };
        EXPECT_EQ (tree (read.getTopLevelPlaylists (true)), c.playlists);
    }
}

TEST_F (ITunesReaderFixture, DocumentsWithoutTheExpectedPartsEndQuietly)
{
    const char* documents[] = {
        "<notplist><dict/></notplist>",
        "<plist/>",
        "<plist><dict><key>Major Version</key><integer>1</integer></dict></plist>",
        "<plist><array/></plist>",
        "<plist><dict><key>Tracks</key><dict/><key>Playlists</key><array/></dict></plist>",
    };
    for (auto* text : documents)
    {
        ITunesLibrary empty;
        ITunesLibraryRapidXmlReader reader (empty);
        ASSERT_TRUE (reader.open (writeText (text))) << text;
        reader.readPlaylists();
        reader.read();
        EXPECT_EQ (empty.getNumTracks(), 0) << text;
        EXPECT_EQ (empty.getNumPlaylists(), 0) << text;
    }
}

TEST_F (ITunesReaderFixture, DictionariesThatDoNotAlternateStopThatItem)
{
    // The first track's keys lose step: its dictionary ends on a lone key.
    // The second track is read as usual.
    const juce::String text = "<plist version=\"1.0\"><dict><key>Tracks</key><dict>"
                              "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><key>Location</key>"
                              "<string>file:///m/a.mp3</string><key>Artist</key></dict>"
                              "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Location</key><string>file:///m/b.mp3</string></dict>"
                              "<key>3</key>"
                              "</dict><key>Playlists</key><array><dict><key>Name</key></dict><dict/><string>x</string></array></dict></plist>";
    const auto file = writeText (text);
    playlistPass (file);
    trackPass (file);
    ASSERT_NE (library.findTrack (2), nullptr);
    EXPECT_EQ (library.findTrack (2)->location.getPresentationText(), "/m/b.mp3");
    // The broken track never reached a "Location" value: no format, dropped.
    EXPECT_EQ (library.findTrack (1), nullptr);
}

TEST_F (ITunesReaderFixture, DuplicateParentThenDuplicateIdLeavesNoDanglingChild)
{
    Library l;
    l.addPlaylist (10, "Folder", 0x10, 0, {}, { flag ("Folder", true) });
    l.addPlaylist (20, "First", 0x20, 0x10, {});
    // The parent is named before the id, which is taken: refused, and not left among the children.
    Playlist p;
    p.entries = { str ("Name", "Second"), str ("Parent Persistent ID", "10"), str ("Playlist Persistent ID", "20") };
    l.playlists.push_back (p);
    playlistPass (write (l));
    auto* folderModel = library.findPlaylist (0x10);
    ASSERT_NE (folderModel, nullptr);
    ASSERT_EQ (folderModel->children.size(), 1u);
    EXPECT_EQ (folderModel->children[0]->name, "First");
}

TEST_F (ITunesReaderFixture, PlaylistsBeforeTracksStillGetTheirItems)
{
    // The tracks dictionary and the playlist array in the other order: the
    // items are taken once every track is known.
    const juce::String text = "<plist version=\"1.0\"><dict>"
                              "<key>Playlists</key><array><dict><key>Name</key><string>Mix</string>"
                              "<key>Playlist ID</key><integer>5</integer><key>Playlist Persistent ID</key><string>AB</string>"
                              "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>9</integer></dict></array></dict></array>"
                              "<key>Tracks</key><dict><key>9</key><dict><key>Track ID</key><integer>9</integer>"
                              "<key>Location</key><string>file:///m/a.mp3</string></dict></dict></dict></plist>";
    const auto file = writeText (text);
    playlistPass (file);
    trackPass (file);
    auto* mix = library.findPlaylist (0xAB);
    ASSERT_NE (mix, nullptr);
    ASSERT_EQ (mix->items.size(), 1u);
    EXPECT_EQ (mix->items[0]->trackId, 9);
}

TEST_F (ITunesReaderFixture, CancellingThePlaylistPassStopsTellingAfterTheCurrentPlaylist)
{
    Library l;
    for (int i = 1; i <= 4; ++i)
        l.addPlaylist (i, "P" + juce::String (i), i, 0, {});
    struct Canceller : Recorder
    {
        void playlistRead (ITunesLibraryReader& reader, int index, int total, ITunesPlaylistModel* playlist) override
        {
            Recorder::playlistRead (reader, index, total, playlist);
            reader.cancel();
        }
    } canceller;
    ITunesLibraryRapidXmlReader reader (library);
    reader.addListener (&canceller);
    ASSERT_TRUE (reader.open (write (l)));
    reader.readPlaylists();
    // The playlists are told once the document proved whole: the tree is
    // read by then, the telling stops.
    ASSERT_EQ (canceller.playlists.size(), 1u);
    EXPECT_EQ (canceller.playlists[0].total, 4);
    EXPECT_EQ (library.getNumPlaylists(), 4);
}

// A hostile or careless library: a track whose location is there but no file
// (a FIFO, a folder, a device or kernel entry, also through a link) or no
// track is left out of the track pass and counted; one that is not there
// stays, missing, as the other libraries' imports keep it.
TEST_F (ITunesReaderFixture, LocationsTheDoorRefusesAreLeftOutAndCounted)
{
    const auto at = [this] (const char* name) { return folder.getFile().getChildFile (name).getFullPathName(); };
    ASSERT_TRUE (juce::File (at ("real.mp3")).replaceWithText ("ID3"));
    ASSERT_TRUE (juce::File (at ("notes.txt")).replaceWithText ("liner notes"));
    ASSERT_TRUE (juce::File (at ("Crate.mp3")).createDirectory());
    ASSERT_EQ (::mkfifo (at ("pipe.mp3").toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink (at ("pipe.mp3").toRawUTF8(), at ("pipe-link.m4a").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/proc/self/environ", at ("environ.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/etc/passwd", at ("passwd.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (at ("notes.txt").toRawUTF8(), at ("notes.wav").toRawUTF8()), 0);
    const struct
    {
        juce::String location;
        const char* verdict;
    } cases[] = {
        { "file://localhost" + at ("real.mp3"), "kept" },
        { "file://localhost" + at ("gone.mp3"), "kept" },
        { "file://localhost/C:/Music/x.mp3", "kept" },
        { "file://localhost/Users/dj/Music/a.m4a", "kept" },
        { "file://localhost" + at ("pipe.mp3"), "not a file" },
        { "file://localhost" + at ("pipe-link.m4a"), "not a file" },
        { "file://localhost" + at ("Crate.mp3"), "not a file" },
        { "file://localhost" + at ("environ.mp3"), "not a file" },
        { "file://localhost/dev/nothing.mp3", "not a file" },
        { "file://localhost" + at ("../../../../../../../../proc/self/mem.wav"), "not a file" },
        { "file://localhost" + at ("passwd.mp3"), "not a track file" },
        { "file://localhost" + at ("notes.wav"), "not a track file" },
        // A tab is kept in the name; a line break, there or not, refused.
        { "file://localhost" + at ("tab%09bed.mp3"), "kept" },
        { "file://localhost" + at ("real%0A.mp3"), "line break" },
        { "file://localhost/Users/dj/Music/new%0Aline.mp3", "line break" },
        { "file://localhost/%0A.mp3", "line break" },
    };
    Library l;
    int64_t id = 0;
    for (const auto& c : cases)
    {
        ++id;
        l.tracks.push_back ({ id, { num ("Track ID", id), str ("Name", "T" + juce::String (id)), str ("Location", c.location) } });
    }
    // A playlist naming refused tracks (one twice) beside kept ones, and one
    // naming refused tracks alone: their items are left out, and counted.
    l.addPlaylist (100, "Set", 0xA1, 0, { 1, 5, 14, 2, 5 });
    l.addPlaylist (101, "Refused", 0xA2, 0, { 11, 16 });
    ITunesLibraryRapidXmlReader reader (library);
    reader.addListener (&recorder);
    ASSERT_TRUE (reader.open (write (l)));
    reader.readPlaylists();
    reader.read();
    int kept = 0, notFiles = 0, notTracks = 0, lineBreaks = 0;
    id = 0;
    for (const auto& c : cases)
    {
        ++id;
        TANDRO_TRACE_ROW (cases, c);
        const juce::String verdict (c.verdict);
        kept += verdict == "kept" ? 1 : 0;
        notFiles += verdict == "not a file" ? 1 : 0;
        notTracks += verdict == "not a track file" ? 1 : 0;
        lineBreaks += verdict == "line break" ? 1 : 0;
        EXPECT_EQ (library.findTrack (id) != nullptr, verdict == "kept") << c.location;
        if (auto* track = library.findTrack (id))
        {
            EXPECT_EQ (track->location.serialize(), pathFromLocation (c.location)) << "the track's path is its file's";
        }
    }
    EXPECT_EQ (library.getNumTracks(), kept);
    EXPECT_EQ (recorder.tracks.size(), (size_t) kept);
    EXPECT_EQ (reader.getNumNotFiles(), notFiles);
    EXPECT_EQ (reader.getNumNotTrackFiles(), notTracks);
    EXPECT_EQ (reader.getNumLineBreaks(), lineBreaks);
    const auto names = [this] (int64_t persistentId)
    {
        juce::StringArray out;
        if (auto* playlist = library.findPlaylist (persistentId))
            for (const auto* item : playlist->items)
                out.add (item->name.getPresentationText());
        return out;
    };
    EXPECT_EQ (names (0xA1), juce::StringArray ("T1", "T2"));
    ASSERT_NE (library.findPlaylist (0xA2), nullptr);
    EXPECT_EQ (names (0xA2), juce::StringArray());
    EXPECT_EQ (reader.getNumPlaylistItemsLeftOut(), 5);
    EXPECT_EQ (reader.getNumPlaylistsMadeEmpty(), 1);
}

// A track that names its id twice (as a fuzzer wrote it: the second not a
// number) is kept once, under the later id; dropped for it, it leaves nothing.
TEST_F (ITunesReaderFixture, ATrackWithTwoIdsIsKeptOnceUnderTheLater)
{
    Library l;
    l.tracks.push_back ({ 1, { num ("Track ID", 1), str ("Name", "moved"), num ("Track ID", 5), str ("Location", "file:///m/a.mp3") } });
    l.tracks.push_back ({ 2, { num ("Track ID", 2), str ("Name", "dropped"), str ("Track ID", "0A1B1"), str ("Location", "file:///m/b.mp3") } });
    trackPass (write (l));
    EXPECT_EQ (library.getNumTracks(), 1);
    EXPECT_EQ (library.findTrack (1), nullptr);
    EXPECT_EQ (library.findTrack (2), nullptr);
    ASSERT_NE (library.findTrack (5), nullptr);
    EXPECT_EQ (library.findTrack (5)->name.getPresentationText(), "moved");
}
