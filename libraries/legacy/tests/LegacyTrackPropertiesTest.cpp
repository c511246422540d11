#include <legacy/legacy_LegacyTrackProperties.h>

#include <CaseTable.h>

#include <gtest/gtest.h>

using namespace legacy;

namespace
{
TrackMap mapOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    TrackMap map;
    for (const auto& [key, value] : pairs)
        map.set (key, juce::String::fromUTF8 (value));
    return map;
}

// The library that owns the properties manager deletes it; here the tests
// that asked for it do.
struct LegacyTrackProperties : ::testing::Test
{
    ~LegacyTrackProperties() override { DruvoMediaPropertiesManager::deleteInstance(); }
};
} // namespace

TEST_F (LegacyTrackProperties, TheManagerHoldsTheKeysWithTheirLabels)
{
    auto* manager = DruvoMediaPropertiesManager::getInstance();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager, DruvoMediaPropertiesManager::getInstance());
    ASSERT_EQ (manager->getPropertyKeys().size(), 25);
    ASSERT_EQ (manager->getExtraPropertyKeys().size(), 9);
    EXPECT_EQ (manager->getPropertyKey (0), "State");
    EXPECT_EQ (manager->getPropertyLabel (0), "");
    EXPECT_EQ (manager->getPropertyKey (4), "Total Time");
    EXPECT_EQ (manager->getPropertyLabel (4), "Duration");
    EXPECT_EQ (manager->getPropertyLabel (12), "Track");
    EXPECT_EQ (manager->getPropertyLabel (24), "Track Gain (dB)");
    EXPECT_EQ (manager->getExtraPropertyKey (0), "Track ID");
    EXPECT_EQ (manager->getExtraPropertyLabel (8), "ID3 Version");
    EXPECT_EQ (manager->getPropertyKey (25), "");
    EXPECT_EQ (manager->getExtraPropertyKey (-1), "");
}

TEST_F (LegacyTrackProperties, AttributeNamesAreTheKeysWithoutSpaces)
{
    const auto forward = buildKeyToAttributeTable();
    EXPECT_EQ (forward.size(), 15u);
    EXPECT_EQ (forward.at ("Total Time"), "TotalTime");
    EXPECT_EQ (forward.at ("ID3 Version"), "ID3Version");
    EXPECT_EQ (forward.count ("Name"), 0u);

    const auto names = buildAttributeNameTable();
    EXPECT_EQ (names.size(), 15);
    EXPECT_EQ (names.keyFor ("TotalTime"), "Total Time");
    EXPECT_EQ (names.keyFor ("totaltime"), "Total Time");
    EXPECT_EQ (names.keyFor ("TOTALTIME"), "Total Time");
    EXPECT_EQ (names.keyFor ("TrackID"), "Track ID");
    EXPECT_EQ (names.keyFor ("Total_Time"), "Total_Time");
    EXPECT_EQ (names.keyFor ("Name"), "Name");
}

TEST_F (LegacyTrackProperties, ATrackWithoutAUsableIdGivesNoRecord)
{
    struct Case
    {
        const char* id; // null: no "Track ID"
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        { nullptr, std::nullopt }, { "0", std::nullopt }, { "abc", std::nullopt }, { "<NIL>", std::nullopt },
        { "12abc", 12 },           { "  7", 7 },          { "-3", -3 },           { "99999999999", 2147483647 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto map = mapOf ({ { "Location", "/m/a.mp3" } });
        if (c.id != nullptr)
            map.set ("Track ID", c.id);
        const auto record = buildTrackRecord (map, false);
        ASSERT_EQ (record.has_value(), c.expected.has_value());
        if (record)
        {
            EXPECT_EQ (record->id, *c.expected);
            EXPECT_EQ (record->location, "/m/a.mp3");
        }
    }
}

TEST_F (LegacyTrackProperties, FieldsAreConvertedFromTheirTexts)
{
    const auto record = buildTrackRecord (mapOf ({ { "Track ID", "5" },
                                                   { "Name", "Song" },
                                                   { "Artist", "<NIL>" },
                                                   { "Year", " 1999x" },
                                                   { "Rating", "3" },
                                                   { "Counter", "abc" },
                                                   { "BPM", "128.25" },
                                                   { "Track", "4" },
                                                   { "Track Number", "9" },
                                                   { "Bitrate", "192 VBR" },
                                                   { "Total Time", "215000" },
                                                   { "Add Time", "1234567890123" },
                                                   { "Sample Rate", "44100" },
                                                   { "gainMedia", "5" },
                                                   { "locationSave", "1000" } }),
                                          false);
    ASSERT_TRUE (record);
    EXPECT_EQ (record->name, juce::String ("Song"));
    EXPECT_FALSE (record->artist); // "<NIL>" counts as absent
    EXPECT_FALSE (record->album);
    EXPECT_EQ (record->year, 1999);
    EXPECT_EQ (record->rating, 3);
    EXPECT_EQ (record->counter, 0);
    EXPECT_DOUBLE_EQ (*record->bpm, 128.25);
    EXPECT_EQ (record->trackNumber, 4); // "Track", not "Track Number"
    EXPECT_DOUBLE_EQ (*record->bitrate, -192.0);
    EXPECT_DOUBLE_EQ (*record->totalTime, 215.0);
    EXPECT_EQ (record->addTime, (int64_t) 1234567890123);
    EXPECT_FALSE (record->lastPlayed);
    EXPECT_DOUBLE_EQ (*record->sampleRate, 44100.0);
    // The extras belong to ".drux" libraries only.
    EXPECT_EQ (record->gain, 0.0);
    EXPECT_EQ (record->savedCuePoints, "");

    const auto lower = buildTrackRecord (mapOf ({ { "Track ID", "5" }, { "Bitrate", "192 vbr" } }), false);
    EXPECT_DOUBLE_EQ (*lower->bitrate, 192.0);
}

TEST_F (LegacyTrackProperties, ExtendedLibrariesReadTheirExtras)
{
    struct Case
    {
        const char* rating;
        int32_t expected;
    };
    const Case ratings[] = { { "0", 0 }, { "3", 4 }, { "-1", -1 }, { nullptr, 0 } };
    for (const auto& c : ratings)
    {
        TANDRO_TRACE_ROW (ratings, c);
        // Keys are compared ignoring case: "Rating" would answer for "rating".
        auto map = mapOf ({ { "Track ID", "1" } });
        if (c.rating != nullptr)
            map.set ("rating", c.rating);
        const auto record = buildTrackRecord (map, true);
        ASSERT_TRUE (record && record->rating);
        EXPECT_EQ (*record->rating, c.expected);
    }

    struct GainCase
    {
        const char* gain;
        double expected;
    };
    const GainCase gains[] = { { "15", 12.0 }, { "-20", -12.0 }, { "1", 0.0 }, { "0.5", 0.5 }, { "-3", -3.0 }, { "x", 0.0 }, { "1e999", 0.0 } };
    for (const auto& c : gains)
    {
        TANDRO_TRACE_ROW (gains, c);
        const auto record = buildTrackRecord (mapOf ({ { "Track ID", "1" }, { "gainMedia", c.gain } }), true);
        ASSERT_TRUE (record);
        EXPECT_DOUBLE_EQ (record->gain, c.expected);
    }

    const auto record = buildTrackRecord (mapOf ({ { "Track ID", "1" },
                                                   { "Year", "2001" },
                                                   { "date", "2005" },
                                                   { "Key", "Am" },
                                                   { "keysong", "8A" },
                                                   { "locationSave", "1000;2000" },
                                                   { "loopSave", "500:4.0" },
                                                   { "startPosition", "250" },
                                                   { "Name", "A%20B" },
                                                   { "Artist", "Zo\xc3\xab" } }),
                                          true);
    ASSERT_TRUE (record);
    EXPECT_EQ (record->year, 2005);
    EXPECT_EQ (record->key, juce::String ("8A"));
    EXPECT_EQ (record->savedCuePoints, "1000;2000");
    EXPECT_EQ (record->savedLoops, "500:4.0");
    EXPECT_EQ (record->startPosition, "250");
    EXPECT_EQ (record->name, juce::String ("A B"));
    EXPECT_EQ (record->artist, juce::String::fromUTF8 ("Zo\xc3\xab"));

    const auto withoutDate = buildTrackRecord (mapOf ({ { "Track ID", "1" }, { "Year", "2001" } }), true);
    EXPECT_EQ (withoutDate->year, 0);
    EXPECT_EQ (withoutDate->key, juce::String());
}

TEST_F (LegacyTrackProperties, PercentDecodingNeverReadsPastTheValue)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "A%20B", "A B" },     { "100%", "100%" },         { "50%x", "50%x" },       { "%4", "%4" },
        { "%zz%41", "%zzA" },   { "%c3%a9t%C3%A9", "\xc3\xa9t\xc3\xa9" }, { "%ff%fe", "\xc3\xbf\xc3\xbe" }, // not UTF-8: Latin-1
        { "plain", "plain" },   { "%%41", "%A" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (percentDecode (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.expected));
    }

    auto map = mapOf ({ { "a", "%41" }, { "b", "x%2" } });
    percentDecodeValues (map);
    EXPECT_EQ (map["a"], "A");
    EXPECT_EQ (map["b"], "x%2");
}

TEST_F (LegacyTrackProperties, NumbersAreHeldToTheirRange)
{
    EXPECT_EQ (readDecimalInteger ("-99999999999999999999"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ (readDecimalInteger64 ("99999999999999999999999"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ (readDecimalInteger64 ("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ (readDecimalInteger ("+42"), 42);
    EXPECT_EQ (readDecimalInteger ("- 4"), 0);
    EXPECT_EQ (readDecimalNumber ("nan"), 0.0);
}
