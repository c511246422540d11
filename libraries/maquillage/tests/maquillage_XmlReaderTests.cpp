#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_XmlReader.h>

#include <gtest/gtest.h>

using namespace maquillage;

TEST (SkinXml, BrokenDocumentsNameTheirLineAndReason)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        { "", "doc.xml:1: empty document" },
        { "<application>\n<head>\n</body>\n</application>", "doc.xml:3: unmatched tags" },
        { "<application>\n<head>\n", "doc.xml:2: unmatched tags" },
        { "<a>\n<!-- never closed\n</a>", "doc.xml:2: unterminated comment" },
        { "<a>\n<b x=\"1/>\n</a>", "doc.xml:3: illegal character in attribute value" },
        { "<a>\n\n<b x=1/></a>", "doc.xml:3: expected a quoted attribute value" },
        { "<a>&nbsp;</a>", "doc.xml:1: unknown entity" },
        { "<a>\n</a>\n<b/>", "doc.xml:3: more than one root element" },
        { "just text", "doc.xml:1: text outside the root element" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::String error;
        EXPECT_EQ (detail::parseSkinXml (c.text, "doc.xml", error), nullptr);
        EXPECT_EQ (error, c.error);
    }
}

TEST (SkinXml, WellFormedDocumentsParse)
{
    juce::String error;
    auto root = detail::parseSkinXml ("<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!-- c -->\n<a x='&amp;&#65;&#x42;'>"
                                      "<![CDATA[<raw>]]><b/></a>\n",
                                      "doc.xml", error);
    ASSERT_NE (root, nullptr) << error;
    EXPECT_EQ (root->getStringAttribute ("x"), "&AB");
    EXPECT_TRUE (error.isEmpty());
}

TEST (SkinXml, NestingDeeperThanTheLimitIsRefusedBeforeParsing)
{
    const auto nested = [] (int depth)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < depth; ++i)
            text << "<b>\n";
        for (int i = 0; i < depth; ++i)
            text << "</b>";
        return text.toString();
    };

    juce::String error;
    EXPECT_NE (detail::parseSkinXml (nested (detail::maxXmlNesting), "deep.xml", error), nullptr);
    EXPECT_EQ (detail::parseSkinXml (nested (detail::maxXmlNesting + 1), "deep.xml", error), nullptr);
    EXPECT_EQ (error, "deep.xml:1001: nesting deeper than 1000 levels");

    EXPECT_EQ (detail::parseSkinXml (nested (200000), "deep.xml", error), nullptr);
}

TEST (SkinXml, AttributeNamesIgnoreCaseAndLeadingTextIsTheFirstChild)
{
    juce::String error;
    auto root = detail::parseSkinXml ("<application><HEAD/><Body><button ID='a' Class='c'>Cue<param name='x' value='1'/>"
                                      "</button><button><param/>Cue</button></Body></application>",
                                      "doc.xml", error);
    ASSERT_NE (root, nullptr);
    EXPECT_NE (detail::getChildPath (*root, "head"), nullptr);
    auto* body = detail::getChildPath (*root, "body");
    ASSERT_NE (body, nullptr);
    auto* first = body->getChildElement (0);
    EXPECT_EQ (detail::getAttribute (*first, "id"), "a");
    EXPECT_EQ (detail::getAttribute (*first, "class"), "c");
    EXPECT_EQ (detail::getLeadingText (*first), "Cue");
    EXPECT_EQ (detail::getLeadingText (*body->getChildElement (1)), "");

    const struct
    {
        const char* text;
        bool value;
    } booleans[] = { { "true", true }, { " yes", true }, { "1", true }, { "T", true }, { "false", false }, { "0", false }, { "", false } };
    for (const auto& b : booleans)
    {
        SCOPED_TRACE (b.text);
        EXPECT_EQ (detail::readFrameworkBool (b.text), b.value);
    }
}

TEST (SkinXml, FuzzedDocumentsNeverCrashTheReaderOrTheManager)
{
    const juce::String valid = test::application (
        "<box width='50%' height='auto' inherit-from='base'/><base padding='3' background-color='ff102030'/>",
        "<block id='a' class='box' controlAddress='fam(Player)[0x1].PlayPause'>Text<param name='p' value='1'/>"
        "<block id='b' switchId='s' switchCaseId='1'/><block id='c' switchId='s' switchCaseId='2' defaultCase='true'/>"
        "<empty id='e'/><block source='m.xml?%n%=1'/></block>");
    const juce::String module = "<application><body><block id='m%n%'/></body></application>";
    const char alphabet[] = "<>/=\"'&;!?-[]ab \n%";

    test::ManagerFixture fixture;
    juce::Random random (1234);
    for (int round = 0; round < 1500; ++round)
    {
        auto text = valid;
        const int edits = 1 + random.nextInt (6);
        for (int e = 0; e < edits; ++e)
        {
            const int at = random.nextInt (text.length());
            switch (random.nextInt (3))
            {
                case 0: text = text.substring (0, at) + text.substring (at + 1); break;
                case 1: text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) alphabet[random.nextInt (sizeof (alphabet) - 1)]) + text.substring (at); break;
                default: text = text.substring (0, at) + text.substring (at, at + random.nextInt (40)) + text.substring (at); break;
            }
        }

        juce::String error;
        auto root = detail::parseSkinXml (text, "fuzz.xml", error);
        EXPECT_TRUE ((root == nullptr) != error.isEmpty());

        fixture.manager.clearLayout (true, true, true);
        const int result = fixture.load (text, { { "m.xml", round % 2 == 0 ? module : text } });
        EXPECT_TRUE (result == 0 || result == 3);
        EXPECT_EQ (fixture.manager.getState(), 0);
        fixture.manager.relayout (false);
    }
}
