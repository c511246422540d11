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

TEST (PlaylistFile, ReadsEachKindAndKeepsWhatComesBeforeMalformedContent)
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
        // a bare path before any EXTINF and a last EXTINF without path
        { "#EXTM3U\n/lost.mp3\n#EXTINF:2,n\n/kept.mp3\n#EXTINF:4,dangling\n", true, { "/kept.mp3" } },
        { "one.mp3\r\rtwo.mp3\r\n\nhttp://radio:8000/stream\n# comment\n", true,
          { at ("one.mp3"), at ("two.mp3"), "http://radio:8000/stream" } },
        { "[playlist]\nNumberOfEntries=2\nFile1=/a.mp3\nTitle1=A\nLength1=-1\nFile2=b.mp3\nTitle2=B\nLength2=12\nVersion=2\n", true,
          { "/a.mp3", at ("b.mp3") } },
        // Title missing: the open entry is dropped, the earlier one kept
        { "[playlist]\nFile1=/a.mp3\nTitle1=A\nLength1=1\nFile2=/b.mp3\nLength2=1\nFile3=/c.mp3\nTitle3=C\nLength3=1\n", true, { "/a.mp3" } },
        { "[playlist]\nGarbage\nFile1=/a.mp3\nTitle1=A\nLength1=1\n", true, {} },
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
    } cases[] = {
        { "#EXTM3U\n/a.mp3\n/b.mp3\n", 0, 2 },
        { "#EXTM3U\n/lost.mp3\n#EXTINF:2,n\n/kept.mp3\n# comment\n", 1, 1 },
        { "[playlist]\nFile1=/a.mp3\nTitle1=A\nFile2=/b.mp3\nTitle2=B\n", 0, 2 },
        { "[playlist]\nFile1=/a.mp3\nTitle1=A\nLength1=1\nFile2=/b.mp3\nLength2=1\nFile3=/c.mp3\nTitle3=C\nLength3=1\n", 1, 2 },
        { "[playlist]\nGarbage\nFile1=/a.mp3\nTitle1=A\nLength1=1\n", 0, 1 },
        { "#EXTM3U\n#EXTINF:1,x\n/a.mp3\n", 1, 0 },
        { "/a.mp3\n# comment\n", 1, 0 },
        { "#EXTM3U\n", 0, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        skarn::PlaylistFile list (writeList (folder, juce::String (c.bytes).startsWith ("[") ? "l.pls" : "l.m3u", c.bytes));
        EXPECT_TRUE (list.read());
        EXPECT_EQ (list.getNumEntries(), c.entries);
        EXPECT_EQ (list.getNumSkipped(), c.skipped);
    }
}
