#include <rec/rec_FileNaming.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Time at (int hours, int minutes, int seconds)
{
    return juce::Time (2024, 2, 3, hours, minutes, seconds, 0, true); // 3 March 2024, local
}
} // namespace

TEST (FileNaming, ExpandsEveryTokenForTheLocalStartTime)
{
    struct Case { const char* pattern; int h, m, s; const char* expected; };
    const Case cases[] = {
        { "%Y-%M-%D %H%i%s", 9, 5, 7, "2024-03-03 090507.wav" },
        { "%{year}-%{monthnum}-%{daynum} %{hour24}%{minute}%{second}", 9, 5, 7, "2024-03-03 090507.wav" },
        { "%y %m %d", 9, 5, 7, "24 March Sunday.wav" },
        { "%{shortyear} %{month} %{day}", 9, 5, 7, "24 March Sunday.wav" },
        { "%h", 0, 30, 0, "12.wav" },
        { "%{hour}", 13, 30, 0, "01.wav" },
        { "%h", 9, 0, 0, "09.wav" },
        { "100%%", 9, 5, 7, "100%.wav" },
        { "%%Y", 9, 5, 7, "%2024.wav" }, // tokens first, then "%%"
        { "%X plain", 9, 5, 7, "%X plain.wav" },
    };
    rec::FileNaming naming;
    naming.setExtension ("wav");
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        naming.setPattern (c.pattern);
        EXPECT_EQ (naming.expandName (at (c.h, c.m, c.s)), juce::String (c.expected));
    }
}

TEST (FileNaming, MetadataTokensUseTheValueOrUnknownAndMatchLowerCase)
{
    rec::FileNaming naming;
    naming.setExtension (".wav");
    naming.setPattern ("%{Artist} - %{title} - %{Genre}");
    const rec::FileNaming::Metadata metadata { { "Artist", "Some One" }, { "Title", "" }, { "Genre", "House" } };
    EXPECT_EQ (naming.expandName (at (9, 5, 7), metadata), "Some One - unknown title - House.wav");
    naming.setPattern ("%{artist}");
    EXPECT_EQ (naming.expandName (at (9, 5, 7), metadata), "some one.wav");
}

TEST (FileNaming, TheFileNameIsLegalUniqueAndKeepsItsExtension)
{
    tandro::test::TempFolder temp;
    rec::FileNaming naming;
    naming.setFolder (temp.getFile().getFullPathName());
    naming.setExtension (".wav");
    naming.setSuffix (" Master Mix");

    naming.setPattern ("a:b/c\"d");
    EXPECT_EQ (naming.makeFileName (at (9, 5, 7)).getFileName(), "abcd Master Mix.wav");

    naming.setPattern (juce::String::repeatedString ("x", 200));
    const auto longName = naming.makeFileName (at (9, 5, 7)).getFileName();
    EXPECT_EQ (longName.length(), 128);
    EXPECT_TRUE (longName.endsWith (" Master Mix.wav") || longName.endsWith (".wav"));

    naming.setPattern (rec::FileNaming::defaultPattern);
    const auto first = naming.makeFileName (at (9, 5, 7));
    EXPECT_EQ (first.getFileName(), "2024-03-03 090507 Master Mix.wav");
    ASSERT_TRUE (first.create().wasOk());
    EXPECT_EQ (naming.makeFileName (at (9, 5, 7)).getFileName(), "2024-03-03 090507 Master Mix (2).wav");
}

TEST (FileNaming, StartsInTheHomeFolderWithTheDefaultPatternAndNoRealExtension)
{
    rec::FileNaming naming;
    EXPECT_EQ (naming.getPattern(), "%Y-%M-%D %H%i%s");
    EXPECT_EQ (naming.getFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
    EXPECT_TRUE (naming.expandName (at (9, 5, 7)).endsWith (".tmp"));
}
