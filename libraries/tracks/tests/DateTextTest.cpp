#include <tracks/tracks_DateText.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using tracks::parseDateTime;

TEST (DateText, FixedPlacesGiveTheLocalTime)
{
    const struct
    {
        const char* text;
        int year, month, day, hour, minute, second;
    } cases[] = {
        { "2009-05-21T07:00:00Z", 2009, 5, 21, 7, 0, 0 },       // other programs' libraries
        { "2012-05-17T20:30:15", 2012, 5, 17, 20, 30, 15 },     // an ID3v2.4 time frame
        { "2012-05-17 20:30:15", 2012, 5, 17, 20, 30, 15 },
        { "2009-05-21T07:00:00+02:00", 2009, 5, 21, 7, 0, 0 }, // the offset is ignored
        { "2009/05/21", 2009, 5, 21, 0, 0, 0 },                // the separators are not looked at
        { "2009-05-21", 2009, 5, 21, 0, 0, 0 },
        { "2009-05-21T07", 2009, 5, 21, 7, 0, 0 },
        { "2009-05", 2009, 5, 1, 0, 0, 0 },                    // parts beyond the text: their lowest
        { "1999", 1999, 1, 1, 0, 0, 0 },
        { "2009-5-21", 2009, 5, 1, 0, 0, 0 },                  // "5-" is month 5, "21" lies at 7-8
        { "2009-13-40T25:61:99", 2009, 12, 31, 23, 59, 59 },   // out of range: the nearest value
        { "2009-00-00", 2009, 1, 1, 0, 0, 0 },
        { "2009-xx-yy", 2009, 1, 1, 0, 0, 0 },                 // no digits read as 0, then the lowest
        { "2024-02-29T12:00:00", 2024, 2, 29, 12, 0, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto time = parseDateTime (c.text);
        EXPECT_EQ (time, juce::Time (c.year, c.month - 1, c.day, c.hour, c.minute, c.second, 0, true));
        EXPECT_EQ (time.getMilliseconds(), 0);
    }
}

TEST (DateText, TextsWithoutAYearGiveTheZeroTime)
{
    const char* const cases[] = { "", "0000-05-21T07:00:00Z", "late 90s", "-200-01-01", "    ", "T07:00:00", "\xe5\xb9\xb4" };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (parseDateTime (juce::String::fromUTF8 (c)).toMilliseconds(), 0);
    }
}
