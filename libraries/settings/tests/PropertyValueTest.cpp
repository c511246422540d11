#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_PropertyValue.h>
#include <settings/settings_StringArrayPropertyValue.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <thread>

using settings::ControllerMappingPropertyValue;
using settings::PropertyValue;
using settings::StringArrayPropertyValue;

namespace
{
struct Counter : settings::PropertyValueListener
{
    void propertyValueChanged (PropertyValue&, int32_t hint) override
    {
        ++calls;
        lastHint = hint;
    }
    int calls = 0;
    int lastHint = -1;
};

TEST (PropertyValue, TextForms)
{
    struct Case { PropertyValue value; const char* text; };
    const Case cases[] = {
        { PropertyValue(), "" },
        { PropertyValue (true), "1" },
        { PropertyValue (false), "0" },
        { PropertyValue ((int32_t) -42), "-42" },
        { PropertyValue (0.1), "0.1" },
        { PropertyValue (1.0 / 3.0), "0.333333333" },
        { PropertyValue (1234567890.5), "1.23456789e+09" },
        { PropertyValue (2.5), "2.5" },
        { PropertyValue ("a b"), "a b" },
        { PropertyValue (ControllerMappingPropertyValue ("A", "B", 12, true, true)),
          "in:A out:B useIn:1 useOut:1 controllerId:12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.value.toString(), juce::String (c.text));
}

TEST (PropertyValue, TypeTestsAndCopies)
{
    PropertyValue s ("text");
    PropertyValue copy (s);
    EXPECT_TRUE (copy.isString());
    EXPECT_EQ (copy.getString(), "text");

    PropertyValue custom (StringArrayPropertyValue (juce::StringArray ("x", "y")));
    PropertyValue customCopy (custom);
    ASSERT_NE (customCopy.getCustom(), custom.getCustom());
    EXPECT_EQ (customCopy.toString(), "x y");
    EXPECT_TRUE (customCopy.getCustom()->isOfType ("StringArray"));
    EXPECT_FALSE (customCopy.getCustom()->isOfType ("stringarray"));
    EXPECT_TRUE (customCopy.getCustom()->isSameType (StringArrayPropertyValue()));
    EXPECT_FALSE (customCopy.getCustom()->isSameType (ControllerMappingPropertyValue()));
    EXPECT_FALSE (PropertyValue().hasValue());
}

TEST (PropertyValue, BoolParsingChangesOnlyWhenDifferent)
{
    PropertyValue v (true);
    Counter c;
    v.addListener (&c);
    v.setFromString ("2");
    EXPECT_TRUE (v.getBool());
    EXPECT_EQ (c.calls, 0);
    v.setFromString ("0");
    EXPECT_FALSE (v.getBool());
    EXPECT_EQ (c.calls, 1);
    EXPECT_EQ (c.lastHint, 0);
    v.removeListener (&c);
}

TEST (PropertyValue, DoubleParsingIgnoresDifferencesWithinEpsilon)
{
    PropertyValue v (1.0);
    Counter c;
    v.addListener (&c);
    v.setFromString ("1.0000000000000001");
    EXPECT_EQ (c.calls, 0);
    v.setFromString ("1.5");
    EXPECT_EQ (c.calls, 1);
    EXPECT_EQ (v.getDouble(), 1.5);
    v.setFromString ("not a number"); // refused: the value stays
    EXPECT_EQ (v.getDouble(), 1.5);
    EXPECT_EQ (c.calls, 1);
    v.removeListener (&c);
}

TEST (PropertyValue, ParsingKeepsTheType)
{
    PropertyValue none;
    Counter c;
    none.addListener (&c);
    none.setFromString ("12");
    EXPECT_FALSE (none.hasValue());
    EXPECT_EQ (c.calls, 0);
    none.removeListener (&c);

    PropertyValue i ((int32_t) 3);
    i.setFromString ("17abc"); // not a number: refused, the value stays
    EXPECT_TRUE (i.isInt());
    EXPECT_EQ (i.getInt(), 3);
    i.setFromString ("abc");
    EXPECT_EQ (i.getInt(), 3);
    i.setFromString ("2147483648"); // beyond int32: refused, not wrapped
    EXPECT_EQ (i.getInt(), 3);
    i.setFromString ("17");
    EXPECT_EQ (i.getInt(), 17);

    PropertyValue s ("x");
    s.addListener (&c);
    s.setFromString ("x");
    EXPECT_EQ (c.calls, 0);
    s.setFromString ("X");
    EXPECT_EQ (c.calls, 1);
    s.removeListener (&c);
}

TEST (PropertyValue, Differs)
{
    EXPECT_FALSE (PropertyValue (0.1).differs (PropertyValue (0.1 + 1e-18)));
    EXPECT_TRUE (PropertyValue (1.0).differs (PropertyValue (1.0000000001)));
    EXPECT_TRUE (PropertyValue ((int32_t) 1).differs (PropertyValue (true)));
    EXPECT_FALSE (PropertyValue().differs (PropertyValue()));
    EXPECT_TRUE (PropertyValue ("a").differs (PropertyValue ("A")));
    EXPECT_FALSE (PropertyValue (ControllerMappingPropertyValue ("a", "b", 1, true, false))
                      .differs (PropertyValue (ControllerMappingPropertyValue ("a", "b", 1, true, false))));
    EXPECT_TRUE (PropertyValue (ControllerMappingPropertyValue ("a", "b", 1, true, false))
                     .differs (PropertyValue (ControllerMappingPropertyValue ("a", "b", 2, true, false))));
}

TEST (PropertyValue, SettersAlwaysNotify)
{
    PropertyValue v ((int32_t) 5);
    Counter c;
    v.addListener (&c);
    v.setInt (5);
    EXPECT_EQ (c.calls, 1);
    v.setString ("now a string");
    EXPECT_TRUE (v.isString());
    EXPECT_EQ (c.calls, 2);
    v.setDouble (2.0);
    EXPECT_EQ (v.getString(), ""); // the string was let go
    v = PropertyValue (true);
    EXPECT_EQ (c.calls, 4);
    EXPECT_TRUE (v.isBool());
    v.removeListener (&c);
}

TEST (PropertyValue, SwapNotifiesBoth)
{
    PropertyValue a ("one"), b ((int32_t) 2);
    Counter ca, cb;
    a.addListener (&ca);
    b.addListener (&cb);
    a.swapWith (b);
    EXPECT_TRUE (a.isInt());
    EXPECT_EQ (b.getString(), "one");
    EXPECT_EQ (ca.calls, 1);
    EXPECT_EQ (cb.calls, 1);
    a.removeListener (&ca);
    b.removeListener (&cb);
}

TEST (ControllerMapping, ParsesAndDropsTheOldFourteenBitField)
{
    ControllerMappingPropertyValue m;
    m.fromString ("in:Deck out:Lights useIn:1 useOut:0 14bits:1 controllerId:7");
    EXPECT_EQ (m.inName, "Deck");
    EXPECT_EQ (m.outName, "Lights");
    EXPECT_TRUE (m.useIn);
    EXPECT_FALSE (m.useOut);
    EXPECT_EQ (m.controllerId, 7);
    EXPECT_EQ (m.toString(), "in:Deck out:Lights useIn:1 useOut:0 controllerId:7");
}

TEST (ControllerMapping, MarkersMatchInAnyCaseAndPartialTextsStop)
{
    ControllerMappingPropertyValue m ("a", "b", 9, true, true);
    m.fromString ("IN:x OUT:y");
    EXPECT_EQ (m.inName, "x");
    EXPECT_EQ (m.outName, "y");
    EXPECT_TRUE (m.useIn);
    EXPECT_TRUE (m.useOut);
    EXPECT_EQ (m.controllerId, 9);

    m.fromString ("no marker here");
    EXPECT_EQ (m.inName, "x");

    m.fromString ("in:p out:q useIn:2 useOut:1 controllerId:3");
    EXPECT_FALSE (m.useIn); // only 1 counts as true
    EXPECT_TRUE (m.useOut);
    EXPECT_EQ (m.controllerId, 3);
}

TEST (ControllerMapping, DefaultAndClone)
{
    const auto& d = ControllerMappingPropertyValue().getDefault();
    EXPECT_EQ (d.toString(), "in: out: useIn:0 useOut:0 controllerId:0");
    EXPECT_EQ (d.getTypeName(), "ControllerMapping");
    std::unique_ptr<settings::CustomPropertyValue> clone (ControllerMappingPropertyValue ("i", "o", 4, false, true).clone());
    EXPECT_EQ (clone->toString(), "in:i out:o useIn:0 useOut:1 controllerId:4");
}

TEST (StringArray, QuotesStringsWithBlanks)
{
    StringArrayPropertyValue a (juce::StringArray ("a", "b c"));
    EXPECT_EQ (a.toString(), "a \"b c\"");
    StringArrayPropertyValue b;
    b.fromString (a.toString());
    EXPECT_EQ (b.strings, a.strings);
    b.fromString ("");
    EXPECT_TRUE (b.strings.isEmpty());
    EXPECT_EQ (StringArrayPropertyValue().toString(), "");
}

TEST (PropertySetStorage, WriteAndReadEveryKind)
{
    juce::PropertySet set;
    PropertyValue (true).writeTo ("flag", set);
    PropertyValue ((int32_t) -7).writeTo ("int", set);
    PropertyValue (0.25).writeTo ("real", set);
    PropertyValue ("hello").writeTo ("string", set);
    PropertyValue (StringArrayPropertyValue (juce::StringArray ("x", "y z"))).writeTo ("array", set);
    PropertyValue().writeTo ("none", set);

    EXPECT_EQ (set.getValue ("flag"), "1");
    EXPECT_EQ (set.getValue ("int"), "-7");
    EXPECT_EQ (set.getValue ("real"), "0.25");
    EXPECT_EQ (set.getValue ("string"), "hello");
    EXPECT_EQ (set.getValue ("array"), "x \"y z\"");
    EXPECT_FALSE (set.containsKey ("none"));

    PropertyValue flag (false), number ((int32_t) 0), real (0.0), text (""), array (StringArrayPropertyValue {});
    flag.readFrom ("flag", set, PropertyValue (false));
    number.readFrom ("int", set, PropertyValue ((int32_t) 0));
    real.readFrom ("real", set, PropertyValue (0.0));
    text.readFrom ("string", set, PropertyValue (""));
    array.readFrom ("array", set, PropertyValue (StringArrayPropertyValue {}));
    EXPECT_TRUE (flag.getBool());
    EXPECT_EQ (number.getInt(), -7);
    EXPECT_EQ (real.getDouble(), 0.25);
    EXPECT_EQ (text.getString(), "hello");
    EXPECT_EQ (array.getCustomAs<StringArrayPropertyValue>()->strings, juce::StringArray ("x", "y z"));
}

TEST (PropertySetStorage, MissingKeysUseTheFallbackAndReadsAlwaysNotify)
{
    juce::PropertySet set;
    set.setValue ("garbage", "twelve");

    PropertyValue number ((int32_t) 5);
    Counter c;
    number.addListener (&c);
    number.readFrom ("absent", set, PropertyValue ((int32_t) 9));
    EXPECT_EQ (number.getInt(), 9);
    number.readFrom ("absent", set, PropertyValue());
    EXPECT_EQ (number.getInt(), 0);
    number.readFrom ("garbage", set, PropertyValue ((int32_t) 9)); // not a number: the fallback
    EXPECT_EQ (number.getInt(), 9);
    EXPECT_EQ (c.calls, 3);
    number.removeListener (&c);

    PropertyValue none;
    none.addListener (&c);
    none.readFrom ("garbage", set, PropertyValue());
    EXPECT_EQ (c.calls, 4);
    none.removeListener (&c);

    PropertyValue mapping (ControllerMappingPropertyValue ("a", "b", 3, true, true));
    mapping.readFrom ("absent", set, PropertyValue());
    EXPECT_EQ (mapping.toString(), "in: out: useIn:0 useOut:0 controllerId:0");
    mapping.readFrom ("absent", set, PropertyValue (ControllerMappingPropertyValue ("d", "e", 1, false, false)));
    EXPECT_EQ (mapping.getCustomAs<ControllerMappingPropertyValue>()->inName, "d");
}

TEST (PropertySetStorage, ToXml)
{
    PropertyValue xml ("<STATE a=\"1\"/>");
    auto element = xml.toXml ("k");
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("STATE"));
    EXPECT_EQ (PropertyValue ("plain").toXml ("k"), nullptr);
}

TEST (PropertyValueThreads, ReadersOnOtherThreadsSeeWholeValues)
{
    PropertyValue text ("start");
    PropertyValue number ((int32_t) 0);
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            auto s = text.getString();
            if (s != "start" && ! s.startsWith ("value "))
                ++torn;
            auto t = text.toString();
            if (t.isEmpty())
                ++torn;
            if (number.getInt() < 0)
                ++torn;
        }
    });

    for (int i = 0; i < 20000; ++i)
    {
        text.setString ("value " + juce::String (i));
        text = PropertyValue ("value " + juce::String (i) + " again");
        number.setInt (i);
    }

    stop = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
}
} // namespace

TEST (StringArray, EveryListReadsBackEqual)
{
    const juce::StringArray fixed[] = {
        {},
        { "" },
        { "", "" },
        { "a\tb", "say \"hi\"", "", "back\\slash", "x" },
        { "\"", "\\", "\\\"", " ", "\n", "end\\" },
    };
    for (const auto& list : fixed)
    {
        SCOPED_TRACE (list.joinIntoString ("|"));
        StringArrayPropertyValue written (list);
        StringArrayPropertyValue read;
        read.fromString (written.toString());
        EXPECT_EQ (read.strings, list) << written.toString();
    }

    // Random lists over the characters that matter to the text form.
    juce::Random random (16);
    const juce::String alphabet = juce::String::fromUTF8 (" \t\r\n\"\\ab\xc3\xa9");
    for (int round = 0; round < 2000; ++round)
    {
        juce::StringArray list;
        const int items = random.nextInt (5);
        for (int i = 0; i < items; ++i)
        {
            juce::String item;
            const int length = random.nextInt (6);
            for (int k = 0; k < length; ++k)
                item << juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
            list.add (item);
        }
        StringArrayPropertyValue written (list);
        StringArrayPropertyValue read;
        read.fromString (written.toString());
        ASSERT_EQ (read.strings, list) << written.toString();
    }

    // The older form, with quotes only around items with spaces, still reads.
    StringArrayPropertyValue old;
    old.fromString ("/music \"/my music\" C:\\x");
    EXPECT_EQ (old.strings, juce::StringArray ("/music", "/my music", "C:\\x"));
}

static void checkEveryNumberReadsBackAsWritten()
{
    juce::Random random (42);
    for (int round = 0; round < 5000; ++round)
    {
        const auto integer = (int32_t) random.nextInt64();
        double real = 0;
        switch (round % 4)
        {
            case 0: real = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -320, 309 })); break;
            case 1: real = (double) random.nextInt64(); break;
            case 2: real = random.nextDouble(); break;
            default: real = std::ldexp (random.nextDouble(), random.nextInt ({ -1070, 1024 })); break;
        }
        if (! std::isfinite (real))
            real = round % 8 == 3 ? HUGE_VAL : -HUGE_VAL;

        juce::PropertySet set;
        PropertyValue (integer).writeTo ("int", set);
        PropertyValue (real).writeTo ("real", set);
        PropertyValue readInt ((int32_t) 0);
        PropertyValue readReal (0.0);
        readInt.readFrom ("int", set, PropertyValue ((int32_t) 1));
        readReal.readFrom ("real", set, PropertyValue (1.0));
        ASSERT_EQ (readInt.getInt(), integer);
        // Reals are stored with nine significant digits: the text read back
        // writes the same text again.
        ASSERT_EQ (readReal.toString(), set.getValue ("real")) << real;
    }
    for (const double real : { 5e9, 1e-7, HUGE_VAL, -HUGE_VAL, -0.0, 0.1 })
    {
        juce::PropertySet set;
        PropertyValue (real).writeTo ("real", set);
        PropertyValue read (0.0);
        read.readFrom ("real", set, PropertyValue (1.0));
        EXPECT_EQ (read.getDouble(), real) << set.getValue ("real");
    }
}

TEST (PropertySetStorage, EveryNumberReadsBackAsWritten)
{
    checkEveryNumberReadsBackAsWritten();
}

TEST (PropertySetStorage, NumbersIgnoreTheProcessLocale)
{
    const tandro::test::CommaDecimalLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    checkEveryNumberReadsBackAsWritten();
}
