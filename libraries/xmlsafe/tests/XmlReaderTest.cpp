#include <xmlsafe/xmlsafe_XmlReader.h>

#include "XmlTestSupport.h"

#include <TestSupport.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using xmlsafe::test::nestedElements;

// Parses on a worker, so that a parser that hangs fails the test.
std::optional<xmlsafe::Result> parseWithin (const std::string& bytes, const xmlsafe::Limits& limits = {})
{
    return xmlsafe::test::finishWithin ([bytes, limits] { return xmlsafe::parse (bytes.data(), bytes.size(), "test", limits); });
}

} // namespace

TEST (XmlReader, RefusesMalformedAndHostileDocumentsWithWhereAndWhat)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* whatContains;
        int line;
    };
    const Case cases[] = {
        { "ends inside a UTF-8 sequence", std::string ("<VALUE name=\"s.settings") + '\xE1', "", 1 },
        { "unfinished character reference", "<a>&#x41", "", 1 },
        { "empty", "", "no element", 1 },
        { "only blanks", "  \n ", "no element", 2 },
        { "not XML", "hello world", "syntax", 1 },
        { "binary", std::string ("PROP\0\0\0\x02\xff\xfe", 10), "", 1 },
        { "truncated", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"a\" val=", "", 3 },
        { "unclosed root", "<a><b/>", "", 1 },
        { "second root", "<a/><b/>", "junk", 1 },
        { "mismatched tag", "<a>\n<b>\n</a>", "mismatched", 3 },
        { "duplicate attribute", "<a x=\"1\" x=\"2\"/>", "duplicate", 1 },
        { "NUL byte", std::string ("<a>x\0y</a>", 10), "", 1 },
        { "undefined entity", "<a>&nope;</a>", "undefined entity", 1 },
        { "entity declaration (exponential expansion)",
          "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\">]><a>&y;</a>",
          "entity declarations", 1 },
        { "external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", "entity declarations", 1 },
        { "too deep", nestedElements (300), "nested deeper than 256", 1 },
        { "invalid UTF-8 in a name", "<a\xC3\x28/>", "", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = parseWithin (c.bytes);
        ASSERT_TRUE (result.has_value()) << "the parser did not finish";
        EXPECT_FALSE (result->wasOk());
        EXPECT_EQ (result->element, nullptr);
        EXPECT_TRUE (result->what.isNotEmpty());
        EXPECT_TRUE (result->what.contains (c.whatContains)) << result->what;
        EXPECT_EQ (result->line, c.line) << result->what;
        EXPECT_TRUE (result->getErrorMessage().startsWith ("test")) << result->getErrorMessage();
    }
}

TEST (XmlReader, ReadsTextAroundAProcessingInstructionWithoutHanging)
{
    const auto result = parseWithin ("<?xml version=\"1.0\"?>\n<PROPERTIES>x<?p?>y</PROPERTIES>\n");
    ASSERT_TRUE (result.has_value()) << "the parser did not finish";
    ASSERT_TRUE (result->wasOk()) << result->getErrorMessage();
    EXPECT_TRUE (result->element->hasTagName ("PROPERTIES"));
    EXPECT_EQ (result->element->getAllSubText(), "xy");
}

TEST (XmlReader, BuildsTheTreeAsTheFrameworkDoes)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!-- a comment -->\n"
                             "<root version=\"2\" name=\"a &amp; b &lt;c&gt; &quot;q&quot; &#x41;&#66;\">\n"
                             "  <child id=\"1\"/>\n"
                             "  <child id=\"2\">some <b>bold</b> text</child>\n"
                             "  <data><![CDATA[<not a tag> & more]]></data>\n"
                             "  <utf>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</utf>\n"
                             "</root>\n";
    const auto result = xmlsafe::parse (text.data(), text.size(), "test");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    const auto& root = *result.element;
    EXPECT_TRUE (root.hasTagName ("root"));
    EXPECT_EQ (root.getIntAttribute ("version"), 2);
    EXPECT_EQ (root.getStringAttribute ("name"), "a & b <c> \"q\" AB");
    ASSERT_EQ (root.getNumChildElements(), 4); // white space between elements is left out
    EXPECT_EQ (root.getChildElement (0)->getStringAttribute ("id"), "1");
    const auto* second = root.getChildElement (1);
    ASSERT_EQ (second->getNumChildElements(), 3);
    EXPECT_EQ (second->getChildElement (0)->getText(), "some ");
    EXPECT_EQ (second->getChildElement (1)->getAllSubText(), "bold");
    EXPECT_EQ (second->getChildElement (2)->getText(), " text");
    EXPECT_EQ (root.getChildByName ("data")->getAllSubText(), "<not a tag> & more");
    EXPECT_EQ (root.getChildByName ("utf")->getAllSubText(), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC")));

    // What the framework writes reads back equal.
    const auto written = root.toString();
    const auto again = xmlsafe::parse (written, "again");
    ASSERT_TRUE (again.wasOk()) << again.getErrorMessage();
    EXPECT_TRUE (again.element->isEquivalentTo (&root, false));
}

TEST (XmlReader, ReadsDeclaredAndMarkedEncodings)
{
    // Latin-1 as declared.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>";
    auto result = xmlsafe::parse (latin1.data(), latin1.size(), "latin1");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (result.element->getAllSubText(), juce::String (juce::CharPointer_UTF8 ("caf\xC3\xA9")));

    // UTF-16 little-endian with its byte-order mark.
    const std::string utf16 ("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 18);
    result = xmlsafe::parse (utf16.data(), utf16.size(), "utf16");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (result.element->getAllSubText(), "x");

    // A declared encoding the parser does not know is read as UTF-8.
    const std::string unknown = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>x</a>";
    result = xmlsafe::parse (unknown.data(), unknown.size(), "unknown");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // Decoded text ignores its declaration.
    result = xmlsafe::parse (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>y</a>"), "text");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (result.element->getAllSubText(), "y");
}

TEST (XmlReader, KeepsToItsLimits)
{
    xmlsafe::Limits limits;
    limits.maxDepth = 4;
    EXPECT_TRUE (parseWithin (nestedElements (4), limits)->wasOk());
    EXPECT_FALSE (parseWithin (nestedElements (5), limits)->wasOk());

    limits = {};
    limits.maxElements = 3;
    EXPECT_TRUE (parseWithin ("<a><b/><c/></a>", limits)->wasOk());
    const auto tooMany = parseWithin ("<a><b/><c/><d/></a>", limits);
    EXPECT_FALSE (tooMany->wasOk());
    EXPECT_TRUE (tooMany->what.contains ("more than 3 elements"));

    limits = {};
    limits.maxBytes = 10;
    const auto large = parseWithin ("<a>0123456789</a>", limits);
    EXPECT_FALSE (large->wasOk());
    EXPECT_TRUE (large->what.contains ("larger than 10 bytes"));

    limits = {};
    limits.maxTextBytes = 4;
    EXPECT_FALSE (parseWithin ("<a>01234</a>", limits)->wasOk());

    // A deep document within the default limit needs no deep recursion.
    EXPECT_TRUE (parseWithin (nestedElements (256))->wasOk());
}

TEST (XmlReader, ReadsFilesAndNamesThemInErrors)
{
    tandro::test::TempFolder folder;
    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<a x=\"1\"/>"));
    const auto result = xmlsafe::parseFile (good);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (result.element->getIntAttribute ("x"), 1);

    const auto bad = folder.getChildFile ("bad.xml");
    ASSERT_TRUE (bad.replaceWithText ("<a>\n<b>\n"));
    const auto failure = xmlsafe::parseFile (bad);
    EXPECT_FALSE (failure.wasOk());
    EXPECT_TRUE (failure.getErrorMessage().startsWith (bad.getFullPathName() + ", line 3: ")) << failure.getErrorMessage();

    const auto missing = xmlsafe::parseFile (folder.getChildFile ("missing.xml"));
    EXPECT_FALSE (missing.wasOk());
    EXPECT_TRUE (missing.what.contains ("does not exist"));

    xmlsafe::Limits small;
    small.maxBytes = 4;
    EXPECT_TRUE (xmlsafe::parseFile (good, small).what.contains ("larger than 4 bytes"));
}

TEST (XmlReader, BoundsWhatMakesBuildingSlowAndKeepsChildrenInOrder)
{
    const auto withAttributes = [] (int count, const char* prefix) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i)
            text += " " + std::string (prefix) + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        return text + "/>";
    };
    const struct
    {
        const char* name;
        std::string text;
        const char* what; // nullptr when it reads
    } cases[] = {
        { "256 attributes", withAttributes (256, "x"), nullptr },
        { "257 attributes", withAttributes (257, "x"), "an element has more than 256 attributes" },
        { "300,000 attributes", withAttributes (300'000, "x"), "an element has more than 256 attributes" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto result = parseWithin (c.text);
        ASSERT_TRUE (result.has_value()) << "hangs";
        EXPECT_EQ (result->wasOk(), c.what == nullptr) << result->getErrorMessage();
        EXPECT_EQ (result->what, c.what != nullptr ? juce::String (c.what) : juce::String());
    }

    // Different names beyond the limit, spread over elements.
    xmlsafe::Limits limits;
    limits.maxAttributeNames = 100;
    std::string names = "<r>";
    for (int i = 0; i < 20; ++i)
        names += "<e a" + std::to_string (i * 5) + "=\"1\" a" + std::to_string (i * 5 + 1) + "=\"1\" a" + std::to_string (i * 5 + 2)
                 + "=\"1\" a" + std::to_string (i * 5 + 3) + "=\"1\" a" + std::to_string (i * 5 + 4) + "=\"1\"/>";
    names += "<e a0=\"2\" a99=\"2\"/>"; // names seen before count once
    EXPECT_TRUE (parseWithin (names + "</r>", limits)->wasOk());
    const auto tooMany = parseWithin (names + "<e b=\"1\"/></r>", limits);
    EXPECT_FALSE (tooMany->wasOk());
    EXPECT_EQ (tooMany->what, "more than 100 different attribute names");

    // Many children, elements and text mixed, keep their order.
    std::string many = "<r>";
    for (int i = 0; i < 300'000; ++i)
        many += i % 3 == 2 ? "t" + std::to_string (i) : "<c i=\"" + std::to_string (i) + "\"/>";
    const auto result = parseWithin (many + "</r>");
    ASSERT_TRUE (result.has_value()) << "hangs";
    ASSERT_TRUE (result->wasOk()) << result->getErrorMessage();
    int index = 0;
    for (const auto* child : result->element->getChildIterator())
    {
        if (index % 3 == 2)
            ASSERT_EQ (child->getText(), "t" + juce::String (index));
        else
            ASSERT_EQ (child->getIntAttribute ("i"), index);
        ++index;
    }
    EXPECT_EQ (index, 300'000);
}
