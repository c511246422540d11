// Other programs' collection files, written here from their formats: how a
// file is recognised, how locations decode, what each reader makes of
// entries, cue marks, grids and playlist trees, and that a broken or hostile
// file leaves nothing behind.

#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_XmlCollections.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_RatingType.h>

#include <stuff/stuff_RepositoryRegistry.h>

#include <FinishWithin.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace tracks;
namespace p = tracks::property;

namespace
{
juce::File write (const tandro::test::TempFolder& folder, const juce::String& name, const juce::String& text)
{
    auto file = folder.getChildFile (name);
    file.replaceWithText (text, false, false, "\n");
    return file;
}

struct Read
{
    XmlLibrary library;
    bool ok = false;
    juce::String error;
    std::vector<std::pair<int64_t, juce::String>> announced;
};

class Recorder : public XmlLibraryReaderListener
{
public:
    explicit Recorder (Read& r) : read (r) {}
    void trackRead (int, int, XmlTrackModel&) override {}
    void playlistRead (int64_t id, int, XmlPlaylistModel& model) override { read.announced.push_back ({ id, model.getName() }); }
    Read& read;
};

template <class Reader>
std::unique_ptr<Read> readFile (const juce::File& file)
{
    auto result = std::make_unique<Read>();
    Reader reader (result->library);
    Recorder recorder (*result);
    reader.addListener (&recorder);
    result->ok = reader.open (file) && reader.read();
    result->error = reader.getError();
    reader.removeListener (&recorder);
    return result;
}

juce::String value (const XmlTrackModel& model, uint64_t property) { return model.getValue (property).serialize(); }

const char* const rekordboxHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
                                  "  <PRODUCT Name=\"rekordbox\" Version=\"6.0\" Company=\"X\"/>\n";
} // namespace

TEST (XmlCollections, IdentifiesTheKindFromTheFirstBytes)
{
    tandro::test::TempFolder folder;
    struct Case
    {
        const char* name;
        juce::String text;
        const char* scheme;
    };
    const juce::String far (juce::String::repeatedString (" ", 70000));
    const Case cases[] = {
        { "rekordbox", juce::String (rekordboxHead) + "<COLLECTION Entries=\"0\"/></DJ_PLAYLISTS>", "rekordbox-tracks" },
        { "rekordbox and VirtualDJ words: VirtualDJ wins",
          juce::String (rekordboxHead) + "<COLLECTION/><!-- VirtualDJ_Database --></DJ_PLAYLISTS>", "vdj-tracks" },
        { "Traktor", "<?xml version=\"1.0\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/></NML>", "traktor-tracks" },
        { "NML without the program's name",
          "<?xml version=\"1.0\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"y\"/><COLLECTION ENTRIES=\"0\"/></NML>", "" },
        { "NML without COMPANY", "<?xml version=\"1.0\"?><NML VERSION=\"19\"><HEAD PROGRAM=\"Traktor\"/></NML>", "" },
        { "PRODUCT without Name", "<?xml version=\"1.0\"?><DJ_PLAYLISTS><PRODUCT Version=\"6\"/><COLLECTION/></DJ_PLAYLISTS>", "" },
        { "PRODUCT with an empty Name", "<?xml version=\"1.0\"?><DJ_PLAYLISTS><PRODUCT Name=\"\"/><COLLECTION/></DJ_PLAYLISTS>", "" },
        { "words in lower case", "<?xml version=\"1.0\"?><dj_playlists><PRODUCT Name=\"r\"/><COLLECTION/></dj_playlists>", "" },
        { "words beyond the first 65536 bytes", "<?xml version=\"1.0\"?>" + far + "<VirtualDJ_Database/>", "" },
        { "text", "just some words, xml but nothing else", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (identifyXmlCollection (write (folder, "c.xml", c.text)), c.scheme);
    }
    EXPECT_EQ (identifyXmlCollection (folder.getChildFile ("missing.xml")), "");
}

TEST (XmlCollections, DecodesLocations)
{
    struct Case
    {
        const char* location;
        bool ok;
        const char* path;
    };
    const Case cases[] = {
        { "file://localhost/C:/Music/A%20B.mp3", true, "C:/Music/A B.mp3" },
        { "file://localhost/home/dj/a.mp3", true, "/home/dj/a.mp3" },
        { "file://localhost/home/dj/Caf%C3%A9.mp3", true, "/home/dj/Caf\xc3\xa9.mp3" },
        { "file://localhost/home/dj/50%", true, "/home/dj/50%" },
        { "file://localhost/home/dj/5%4", true, "/home/dj/5%4" },
        { "file:///home/dj/a.mp3", false, "" },
        { "file://localhost/home/dj/a b.mp3", false, "" },
        { "file://localhost/home/dj/\xc3\xa9.mp3", false, "" },
        // Escapes of bytes that are not UTF-8 read as Latin-1; a NUL names no file.
        { "file://localhost/home/dj/r%eal.wav", true, "/home/dj/r\xc3\xaa" "l.wav" },
        { "file://localhost/home/dj/%C3", true, "/home/dj/\xc3\x83" },
        { "file://localhost/etc/passwd%00.mp3", false, "" },
        { "file://localhost/home/dj/a.mp3%00", false, "" },
        // Escaped control characters are decoded as they are: the entry's door refuses a line break.
        { "file://localhost/home/dj/new%0Aline.wav", true, "/home/dj/new\nline.wav" },
        { "file://localhost/home/dj/tab%09bed.wav", true, "/home/dj/tab\tbed.wav" },
        { "file://localhost/%0A", true, "/\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location);
        juce::String path;
        EXPECT_EQ (decodeLocation (juce::String::fromUTF8 (c.location), path), c.ok);
        EXPECT_EQ (path, juce::String::fromUTF8 (c.path));
    }
    EXPECT_EQ (fileFormatOfFileKind ("/a/b.MP3"), 3);
    EXPECT_EQ (fileFormatOfFileKind ("/a/b.flac"), 8);
    EXPECT_EQ (fileFormatOfFileKind ("/a/b.txt"), 0);
}

TEST (XmlCollections, ReadsARekordboxCollectionWithMarksGridsAndPlaylists)
{
    tandro::test::TempFolder folder;
    juce::String marks;
    const int types[] = { 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 17; ++i)
        marks << "<POSITION_MARK Name=\"\" Type=\"" << types[i] << "\" Start=\"" << (i + 1) << ".5\" End=\"" << (i + 2) << ".25\" Num=\"-1\"/>";
    const auto text = juce::String (rekordboxHead)
                      + "<COLLECTION Entries=\"3\">\n"
                        "<TRACK TrackID=\"7\" Name=\"One\" Artist=\"A\" Kind=\"MP3 File\" Size=\"5000000000\" TotalTime=\"245\" "
                        "AverageBpm=\"128.00\" Year=\"nope\" Location=\"file://localhost/home/dj/A%20B.mp3\">"
                        "<TEMPO Inizio=\"0.150\" Bpm=\"128.00\" Metro=\"4/4\" Battito=\"1\"/><TEMPO Inizio=\"90.150\" Bpm=\"128\"/>"
                        "<TEMPO Inizio=\"100\"/>"
                      + marks
                      + "</TRACK>\n"
                        "<TRACK Name=\"Two\" Location=\"file://localhost/home/dj/two.wav\"/>\n"
                        "<TRACK Name=\"Three\" Location=\"not a location\"/>\n"
                        "</COLLECTION>\n<PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\" Count=\"1\">"
                        "<NODE Type=\"0\" Name=\"Sets\" Count=\"2\">"
                        "<NODE Name=\"Warm\" Type=\"1\" KeyType=\"0\" Entries=\"3\"><TRACK Key=\"2\"/><TRACK Key=\"7\"/><TRACK Key=\"99\"/></NODE>"
                        "<NODE Name=\"Peak\" Type=\"1\" KeyType=\"1\" Entries=\"1\"><TRACK Key=\"file://localhost/home/dj/A%20B.mp3\"/></NODE>"
                        "</NODE></NODE></PLAYLISTS>\n</DJ_PLAYLISTS>\n";
    const auto read = readFile<RkbLibraryReader> (write (folder, "rekordbox.xml", text));
    ASSERT_TRUE (read->ok) << read->error;
    auto& library = read->library;
    EXPECT_EQ (library.productName, "rekordbox");
    ASSERT_EQ (library.getNumTracks(), 3);
    const auto one = library.findTrackById (7);
    ASSERT_NE (one, nullptr);
    EXPECT_EQ (value (*one, p::name), "One");
    EXPECT_EQ (one->getLocation(), "/home/dj/A B.mp3");
    EXPECT_EQ (value (*one, p::fileName), "A B.mp3");
    EXPECT_EQ (one->getValue (p::fileType).getNumeric(), 3.0);
    EXPECT_EQ (one->getValue (p::size).getNumeric(), 5000000000.0); // 64 bits
    EXPECT_FALSE (one->hasValue (p::year));                        // text where a number belongs
    EXPECT_EQ (library.findTrackById (2)->getName(), "Two");         // the running number
    EXPECT_EQ (library.findTrackById (3)->getLocation(), "");

    // Sixteen marks in slots 9 to 24: cue, loop, nothing, cue ...; the 17th unused.
    RkbCollectionTracks rows (nullptr);
    XmlCollectionTrack track (&rows, one.get());
    const auto& cues = track.getCueLoops();
    double start = 0, end = 0;
    ASSERT_TRUE (cues.getCueLoop (9, start, end));
    EXPECT_DOUBLE_EQ (start, 1500.0);
    EXPECT_DOUBLE_EQ (end, 1500.0);
    ASSERT_TRUE (cues.getCueLoop (10, start, end));
    EXPECT_DOUBLE_EQ (start, 2500.0);
    EXPECT_DOUBLE_EQ (end, 3250.0);
    EXPECT_FALSE (cues.contains (11));
    EXPECT_TRUE (cues.contains (12));
    EXPECT_TRUE (cues.contains (24));
    EXPECT_EQ (cues.getNumOccupied(), 15);

    // Two tempo marks with both values: a composed grid of two parts at 128.
    const auto& grid = track.getBeatGrid();
    ASSERT_FALSE (grid.isEmpty());
    auto* composed = dynamic_cast<const ComposedBeatGrid*> (&grid);
    ASSERT_NE (composed, nullptr);
    EXPECT_EQ (composed->getNumSubGrids(), 2);
    EXPECT_NEAR (composed->getFirstBeatPosition(), 150.0, 1e-6);
    EXPECT_NEAR (composed->getTempoAt (95000.0), 128.0, 1e-9);

    // ROOT holding one folder of two playlists: the folder is the top level.
    const auto& top = library.getTopLevelPlaylists();
    ASSERT_EQ (top.size(), 1u);
    EXPECT_EQ (top[0]->getName(), "Sets");
    ASSERT_EQ (top[0]->children.size(), 2u);
    const auto& warm = *top[0]->children[0];
    ASSERT_EQ (warm.tracks.size(), 2u); // 99 names no entry
    EXPECT_EQ (library.unmatchedPlaylistEntries, 1) << "and is counted";
    EXPECT_EQ (warm.tracks[0]->getName(), "Two");
    EXPECT_EQ (warm.tracks[1]->getName(), "One");
    ASSERT_EQ (top[0]->children[1]->tracks.size(), 1u);
    EXPECT_EQ (top[0]->children[1]->tracks[0]->getName(), "One");
    // A folder comes after its playlists.
    EXPECT_EQ (read->announced, (std::vector<std::pair<int64_t, juce::String>> { { 2, "Warm" }, { 3, "Peak" }, { 1, "Sets" } }));
}

TEST (XmlCollections, EntriesShareTheTextsTheyRepeatAndMakeTheirLocationValuesFromTheLocation)
{
    tandro::test::TempFolder folder;
    const auto text = juce::String (rekordboxHead)
                      + "<COLLECTION Entries=\"3\">\n"
                        "<TRACK TrackID=\"1\" Name=\"One\" Artist=\"Same\" Genre=\"House\" Location=\"file://localhost/m/a.mp3\"/>\n"
                        "<TRACK TrackID=\"2\" Name=\"Two\" Artist=\"Same\" Genre=\"house\" Location=\"file://localhost/m/b.wav\"/>\n"
                        "<TRACK TrackID=\"3\" Name=\"Three\"/>\n"
                        "</COLLECTION>\n</DJ_PLAYLISTS>\n";
    const auto read = readFile<RkbLibraryReader> (write (folder, "rekordbox.xml", text));
    ASSERT_TRUE (read->ok) << read->error;
    const auto one = read->library.findTrackById (1), two = read->library.findTrackById (2), three = read->library.findTrackById (3);
    ASSERT_TRUE (one != nullptr && two != nullptr && three != nullptr);
    const auto characters = [] (const XmlTrackModel& model, uint64_t property)
    { return (const void*) model.getValue (property).serialize().getCharPointer().getAddress(); };
    EXPECT_EQ (characters (*one, p::artist), characters (*two, p::artist));
    EXPECT_EQ (value (*one, p::genre), "House"); // texts differing in case are not one
    EXPECT_EQ (value (*two, p::genre), "house");
    EXPECT_NE (characters (*one, p::name), characters (*two, p::name));

    EXPECT_EQ (value (*two, p::fullpath), "/m/b.wav");
    EXPECT_EQ (value (*two, p::fileName), "b.wav");
    EXPECT_EQ (two->getValue (p::fileType).getNumeric(), (double) fileFormatOfFileKind ("/m/b.wav"));
    EXPECT_TRUE (two->hasValue (p::fileName));
    // An entry without a location has none of the three.
    EXPECT_FALSE (three->hasValue (p::fullpath));
    EXPECT_FALSE (three->hasValue (p::fileType));
    EXPECT_FALSE (three->getValue (p::fileName).isDefined());
}

// The tempo and the length are kept as numbers and their values made when
// asked for; a value set later replaces the number.
TEST (XmlCollections, AnEntrysTempoAndLengthReadAsValuesAndASetValueReplacesThem)
{
    tandro::test::TempFolder folder;
    const auto text = juce::String (rekordboxHead)
                      + "<COLLECTION Entries=\"2\">\n"
                        "<TRACK TrackID=\"1\" Name=\"One\" AverageBpm=\"124.50\" TotalTime=\"301\" Location=\"file://localhost/m/a.mp3\"/>\n"
                        "<TRACK TrackID=\"2\" Name=\"Two\" Location=\"file://localhost/m/b.mp3\"/>\n"
                        "</COLLECTION>\n</DJ_PLAYLISTS>\n";
    const auto read = readFile<RkbLibraryReader> (write (folder, "rekordbox.xml", text));
    ASSERT_TRUE (read->ok) << read->error;
    const auto one = read->library.findTrackById (1), two = read->library.findTrackById (2);
    ASSERT_TRUE (one != nullptr && two != nullptr);
    EXPECT_TRUE (one->hasValue (p::bpm));
    EXPECT_DOUBLE_EQ (one->getValue (p::bpm).getNumeric(), 124.5);
    EXPECT_TRUE (one->hasValue (p::duration));
    EXPECT_DOUBLE_EQ (one->getValue (p::duration).getNumeric(), 301.0);
    EXPECT_EQ (value (*one, p::fullpath), "/m/a.mp3") << "the location's values beside them";
    EXPECT_FALSE (two->hasValue (p::bpm));
    EXPECT_FALSE (two->getValue (p::duration).isDefined());

    one->setValue (p::bpm, one->getValue (p::bpm));
    EXPECT_DOUBLE_EQ (one->getValue (p::bpm).getNumeric(), 124.5) << "a value set from its own number";
    one->setValue (p::duration, lube::Value());
    EXPECT_FALSE (one->getValue (p::duration).isDefined()) << "the set value replaces the number";
}

TEST (XmlCollections, ReadsATraktorCollection)
{
    tandro::test::TempFolder folder;
    juce::String entries;
    entries << "<ENTRY TITLE=\"Kick\" ARTIST=\"DJ\"><LOCATION DIR=\"/:home/:dj/:\" FILE=\"a.mp3\" VOLUME=\"\"/>"
               "<ALBUM TRACK=\"4\" TITLE=\"LP\"/>"
               "<INFO BITRATE=\"320000\" KEY=\"Am\" PLAYTIME=\"245\" IMPORT_DATE=\"2011/07/04\" RELEASE_DATE=\"2009/11/3\" FILESIZE=\"3000000\"/>"
               "<TEMPO BPM=\"128\"/><CUE_V2 NAME=\"g\" TYPE=\"4\" START=\"150\"/><CUE_V2 TYPE=\"4\" START=\"90150\"/>"
               "<CUE_V2 TYPE=\"0\" START=\"1000\"/><CUE_V2 TYPE=\"5\" START=\"2000\" LEN=\"500\"/></ENTRY>"
               "<ENTRY TITLE=\"Mac\"><LOCATION DIR=\"/:Users/:dj/:\" FILE=\"b.mp3\" VOLUME=\"Macintosh HD\"/>"
               "<INFO BITRATE=\"999\"/><TEMPO BPM=\"\"/></ENTRY>";
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/>"
                      "<COLLECTION ENTRIES=\"2\">"
                      + entries
                      + "</COLLECTION><PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"2\">"
                        "<NODE TYPE=\"FOLDER\" NAME=\"F\"><SUBNODES COUNT=\"3\">"
                        "<NODE TYPE=\"PLAYLIST\" NAME=\"P1\"><PLAYLIST ENTRIES=\"2\" TYPE=\"LIST\">"
                        "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"/:home/:dj/:a.mp3\"/></ENTRY>"
                        "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"/:nowhere/:x.mp3\"/></ENTRY></PLAYLIST></NODE>"
                        "<NODE TYPE=\"PLAYLIST\" NAME=\"P2\"><PLAYLIST ENTRIES=\"0\"><ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"/:home/:dj/:a.mp3\"/></ENTRY></PLAYLIST></NODE>"
                        "<NODE TYPE=\"PLAYLIST\" NAME=\"_LOOPS\"/>"
                        "</SUBNODES></NODE>"
                        "<NODE TYPE=\"PLAYLIST\" NAME=\"$ROOT2\"/>"
                        "</SUBNODES></NODE></PLAYLISTS></NML>";
    const auto read = readFile<TraktorLibraryReader> (write (folder, "collection.nml", text));
    ASSERT_TRUE (read->ok) << read->error;
    auto& library = read->library;
    ASSERT_EQ (library.getNumTracks(), 2);
    auto kick = library.findTrackById (1);
    EXPECT_EQ (kick->getLocation(), "/home/dj/a.mp3");
    EXPECT_EQ (value (*kick, p::fileName), "a.mp3");
    EXPECT_EQ (kick->getValue (p::bitrate).getNumeric(), 320.0);
    EXPECT_EQ (kick->getValue (p::size).getNumeric(), 3000000.0 * 1024.0);
    EXPECT_EQ (kick->getValue (p::year).getNumeric(), 2009.0);
    EXPECT_EQ (kick->getValue (p::track).getNumeric(), 4.0);
    EXPECT_EQ (kick->getValue (p::duration).getNumeric(), 245.0);
    // A volume that is a name is a Mac's disk: the path runs from the root.
    EXPECT_EQ (library.findTrackById (2)->getLocation(), "/Users/dj/b.mp3");
    EXPECT_EQ (library.findTrackById (2)->getValue (p::bitrate).getNumeric(), 0.0);
    EXPECT_EQ (library.findTrackById (2)->getValue (p::bpm).getNumeric(), 0.0);

    RkbCollectionTracks rows (nullptr);
    XmlCollectionTrack track (&rows, kick.get());
    auto* composed = dynamic_cast<const ComposedBeatGrid*> (&track.getBeatGrid());
    ASSERT_NE (composed, nullptr);
    EXPECT_EQ (composed->getNumSubGrids(), 2);
    EXPECT_NEAR (composed->getFirstBeatPosition(), 150.0, 1e-6);
    // The grid marks take slots 9 and 10 and stay empty; then the cue and the loop.
    const auto& cues = track.getCueLoops();
    double start = 0, end = 0;
    EXPECT_FALSE (cues.contains (9));
    ASSERT_TRUE (cues.getCueLoop (11, start, end));
    EXPECT_DOUBLE_EQ (start, 1000.0);
    ASSERT_TRUE (cues.getCueLoop (12, start, end));
    EXPECT_DOUBLE_EQ (start, 2000.0);
    EXPECT_DOUBLE_EQ (end, 2500.0);

    // "$ROOT" holds F with P1 and P2; "$ROOT2" is skipped; ids parent first,
    // announcements children first.
    ASSERT_EQ (library.getTopLevelPlaylists().size(), 1u);
    const auto& f = *library.getTopLevelPlaylists()[0];
    EXPECT_EQ (f.getName(), "F");
    EXPECT_EQ (f.getId(), 1);
    ASSERT_EQ (f.children.size(), 3u);
    EXPECT_EQ (f.children[0]->getId(), 2);
    EXPECT_EQ (f.children[0]->tracks.size(), 1u);
    EXPECT_EQ (f.children[1]->tracks.size(), 0u); // ENTRIES 0
    EXPECT_EQ (library.unmatchedPlaylistEntries, 1) << "P1's key of no entry";
    EXPECT_EQ (f.children[2]->getName(), "All Samples");
    EXPECT_EQ (read->announced,
               (std::vector<std::pair<int64_t, juce::String>> { { 2, "P1" }, { 3, "P2" }, { 4, "All Samples" }, { 1, "F" } }));
}

TEST (XmlCollections, ATraktorLocationOfAnySystemGivesAPathAndOneThatNamesNoFileSaysSo)
{
    using Fault = XmlTrackModel::LocationFault;
    struct Case
    {
        const char* name;
        juce::String location; // the LOCATION element, or none
        juce::String path;
        Fault fault;
        juce::String key; // a playlist's PRIMARYKEY that must find the entry (none: not looked up)
    };
    const juce::String longVolume (juce::String::repeatedString ("V", 300));
    const Case cases[] = {
        { "a Mac's system disk", "<LOCATION DIR=\"/:Users/:dj/:Music/:\" FILE=\"a.wav\" VOLUME=\"Macintosh HD\" VOLUMEID=\"x\"/>",
          "/Users/dj/Music/a.wav", Fault::none, "Macintosh HD/:Users/:dj/:Music/:a.wav" },
        { "a volume named osx", "<LOCATION DIR=\"/:Users/:dj/:\" FILE=\"b.mp3\" VOLUME=\"osx\"/>", "/Users/dj/b.mp3", Fault::none,
          "osx/:Users/:dj/:b.mp3" },
        { "a drive of Windows", "<LOCATION DIR=\"/:Music/:House/:\" FILE=\"c.mp3\" VOLUME=\"C:\"/>",
          juce::String ("C:") + juce::File::getSeparatorString() + "Music" + juce::File::getSeparatorString() + "House"
              + juce::File::getSeparatorString() + "c.mp3",
          Fault::none, "C:/:Music/:House/:c.mp3" },
        { "no volume", "<LOCATION DIR=\"/:home/:dj/:\" FILE=\"d.mp3\" VOLUME=\"\"/>", "/home/dj/d.mp3", Fault::none, "/:home/:dj/:d.mp3" },
        { "the top folder only", "<LOCATION DIR=\"/:\" FILE=\"e.wav\" VOLUME=\"Macintosh HD\"/>", "/e.wav", Fault::none,
          "Macintosh HD/:e.wav" },
        { "a volume of 300 characters", "<LOCATION DIR=\"/:Music/:\" FILE=\"f.wav\" VOLUME=\"" + longVolume + "\"/>", "/Music/f.wav",
          Fault::none, longVolume + "/:Music/:f.wav" },
        { "no LOCATION", "", "", Fault::noLocation, "" },
        { "an empty DIR", "<LOCATION DIR=\"\" FILE=\"g.wav\" VOLUME=\"Macintosh HD\"/>", "", Fault::noFile, "" },
        { "an empty DIR and no volume", "<LOCATION DIR=\"\" FILE=\"g.wav\" VOLUME=\"\"/>", "", Fault::noFile, "" },
        { "DIR /: without a file", "<LOCATION DIR=\"/:\" FILE=\"\" VOLUME=\"Macintosh HD\"/>", "", Fault::noFile, "" },
        { "a LOCATION without its parts", "<LOCATION/>", "", Fault::noFile, "" },
    };
    tandro::test::TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String playlist;
        if (c.key.isNotEmpty())
            playlist << "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\"><NODE TYPE=\"PLAYLIST\" NAME=\"P\">"
                        "<PLAYLIST ENTRIES=\"1\" TYPE=\"LIST\"><ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\""
                     << c.key << "\"/></ENTRY></PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS>";
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/>"
                          "<COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"T\">"
                          + c.location + "<TEMPO BPM=\"125\"/><CUE_V2 TYPE=\"4\" START=\"240\"/><CUE_V2 TYPE=\"0\" START=\"1000\"/>"
                          "<CUE_V2 TYPE=\"5\" START=\"2000\" LEN=\"500\"/></ENTRY></COLLECTION>" + playlist + "</NML>";
        const auto read = readFile<TraktorLibraryReader> (write (folder, "c.nml", text));
        ASSERT_TRUE (read->ok) << read->error;
        ASSERT_EQ (read->library.getNumTracks(), 1) << "every entry is read, whatever its location";
        auto entry = read->library.findTrackById (1);
        EXPECT_EQ (entry->getLocation(), c.path);
        EXPECT_EQ (entry->getLocationFault(), c.fault);
        if (c.fault == Fault::none)
        {
            EXPECT_EQ (value (*entry, p::fileName), c.path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false));
        }
        // The grid and the cues come with the entry wherever its file is.
        RkbCollectionTracks rows (nullptr);
        XmlCollectionTrack track (&rows, entry.get());
        EXPECT_NEAR (track.getBeatGrid().getFirstBeatPosition(), 240.0, 1e-6);
        double start = 0, end = 0;
        EXPECT_TRUE (track.getCueLoops().getCueLoop (10, start, end));
        EXPECT_DOUBLE_EQ (start, 1000.0);
        EXPECT_TRUE (track.getCueLoops().getCueLoop (11, start, end));
        EXPECT_DOUBLE_EQ (end, 2500.0);
        if (c.key.isNotEmpty())
        {
            ASSERT_EQ (read->library.getTopLevelPlaylists().size(), 1u);
            ASSERT_EQ (read->library.getTopLevelPlaylists()[0]->tracks.size(), 1u) << "the playlist's key names the same path";
            EXPECT_EQ (read->library.unmatchedPlaylistEntries, 0);
        }
    }
}

// A name as a Mac or Linux disk may hold it, written by each program as it
// writes its locations: a tab is kept in the path as it is; a line break
// (which the track's one-line path would keep as a blank, naming another
// file) refuses the location and says why, whatever reader read it.
TEST (XmlCollections, ALocationWithALineBreakIsRefusedAndOneWithATabIsKeptByEveryReader)
{
    using Fault = XmlTrackModel::LocationFault;
    const struct { const char* what; const char* folder; const char* name; Fault fault; } cases[] = {
        { "a plain name", "/Users/dj/", "plain.wav", Fault::none },
        { "a tab", "/Users/dj/", "tab\tbed.wav", Fault::none },
        { "a newline", "/Users/dj/", "new\nline.wav", Fault::lineBreak },
        { "a carriage return", "/Users/dj/", "cr\rline.wav", Fault::lineBreak },
        { "a newline at the end", "/Users/dj/", "end.wav\n", Fault::lineBreak },
        { "a folder with a newline", "/Users/dj/new\nfolder/", "a.wav", Fault::lineBreak },
        { "only a newline", "/", "\n", Fault::lineBreak },
    };
    const auto percent = [] (const juce::String& t)
    { return t.replace (" ", "%20").replace ("\n", "%0A").replace ("\r", "%0D").replace ("\t", "%09"); };
    const auto xml = [] (const juce::String& t) { return t.replace ("\n", "&#10;").replace ("\r", "&#13;").replace ("\t", "&#9;"); };
    // rekordbox's own escapes, its line breaks written as XML's character
    // references, and as the bytes themselves.
    const auto referenced = [] (const juce::String& t) { return t.replace (" ", "%20").replace ("\t", "%09").replace ("\n", "&#10;").replace ("\r", "&#13;"); };
    const auto raw = [] (const juce::String& t) { return t.replace (" ", "%20").replace ("\t", "%09"); };
    juce::String rekordbox, rekordboxReferences, rekordboxRaw, traktor, vdj;
    for (const auto& c : cases)
    {
        const juce::String folder (c.folder), name (c.name);
        rekordbox << "<TRACK Name=\"" << c.what << "\" Location=\"file://localhost" << percent (folder + name) << "\"/>";
        rekordboxReferences << "<TRACK Name=\"" << c.what << "\" Location=\"file://localhost" << referenced (folder + name) << "\"/>";
        rekordboxRaw << "<TRACK Name=\"" << c.what << "\" Location=\"file://localhost" << raw (folder + name) << "\"/>";
        juce::String dir ("/:");
        for (const auto& f : juce::StringArray::fromTokens (folder, "/", {}))
            if (f.isNotEmpty())
                dir << xml (f) << "/:";
        traktor << "<ENTRY TITLE=\"" << c.what << "\"><LOCATION DIR=\"" << dir << "\" FILE=\"" << xml (name) << "\" VOLUME=\"Macintosh HD\"/></ENTRY>";
        vdj << "<Song FilePath=\"" << xml (folder + name) << "\"/>";
    }
    tandro::test::TempFolder folder;
    std::vector<std::pair<const char*, std::unique_ptr<Read>>> reads;
    reads.emplace_back ("rekordbox", readFile<RkbLibraryReader> (write (folder, "rekordbox.xml", juce::String (rekordboxHead) + "<COLLECTION>" + rekordbox
                                                                                                   + "</COLLECTION></DJ_PLAYLISTS>")));
    reads.emplace_back ("rekordbox, character references", readFile<RkbLibraryReader> (write (folder, "references.xml", juce::String (rekordboxHead) + "<COLLECTION>"
                                                                                                   + rekordboxReferences + "</COLLECTION></DJ_PLAYLISTS>")));
    // Written byte for byte: a lone carriage return is kept.
    const auto rawFile = folder.getChildFile ("raw.xml");
    const auto rawText = juce::String (rekordboxHead) + "<COLLECTION>" + rekordboxRaw + "</COLLECTION></DJ_PLAYLISTS>";
    ASSERT_TRUE (rawFile.replaceWithData (rawText.toRawUTF8(), rawText.getNumBytesAsUTF8()));
    reads.emplace_back ("rekordbox, the bytes themselves", readFile<RkbLibraryReader> (rawFile));
    reads.emplace_back ("Traktor", readFile<TraktorLibraryReader> (
                                       write (folder, "c.nml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" "
                                                               "PROGRAM=\"Traktor\"/><COLLECTION ENTRIES=\"7\">" + traktor + "</COLLECTION></NML>")));
    reads.emplace_back ("VirtualDJ", readFile<VdjLibraryReader> (write (folder, "database.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                                                                "<VirtualDJ_Database Version=\"8\">" + vdj
                                                                                                    + "<Song FilePath=\"&#10;\"/></VirtualDJ_Database>")));
    for (const auto& [reader, read] : reads)
    {
        SCOPED_TRACE (reader);
        ASSERT_TRUE (read->ok) << read->error;
        for (size_t i = 0; i < std::size (cases); ++i)
        {
            const auto& c = cases[i];
            SCOPED_TRACE (c.what);
            auto entry = read->library.findTrackById ((int64_t) i + 1);
            ASSERT_NE (entry, nullptr);
            // XML reads a line break written as it is in an attribute as a
            // blank, which no rekordbox location holds.
            const bool blank = juce::String (reader) == "rekordbox, the bytes themselves" && c.fault == Fault::lineBreak;
            EXPECT_EQ (entry->getLocationFault(), blank ? Fault::noFile : c.fault);
            const auto path = c.fault == Fault::none ? juce::String (c.folder) + c.name : juce::String();
            EXPECT_EQ (entry->getLocation(), path);
            EXPECT_EQ (value (*entry, p::fullpath), path) << "the track's path is the file's";
            if (c.fault == Fault::none)
            {
                EXPECT_EQ (value (*entry, p::fileName), juce::String (c.name));
            }
        }
    }
    auto lone = reads.back().second->library.findTrackById ((int64_t) std::size (cases) + 1);
    ASSERT_NE (lone, nullptr);
    EXPECT_EQ (lone->getLocationFault(), Fault::lineBreak) << "a FilePath that is only a newline";
}

TEST (XmlCollections, ARekordboxLocationThatNamesNoFileSaysSoAndAPlaylistWithoutKeyTypeGetsNoTracks)
{
    using Fault = XmlTrackModel::LocationFault;
    tandro::test::TempFolder folder;
    const auto text = juce::String (rekordboxHead)
                      + "<COLLECTION Entries=\"5\">"
                        "<TRACK TrackID=\"1\" Name=\"Mac\" Location=\"file://localhost/Users/dj/Music/a%20b.mp3\"/>"
                        "<TRACK TrackID=\"2\" Name=\"Windows\" Location=\"file://localhost/C:/Music/c.mp3\"/>"
                        "<TRACK TrackID=\"3\" Name=\"None\"/>"
                        "<TRACK TrackID=\"4\" Name=\"Folder\" Location=\"file://localhost/Users/dj/\"/>"
                        "<TRACK TrackID=\"5\" Name=\"Blank\" Location=\"file://localhost/Users/dj/a b.mp3\"/>"
                        "</COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\">"
                        "<NODE Name=\"NoKeyType\" Type=\"1\"><TRACK Key=\"1\"/><TRACK Key=\"2\"/></NODE>"
                        "</NODE></PLAYLISTS></DJ_PLAYLISTS>";
    const auto read = readFile<RkbLibraryReader> (write (folder, "rekordbox.xml", text));
    ASSERT_TRUE (read->ok) << read->error;
    auto& library = read->library;
    ASSERT_EQ (library.getNumTracks(), 5);
    EXPECT_EQ (library.findTrackById (1)->getLocation(), "/Users/dj/Music/a b.mp3");
    EXPECT_EQ (library.findTrackById (1)->getLocationFault(), Fault::none);
    EXPECT_EQ (library.findTrackById (2)->getLocationFault(), Fault::none);
    EXPECT_EQ (library.findTrackById (3)->getLocationFault(), Fault::noLocation);
    EXPECT_EQ (library.findTrackById (4)->getLocationFault(), Fault::noFile) << "a folder is no file";
    EXPECT_EQ (library.findTrackById (5)->getLocationFault(), Fault::noFile) << "a blank is no address character";
    ASSERT_EQ (library.getTopLevelPlaylists().size(), 1u);
    EXPECT_TRUE (library.getTopLevelPlaylists()[0]->tracks.empty()) << "keys of no known kind find no entry";
    EXPECT_EQ (library.unmatchedPlaylistEntries, 2) << "and are counted";
}

TEST (XmlCollections, ReadsAVirtualDjDatabase)
{
    tandro::test::TempFolder folder;
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VirtualDJ_Database Version=\"8\">"
                      "<Song FilePath=\"/home/dj/Tune.mp3\" FileSize=\"123\">"
                      "<Infos SongLength=\"13230000\" Gain=\"1024\" Bitrate=\"320\"/><BPM Bpm=\"20671.875\"/>"
                      "<Comment>nice</Comment><Cue Num=\"1\" Pos=\"441000\"/><Cue Num=\"2\" Pos=\"-5\"/></Song>"
                      "<Song FilePath=\"/home/dj/Other.mp3\"><Display Title=\"Named\" Author=\"Me\"/><Infos Gain=\"2048\"/>"
                      "<BPM Bpm=\"0\"/><Cue Pos=\"100\"/></Song>"
                      "<VirtualFolder Name=\"A\"><Song FilePath=\"/home/dj/Tune.mp3\"/><Song/><Song FilePath=\"/x.mp3\"/>"
                      "<Song FilePath=\"/home/dj/Other.mp3\"/></VirtualFolder>"
                      "<VirtualFolder Name=\"C\" Path=\"A/B\"/><VirtualFolder Name=\"B\" Path=\"A\"/><VirtualFolder Name=\"D\" Path=\"X\"/>"
                      "<VirtualFolder Path=\"A\"/>"
                      "</VirtualDJ_Database>";
    const auto read = readFile<VdjLibraryReader> (write (folder, "database.xml", text));
    ASSERT_TRUE (read->ok) << read->error;
    auto& library = read->library;
    ASSERT_EQ (library.getNumTracks(), 2);
    auto tune = library.findTrackById (1);
    EXPECT_EQ (tune->getName(), "Tune");
    EXPECT_EQ (tune->getValue (p::duration).getNumeric(), 300.0);
    EXPECT_NEAR (tune->getValue (p::bpm).getNumeric(), 128.0, 1e-9);
    EXPECT_NEAR (tune->getValue (p::gainDb).getNumeric(), -12.0, 1e-6);
    EXPECT_EQ (value (*tune, p::comments), "nice");
    auto other = library.findTrackById (2);
    EXPECT_EQ (other->getName(), "Named");
    EXPECT_NEAR (other->getValue (p::gainDb).getNumeric(), 0.0, 1e-6);
    EXPECT_FALSE (other->hasValue (p::bpm)); // a beat of no length gives no tempo

    RkbCollectionTracks rows (nullptr);
    XmlCollectionTrack tuneTrack (&rows, tune.get());
    EXPECT_FALSE (tuneTrack.getBeatGrid().isEmpty());
    double start = 0, end = 0;
    ASSERT_TRUE (tuneTrack.getCueLoops().getCueLoop (9, start, end));
    EXPECT_DOUBLE_EQ (start, 10000.0);
    EXPECT_EQ (tuneTrack.getCueLoops().getNumOccupied(), 1); // the negative one is not kept
    XmlCollectionTrack otherTrack (&rows, other.get());
    EXPECT_TRUE (otherTrack.getBeatGrid().isEmpty());
    EXPECT_EQ (otherTrack.getCueLoops().getNumOccupied(), 0); // no length

    // Virtual-Folders > A (Folder-Tracks, B > (Folder-Tracks, C)), D.
    ASSERT_EQ (library.getTopLevelPlaylists().size(), 1u);
    const auto& top = *library.getTopLevelPlaylists()[0];
    EXPECT_EQ (top.getName(), "Virtual-Folders");
    ASSERT_EQ (top.children.size(), 2u);
    const auto& a = *top.children[0];
    EXPECT_EQ (a.getName(), "A");
    ASSERT_EQ (a.children.size(), 2u);
    EXPECT_EQ (a.children[0]->getName(), "Folder-Tracks");
    EXPECT_EQ (a.children[0]->tracks.size(), 2u);
    EXPECT_EQ (a.children[1]->getName(), "B");
    ASSERT_EQ (a.children[1]->children.size(), 2u);
    EXPECT_EQ (a.children[1]->children[1]->getName(), "C");
    EXPECT_EQ (top.children[1]->getName(), "D");
}

TEST (XmlCollections, ABrokenOrHostileFileLeavesAnEmptyLibraryAndSaysWhy)
{
    tandro::test::TempFolder folder;
    const auto whole = juce::String (rekordboxHead) + "<COLLECTION Entries=\"1\"><TRACK Name=\"One\"/></COLLECTION></DJ_PLAYLISTS>";
    struct Case
    {
        const char* name;
        juce::String text;
        const char* errorContains;
    };
    const Case cases[] = {
        { "truncated", whole.substring (0, whole.length() - 20), "line" },
        { "entity declarations", "<!DOCTYPE a [<!ENTITY x \"y\">]>" + whole, "entity declarations" },
        { "another root", "<NML><COLLECTION/></NML>", "no DJ_PLAYLISTS" },
        { "not XML", "DJ_PLAYLISTS PRODUCT COLLECTION xml", "line 1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = readFile<RkbLibraryReader> (write (folder, "bad.xml", c.text));
        EXPECT_FALSE (read->ok);
        EXPECT_EQ (read->library.getNumTracks(), 0);
        EXPECT_TRUE (read->error.contains (c.errorContains)) << read->error;
        EXPECT_TRUE (read->error.contains ("bad.xml")) << read->error;
    }
    // Not UTF-8 where UTF-8 is declared.
    auto file = folder.getChildFile ("latin.xml");
    const std::string bytes = std::string (rekordboxHead) + "<COLLECTION><TRACK Name=\"Caf\xe9\"/></COLLECTION></DJ_PLAYLISTS>";
    file.replaceWithData (bytes.data(), bytes.size());
    EXPECT_FALSE (readFile<RkbLibraryReader> (file)->ok);

    // Over the size limit: refused unread.
    Read read;
    RkbLibraryReader reader (read.library);
    reader.maxBytes = 16;
    ASSERT_TRUE (reader.open (write (folder, "good.xml", whole)));
    EXPECT_FALSE (reader.read());
    EXPECT_TRUE (reader.getError().contains ("larger than 16 bytes")) << reader.getError();
    // A VirtualDJ database without its Version reads nothing.
    const auto noVersion = readFile<VdjLibraryReader> (write (folder, "v.xml", "<VirtualDJ_Database><Song FilePath=\"/a.mp3\"/></VirtualDJ_Database>"));
    EXPECT_FALSE (noVersion->ok);
    EXPECT_EQ (noVersion->library.getNumTracks(), 0);
}

// A library over one of its limits is refused as it is read, with the limit
// named, and keeps nothing.
TEST (XmlCollections, ALibraryOverItsLimitsIsRefusedAsItIsReadAndSaysWhichLimit)
{
    tandro::test::TempFolder folder;
    const juce::String head = rekordboxHead;
    const auto tracks = [] (int count, const juce::String& inside = {})
    {
        juce::String out;
        for (int i = 1; i <= count; ++i)
            out << "<TRACK TrackID=\"" << i << "\" Name=\"T" << i << "\" Location=\"file://localhost/m/" << i << ".mp3\">" << inside << "</TRACK>";
        return out;
    };
    const auto list = [] (int keys)
    {
        juce::String out = "<PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\"><NODE Name=\"L\" Type=\"1\" KeyType=\"0\">";
        for (int i = 0; i < keys; ++i)
            out << "<TRACK Key=\"1\"/>";
        return out + "</NODE></NODE></PLAYLISTS>";
    };
    juce::String deep;
    for (int i = 0; i < 300; ++i)
        deep << "<NODE Type=\"0\" Name=\"N\">";
    juce::String traktorKeys;
    for (int i = 0; i < 5; ++i)
        traktorKeys << "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"/:m/:1.mp3\"/></ENTRY>";
    struct Case
    {
        const char* name;
        juce::String text;
        const char* errorContains;
        bool traktor = false;
    };
    const Case cases[] = {
        { "too many entries", head + "<COLLECTION>" + tracks (4) + "</COLLECTION></DJ_PLAYLISTS>",
          "the collection holds more than the 3 entries a library may hold" },
        { "too many entries named", head + "<COLLECTION Entries=\"1000000\">" + tracks (1) + "</COLLECTION></DJ_PLAYLISTS>",
          "the collection names 1000000 entries, more than the 3 a library may hold" },
        { "too many playlist entries", head + "<COLLECTION>" + tracks (1) + "</COLLECTION>" + list (5) + "</DJ_PLAYLISTS>",
          "the playlists hold more than the 4 entries a library may hold" },
        { "too many Traktor playlist entries",
          "<NML VERSION=\"19\"><HEAD COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"/><COLLECTION ENTRIES=\"0\"/>"
          "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\"><NODE TYPE=\"PLAYLIST\" NAME=\"L\">"
          "<PLAYLIST ENTRIES=\"5\" TYPE=\"LIST\">" + traktorKeys + "</PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>",
          "the playlists hold more than the 4 entries a library may hold", true },
        { "too many elements", head + "<COLLECTION>" + tracks (1, juce::String::repeatedString ("<POSITION_MARK Type=\"0\" Start=\"1\"/>", 500))
                                   + "</COLLECTION></DJ_PLAYLISTS>",
          "the file has more than 400 elements" },
        { "huge attribute", head + "<COLLECTION><TRACK Name=\"" + juce::String::repeatedString ("x", 3000) + "\"/></COLLECTION></DJ_PLAYLISTS>",
          "longer than 1024 bytes" },
        { "huge text", head + "<COLLECTION>" + tracks (1, juce::String::repeatedString ("x", 3000)) + "</COLLECTION></DJ_PLAYLISTS>",
          "a text is longer than 1024 bytes" },
        { "deep nesting", head + "<PLAYLISTS>" + deep, "elements are nested deeper than 256 levels" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XmlLibrary library;
        std::unique_ptr<XmlLibraryReader> reader;
        if (c.traktor)
            reader = std::make_unique<TraktorLibraryReader> (library);
        else
            reader = std::make_unique<RkbLibraryReader> (library);
        reader->maxEntries = 3;
        reader->maxPlaylistEntries = 4;
        reader->maxElements = 400;
        reader->maxRunBytes = 1024;
        ASSERT_TRUE (reader->open (write (folder, "big.xml", c.text)));
        EXPECT_FALSE (reader->read());
        EXPECT_EQ (library.getNumTracks(), 0);
        EXPECT_EQ (library.getNumPlaylists(), 0);
        EXPECT_TRUE (reader->getError().contains (c.errorContains)) << reader->getError();
        EXPECT_TRUE (reader->getError().contains ("big.xml")) << reader->getError();
    }

    // At the default limits: an attribute of 12 MB is refused once 4 MB of it are read.
    XmlLibrary library;
    RkbLibraryReader reader (library);
    ASSERT_TRUE (reader.open (write (folder, "long.xml", head + "<COLLECTION><TRACK Name=\"" + juce::String::repeatedString ("x", 12 << 20)
                                                             + "\"/></COLLECTION></DJ_PLAYLISTS>")));
    EXPECT_FALSE (reader.read());
    EXPECT_TRUE (reader.getError().contains ("a tag or comment is longer than 4194304 bytes")) << reader.getError();
    EXPECT_EQ (RkbLibraryReader (library).maxEntries, 500000);
}

namespace
{
// Asks for a stop from another thread once the reading (or the announcing)
// has begun, and counts what the reader still did after it.
class StopFromAnotherThread : public XmlLibraryReaderListener
{
public:
    explicit StopFromAnotherThread (bool whileAnnouncing) : duringAnnouncing (whileAnnouncing) {}

    ~StopFromAnotherThread() override
    {
        if (asker.joinable())
            asker.join();
    }

    void trackRead (int, int, XmlTrackModel&) override
    {
        if (stopAsked.load())
            ++tracksAfterStop;
        else if (duringAnnouncing)
            askOnce();
    }
    void playlistRead (int64_t, int, XmlPlaylistModel&) override {}

    bool readingProgress (double) override
    {
        if (stopAsked.load())
            ++blocksAfterStop;
        else if (! duringAnnouncing)
            askOnce();
        return ! stopAsked.load();
    }

    bool keepReading() override { return ! stopAsked.load(); }

    std::atomic<bool> stopAsked { false };
    int blocksAfterStop = 0, tracksAfterStop = 0;

private:
    // As a Cancel clicked meanwhile: the request comes from the other
    // thread, and the reading goes on only once it has come.
    void askOnce()
    {
        if (asker.joinable())
            return;
        asker = std::thread ([this] { stopAsked = true; });
        while (! stopAsked.load())
            std::this_thread::yield();
    }

    const bool duringAnnouncing;
    std::thread asker;
};
} // namespace

// A stop asked for from another thread (Cancel, a quit) ends a reading at the
// next block read, and an announcing within a thousand entries.
TEST (XmlCollections, AStopFromAnotherThreadEndsTheReadingSoon)
{
    tandro::test::TempFolder folder;
    juce::MemoryOutputStream text;
    text << rekordboxHead << "<COLLECTION>";
    for (int i = 1; i <= 40000; ++i)
        text << "<TRACK TrackID=\"" << i << "\" Name=\"Track " << i << "\" Location=\"file://localhost/music/" << i << ".mp3\"/>\n";
    text << "</COLLECTION></DJ_PLAYLISTS>";
    const auto file = write (folder, "many.xml", text.toString());
    for (const bool whileAnnouncing : { false, true })
    {
        SCOPED_TRACE (whileAnnouncing ? "announcing" : "reading");
        XmlLibrary library;
        RkbLibraryReader reader (library);
        StopFromAnotherThread stopper (whileAnnouncing);
        reader.addListener (&stopper);
        ASSERT_TRUE (reader.open (file));
        const bool read = reader.read();
        reader.removeListener (&stopper);
        EXPECT_TRUE (stopper.stopAsked.load());
        EXPECT_FALSE (read);
        EXPECT_TRUE (reader.getError().contains ("stopped")) << reader.getError();
        EXPECT_EQ (library.getNumTracks(), 0);
        // The file is some 3 MB, read in blocks of 256 KB: a stop is seen by the next one or two.
        EXPECT_LE (stopper.blocksAfterStop, 2);
        EXPECT_LE (stopper.tracksAfterStop, 2048);
    }
}

TEST (XmlCollections, TheRepositoryShowsAllTracksAndThePlaylistTree)
{
    tracks::initialise();
    tandro::test::TempFolder folder;
    const auto text = juce::String (rekordboxHead)
                      + "<COLLECTION Entries=\"2\"><TRACK TrackID=\"1\" Name=\"One\" Location=\"file://localhost/m/one.wav\"/>"
                        "<TRACK TrackID=\"2\" Name=\"Two\" Location=\"file://localhost/m/two.wav\"/></COLLECTION>"
                        "<PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\"><NODE Type=\"0\" Name=\"Sets\">"
                        "<NODE Name=\"Warm\" Type=\"1\" KeyType=\"0\"><TRACK Key=\"2\"/><TRACK Key=\"1\"/></NODE>"
                        "<NODE Name=\"Peak\" Type=\"1\" KeyType=\"0\"><TRACK Key=\"1\"/></NODE></NODE></NODE></PLAYLISTS></DJ_PLAYLISTS>";
    const auto file = write (folder, "rekordbox.xml", text);
    auto repository = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot ("rekordbox-tracks", file.getFullPathName()), true);
    ASSERT_NE (repository, nullptr);
    auto root = repository->getRootNode();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getName(), "import-rekordbox");
    root->ensureChildrenLoaded();
    ASSERT_EQ (root->getNumChildren(), 2);
    auto all = root->findChildAt (lube::Id (2));
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->getRows()->getSize().get(), 2);
    auto playlists = root->findChildAt (lube::Id (3));
    ASSERT_NE (playlists, nullptr);
    EXPECT_EQ (playlists->getName(), "import-Rekordbox");
    playlists->ensureChildrenLoaded();
    ASSERT_EQ (playlists->getNumChildren(), 1);
    auto sets = playlists->getChild (0);
    EXPECT_TRUE (sets->isFolder());
    sets->ensureChildrenLoaded();
    ASSERT_EQ (sets->getNumChildren(), 2);
    auto warm = sets->getChild (0);
    auto rows = warm->getRows();
    ASSERT_EQ (rows->getSize().get(), 2);
    // Rows p + 1 ... p + n, in playlist order, with their positions.
    auto first = rows->getRow (lube::Index (0));
    EXPECT_EQ (first->getId().get(), (uint64_t) warm->getId().get() + 1);
    EXPECT_EQ (first->getLabel(), "Two");
    EXPECT_EQ (first->getValue (lube::Id (p::trackNo)).getNumeric(), 1.0);
    repository->close();
}

namespace
{
// One small file of each program: two entries, and a folder holding a playlist
// of the first entry (VirtualDJ's folders are its virtual folders, each with its
// "Folder-Tracks" list first).
struct ProgramCase
{
    const char* scheme;
    const char* fileName;
    juce::String text;
    // Checks the classes of the tree's nodes, lists and tracks.
    void (*checkClasses) (stuff::Node& root, stuff::Node& all, stuff::Node& playlists, stuff::Node& folder, stuff::Node& list);
    std::vector<uint64_t> collectionColumns, playlistColumns;
    bool fileNameIgnoresCase;
};

template <class Root, class Content, class PlaylistsRoot, class Folder, class Playlist, class CollectionRows, class CollectionTrack,
          class PlaylistRows, class PlaylistTrack>
void checkClassesOf (stuff::Node& root, stuff::Node& all, stuff::Node& playlists, stuff::Node& folder, stuff::Node& list)
{
    EXPECT_NE (dynamic_cast<Root*> (&root), nullptr);
    EXPECT_NE (dynamic_cast<Content*> (&all), nullptr);
    EXPECT_NE (dynamic_cast<PlaylistsRoot*> (&playlists), nullptr);
    EXPECT_NE (dynamic_cast<Folder*> (&folder), nullptr);
    EXPECT_TRUE (folder.isFolder());
    EXPECT_NE (dynamic_cast<Playlist*> (&list), nullptr);
    EXPECT_EQ (dynamic_cast<Folder*> (&list), nullptr);
    EXPECT_FALSE (list.isFolder());
    auto allRows = all.getRows();
    EXPECT_NE (dynamic_cast<CollectionRows*> (allRows.get()), nullptr);
    ASSERT_GT (allRows->getSize().get(), 0);
    EXPECT_NE (dynamic_cast<CollectionTrack*> (allRows->getRow (lube::Index (0)).get()), nullptr);
    auto listRows = list.getRows();
    EXPECT_NE (dynamic_cast<PlaylistRows*> (listRows.get()), nullptr);
    ASSERT_GT (listRows->getSize().get(), 0);
    EXPECT_NE (dynamic_cast<PlaylistTrack*> (listRows->getRow (lube::Index (0)).get()), nullptr);
}

std::vector<uint64_t> columnIdsOf (stuff::Rows& rows)
{
    std::vector<uint64_t> ids;
    const auto& columns = rows.getColumns();
    for (int i = 0; i < columns.getNumColumns(); ++i)
        ids.push_back (columns.getColumnId (i).get());
    return ids;
}

std::vector<ProgramCase> programCases()
{
    return {
        { "rekordbox-tracks", "rekordbox.xml",
          juce::String (rekordboxHead)
              + "<COLLECTION Entries=\"2\"><TRACK TrackID=\"1\" Name=\"One\" Location=\"file://localhost/m/one.wav\"/>"
                "<TRACK TrackID=\"2\" Name=\"Two\" Location=\"file://localhost/m/two.wav\"/></COLLECTION>"
                "<PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\"><NODE Type=\"0\" Name=\"Sets\">"
                "<NODE Name=\"Warm\" Type=\"1\" KeyType=\"0\"><TRACK Key=\"1\"/></NODE></NODE></NODE></PLAYLISTS></DJ_PLAYLISTS>",
          &checkClassesOf<RkbRootNode, RkbCollectionContentNode, RkbPlaylistsRootNode, XmlPlaylistFolderNode, XmlPlaylistNode,
                          RkbCollectionTracks, RkbCollectionTrack, RkbPlaylistTracks, RkbPlaylistTrack>,
          { 43, 1, 2, 3, 32, 13, 4, 17, 29, 5, 18, 24, 26, 30, 11, 7, 10, 21, 34, 22, 19, 25, 6, 9, 8, 20, 23, 12, 15, 14, 31, 27, 28 },
          { 43, 1, 2, 3, 13, 4, 17, 5, 18, 24, 26, 30, 11, 7, 10, 21, 19, 25, 6, 9, 8, 20, 12, 15, 14, 31, 27, 28 }, false },
        { "traktor-tracks", "collection.nml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/>"
          "<COLLECTION ENTRIES=\"2\"><ENTRY TITLE=\"One\"><LOCATION DIR=\"/:m/:\" FILE=\"one.wav\" VOLUME=\"\"/></ENTRY>"
          "<ENTRY TITLE=\"Two\"><LOCATION DIR=\"/:m/:\" FILE=\"two.wav\" VOLUME=\"\"/></ENTRY></COLLECTION>"
          "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\"><NODE TYPE=\"FOLDER\" NAME=\"Sets\"><SUBNODES COUNT=\"1\">"
          "<NODE TYPE=\"PLAYLIST\" NAME=\"Warm\"><PLAYLIST ENTRIES=\"1\" TYPE=\"LIST\">"
          "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"/:m/:one.wav\"/></ENTRY></PLAYLIST></NODE>"
          "</SUBNODES></NODE></SUBNODES></NODE></PLAYLISTS></NML>",
          &checkClassesOf<TraktorRootNode, TraktorCollectionContentNode, TraktorPlaylistsRootNode, TraktorPlaylistFolderNode,
                          TraktorPlaylistNode, TraktorCollectionTracks, TraktorCollectionTrack, TraktorPlaylistTracks, TraktorPlaylistTrack>,
          { 1, 2, 3, 4, 29, 32, 13, 17, 23, 5, 18, 24, 30, 16, 26, 11, 7, 10, 21, 22, 34, 19, 6, 9, 8, 20, 12, 15, 14, 31, 27, 28 },
          { 43, 1, 2, 3, 4, 5, 18, 26, 11, 7, 10, 21, 19, 6, 9, 8, 20, 12, 15, 14, 31, 27, 28 }, true },
        { "vdj-tracks", "database.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VirtualDJ_Database Version=\"8\">"
          "<Song FilePath=\"/m/one.wav\"><Display Title=\"One\"/></Song><Song FilePath=\"/m/two.wav\"><Display Title=\"Two\"/></Song>"
          "<VirtualFolder Name=\"Sets\"><Song FilePath=\"/m/one.wav\"/></VirtualFolder></VirtualDJ_Database>",
          &checkClassesOf<VdjRootNode, VdjCollectionContentNode, VdjPlaylistsRootNode, VdjPlaylistFolderNode, VdjPlaylistNode,
                          VdjCollectionTracks, VdjCollectionTrack, VdjPlaylistTracks, VdjPlaylistTrack>,
          { 1, 2, 3, 4, 32, 13, 17, 29, 12, 5, 18, 24, 26, 11, 7, 30, 10, 21, 34, 22, 19, 25, 6, 9, 8, 20, 23, 15, 16, 14, 31, 27, 28 },
          { 43, 1, 2, 3, 4, 5, 18, 26, 7, 10, 21, 19, 6, 9, 8, 20, 15, 27, 28 }, false },
    };
}
} // namespace

TEST (XmlCollections, EachProgramsTreeListsAndTracksAreItsOwnAndListTheirColumnsInTheirOrder)
{
    tracks::initialise();
    tandro::test::TempFolder folder;
    for (const auto& program : programCases())
    {
        SCOPED_TRACE (program.scheme);
        const auto file = write (folder, program.fileName, program.text);
        auto repository = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot (program.scheme, file.getFullPathName()), true);
        ASSERT_NE (repository, nullptr);
        auto root = repository->getRootNode();
        ASSERT_NE (root, nullptr);
        root->ensureChildrenLoaded();
        auto all = root->findChildAt (lube::Id (2));
        auto playlists = root->findChildAt (lube::Id (3));
        ASSERT_NE (all, nullptr);
        ASSERT_NE (playlists, nullptr);
        playlists->ensureChildrenLoaded();
        ASSERT_EQ (playlists->getNumChildren(), 1);
        // VirtualDJ hangs its folders below "Virtual-Folders".
        auto sets = playlists->getChild (0);
        if (sets->getName() == "Virtual-Folders")
        {
            sets->ensureChildrenLoaded();
            ASSERT_GE (sets->getNumChildren(), 1);
            sets = sets->getChild (0);
        }
        EXPECT_EQ (sets->getName(), "Sets");
        sets->ensureChildrenLoaded();
        ASSERT_GE (sets->getNumChildren(), 1);
        auto list = sets->getChild (0);
        program.checkClasses (*root, *all, *playlists, *sets, *list);

        auto allRows = all->getRows();
        auto listRows = list->getRows();
        EXPECT_EQ (columnIdsOf (*allRows), program.collectionColumns);
        EXPECT_EQ (columnIdsOf (*listRows), program.playlistColumns);
        // The prototypes fix the columns' types: a position is a 64-bit number, a
        // rating a rating, and only Traktor sorts its file names without case.
        const auto& listColumns = listRows->getColumns();
        EXPECT_TRUE (listColumns.getPrototype (lube::Id (p::trackNo)).is<lube::Int64Type>());
        EXPECT_TRUE (listColumns.getPrototype (lube::Id (p::rating)).is<stuff::RatingType>());
        EXPECT_EQ (listRows->getRow (lube::Index (0))->getValue (lube::Id (p::trackNo)).getNumeric(), 1.0);
        const auto& fileName = allRows->getColumns().getPrototype (lube::Id (p::fileName));
        EXPECT_EQ (fileName.is<lube::LimitedInsensitiveStringType>(), program.fileNameIgnoresCase);
        EXPECT_EQ (fileName.is<lube::StringType>(), ! program.fileNameIgnoresCase);
        repository->close();
    }
}

TEST (XmlCollections, ARekordboxKindNamesTheFileTypeOnlyWhenItComesAfterTheLocation)
{
    tandro::test::TempFolder folder;
    const auto text = juce::String (rekordboxHead)
                      + "<COLLECTION Entries=\"3\">"
                        "<TRACK TrackID=\"1\" Name=\"KindFirst\" Kind=\"MP3 File\" Location=\"file://localhost/m/a.wav\"/>"
                        "<TRACK TrackID=\"2\" Name=\"KindLast\" Location=\"file://localhost/m/b.wav\" Kind=\"WAV File\"/>"
                        "<TRACK TrackID=\"3\" Name=\"KindOnly\" Kind=\"AIFF File\"/>"
                        "</COLLECTION></DJ_PLAYLISTS>";
    const auto read = readFile<RkbLibraryReader> (write (folder, "kinds.xml", text));
    ASSERT_TRUE (read->ok) << read->error;
    auto first = read->library.findTrackById (1);
    auto last = read->library.findTrackById (2);
    auto only = read->library.findTrackById (3);
    ASSERT_TRUE (first != nullptr && last != nullptr && only != nullptr);
    EXPECT_TRUE (first->getValue (p::fileType).is<FileFormatType>());
    EXPECT_EQ (first->getValue (p::fileType).getNumeric(), 1.0);
    EXPECT_EQ (value (*last, p::fileType), "WAV File");
    EXPECT_EQ (last->getValue (p::fullpath).serialize(), "/m/b.wav");
    EXPECT_EQ (value (*only, p::fileType), "AIFF File");
    EXPECT_TRUE (only->hasValue (p::fileType));
}

// A library whose locations leave their folders through ".." chains, or name
// devices and kernel entries: each location is stored as the place it really
// names (no "." or ".."), and the playlists still find their tracks by it.
TEST (XmlCollections, LocationsAreStoredWithoutDotsAndPlaylistsStillFindThem)
{
    tandro::test::TempFolder folder;
    const auto rekordbox = juce::String (rekordboxHead)
                           + "<COLLECTION Entries=\"5\">"
                             "<TRACK TrackID=\"1\" Name=\"Shadow\" Location=\"file://localhost/home/dj/Music/../../../etc/shadow\"/>"
                             "<TRACK TrackID=\"2\" Name=\"Private\" Location=\"file://localhost/home/dj/Music/./../private.txt\"/>"
                             "<TRACK TrackID=\"3\" Name=\"Above\" Location=\"file://localhost/../../../../../../dev/zero\"/>"
                             "<TRACK TrackID=\"4\" Name=\"Mem\" Location=\"file://localhost/proc/self/../self//mem\"/>"
                             "<TRACK TrackID=\"5\" Name=\"Tail\" Location=\"file://localhost/home/dj/Music/a.mp3/..\"/>"
                             "</COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\" Count=\"1\">"
                             "<NODE Name=\"ByPath\" Type=\"1\" KeyType=\"1\" Entries=\"2\">"
                             "<TRACK Key=\"file://localhost/home/dj/Music/../../../etc/shadow\"/>"
                             "<TRACK Key=\"file://localhost/home/dj/private.txt\"/></NODE>"
                             "</NODE></PLAYLISTS></DJ_PLAYLISTS>";
    const auto read = readFile<RkbLibraryReader> (write (folder, "rekordbox.xml", rekordbox));
    ASSERT_TRUE (read->ok) << read->error;
    const struct
    {
        int64_t id;
        const char* location;
    } stored[] = { { 1, "/etc/shadow" }, { 2, "/home/dj/private.txt" }, { 3, "/dev/zero" }, { 4, "/proc/self/mem" }, { 5, "/home/dj/Music" } };
    for (const auto& s : stored)
    {
        SCOPED_TRACE (s.location);
        const auto track = read->library.findTrackById (s.id);
        ASSERT_NE (track, nullptr);
        EXPECT_EQ (track->getLocation(), s.location);
        EXPECT_EQ (value (*track, p::fullpath), s.location);
    }
    ASSERT_EQ (read->library.getTopLevelPlaylists().size(), 1u);
    const auto& list = *read->library.getTopLevelPlaylists()[0];
    ASSERT_EQ (list.tracks.size(), 2u);

    // Traktor's folders, each after "/:", with ".." among them.
    const auto nml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NML VERSION=\"19\"><HEAD COMPANY=\"x\" PROGRAM=\"Traktor\"/>"
                                   "<COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"Up\"><LOCATION DIR=\"/:home/:dj/:Music/:../:../:../:etc/:\" "
                                   "FILE=\"passwd\" VOLUME=\"\"/></ENTRY></COLLECTION>"
                                   "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\">"
                                   "<NODE TYPE=\"PLAYLIST\" NAME=\"P\"><PLAYLIST ENTRIES=\"1\" TYPE=\"LIST\">"
                                   "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"/:home/:dj/:Music/:../:../:../:etc/:passwd\"/></ENTRY>"
                                   "</PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>");
    const auto traktor = readFile<TraktorLibraryReader> (write (folder, "collection.nml", nml));
    ASSERT_TRUE (traktor->ok) << traktor->error;
    ASSERT_EQ (traktor->library.getNumTracks(), 1);
    const auto up = traktor->library.findTrackById (1);
    ASSERT_NE (up, nullptr);
    EXPECT_EQ (up->getLocation(), "/etc/passwd");
    ASSERT_EQ (traktor->library.getTopLevelPlaylists().size(), 1u);
    EXPECT_EQ (traktor->library.getTopLevelPlaylists()[0]->tracks.size(), 1u);
}

// A FIFO chosen as the library itself is refused at once, not waited on.
TEST (XmlCollections, ALibraryFileThatIsNoRegularFileIsRefusedAtOnce)
{
    tandro::test::TempFolder folder;
    const auto fifo = folder.getChildFile ("rekordbox.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto result = tandro::test::finishWithin ([fifo]
    {
        const auto read = readFile<RkbLibraryReader> (fifo);
        return std::pair { read->ok, read->error };
    }, std::chrono::seconds (10));
    ASSERT_TRUE (result.has_value()) << "the library's open blocked";
    EXPECT_FALSE (result->first);
    EXPECT_TRUE (result->second.endsWith ("not a file")) << result->second;
    const auto kind = tandro::test::finishWithin ([fifo] { return identifyXmlCollection (fifo); }, std::chrono::seconds (10));
    ASSERT_TRUE (kind.has_value()) << "the identification blocked";
    EXPECT_EQ (*kind, "");
    EXPECT_EQ (identifyXmlCollection (juce::File ("/dev/zero")), "");
}
