#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_XmlReader.h>

#include <gtest/gtest.h>

using namespace maquillage;

namespace
{
LayoutComponentDescribedStyle classOf (const juce::String& element)
{
    return test::classOf (element);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    juce::String error;
    return detail::parseSkinXml (text, "doc.xml", error);
}
}

TEST (Style, ValueKindsReadTheirTexts)
{
    const auto s = classOf ("<c visible='True' debug='true' overflow='1' isOnDesktop='true' font-height='13.5' "
                            "color='ff102030' background-color='zz80ff0000' text-align='center' "
                            "background-align='middle' xPositionning='right' yPositionning='sideways' "
                            "background-repeat='sliced-x' cursor='PointingHandCursor' effect='glow, 3,ff00ff00' "
                            "background-image-map='15 37  39 63' font-style=' -2x'/>");
    EXPECT_EQ (s.className, "c");
    EXPECT_TRUE (s.visible.isSet());
    EXPECT_FALSE (s.visible.get());
    EXPECT_TRUE (s.debug.get());
    EXPECT_FALSE (s.overflow.get());
    EXPECT_TRUE (s.isOnDesktop.isSet());
    EXPECT_EQ (s.isOnDesktop.get(), 0);
    EXPECT_DOUBLE_EQ (s.fontHeight.get(), 13.5);
    EXPECT_EQ (s.color.get(), juce::Colour (0xff102030));
    EXPECT_EQ (s.backgroundColor.get(), juce::Colour (0x80ff0000));
    EXPECT_EQ (s.textAlign.get(), (int) centerCenter);
    EXPECT_TRUE (s.backgroundAlign.isSet());
    EXPECT_EQ (s.backgroundAlign.get(), (int) centerCenter);
    EXPECT_EQ (s.xPositionning.get(), Positioning::right);
    EXPECT_EQ (s.yPositionning.get(), Positioning::absolute);
    EXPECT_EQ (s.backgroundRepeat.get(), (int) slicedX);
    EXPECT_EQ (s.cursor.get(), 6);
    EXPECT_EQ (s.effect.get(), juce::StringArray ({ "glow", " 3", "ff00ff00" }));
    EXPECT_EQ (s.backgroundImageMap.get(), juce::Array<int> ({ 15, 37, 39, 63 }));
    EXPECT_EQ (s.fontStyle.get(), -2);
    EXPECT_FALSE (s.width.isSet());
    EXPECT_EQ (s.textElipsis.get(), 1);
    EXPECT_TRUE (s.buttonSliceHorizontal.get());
}

TEST (Style, LengthsArePixelsPercentOrSpecial)
{
    const struct
    {
        const char* text;
        int value;
        bool relative;
    } cases[] = {
        { "12", 12, false },   { "12px", 12, false }, { "50%", 50, true },   { "auto", -1, true },
        { "text", -2, true },  { "children", -3, true }, { "Auto", 0, false }, { "-7", -7, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto s = classOf (juce::String ("<c width='") + c.text + "'/>");
        EXPECT_TRUE (s.width.isSet());
        EXPECT_EQ (s.width.get().value, c.value);
        EXPECT_EQ (s.width.get().relative, c.relative);
    }
    EXPECT_FALSE (classOf ("<c width=''/>").width.isSet());
    EXPECT_EQ (StyleLength::percent (50).resolve (301), 150);
    EXPECT_EQ (StyleLength (-1, true).resolve (300), -1);
}

TEST (Style, ShorthandsGiveWayToSidesAndNamesIgnoreCase)
{
    const auto s = classOf ("<c padding='4' padding-top='10' MARGIN='2' Width='30' border='3' border-left='1'/>");
    EXPECT_EQ (s.paddingTop.get(), 10);
    EXPECT_EQ (s.paddingBottom.get(), 4);
    EXPECT_EQ (s.paddingLeft.get(), 4);
    EXPECT_EQ (s.paddingRight.get(), 4);
    EXPECT_EQ (s.marginLeft.get(), 2);
    EXPECT_EQ (s.width.get().value, 30);
    EXPECT_EQ (s.borderLeft.get(), 1);
    EXPECT_EQ (s.borderRight.get(), 3);

    EXPECT_FALSE (classOf ("<c desktopFlags='5'/>").desktopFlags.isSet());
    EXPECT_EQ (classOf ("<c desktopFlags='5' isOnDesktop='1'/>").desktopFlags.get(), 5);
}

TEST (Style, ClassesResolveInOrderAndTheFirstDefinitionWins)
{
    StyleSheet sheet;
    auto head = parse ("<head><style><narrow width='10'/><wide width='90' height='5'/><narrow width='20' x='3'/>"
                       "<shown visible='true'/></style></head>");
    sheet.loadStyles (*head, "skin", nullptr);

    const struct
    {
        const char* classes;
        int width;
    } cases[] = {
        { "narrow wide", 90 }, { "wide narrow", 10 }, { "win:narrow", 10 }, { "win:wide mac:narrow", 90 },
        { "unknown narrow", 10 }, { "Narrow", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.classes);
        EXPECT_EQ (sheet.resolve (c.classes).width.get().value, c.width);
    }
    EXPECT_FALSE (sheet.resolve ("narrow").x.isSet());
    EXPECT_EQ (sheet.resolve ("wide  narrow").classes, juce::StringArray ({ "wide", "narrow" }));
}

TEST (Style, InheritanceReachesClassesOfLaterStyleElements)
{
    StyleSheet sheet;
    auto head = parse ("<head><style><child inherit-from='base' height='7'/></style>"
                       "<style><base width='40' height='3' color='ff112233'/></style></head>");
    sheet.loadStyles (*head, "skin", nullptr);
    const auto s = sheet.resolve ("child");
    EXPECT_EQ (s.width.get().value, 40);
    EXPECT_EQ (s.height.get().value, 7);
    EXPECT_EQ (s.color.get(), juce::Colour (0xff112233));
}

TEST (Style, StyleDocumentsObeyEnableAndTheRunTimeChoice)
{
    std::map<juce::String, std::unique_ptr<juce::XmlElement>> docs;
    const auto reader = [] (const juce::String& path) -> std::unique_ptr<juce::XmlElement>
    {
        if (path == "styles/off.xml")
            return parse ("<application><head><style><fromOff width='11'/></style></head></application>");
        if (path == "styles/on.xml")
            return parse ("<application><head><style><fromOn width='22'/></style></head></application>");
        return {};
    };
    auto head = parse ("<head><style source='styles/off.xml' enable='false'/><style source='styles/on.xml'/>"
                       "<style source='styles/missing.xml'><inline width='33'/></style></head>");

    StyleSheet sheet;
    sheet.loadStyles (*head, "skin", reader);
    EXPECT_FALSE (sheet.resolve ("fromOff").width.isSet());
    EXPECT_EQ (sheet.resolve ("fromOn").width.get().value, 22);
    EXPECT_EQ (sheet.resolve ("inline").width.get().value, 33);
    EXPECT_EQ (sheet.getStyleSources(), juce::StringArray ({ "skin", "styles/off.xml", "styles/on.xml" }));
    EXPECT_FALSE (sheet.isSourceEnabled ("styles/off.xml"));

    sheet.setSourceEnabled ("styles/off.xml", true);
    sheet.clear();
    sheet.loadStyles (*head, "skin", reader);
    EXPECT_EQ (sheet.resolve ("fromOff").width.get().value, 11);
}

TEST (Style, TheLayoutReadsInheritedAndOverriddenClasses)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<a width='10'/><b width='20'/><hidden visible='True'/>",
                                                "<block id='x' class='a b'/><block id='y' class='b a'/>"
                                                "<block id='h' class='hidden'/>")),
               0);
    EXPECT_EQ (fixture.find ("x")->getWidth(), 20);
    EXPECT_EQ (fixture.find ("y")->getWidth(), 10);
    EXPECT_FALSE (fixture.find ("h")->isVisible());
}
