#include "TestProviders.h"
#include "TestSupport.h"

#include <settings/settings_IntPairPropertyValue.h>

#include <gtest/gtest.h>

using namespace settings;

TEST (IntPairPropertyValue, TextForm)
{
    IntPairPropertyValue pair (75, 150);
    EXPECT_EQ (pair.toString(), "75,150");
    EXPECT_EQ (pair.getTypeName(), "IntPair");
    EXPECT_TRUE (pair.isOfType ("IntPair"));

    struct Case
    {
        const char* text;
        int32_t first, second;
        bool readable; // as a stored value
    };
    const Case cases[] = {
        { "", 0, 0, false },          { "60,120", 60, 120, true }, { " -3 , 4 ", -3, 4, true },
        { "75;150", 0, 0, false },    { "150,75", 150, 75, true }, { "a,150", 0, 150, false },
        { "75,", 75, 0, false },      { "1,2,3", 1, 0, false },    { "99999999999,1", 0, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        IntPairPropertyValue read (9, 9);
        read.fromString (c.text);
        EXPECT_EQ (read.first, c.first);
        EXPECT_EQ (read.second, c.second);
        EXPECT_EQ (read.canRead (c.text), c.readable);
    }

    const auto& empty = dynamic_cast<const IntPairPropertyValue&> (pair.getDefault());
    EXPECT_EQ (empty.first, 0);
    EXPECT_EQ (empty.second, 0);
}

TEST (IntPairPropertyValue, TheSharedReaderTakesExactlyTwoIntegers)
{
    EXPECT_EQ (readIntPair ("100 100", " ,"), std::make_pair (100, 100));
    EXPECT_EQ (readIntPair ("  640,480", " ,"), std::make_pair (640, 480));
    EXPECT_EQ (readIntPair ("-5 7", " "), std::make_pair (-5, 7));
    for (const char* bad : { "", "1", "1 2 3", "a b", "nan 1", "1.5 2" })
        EXPECT_FALSE (readIntPair (bad, " ,").has_value()) << bad;
}

namespace
{
enum : int32_t
{
    rangedId = 1,
    pairId = 2,
    realId = 3,
    openId = 4
};

test::ListProvider rangedProvider()
{
    return test::ListProvider ({
        { rangedId, [] (Setting& r) { r.define ("Ranged", PropertyValue ((int32_t) 3)); r.setStoredRange (0, 5); } },
        { pairId, [] (Setting& r) { r.define ("Pair", PropertyValue (IntPairPropertyValue (75, 150))); } },
        { realId, [] (Setting& r) { r.define ("Real", PropertyValue (0.5)); r.setStoredRange (0, 1); } },
        { openId, [] (Setting& r) { r.define ("Open", PropertyValue ((int32_t) 1)); } },
    });
}
} // namespace

TEST (SettingsManager, AStoredValueOutsideItsRangeOrKindGivesTheDefaultWithALogLine)
{
    struct Case
    {
        const char* key;
        const char* stored;
        int32_t id;
        const char* value;
        bool logged;
    };
    const Case cases[] = {
        { "Ranged", "5", rangedId, "5", false },      { "Ranged", "6", rangedId, "3", true },
        { "Ranged", "-1", rangedId, "3", true },      { "Ranged", "two", rangedId, "3", true },
        { "Real", "nan", realId, "0.5", true },       { "Real", "1.5", realId, "0.5", true },
        { "Real", "0.75", realId, "0.75", false },    { "Pair", "75;150", pairId, "75,150", true },
        { "Pair", "50,100", pairId, "50,100", false }, { "Open", "-99", openId, "-99", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " " + c.stored);
        auto provider = rangedProvider();
        SettingsManager manager;
        manager.addProvider (provider);
        juce::PropertySet set;
        set.setValue (c.key, c.stored);

        tandro::test::ScopedLogCapture log;
        manager.loadFrom (set);
        EXPECT_EQ (manager.getValue (c.id).toString(), c.value);
        EXPECT_EQ (log.contains ("The setting \"" + juce::String (c.key) + "\" holds \"" + c.stored + "\""), c.logged);
        if (c.logged)
        {
            EXPECT_TRUE (log.contains ("its default \"" + juce::String (c.value) + "\" is used"));
        }
        EXPECT_EQ (log.getLines().size(), c.logged ? 1 : 0);
        manager.removeProvider (provider);
    }
}

TEST (SettingsManager, WritesAtRunTimeAreNotLimitedByTheStoredRange)
{
    auto provider = rangedProvider();
    SettingsManager manager;
    manager.addProvider (provider);
    manager.setValue (rangedId, PropertyValue ((int32_t) 9));
    EXPECT_EQ (manager.getValue (rangedId).getInt(), 9);
    manager.removeProvider (provider);
}
