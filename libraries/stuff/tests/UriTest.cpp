#include <stuff/stuff_ParsedQuery.h>
#include <stuff/stuff_Uri.h>
#include <stuff/stuff_UriTables.h>

#include <gtest/gtest.h>

namespace
{
using stuff::Path;
using stuff::Uri;

TEST (PercentEncodingTest, UpperCaseEscapesAndUnreservedCharacters)
{
    struct Case
    {
        const char* raw;
        const char* encoded;
    };
    const Case cases[] = {
        { "AllMusic", "AllMusic" },
        { "a b", "a%20b" },
        { "line\nfeed", "line%0Afeed" },
        { "a/b", "a%2Fb" },
        { "-_.~", "-_.~" },
        { "50%", "50%25" },
        { "@{ @5 }", "%40%7B%20%405%20%7D" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_EQ (stuff::percentEncode (c.raw), c.encoded);
        EXPECT_EQ (stuff::percentDecode (c.encoded), c.raw);
    }

    // Multi-byte UTF-8 is escaped byte by byte and decodes back.
    const auto accented = juce::String::fromUTF8 ("caf\xc3\xa9");
    EXPECT_EQ (stuff::percentEncode (accented), "caf%C3%A9");
    EXPECT_EQ (stuff::percentDecode ("caf%C3%A9"), accented);
    // Escaped bytes that are not UTF-8 read one character each.
    EXPECT_EQ (stuff::percentDecode ("caf%E9"), accented);
    EXPECT_EQ (stuff::percentDecode ("x%E2%82"), juce::String::fromUTF8 ("x\xc3\xa2\xc2\x82"));
}

TEST (PercentEncodingTest, DecodingStopsAtAZeroByte)
{
    EXPECT_EQ (stuff::percentDecode ("ab%zzcd"), "ab");   // no hexadecimal digit reads as 0
    EXPECT_EQ (stuff::percentDecode ("ab%00cd"), "ab");
    EXPECT_EQ (stuff::percentDecode ("ab%"), "ab");
    EXPECT_EQ (stuff::percentDecode ("%4"), "\x04");
    EXPECT_EQ (stuff::percentDecode ("%4g1"), "\x04" "1");
}

TEST (PathTest, TextsBothWays)
{
    struct Case
    {
        const char* text;
        Path::Kind kind;
        juce::StringArray components;
        bool valid;
        const char* printed;
    };
    const Case cases[] = {
        { "", Path::home, {}, true, "~" },
        { "/", Path::absolute, {}, true, "/" },
        { "~", Path::home, {}, true, "~" },
        { "~/AllMusic", Path::home, { "AllMusic" }, true, "~/AllMusic" },
        { "/Music/AllMusic/", Path::absolute, { "Music", "AllMusic" }, true, "/Music/AllMusic" },
        { "/SampleBanks//", Path::absolute, { "SampleBanks" }, true, "/SampleBanks" },
        { "a//b", Path::relative, { "a", "b" }, true, "a/b" },
        { "../x", Path::relative, { "..", "x" }, true, "../x" },
        { "./x", Path::relative, { "x" }, true, "x" },
        { "a/../..", Path::relative, { "a", "..", ".." }, true, "a/../.." },
        { "/a%20b/c%2Fd", Path::absolute, { "a b", "c/d" }, true, "/a%20b/c%2Fd" },
        { "/../x", Path::absolute, { "..", "x" }, false, nullptr },
        { "/a/../..", Path::absolute, { "a", "..", ".." }, false, nullptr },
        { "~/..", Path::home, { ".." }, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Path path;
        EXPECT_EQ (path.parse (c.text), c.valid);
        EXPECT_EQ (path.isValid(), c.valid);
        EXPECT_EQ (path.getKind(), c.kind);
        EXPECT_EQ (path.getComponents(), c.components);
        if (c.printed != nullptr)
        {
            EXPECT_EQ (path.toString(), c.printed);
        }
    }
}

TEST (PathTest, ForbiddenCharactersMakeThePathInvalid)
{
    for (const char* text : { "/a#b", "/a\\b", "/a*b", "/a?b", "/a\"b", "/a<b", "/a>b", "/a|b" })
    {
        SCOPED_TRACE (text);
        Path path;
        EXPECT_FALSE (path.parse (text));
        EXPECT_EQ (path.getKind(), Path::invalid);
        EXPECT_EQ (path.getNumComponents(), 0);
    }

    // A decoded slash is a name character, but tailFrom refuses it.
    Path path ("/x/a%2Fb");
    ASSERT_TRUE (path.isValid());
    Path::Iterator it (path);
    EXPECT_EQ (it.next(), "x");
    EXPECT_FALSE (path.tailFrom (it).isValid());

    Path plain ("/x/y/z");
    Path::Iterator second (plain);
    second.next();
    const auto tail = plain.tailFrom (second);
    EXPECT_EQ (tail.getKind(), Path::relative);
    EXPECT_EQ (tail.getComponents(), juce::StringArray ({ "y", "z" }));
}

TEST (PathTest, NormaliseMakeAbsoluteAndPrefixes)
{
    Path relative ("../x");
    relative.makeAbsolute (Path ("/home"), Path ("/a/b"));
    EXPECT_EQ (relative.getKind(), Path::absolute);
    EXPECT_EQ (relative.toString(), "/a/x");

    Path homeRelative ("~/AllMusic");
    homeRelative.makeAbsolute (Path ("/Music"), Path ("/a/b"));
    EXPECT_EQ (homeRelative.toString(), "/Music/AllMusic");

    Path absolute ("/a/../b");
    absolute.makeAbsolute (Path ("/Music"), Path ("/x"));
    EXPECT_EQ (absolute.getComponents(), juce::StringArray ({ "a", "..", "b" })); // left unchanged

    Path dotted ("a/b/../../c/./d/..");
    dotted.normalise();
    EXPECT_EQ (dotted.getComponents(), juce::StringArray ({ "c", "." }));

    Path leading ("../../x");
    leading.normalise();
    EXPECT_EQ (leading.getComponents(), juce::StringArray ({ "x" }));

    EXPECT_TRUE (Path ("/a/b").startsWith (Path ("/a")));
    EXPECT_TRUE (Path ("/a/b").startsWith (Path ("a"))); // kinds are not compared
    EXPECT_FALSE (Path ("/ab").startsWith (Path ("/a")));
    EXPECT_FALSE (Path ("/a").startsWith (Path ("/a/b")));

    EXPECT_EQ (Path ("/a/../b").depthChange(), 1);
    EXPECT_TRUE (Path ("/a/b").isCanonical());
    EXPECT_FALSE (Path ("/a/./b").isCanonical());
    EXPECT_FALSE (Path ("~/a").isCanonical());
    EXPECT_TRUE (Path (Path::relative).isSelf());
    EXPECT_TRUE (Path ("/a/./b").hasDotComponents());

    Path prefixed ("c");
    prefixed.prependPath (Path ("/a/b"));
    EXPECT_EQ (prefixed.toString(), "/a/b/c");
    prefixed.prepend ("z");
    EXPECT_EQ (prefixed.toString(), "/z/a/b/c");

    std::unique_ptr<Path> copy (prefixed.clone());
    EXPECT_EQ (*copy, prefixed);
    EXPECT_EQ (copy->getClassName(), "Path");
}

TEST (UriTest, TextsBothWays)
{
    struct Case
    {
        const char* text;
        bool isNull;
        const char* scheme;
        const char* authority;
        Path::Kind kind;
        juce::StringArray components;
        const char* printed;
    };
    const Case cases[] = {
        { "", true, "", "", Path::relative, {}, "null://" },
        { "database-tracks", true, "", "", Path::relative, {}, "null://" },
        { "://x", true, "", "", Path::relative, {}, "null://" },
        { "database-tracks://~", false, "database-tracks", "", Path::home, {}, "database-tracks://~" },
        { "database-tracks:///Music/AllMusic/", false, "database-tracks", "", Path::absolute, { "Music", "AllMusic" }, "database-tracks:///Music/AllMusic" },
        { "database-tracks:///SampleBanks//", false, "database-tracks", "", Path::absolute, { "SampleBanks" }, "database-tracks:///SampleBanks" },
        { "itunes-tracks:///Playlists/", false, "itunes-tracks", "", Path::absolute, { "Playlists" }, "itunes-tracks:///Playlists" },
        { "history-tracks:///", false, "history-tracks", "", Path::absolute, {}, "history-tracks:///" },
        { "file-tracks://C%3A/Music", false, "file-tracks", "C:", Path::absolute, { "Music" }, "file-tracks://C%3A/Music" },
        { "s://host~/a", false, "s", "host", Path::home, { "a" }, "s://host~/a" },
        { "s://ab", false, "s", "ab", Path::relative, {}, "s://ab" },
        { "database-tracks:///a%20b", false, "database-tracks", "", Path::absolute, { "a b" }, "database-tracks:///a%20b" },
        { "database-tracks:///a b", true, "", "", Path::relative, {}, "null://" },
        { "database-tracks:///caf\xc3\xa9", true, "", "", Path::relative, {}, "null://" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const Uri uri (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (uri.isNull(), c.isNull);
        EXPECT_EQ (uri.getScheme(), c.scheme);
        EXPECT_EQ (uri.getAuthority(), c.authority);
        EXPECT_EQ (uri.getPath().getKind(), c.kind);
        EXPECT_EQ (uri.getPath().getComponents(), c.components);
        EXPECT_EQ (uri.toString(), c.printed);
    }
}

TEST (UriTest, ComponentsWithSpacesAndSlashesRoundTrip)
{
    Path path (Path::absolute);
    path.addComponent ("My Music");
    path.addComponent ("AC/DC");
    const Uri uri (stuff::RepositoryRoot ("database-tracks", "my host"), path);

    EXPECT_EQ (uri.toString(), "database-tracks://my%20host/My%20Music/AC%2FDC");
    const Uri back (uri.toString());
    EXPECT_EQ (back, uri);
    EXPECT_EQ (back.getAuthority(), "my host");
    EXPECT_EQ (back.getPath().getComponent (1), "AC/DC");
}

TEST (UriTest, BadSchemeOrPathKeepsWhatWasRead)
{
    Uri badScheme;
    EXPECT_FALSE (badScheme.parse ("1abc:///x"));
    EXPECT_TRUE (badScheme.isNull());

    Uri badPath;
    EXPECT_FALSE (badPath.parse ("database-tracks:///../x"));
    EXPECT_EQ (badPath.getScheme(), "database-tracks");
    EXPECT_FALSE (badPath.isResolvable());

    Uri forbidden ("database-tracks:///a*b");
    EXPECT_FALSE (forbidden.isNull());
    EXPECT_FALSE (forbidden.isResolvable());
}

TEST (UriTest, QueriesAreReadPrintedAndCopiedOnlyWhenValid)
{
    const Uri all ("database-tracks:///Music?all");
    ASSERT_TRUE (all.hasValidQuery());
    EXPECT_TRUE (all.isValid());
    EXPECT_EQ (all.toString(), "database-tracks:///Music?all");

    const Uri ids ("database-tracks:///Music?%40%20in%20%40%7B%20%405%2C%20%4017%20%7D");
    ASSERT_TRUE (ids.hasValidQuery());
    EXPECT_EQ (ids.getQuery()->serialize(), "@ in @{ @5, @17 }");
    EXPECT_EQ (Uri (ids.toString()).toString(), ids.toString());

    const Uri bad ("database-tracks:///Music?nonsense");
    EXPECT_NE (bad.getQuery(), nullptr);
    EXPECT_FALSE (bad.hasValidQuery());
    EXPECT_EQ (bad.toString(), "database-tracks:///Music");

    const Uri copied (bad);
    EXPECT_EQ (copied.getQuery(), nullptr);
    EXPECT_EQ (copied, all); // the query is not compared

    Uri assigned ("s:///x?all");
    assigned = Uri();
    EXPECT_TRUE (assigned.isNull());
    EXPECT_EQ (assigned.getQuery(), nullptr);
    EXPECT_EQ (assigned.getPath().getKind(), Path::relative);

    const Uri withQuery (Uri ("s:///x"), new stuff::AllQuery());
    EXPECT_EQ (withQuery.toString(), "s:///x?all");
    std::unique_ptr<Uri> clone (withQuery.clone());
    EXPECT_TRUE (clone->hasValidQuery());
    EXPECT_EQ (clone->getClassName(), "Uri");
}

TEST (UriTest, WithinEqualityAndAuthority)
{
    const Uri ab ("s://h1/a/b");
    EXPECT_TRUE (ab.isWithin (Uri ("s://h1/a"), true));
    EXPECT_FALSE (Uri ("s://h1/ab").isWithin (Uri ("s://h1/a"), true));
    EXPECT_FALSE (ab.isWithin (Uri ("s://h2/a"), true));
    EXPECT_TRUE (ab.isWithin (Uri ("s://h2/a"), false));
    EXPECT_FALSE (ab.isWithin (Uri ("t://h1/a"), false));

    EXPECT_EQ (Uri ("s:///a"), Uri ("s:///a/"));
    EXPECT_NE (Uri ("s:///a"), Uri ("s://~/a"));
    EXPECT_NE (Uri ("s://x/a"), Uri ("s://y/a"));

    const Uri withQuery ("s://h1/a?all");
    const auto moved = withQuery.withAuthority ("h2");
    EXPECT_EQ (moved.toString(), "s://h2/a?all");
    EXPECT_EQ (withQuery.withoutAuthority().toString(), "s:///a?all");
    EXPECT_EQ (withQuery.withAuthority ("h1").toString(), "s://h1/a?all");
}
}

TEST (UriTables, TheFirstPatternAddedWinsAndAuthoritiesAreNotCompared)
{
    stuff::UriRegistry registry;
    registry.add ("tables-tracks:///Playlists", 1);
    registry.add ("tables-tracks:///Playlists/Party", 2);
    registry.add ("tables-tracks:///", 3);
    struct Case { const char* uri; int32_t value; };
    for (const auto& c : { Case { "tables-tracks:///Playlists/Party/Late", 1 }, Case { "tables-tracks://somewhere/Playlists", 1 },
                           Case { "tables-tracks:///Music", 3 }, Case { "other-tracks:///Playlists", -1 } })
        EXPECT_EQ (registry.find (stuff::Uri (juce::String (c.uri))), c.value) << c.uri;

    stuff::CommandProviderList list;
    list.add ("tables-tracks:///Music", "tables-tracks:///Playlists", 7);
    list.add ("no scheme", "tables-tracks:///Playlists", 8);
    list.add ("tables-tracks:///", "tables-tracks:///", 9);
    EXPECT_EQ (list.getNumEntries(), 2);
    EXPECT_EQ (list.find (stuff::Uri (juce::String ("tables-tracks://x/Music")), stuff::Uri (juce::String ("tables-tracks:///Playlists/A"))), 7);
    EXPECT_EQ (list.find (stuff::Uri (juce::String ("tables-tracks:///History")), stuff::Uri (juce::String ("tables-tracks:///Playlists"))), 9);
    EXPECT_EQ (list.find (stuff::Uri (juce::String ("tables-tracks:///Music")), stuff::Uri (juce::String ("other-tracks:///"))), -1);
}
