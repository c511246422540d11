#include <skarn/skarn_PlaylistFile.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct ReadCase
{
    const char* bytes;
    bool result;
    std::vector<std::string> locations;
};

juce::File writeList (const tandro::test::TempFolder& folder, const juce::String& name, const juce::String& bytes)
{
    auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());
    return file;
}
}

TEST (PlaylistFile, ReadsEachKindAndPassesOverWhatItDoesNotUnderstand)
{
    tandro::test::TempFolder folder;
    const auto dir = folder.getFile().getFullPathName();
    const auto at = [&] (const char* rel) { return (dir + "/" + rel).toStdString(); };

    const ReadCase cases[] = {
        { "", false, {} },
        { "\n\r\n\r", false, {} },
        { "#EXTM3U", true, {} },
        { "[playlist]\n", true, {} },
        { "#EXTM3U\n#EXTINF:215,Artist - Title\n/music/a.mp3\r\n", true, { "/music/a.mp3" } },
        { "\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,x\nb.mp3", true, { at ("b.mp3") } },
        { "\xEF\xBB\xBF" "a.mp3\nsub/c.mp3\n", true, { at ("a.mp3"), at ("sub/c.mp3") } },
        // a trailing blank: not the header, its EXTINF lines are comments
        { "#EXTM3U \n#EXTINF:3,n\nx.mp3\n", true, { at ("x.mp3") } },
        // a bare path before any EXTINF is an entry; a last EXTINF without path is none
        { "#EXTM3U\n/bare.mp3\n#EXTINF:2,n\n/kept.mp3\n#EXTINF:4,dangling\n", true, { "/bare.mp3", "/kept.mp3" } },
        { "one.mp3\r\rtwo.mp3\r\n\nhttp://radio:8000/stream\n# comment\n", true,
          { at ("one.mp3"), at ("two.mp3"), "http://radio:8000/stream" } },
        { "[playlist]\nNumberOfEntries=2\nFile1=/a.mp3\nTitle1=A\nLength1=-1\nFile2=b.mp3\nTitle2=B\nLength2=12\nVersion=2\n", true,
          { "/a.mp3", at ("b.mp3") } },
        // Title and Length are optional; a line that is no key=value is passed over
        { "[playlist]\nFile1=/a.mp3\nTitle1=A\nLength1=1\nFile2=/b.mp3\nLength2=1\nFile3=/c.mp3\nTitle3=C\nLength3=1\n", true,
          { "/a.mp3", "/b.mp3", "/c.mp3" } },
        { "[playlist]\nGarbage\nFile1=/a.mp3\nTitle1=A\nLength1=1\n", true, { "/a.mp3" } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        skarn::PlaylistFile list (writeList (folder, "l.m3u", juce::String::fromUTF8 (c.bytes)));
        EXPECT_EQ (list.read(), c.result);
        std::vector<std::string> got;
        for (int i = 0; i < list.getNumEntries(); ++i)
            got.push_back (list.getLocation (i).toStdString());
        EXPECT_EQ (got, c.locations);
    }
}

TEST (PlaylistFile, NamesAndDurationsFollowTheKind)
{
    tandro::test::TempFolder folder;
    const struct { const char* bytes; const char* name; const char* duration; } cases[] = {
        { "#EXTM3U\n#EXTINF:215,Artist - Title, live\n/a.mp3\n", "Artist - Title, live", "215000" },
        { "#EXTM3U\n#EXTINF:-1,x\n/a.mp3\n", "x", "-1000" },
        { "#EXTM3U\n#EXTINF:12.7,y\n/a.mp3\n", "y", "12000" },
        { "#EXTM3U\n#EXTINF:42\n/a.mp3\n", "", "42000" },
        { "#EXTM3U\n#EXTINF:abc,z\n/a.mp3\n", "z", "0" },
        // A length past any track's is held at 10^15 s, never past what its milliseconds hold.
        { "#EXTM3U\n#EXTINF:9999999999999999,w\n/a.mp3\n", "w", "1000000000000000000" },
        { "[playlist]\nFile1=/a.mp3\nTitle1=Long\nLength1=-99999999999999999999\n", "Long", "-1000000000000000000" },
        { "[playlist]\nFile1=/a.mp3\nTitle1=Song\nLength1=-1\n", "Song", "-1000" },
        { "/a.mp3\n", "/a.mp3", "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        skarn::PlaylistFile list (writeList (folder, "n.m3u", c.bytes));
        ASSERT_TRUE (list.read());
        ASSERT_EQ (list.getNumEntries(), 1);
        EXPECT_EQ (list.getEntry (0)["NAME"], juce::String (c.name));
        EXPECT_EQ (list.getEntry (0)["duration"], juce::String (c.duration));
    }
}

TEST (PlaylistFile, LinesThatAreNotUtf8ReadAsLatin1)
{
    // Plain M3U files are often in the writer's 8-bit code page. Each such line
    // reads one character a byte (no framework assertion, nothing read past a
    // character cut short at the end of the file); UTF-8 lines beside them stay UTF-8.
    tandro::test::TempFolder folder;
    const struct { const char* bytes; const char* name; const char* location; } cases[] = {
        { "/m/caf\xe9.mp3\n", "/m/caf\xc3\xa9.mp3", "/m/caf\xc3\xa9.mp3" },
        { "#EXTM3U\n#EXTINF:3,Bj\xf6rk\n/m/b\xc3\xa9.mp3\n", "Bj\xc3\xb6rk", "/m/b\xc3\xa9.mp3" },
        { "/m/cut\xe2\x82", "/m/cut\xc3\xa2\xc2\x82", "/m/cut\xc3\xa2\xc2\x82" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile ("latin1.m3u");
        ASSERT_TRUE (file.replaceWithData (c.bytes, std::strlen (c.bytes)));
        skarn::PlaylistFile list (file);
        ASSERT_TRUE (list.read());
        ASSERT_EQ (list.getNumEntries(), 1);
        EXPECT_EQ (list.getEntry (0)["name"], juce::String (juce::CharPointer_UTF8 (c.name)));
        EXPECT_EQ (list.getLocation (0), juce::String (juce::CharPointer_UTF8 (c.location)));
    }
}

TEST (PlaylistFile, AMissingFileReadsAsEmptyAndASecondReadAppends)
{
    tandro::test::TempFolder folder;
    skarn::PlaylistFile missing (folder.getChildFile ("none.m3u"));
    EXPECT_FALSE (missing.read());
    EXPECT_EQ (missing.getNumEntries(), 0);
    EXPECT_EQ (missing.getLocation (0), juce::String());

    skarn::PlaylistFile list (writeList (folder, "t.m3u", "/a.mp3\n/b.mp3"));
    ASSERT_TRUE (list.read());
    ASSERT_TRUE (list.read());
    EXPECT_EQ (list.getNumEntries(), 4);
    EXPECT_EQ (list.getLocation (3), "/b.mp3");
}

TEST (PlaylistFile, CountsTheEntriesItLeavesOut)
{
    tandro::test::TempFolder folder;
    const struct
    {
        const char* bytes;
        int entries, skipped;
        std::vector<int> lines;
    } cases[] = {
        { "#EXTM3U\n/a.mp3\n/b.mp3\n", 2, 0, {} },
        { "#EXTM3U\n/a.mp3\n#EXTINF:2,n\n#EXTINF:3,m\n/kept.mp3\n# comment\n", 2, 1, { 3 } },
        { "[playlist]\nFile1=/a.mp3\nTitle1=A\nFile2=/b.mp3\nTitle2=B\n", 2, 0, {} },
        { "[playlist]\nFile1=/a.mp3\nTitle1=A\nLength1=1\nFile2=/b.mp3\nLength2=1\nFile3=/c.mp3\nTitle3=C\nLength3=1\n", 3, 0, {} },
        { "[playlist]\nGarbage\nFile1=/a.mp3\nFile2=\nTitle1=A\nLength1=1\n", 1, 2, { 2, 4 } },
        { "#EXTM3U\n#EXTINF:1,x\n/a.mp3\n#EXTINF:1,y\n", 1, 1, { 4 } },
        { "/a.mp3\n# comment\n", 1, 0, {} },
        { "#EXTM3U\n", 0, 0, {} },
        { "/a.mp3\n\x01\x02\xff\xfe\x7f\n/b.mp3\n", 2, 1, { 2 } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile (std::strncmp (c.bytes, "[", 1) == 0 ? "l.pls" : "l.m3u");
        ASSERT_TRUE (file.replaceWithData (c.bytes, std::strlen (c.bytes)));
        skarn::PlaylistFile list (file);
        EXPECT_TRUE (list.read());
        EXPECT_EQ (list.getNumEntries(), c.entries);
        EXPECT_EQ (list.getNumSkipped(), c.skipped);
        EXPECT_EQ (list.getSkippedLines(), c.lines);
    }
}

TEST (PlaylistFile, ReadsTheFormsOtherPlayersWrite)
{
    // Each list names three files; the forms differ in what other players
    // leave out or add: the optional lines, line ends, marks, encodings, paths.
    tandro::test::TempFolder folder;
    const auto dir = folder.getFile().getFullPathName();
    const auto at = [&] (const juce::String& rel) { return (dir + "/" + rel).toStdString(); };
    const std::vector<std::string> three { at ("a.wav"), at ("b.wav"), at ("c.wav") };
    const struct { const char* name; std::string bytes; std::vector<std::string> locations; } cases[] = {
        { "l.m3u", "#EXTM3U\n" + three[0] + "\n" + three[1] + "\n" + three[2] + "\n", three },
        { "l.m3u8", "#EXTM3U\r\na.wav\r\nb.wav\r\nc.wav\r\n", three },
        { "l.m3u8", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:3,A\na.wav\nb.wav\n#EXTINF:5,C\nc.wav", three },
        // a player's own directives between EXTINF and its path
        { "l.m3u", "#EXTM3U\n#EXTINF:3,A\n#EXTVLCOPT:start-time=1\n#EXTGRP:Set\na.wav\n#PLAYLIST:x\nb.wav\nc.wav\n", three },
        { "l.m3u", "\xEF\xBB\xBF" "a.wav\r\nb.wav\r\nc.wav\r\n", three },
        { "l.pls", "[playlist]\nFile1=a.wav\nFile2=b.wav\nFile3=c.wav\nNumberOfEntries=3\nVersion=2\n", three },
        { "l.pls", "[playlist]\r\nNumberOfEntries=3\r\nFile1=a.wav\r\nLength1=3\r\nFile2=b.wav\r\nTitle2=B\r\nFile3=c.wav\r\n", three },
        // Title and Length before their File line, keys in another case, blanks round the parts
        { "l.pls", "[Playlist]\nTitle1=A\nfile1 = a.wav\nFILE2=b.wav\n; a comment\nfile3=c.wav\n", three },
        { "l.pls", "File1=a.wav\nFile2=b.wav\nFile3=c.wav\n", three },
        // Windows paths relative to the list, from its root, URIs
        { "l.m3u", "a.wav\n.\\b.wav\nsub\\..\\c.wav\n", three },
        { "l.m3u", "file://" + three[0] + "\nfile://localhost" + at ("b.wav") + "\nfile:" + three[2] + "\n", three },
        { "l.m3u8", "file://" + juce::String (at ("caf%C3%A9 %231.wav")).toStdString() + "\n", { at (juce::CharPointer_UTF8 ("caf\xc3\xa9 #1.wav")) } },
        { "l.m3u", "\\music\\a.wav\nC:\\Music\\b.wav\nfile:///D:/Music/c%20d.wav\n\\\\server\\share\\e.wav\nfile://nas/share/f.wav\n",
          { "/music/a.wav", "C:\\Music\\b.wav", "D:/Music/c d.wav", "\\\\server\\share\\e.wav", "//nas/share/f.wav" } },
        { "l.m3u", "  a.wav  \n\t\n../up.wav\n/m//x/./y.wav\n", { at ("a.wav"), juce::File (dir).getParentDirectory().getChildFile ("up.wav").getFullPathName().toStdString(), "/m/x/y.wav" } },
        { "l.m3u", "http://radio:8000/stream\nrtsp://cam/feed\nArtist: Title.wav\n",
          { "http://radio:8000/stream", "rtsp://cam/feed", at ("Artist: Title.wav") } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        skarn::PlaylistFile list (file);
        ASSERT_TRUE (list.read());
        std::vector<std::string> got;
        for (int i = 0; i < list.getNumEntries(); ++i)
            got.push_back (list.getLocation (i).toStdString());
        EXPECT_EQ (got, c.locations);
        EXPECT_EQ (list.getNumSkipped(), 0);
    }
}

TEST (PlaylistFile, PlsEntriesTakeTheOrderOfTheirNumbers)
{
    tandro::test::TempFolder folder;
    const struct { const char* bytes; const char* entries; } cases[] = {
        { "[playlist]\nFile3=/m/c.wav\nfile1=/m/a.wav\nFILE2=/m/b.wav\n", "/m/a.wav|/m/b.wav|/m/c.wav" },
        // By number, not by the text of the number.
        { "[playlist]\nFile10=/m/j.wav\nFile2=/m/b.wav\nFile1=/m/a.wav\nNumberOfEntries=3\n", "/m/a.wav|/m/b.wav|/m/j.wav" },
        // Titles and lengths stay with their entries, wherever they stand.
        { "[playlist]\nTitle2=Bee\nFile2=/m/b.wav\nFile1=/m/a.wav\nTitle1=Ay\nLength1=5\nLength2=7\n",
          "Ay=/m/a.wav=5000|Bee=/m/b.wav=7000" },
        // A File line without a number, or with one met before, follows the line before it.
        { "[playlist]\nFile2=/m/b.wav\nFile=/m/x.wav\nFile1=/m/a.wav\n", "/m/a.wav|/m/b.wav|/m/x.wav" },
        { "[playlist]\nFile1=/m/a.wav\nFile2=/m/b.wav\nFile1=/m/c.wav\n", "/m/a.wav|/m/b.wav|/m/c.wav" },
        { "[playlist]\nFile=/m/x.wav\nFile2=/m/b.wav\nFile1=/m/a.wav\n", "/m/x.wav|/m/a.wav|/m/b.wav" },
        { "[playlist]\nFile2=/m/b.wav\nFile99999999999=/m/z.wav\nFile1=/m/a.wav\n", "/m/a.wav|/m/b.wav|/m/z.wav" },
        // The same entry twice is two entries.
        { "[playlist]\nFile2=/m/a.wav\nFile1=/m/a.wav\nFile3=/m/b.wav\n", "/m/a.wav|/m/a.wav|/m/b.wav" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile ("l.pls");
        ASSERT_TRUE (file.replaceWithText (c.bytes));
        skarn::PlaylistFile list (file);
        ASSERT_TRUE (list.read());
        juce::StringArray got;
        for (int i = 0; i < list.getNumEntries(); ++i)
        {
            const auto& entry = list.getEntry (i);
            const auto name = entry.getValue ("name", {});
            got.add (name == entry.getValue ("location", {}) && ! entry.containsKey ("duration")
                         ? name
                         : name + "=" + entry.getValue ("location", {}) + "=" + entry.getValue ("duration", {}));
        }
        EXPECT_EQ (got.joinIntoString ("|"), juce::String (c.entries));
    }
    // A second read appends its entries, sorted among themselves.
    const auto file = folder.getChildFile ("l.pls");
    ASSERT_TRUE (file.replaceWithText ("[playlist]\nFile2=/m/b.wav\nFile1=/m/a.wav\n"));
    skarn::PlaylistFile twice (file);
    ASSERT_TRUE (twice.read());
    ASSERT_TRUE (twice.read());
    ASSERT_EQ (twice.getNumEntries(), 4);
    EXPECT_EQ (twice.getLocation (2), "/m/a.wav");
    EXPECT_EQ (twice.getLocation (3), "/m/b.wav");
}

TEST (PlaylistFile, Utf16ListsReadAsText)
{
    tandro::test::TempFolder folder;
    const juce::String text = juce::CharPointer_UTF8 ("#EXTM3U\r\n/m/Bj\xc3\xb6rk \xf0\x9f\x8e\xb5.mp3\r\n/m/b.mp3\r\n");
    for (const bool big : { false, true })
    {
        juce::MemoryOutputStream bytes;
        bytes.writeByte (big ? (char) 0xfe : (char) 0xff);
        bytes.writeByte (big ? (char) 0xff : (char) 0xfe);
        const auto utf16 = text.toUTF16();
        for (auto p = utf16.getAddress(); *p != 0; ++p)
            big ? bytes.writeShortBigEndian ((short) *p) : bytes.writeShort ((short) *p);
        // an unpaired surrogate at the end
        big ? bytes.writeShortBigEndian ((short) 0xd800) : bytes.writeShort ((short) 0xd800);
        const auto file = folder.getChildFile ("u.m3u");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
        skarn::PlaylistFile list (file);
        ASSERT_TRUE (list.read());
        ASSERT_EQ (list.getNumEntries(), 3);
        EXPECT_EQ (list.getLocation (0), juce::String (juce::CharPointer_UTF8 ("/m/Bj\xc3\xb6rk \xf0\x9f\x8e\xb5.mp3")));
        EXPECT_EQ (list.getLocation (1), "/m/b.mp3");
    }
}

TEST (PlaylistFile, BadInputIsPassedOverAndCounted)
{
    tandro::test::TempFolder folder;
    std::string tenThousand = "#EXTM3U\n";
    for (int i = 0; i < 10000; ++i)
        tenThousand += "#EXTINF:200,Artist - Title " + std::to_string (i) + "\n/nowhere/music/track " + std::to_string (i) + ".mp3\n";
    std::string huge = "#EXTM3U\n/m/a.mp3\n" + std::string (5 * 1024 * 1024, 'x') + "\n/m/b.mp3\n";
    std::string junk;
    juce::Random random (155);
    for (int i = 0; i < 200000; ++i)
        junk += (char) random.nextInt (256);
    std::string lyingMore = "[playlist]\nNumberOfEntries=9\nFile1=/m/a.mp3\nFile2=/m/b.mp3\n";
    std::string lyingFewer = "[playlist]\nNumberOfEntries=1\nFile1=/m/a.mp3\nFile2=/m/b.mp3\nFile3=/m/c.mp3\n";
    std::string lyingWords = "[playlist]\nNumberOfEntries=-2147483648999\nFile99999999999=/m/a.mp3\nTitle99999999999=T\nFile2=/m/b.mp3\n";
    const struct { const char* name; std::string bytes; int entries; int skippedAtLeast; } cases[] = {
        { "many.m3u", tenThousand, 10000, 0 },
        { "huge.m3u", huge, 2, 1 },
        { "junk.m3u", junk, -1, 1 },
        { "junk.pls", "[playlist]\n" + junk, -1, 1 },
        { "more.pls", lyingMore, 2, 0 },
        { "fewer.pls", lyingFewer, 3, 0 },
        { "words.pls", lyingWords, 2, 0 },
        { "nul.m3u", std::string ("/m/a.mp3\0/m/b.mp3\0\0", 20), 2, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        skarn::PlaylistFile list (file);
        EXPECT_TRUE (list.read());
        if (c.entries >= 0)
        {
            EXPECT_EQ (list.getNumEntries(), c.entries);
        }
        EXPECT_GE (list.getNumSkipped(), c.skippedAtLeast);
        EXPECT_LE (list.getSkippedLines().size(), 10u);
        for (int i = 0; i < list.getNumEntries(); ++i)
            EXPECT_LE (list.getLocation (i).getNumBytesAsUTF8(), skarn::PlaylistFile::maxLineBytes + 4096);
    }
}
