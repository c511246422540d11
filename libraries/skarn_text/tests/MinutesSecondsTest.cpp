#include <skarn_text/skarn_Strings.h>

#include <gtest/gtest.h>

namespace
{
TEST (MinutesSecondsTest, SecondsAndMilliseconds)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        { 0.0, "00:00:000" }, { 59.999, "00:59:999" }, { 187.045, "03:07:045" }, { 6000.0, "100:00:000" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (skarn::formatMinutesSeconds (c.seconds), c.text);
    }

    EXPECT_EQ (skarn::formatMinutesSecondsFromMilliseconds (1001), "00:01:001");
    EXPECT_EQ (skarn::formatMinutesSecondsFromMilliseconds (83456), "01:23:456");
    EXPECT_EQ (skarn::formatMinutesSecondsFromMilliseconds (6000000), "100:00:000");
}
}
