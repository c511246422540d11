#include <skarn/skarn_TimeFormatter.h>

#include <gtest/gtest.h>

using skarn::TimeFormatter;

TEST (TimeFormatter, CleansTheFormat)
{
    struct Case { const char* format; const char* cleaned; };
    const Case cases[] = {
        { "", "%c" },
        { "%c", "%c" },
        { "%Y-%m-%d %Q", "%Y-%m-%d %%" },
        { "%H:%M:%S", "%H:%M:%S" },
        { "100%", "100%%" },
        { "%%", "%%" },
        { "%y %b %B %a %A %I", "%y %b %B %a %A %I" },
        { "%j%Z%n", "%%%%%%" },
        { "plain text", "plain text" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TimeFormatter::cleanFormat (c.format), juce::String (c.cleaned)) << c.format;
}

TEST (TimeFormatter, FormatsTheConnectedTime)
{
    TimeFormatter formatter;
    EXPECT_EQ (formatter.getFilterName(), "TimeFormatter");

    pipes::TimePort timeSource;
    pipes::StringPort formatSource;
    const juce::Time when (2024, 0, 5, 13, 7, 9, 0, true);
    timeSource.setValue (when);
    formatSource.setValue ("%Y-%m-%d %H:%M:%S %Q");

    ASSERT_TRUE (formatter.time.connect (&timeSource, true));
    ASSERT_TRUE (formatter.format.connect (&formatSource, true));

    EXPECT_EQ (formatter.text.getValue(), "2024-01-05 13:07:09 %");
    EXPECT_EQ (formatter.usedFormat.getValue(), "%Y-%m-%d %H:%M:%S %%");

    formatSource.setValue ("%d.%m.%y");
    EXPECT_TRUE (formatter.isDirty());
    EXPECT_EQ (formatter.text.getValue(), "05.01.24");

    timeSource.setValue (juce::Time (1999, 11, 31, 23, 59, 58, 0, true));
    EXPECT_EQ (formatter.text.getValue(), "31.12.99");

    // An empty format is written as %c.
    formatSource.setValue ("");
    EXPECT_EQ (formatter.usedFormat.getValue(), "%c");
    EXPECT_EQ (formatter.text.getValue(), juce::Time (1999, 11, 31, 23, 59, 58, 0, true).formatted ("%c"));
}

TEST (TimeFormatter, UnconnectedFormatIsPercentC)
{
    TimeFormatter formatter;
    pipes::TimePort timeSource;
    const juce::Time when (2030, 6, 1, 8, 0, 0, 0, true);
    timeSource.setValue (when);
    ASSERT_TRUE (formatter.time.connect (&timeSource, true));

    EXPECT_EQ (formatter.usedFormat.getValue(), "%c");
    EXPECT_EQ (formatter.text.getValue(), when.formatted ("%c"));
    EXPECT_TRUE (formatter.text.getValue().isNotEmpty());
}
