#include <lube/objects/lube_ColourObject.h>
#include <lube/objects/lube_ColourPaletteObject.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/objects/lube_ObjectFactory.h>
#include <lube/objects/lube_Properties.h>
#include <lube/objects/lube_StringListObject.h>
#include <lube/types/lube_AtomicStringType.h>
#include <lube/types/lube_CaseInsensitiveStringType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_TextType.h>
#include <lube/types/lube_WhitespaceInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_Value.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <memory>

using lube::Value;

TEST (ColourObject, ComponentWritesRoundAndWrap)
{
    struct Case
    {
        double number;
        int stored;
    };
    const Case cases[] = { { 300.0, 44 }, { 127.5, 128 }, { 128.5, 128 }, { -1.0, 255 }, { 256.0, 0 }, { 12.0, 12 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        lube::ColourObject colour (juce::Colour (0xff102030));
        EXPECT_TRUE (colour.writeProperty ("r", Value (c.number)));
        EXPECT_EQ ((int) colour.getColour().getRed(), c.stored) << c.number;
        EXPECT_EQ (colour.getColour().getGreen(), 0x20);
        EXPECT_EQ (colour.getColour().getAlpha(), 0xff);
    }

    lube::ColourObject colour (juce::Colour (0xff102030));
    EXPECT_FALSE (colour.writeProperty ("r", Value ("12")));
    EXPECT_FALSE (colour.writeProperty ("r", Value (12)));
    EXPECT_FALSE (colour.writeProperty ("x", Value (12.0)));
    EXPECT_EQ (colour.getColour().getARGB(), 0xff102030u);

    Value g;
    ASSERT_TRUE (colour.getProperty ("g", g));
    EXPECT_TRUE (g.is<lube::DoubleType>());
    EXPECT_EQ (g.get<lube::DoubleType>(), 32.0);
    juce::String name;
    ASSERT_TRUE (colour.getPropertyName (3, name));
    EXPECT_EQ (name, "a");
}

TEST (ColourObject, TextFormCompareAndValues)
{
    lube::ColourObject red (juce::Colours::red);
    EXPECT_EQ (red.serialize(), "Colour { r = 255; g = 0; b = 0; a = 255; }");
    lube::ColourObject alsoRed (juce::Colours::red), blue (juce::Colours::blue);
    EXPECT_EQ (red.compare (alsoRed), 0);
    EXPECT_EQ (red.compare (blue), 1);
    EXPECT_EQ (blue.compare (red), 1);
    EXPECT_EQ (red.getClassName(), "Colour");

    Value v (lube::TypeTag<lube::ColourObjectType>(), &red);
    EXPECT_NE (v.get<lube::ColourObjectType>(), &red);
    EXPECT_EQ (v.serialize(), red.serialize());
    EXPECT_TRUE (v.isConfigurable());
    EXPECT_TRUE (v.isComparable());
    Value w (v);
    EXPECT_EQ (v, w);
}

TEST (ColourPaletteObject, FixedFourColours)
{
    lube::ColourPaletteObject palette;
    EXPECT_EQ (palette.getNumItems(), 4);
    EXPECT_EQ (palette.getColour (0).getARGB(), 0u);
    lube::ColourObject red (juce::Colours::red);
    EXPECT_TRUE (palette.setItem (2, Value (lube::TypeTag<lube::ColourObjectType>(), &red)));
    EXPECT_EQ (palette.getColour (2), juce::Colours::red);
    EXPECT_FALSE (palette.setItem (4, Value (lube::TypeTag<lube::ColourObjectType>(), &red)));
    EXPECT_FALSE (palette.setItem (1, Value ("red")));
    EXPECT_FALSE (palette.addItem (Value (lube::TypeTag<lube::ColourObjectType>(), &red)));

    Value item;
    ASSERT_TRUE (palette.getItem (2, item));
    ASSERT_NE (item.get<lube::ColourObjectType>(), nullptr);
    EXPECT_EQ (item.get<lube::ColourObjectType>()->getColour(), juce::Colours::red);
    EXPECT_FALSE (palette.getItem (-1, item));

    EXPECT_TRUE (palette.clear());
    EXPECT_EQ (palette.getNumItems(), 4);
    EXPECT_EQ (palette.getColour (2).getARGB(), 0u);

    // a list of strings does not go into a palette
    lube::StringListObject list;
    list.addItem (Value ("a"));
    EXPECT_FALSE (list.compose (palette));
}

TEST (StringListObject, PlainStringsOnly)
{
    lube::StringListObject list;
    EXPECT_TRUE (list.addItem (Value ("a")));
    EXPECT_TRUE (list.addItem (Value ("b")));
    EXPECT_TRUE (list.addItem (Value ("c")));
    EXPECT_FALSE (list.addItem (Value (lube::TypeTag<lube::CaseInsensitiveStringType>(), juce::String ("d"))));
    EXPECT_FALSE (list.setItem (0, Value (lube::TypeTag<lube::TextType>(), juce::String ("d"))));
    EXPECT_FALSE (list.addItem (Value (1)));
    EXPECT_EQ (list.serialize(), "a, b, c");
    EXPECT_EQ (list.getClassName(), "StringArray");

    Value size;
    ASSERT_TRUE (list.getProperty ("size", size));
    EXPECT_EQ (size.get<lube::Int32Type>(), 3);
    EXPECT_FALSE (list.writeProperty ("size", Value (1)));

    EXPECT_TRUE (list.resetItem (1));
    EXPECT_EQ (list.serialize(), "a, , c");
    EXPECT_FALSE (list.resetItem (3));
    std::unique_ptr<lube::ClonableObject> copy (list.clone());
    EXPECT_TRUE (list.clear());
    EXPECT_EQ (list.serialize(), "");
    EXPECT_EQ (dynamic_cast<lube::StringListObject*> (copy.get())->getNumItems(), 3);
}

TEST (Properties, NamesInOrderAndCopies)
{
    lube::Properties bag;
    EXPECT_TRUE (bag.writeProperty ("b", Value (2)));
    EXPECT_TRUE (bag.writeProperty ("a", Value ("one")));
    juce::StringArray names;
    bag.getPropertyNames (names);
    EXPECT_EQ (names.joinIntoString (","), "a,b");

    Value out (7.0);
    EXPECT_FALSE (bag.getProperty ("c", out));
    EXPECT_EQ (out.get<lube::DoubleType>(), 7.0);
    ASSERT_TRUE (bag.getProperty ("b", out));
    EXPECT_EQ (out.get<lube::Int32Type>(), 2);

    std::unique_ptr<lube::ClonableObject> copy (bag.clone());
    bag.clear();
    EXPECT_EQ (bag.size(), 0);
    EXPECT_EQ (dynamic_cast<lube::Properties*> (copy.get())->size(), 2);
}
