#include <program/program_Version.h>

#include <gtest/gtest.h>

using program::Version;

TEST (Version, TextForms)
{
    struct Case { Version version; const char* numeric; const char* text; const char* shortName; const char* keptName; };
    const Case cases[] = {
        { { 2, 1, 0, "Beta2" },    "2.1.0.1.2", "2.1.0 Beta2",    "Beta",  "Beta2" },
        { { 2, 1, 0, "Release" },  "2.1.0.3",   "2.1.0 ",         "",      "" },
        { { 2, 1, 0, "Alpha" },    "2.1.0.0",   "2.1.0 Alpha",    "Alpha", "Alpha" },
        { { 2, 1, 0, "RC1" },      "2.1.0.2.1", "2.1.0 RC1",      "RC",    "RC1" },
        { { 2, 1, 0, "Preview3" }, "2.1.0.1.3", "2.1.0 Preview3", "Beta",  "Preview3" },
        { { 2, 1, 0, "Nightly" },  "2.1.0",     "2.1.0 ",         "",      "" }, // no trailing point: it read back as Alpha
        { { 2, 3, 0, "Beta0" },    "2.3.0.1",   "2.3.0 Beta0",    "Beta",  "Beta0" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version.channel.toStdString());
        EXPECT_EQ (c.version.toString(), "2." + juce::String (c.version.minor) + ".0");
        EXPECT_EQ (c.version.toString (true, true), c.numeric);
        EXPECT_EQ (c.version.toString (true, false), c.text);
        EXPECT_EQ (c.version.getChannelName(), c.shortName);
        EXPECT_EQ (c.version.getChannelName (true), c.keptName);
    }
}

TEST (Version, ChannelClasses)
{
    EXPECT_TRUE (Version (1, 0, 0, "Preview3").isBeta());
    EXPECT_TRUE (Version (1, 0, 0, "Beta").isBeta());
    EXPECT_TRUE (Version (1, 0, 0, "RC2").isRC());
    EXPECT_TRUE (Version (1, 0, 0, "Release").isRelease());
    EXPECT_FALSE (Version (1, 0, 0, "release").isRelease());   // case-sensitive
    EXPECT_EQ (Version (1, 0, 0, "Beta12").getChannelNumber(), 12);
    EXPECT_EQ (Version (1, 0, 0, "Release5").getChannelNumber(), 0);
}

TEST (Version, NumericFormReadsBack)
{
    for (const char* channel : { "Alpha", "Alpha4", "Beta", "Beta2", "RC", "RC7", "Release" })
    {
        const Version v (2, 1, 9, channel);
        const auto back = Version::parse (v.toString (true, true));
        EXPECT_EQ (back.major, 2);
        EXPECT_EQ (back.minor, 1);
        EXPECT_EQ (back.revision, 9);
        EXPECT_EQ (back.channel, channel);
    }
    EXPECT_EQ (Version::parse ("2.1.0.1.3").channel, "Beta3");   // Preview3 comes back as Beta3
}

TEST (Version, ParseOfShortAndBadTexts)
{
    const auto shortVersion = Version::parse ("2.1");
    EXPECT_EQ (shortVersion.toString(), "2.1.0");
    EXPECT_TRUE (shortVersion.channel.isEmpty());

    const auto bad = Version::parse ("x.y");
    EXPECT_EQ (bad.toString(), "0.0.0");
    EXPECT_EQ (Version::parse ("1.2.3.9").channel, "Release");
    EXPECT_TRUE (Version::parse ("").channel.isEmpty());
}

TEST (Version, EveryVersionReadsBackFromItsNumericForm)
{
    // "2.4.0" with no channel used to be written "2.4.0." and read back as Alpha.
    const Version plain (2, 4, 0, "");
    EXPECT_EQ (plain.toString (true, true), "2.4.0");
    EXPECT_FALSE (Version::parse (plain.toString (true, true)).isAlpha());
    EXPECT_TRUE (Version::parse ("2.4.0.").channel.isEmpty());
    EXPECT_TRUE (Version::parse ("2.4.0.x").channel.isEmpty());
    EXPECT_EQ (Version::parse ("99999999999.1.2").major, 0); // beyond int: not a number

    const char* const channels[] = { "", "Alpha", "Beta", "RC", "Release", "Nightly" };
    juce::Random random (24);
    for (int round = 0; round < 2000; ++round)
    {
        juce::String channel (channels[random.nextInt (6)]);
        if ((channel == "Alpha" || channel == "Beta" || channel == "RC") && random.nextBool())
            channel << (1 + random.nextInt (50));
        const Version v (random.nextInt (1000), random.nextInt (1000), random.nextInt (1000), channel);
        const auto text = v.toString (true, true);
        const auto back = Version::parse (text);
        ASSERT_EQ (back.toString (true, true), text);
        ASSERT_EQ (back.major, v.major) << text;
        ASSERT_EQ (back.minor, v.minor) << text;
        ASSERT_EQ (back.revision, v.revision) << text;
        ASSERT_EQ (back.getChannelName (false), v.getChannelName (false)) << text;
        ASSERT_EQ (back.isRelease(), v.isRelease()) << text;
        ASSERT_EQ (back.getChannelNumber(), v.getChannelNumber()) << text;
    }
}
