#include <xmlsafe/xmlsafe_XmlReader.h>
#include <xmlsafe/xmlsafe_XmlStream.h>

#include "XmlTestSupport.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using xmlsafe::test::nestedElements;

// Writes every event as one line, so that a stream can be compared with the
// tree the tree reader builds of the same text.
class EventLog : public xmlsafe::StreamHandler
{
public:
    bool startElement (std::string_view name, const xmlsafe::Attributes& attributes, int depth) override
    {
        std::string line = std::to_string (depth) + "<" + std::string (name);
        for (int i = 0; i < attributes.size(); ++i)
            line += " " + std::string (attributes.getName (i)) + "=" + std::string (attributes.getValue (i));
        lines.push_back (line + ">");
        ++starts;
        return stopAtStart == 0 || starts < stopAtStart;
    }

    bool endElement (std::string_view name, int depth) override
    {
        lines.push_back (std::to_string (depth) + "</" + std::string (name) + ">");
        return true;
    }

    bool text (std::string_view utf8, int depth) override
    {
        lines.push_back (std::to_string (depth) + "'" + std::string (utf8) + "'");
        return true;
    }

    bool progress (juce::uint64 bytesRead, juce::uint64 totalBytes) override
    {
        progressCalls.push_back ({ bytesRead, totalBytes });
        return stopAtProgress == 0 || progressCalls.size() < stopAtProgress;
    }

    std::vector<std::string> lines;
    std::vector<std::pair<juce::uint64, juce::uint64>> progressCalls;
    int starts = 0;
    int stopAtStart = 0;
    size_t stopAtProgress = 0;
};

void logTree (const juce::XmlElement& element, int depth, std::vector<std::string>& lines)
{
    if (element.isTextElement())
    {
        lines.push_back (std::to_string (depth - 1) + "'" + element.getText().toStdString() + "'");
        return;
    }
    std::string line = std::to_string (depth) + "<" + element.getTagName().toStdString();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        line += " " + element.getAttributeName (i).toStdString() + "=" + element.getAttributeValue (i).toStdString();
    lines.push_back (line + ">");
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        logTree (*child, depth + 1, lines);
    lines.push_back (std::to_string (depth) + "</" + element.getTagName().toStdString() + ">");
}

xmlsafe::StreamResult streamBytes (const std::string& bytes, EventLog& log, xmlsafe::StreamLimits limits = {})
{
    return xmlsafe::parseStream (bytes.data(), bytes.size(), "test", log, limits);
}

// Streams on a worker, so that a parser that hangs fails the test.
std::optional<xmlsafe::StreamResult> streamWithin (const std::string& bytes, const xmlsafe::StreamLimits& limits = {})
{
    return xmlsafe::test::finishWithin ([bytes, limits] {
        EventLog log;
        return streamBytes (bytes, log, limits);
    });
}


// A document made as it is read, never held whole: a root with `count`
// empty elements, optionally cut short before the root closes.
class GeneratedDocument : public juce::InputStream
{
public:
    GeneratedDocument (juce::int64 elementCount, bool knownLength, bool closed = true)
        : count (elementCount), lengthKnown (knownLength), closeRoot (closed)
    {
    }

    juce::int64 getTotalLength() override
    {
        return lengthKnown ? (juce::int64) (head.size() + (size_t) count * item.size() + (closeRoot ? tail.size() : 0)) : -1;
    }

    bool isExhausted() override { return done && pending.empty(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int written = 0;
        while (written < maxBytes)
        {
            if (pending.empty() && ! refill())
                break;
            const auto n = std::min ((size_t) (maxBytes - written), pending.size() - offset);
            std::memcpy (out + written, pending.data() + offset, n);
            offset += n;
            written += (int) n;
            if (offset == pending.size())
            {
                pending.clear();
                offset = 0;
            }
        }
        position += written;
        return written;
    }

private:
    bool refill()
    {
        if (done)
            return false;
        if (! headDone)
        {
            pending = head;
            headDone = true;
            return true;
        }
        if (made < count)
        {
            for (int i = 0; i < 1000 && made < count; ++i, ++made)
                pending += item;
            return true;
        }
        done = true;
        if (! closeRoot)
            return false;
        pending = tail;
        return true;
    }

    const std::string head = "<?xml version=\"1.0\"?>\n<COLLECTION>\n";
    const std::string item = "<T Name=\"x\"/>\n";
    const std::string tail = "</COLLECTION>\n";
    juce::int64 count;
    bool lengthKnown;
    bool closeRoot;
    juce::int64 made = 0;
    juce::int64 position = 0;
    bool headDone = false;
    bool done = false;
    std::string pending;
    size_t offset = 0;
};

class CountingHandler : public xmlsafe::StreamHandler
{
public:
    bool startElement (std::string_view name, const xmlsafe::Attributes& attributes, int depth) override
    {
        if (depth == 2 && name == "T" && attributes.getString ("Name") == "x")
            ++items;
        return true;
    }

    juce::int64 items = 0;
};
} // namespace

TEST (XmlStream, GivesTheEventsOfTheTreeTheTreeReaderBuilds)
{
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- a comment -->\n"
        "<root version=\"2\" name=\"a &amp; b &lt;c&gt; &quot;q&quot; &#x41;&#66;\">\n"
        "  <child id=\"1\"/>\n"
        "  <child id=\"2\">some <b>bold</b> text</child>\n"
        "  <data><![CDATA[<not a tag> & more]]></data>\n"
        "  <utf>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</utf>\n"
        "</root>\n",
        "<?xml version=\"1.0\"?>\n<PROPERTIES>x<?p?>y</PROPERTIES>\n",
        "<a>one<!-- between -->two<b/>three &amp; four<![CDATA[five]]>six</a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"caf\xE9\">caf\xE9</a>",
        std::string ("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 18),
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>x</a>",
        "<!DOCTYPE a><a xmlns:n=\"urn:x\"><n:b n:c=\"1\"/></a>",
        nestedElements (256),
    };
    for (const auto& text : documents)
    {
        SCOPED_TRACE (text);
        const auto tree = xmlsafe::parse (text.data(), text.size(), "tree");
        ASSERT_TRUE (tree.wasOk()) << tree.getErrorMessage();
        std::vector<std::string> expected;
        logTree (*tree.element, 1, expected);

        // Whole, and a byte at a time, so that text and tags split across
        // blocks are joined.
        for (const size_t block : { (size_t) 1 << 20, (size_t) 1 })
        {
            EventLog log;
            xmlsafe::StreamLimits limits;
            limits.blockBytes = block;
            const auto result = streamBytes (text, log, limits);
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ (log.lines, expected);
            EXPECT_EQ (result.bytesRead, text.size());
        }

        // The same from a stream that can go back (for the unknown encoding).
        juce::MemoryInputStream in (text.data(), text.size(), false);
        EventLog log;
        const auto result = xmlsafe::parseStream (in, "stream", log);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (log.lines, expected);
    }
}

TEST (XmlStream, RefusesWhatTheTreeReaderRefusesWithTheSameWhereAndWhat)
{
    const std::string cases[] = {
        std::string ("<VALUE name=\"s.settings") + '\xE1',
        "<a>&#x41",
        "",
        "  \n ",
        "hello world",
        std::string ("PROP\0\0\0\x02\xff\xfe", 10),
        "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"a\" val=",
        "<a><b/>",
        "<a/><b/>",
        "<a>\n<b>\n</a>",
        "<a x=\"1\" x=\"2\"/>",
        std::string ("<a>x\0y</a>", 10),
        "<a>&nope;</a>",
        "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\">]><a>&y;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
        nestedElements (300),
        "<a\xC3\x28/>",
        "<a>\n<b>\xff</b></a>",
    };
    for (const auto& bytes : cases)
    {
        SCOPED_TRACE (bytes);
        const auto tree = xmlsafe::parse (bytes.data(), bytes.size(), "test");
        ASSERT_FALSE (tree.wasOk());
        for (const size_t block : { (size_t) 1 << 20, (size_t) 3 })
        {
            xmlsafe::StreamLimits limits;
            limits.blockBytes = block;
            EventLog log;
            const auto result = streamBytes (bytes, log, limits);
            EXPECT_FALSE (result.wasOk());
            EXPECT_FALSE (result.stopped);
            EXPECT_EQ (result.what, tree.what);
            EXPECT_EQ (result.line, tree.line);
            EXPECT_EQ (result.getErrorMessage(), tree.getErrorMessage());
        }
    }
}

TEST (XmlStream, RefusesEntityBombsAndOutsideEntitiesQuickly)
{
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
    {
        laughs += "<!ENTITY lol" + std::to_string (i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&lol" + (i == 1 ? std::string() : std::to_string (i - 1)) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<lolz>&lol9;</lolz>\n";

    const std::string big (100000, 'x');
    std::string quadratic = "<!DOCTYPE a [<!ENTITY big \"" + big + "\">]><a>";
    for (int i = 0; i < 10000; ++i)
        quadratic += "&big;";
    quadratic += "</a>";

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* whatContains;
    };
    const Case cases[] = {
        { "exponential expansion", laughs, "entity declarations" },
        { "quadratic expansion", quadratic, "entity declarations" },
        { "external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", "entity declarations" },
        { "parameter entity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><a>&x;</a>", "entity declarations" },
        { "entity in an attribute", "<!DOCTYPE a [<!ENTITY x \"y\">]><a v=\"&x;&x;\"/>", "entity declarations" },
        { "undeclared entity", "<a>&lol9;</a>", "undefined entity" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = streamWithin (c.bytes);
        ASSERT_TRUE (result.has_value()) << "the parser did not finish";
        EXPECT_FALSE (result->wasOk());
        EXPECT_TRUE (result->what.contains (c.whatContains)) << result->what;
    }

    // No element of a refused document is handed on after the refusal.
    EventLog log;
    auto result = streamBytes ("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", log);
    EXPECT_FALSE (result.wasOk());
    EXPECT_TRUE (log.lines.empty());

    // An outside document type is never fetched: what it would declare is left out.
    EventLog outside;
    result = streamBytes ("<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>&x;</a>", outside);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (outside.lines, (std::vector<std::string> { "1<a>", "1</a>" }));
}

TEST (XmlStream, KeepsToTheDepthAndRunLimits)
{
    xmlsafe::StreamLimits limits;
    limits.maxDepth = 4;
    EXPECT_TRUE (streamWithin (nestedElements (4), limits)->wasOk());
    const auto deep = streamWithin (nestedElements (5), limits);
    EXPECT_FALSE (deep->wasOk());
    EXPECT_EQ (deep->what, "elements are nested deeper than 4 levels");

    // The default depth is the tree reader's, and very deep documents fail
    // without deep recursion.
    EXPECT_TRUE (streamWithin (nestedElements (256))->wasOk());
    EXPECT_FALSE (streamWithin (nestedElements (257))->wasOk());
    EXPECT_FALSE (streamWithin (nestedElements (200000))->wasOk());

    limits = {};
    limits.maxRunBytes = 4;
    EXPECT_TRUE (streamWithin ("<a>0123</a>", limits)->wasOk());
    // Text is one run across entities, character references and CDATA.
    const auto text = streamWithin ("<a>01&amp;<![CDATA[3]]>&#52;</a>", limits);
    EXPECT_FALSE (text->wasOk());
    EXPECT_EQ (text->what, "a text is longer than 4 bytes");
    EXPECT_TRUE (streamWithin ("<a b=\"01\" c=\"23\"/>", limits)->wasOk());
    const auto attributes = streamWithin ("<a b=\"01\" c=\"234\"/>", limits);
    EXPECT_FALSE (attributes->wasOk());
    EXPECT_TRUE (attributes->what.contains ("attributes of an element are longer than 4 bytes"));
    // Runs are counted one by one, not over the document.
    EXPECT_TRUE (streamWithin ("<a><b>0123</b><b>0123</b><b>0123</b></a>", limits)->wasOk());
}

// A token expat holds until it has read it whole (an attribute value, a
// start tag, a comment) is refused once it passes the run limit, however
// long it would go on; a text is refused as it is read, and so is nesting.
TEST (XmlStream, RefusesLongTokensAndDeepNestingAsTheyAreRead)
{
    xmlsafe::StreamLimits limits;
    limits.maxRunBytes = size_t (1) << 20;
    limits.blockBytes = size_t (64) << 10;
    const std::string huge (size_t (40) << 20, 'x');
    std::string manyAttributes = "<a";
    for (int i = 0; manyAttributes.size() < (size_t (3) << 20); ++i)
        manyAttributes += " n" + std::to_string (i % 4000) + "=\"" + std::string (200, 'v') + "\"";
    const struct
    {
        const char* name;
        std::string document;
        const char* what;
    } cases[] = {
        { "huge attribute", "<a b=\"" + huge + "\"/>", "a tag or comment is longer than 1048576 bytes" },
        { "huge comment", "<a><!--" + huge + "--></a>", "a tag or comment is longer than 1048576 bytes" },
        { "huge start tag", manyAttributes + "/>", "a tag or comment is longer than 1048576 bytes" },
        { "huge text", "<a>" + huge + "</a>", "a text is longer than 1048576 bytes" },
        { "deep nesting", nestedElements (100000), "elements are nested deeper than 256 levels" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = streamWithin (c.document, limits);
        ASSERT_TRUE (result.has_value());
        EXPECT_FALSE (result->wasOk());
        EXPECT_EQ (result->what, c.what);
        // Stopped near the limit, not at the token's end.
        EXPECT_LT (result->bytesRead, juce::uint64 (4) << 20);
    }
    // Comments and long documents of short tokens are no long token.
    std::string commented = "<a>";
    while (commented.size() < (size_t (4) << 20))
        commented += "<!-- a comment --><b c=\"d\"/>";
    EXPECT_TRUE (streamWithin (commented + "</a>", limits)->wasOk());
}

// expat reads 0xAA as a letter of a name in ISO-8859-1 but U+00AA as none
// in UTF-8, the encoding every document is written in again: such a name
// is refused by both readers, and a Latin-1 name that is a name in UTF-8
// too reads, writes and reads again.
TEST (XmlStream, AcceptsOnlyNamesThatReadAgainInUtf8)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    for (const auto& document : { declaration + "<a b\xaa" "c=\"1\"/>", declaration + "<a\xaa/>" })
    {
        EventLog log;
        const auto streamed = streamBytes (document, log);
        EXPECT_FALSE (streamed.wasOk());
        EXPECT_TRUE (streamed.what.contains ("is no name in UTF-8")) << streamed.what;
        const auto tree = xmlsafe::parse (document.data(), document.size(), "latin-1");
        EXPECT_FALSE (tree.wasOk());
        EXPECT_EQ (tree.what, streamed.what);
    }
    const auto accented = declaration + "<caf\xe9 na\xefve=\"1\"/>";
    const auto tree = xmlsafe::parse (accented.data(), accented.size(), "latin-1");
    ASSERT_TRUE (tree.wasOk()) << tree.getErrorMessage();
    EXPECT_EQ (tree.element->getTagName(), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    const auto again = xmlsafe::parse (tree.element->toString(), "written");
    ASSERT_TRUE (again.wasOk()) << again.getErrorMessage();
    EXPECT_TRUE (again.element->isEquivalentTo (tree.element.get(), false));
}

TEST (XmlStream, RefusesDocumentsOverTheSizeLimit)
{
    xmlsafe::StreamLimits limits;
    limits.maxBytes = 10;
    EventLog log;
    auto result = streamBytes ("<a>0123456789</a>", log, limits);
    EXPECT_FALSE (result.wasOk());
    EXPECT_EQ (result.what, "the document is larger than 10 bytes");
    EXPECT_TRUE (log.lines.empty()); // refused unread

    // A stream of unknown length is refused when the reading passes the limit.
    limits.maxBytes = 1000;
    limits.blockBytes = 100;
    GeneratedDocument endless (1'000'000, false);
    CountingHandler counter;
    result = xmlsafe::parseStream (endless, "generated", counter, limits);
    EXPECT_FALSE (result.wasOk());
    EXPECT_EQ (result.what, "the document is larger than 1000 bytes");
    EXPECT_LE (result.bytesRead, 1000u);
    EXPECT_LT (endless.getPosition(), 1200);

    // One of known length is refused unread.
    GeneratedDocument known (1'000'000, true);
    result = xmlsafe::parseStream (known, "generated", counter, limits);
    EXPECT_EQ (result.what, "the document is larger than 1000 bytes");
    EXPECT_EQ (known.getPosition(), 0);

    // The default limit takes two gibibytes.
    EXPECT_EQ (xmlsafe::StreamLimits().maxBytes, juce::uint64 (2) << 30);
}

TEST (XmlStream, ReadsMoreElementsThanTheTreeReaderHoldsWithoutATree)
{
    // Beyond the tree reader's element limit: a stream keeps no tree.
    const juce::int64 count = 4'200'000;
    GeneratedDocument document (count, true);
    CountingHandler counter;
    const auto result = xmlsafe::parseStream (document, "generated", counter);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (counter.items, count);
    EXPECT_EQ ((juce::int64) result.bytesRead, document.getTotalLength());

    // Cut short before the root closes: refused at its last line, after the
    // elements it did have were handed on.
    GeneratedDocument cut (1000, true, false);
    CountingHandler partial;
    const auto truncated = xmlsafe::parseStream (cut, "cut", partial);
    EXPECT_FALSE (truncated.wasOk());
    EXPECT_EQ (truncated.what, "no element found");
    EXPECT_EQ (truncated.line, 1003);
    EXPECT_EQ (partial.items, 1000);
}

TEST (XmlStream, TheHandlerStopsTheReading)
{
    EventLog log;
    log.stopAtStart = 2;
    auto result = streamBytes ("<a>\n<b/>\n<c/>\n</a>", log);
    EXPECT_FALSE (result.wasOk());
    EXPECT_TRUE (result.stopped);
    EXPECT_EQ (result.line, 2);
    EXPECT_EQ (result.getErrorMessage(), "test, line 2: the reading was stopped");
    EXPECT_EQ (log.lines, (std::vector<std::string> { "1<a>", "2<b>" }));

    // Progress comes after each block with the whole size, and can stop too.
    std::string text = "<a>";
    for (int i = 0; i < 100; ++i)
        text += "<b>" + std::to_string (i) + "</b>";
    text += "</a>";
    EventLog counted;
    xmlsafe::StreamLimits limits;
    limits.blockBytes = 100;
    result = streamBytes (text, counted, limits);
    ASSERT_TRUE (result.wasOk());
    ASSERT_EQ (counted.progressCalls.size(), (text.size() - 1) / 100);
    for (size_t i = 0; i < counted.progressCalls.size(); ++i)
    {
        EXPECT_EQ (counted.progressCalls[i].first, (i + 1) * 100);
        EXPECT_EQ (counted.progressCalls[i].second, text.size());
    }

    EventLog cancelled;
    cancelled.stopAtProgress = 3;
    result = streamBytes (text, cancelled, limits);
    EXPECT_TRUE (result.stopped);
    EXPECT_EQ (result.bytesRead, 300u);
    EXPECT_LT (cancelled.lines.size(), counted.lines.size());
}

TEST (XmlStream, AnUnknownEncodingOnAStreamThatCannotGoBackIsRefused)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>x</a>";
    struct OneWay : juce::MemoryInputStream
    {
        using juce::MemoryInputStream::MemoryInputStream;
        bool setPosition (juce::int64) override { return false; }
    } in (text.data(), text.size(), false);
    EventLog log;
    const auto result = xmlsafe::parseStream (in, "one way", log);
    EXPECT_FALSE (result.wasOk());
    EXPECT_EQ (result.what, "unknown encoding");
    EXPECT_TRUE (log.lines.empty());
}

TEST (XmlStream, ReadsFilesAndNamesThemInErrors)
{
    tandro::test::TempFolder folder;
    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<a x=\"1\"><b>t</b></a>"));
    EventLog log;
    auto result = xmlsafe::parseFileStream (good, log);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (log.lines, (std::vector<std::string> { "1<a x=1>", "2<b>", "2't'", "2</b>", "1</a>" }));

    const auto bad = folder.getChildFile ("bad.xml");
    ASSERT_TRUE (bad.replaceWithText ("<a>\n<b>\n"));
    result = xmlsafe::parseFileStream (bad, log);
    EXPECT_FALSE (result.wasOk());
    EXPECT_TRUE (result.getErrorMessage().startsWith (bad.getFullPathName() + ", line 3: ")) << result.getErrorMessage();

    result = xmlsafe::parseFileStream (folder.getChildFile ("missing.xml"), log);
    EXPECT_FALSE (result.wasOk());
    EXPECT_EQ (result.what, "the file does not exist");

    xmlsafe::StreamLimits small;
    small.maxBytes = 4;
    EXPECT_EQ (xmlsafe::parseFileStream (good, log, small).what, "the document is larger than 4 bytes");
}
