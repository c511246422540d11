#include <xmlsafe/xmlsafe_XmlReader.h>
#include <xmlsafe/xmlsafe_XmlWriter.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

TEST (XmlWriter, WritesEveryTreeOnOneLineAndReadsBackTheSame)
{
    const juce::String longValue = juce::String::repeatedString ("x", 65);
    const char* const documents[] = {
        // An element after a text node, with attributes past any wrap width:
        // the framework's one-line format wrote a null line break here.
        "<b>x<c one=\"LONG\" t=\"\"/></b>",
        "<ColumnsView class=\"TableHeaderColumn\">!<c id=\"artist\" label=\"Artist\" headerSize=\"120\" headerLabel=\"Artist\" headerVisible=\"1\"><d>y<e a=\"LONG\"/></d></c></ColumnsView>",
        "<a q=\"&quot;&amp;&lt;&gt;&apos;\" n=\"one&#10;two&#9;three\">t &amp; &lt;u&gt; \"v\"</a>",
        "<a><b/><c/>text<d k=\"\u00e9\u4e2d\"/>tail</a>",
        "<r/>",
        // A carriage return in a text: written raw it reads back as a line feed.
        "<a>one&#13;two&#13;</a>",
    };
    for (const auto* document : documents)
    {
        const auto text = juce::String::fromUTF8 (document).replace ("LONG", longValue);
        auto parsed = xmlsafe::parse (text, "case");
        ASSERT_TRUE (parsed.wasOk()) << document << ": " << parsed.getErrorMessage();
        const auto written = xmlsafe::toSingleLine (*parsed.element);
        EXPECT_FALSE (written.containsAnyOf ("\r\n")) << written;
        auto again = xmlsafe::parse (written, "written");
        ASSERT_TRUE (again.wasOk()) << written << ": " << again.getErrorMessage();
        EXPECT_TRUE (again.element->isEquivalentTo (parsed.element.get(), false)) << written;
        EXPECT_EQ (xmlsafe::toSingleLine (*again.element), written);
    }
}
