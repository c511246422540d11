#include <quorvel/quorvel_InterfaceFonts.h>

#include "CaseTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (InterfaceFonts, TheFourFamiliesByPriority)
{
    const auto& fonts = quorvel::getInterfaceFonts();
    ASSERT_EQ (fonts.size(), 4u);
    const char* const families[] = { "Verdana", "MS PGothic", "SimHei", "Arial" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ (fonts[(size_t) i].family, families[i]);
        EXPECT_EQ (fonts[(size_t) i].priority, i);
    }
}

TEST (InterfaceFonts, TheFirstInstalledFamilyIsChosen)
{
    struct Case
    {
        juce::StringArray installed;
        const char* standIn;
        const char* expected;
    };
    const Case cases[] = {
        { { "Arial", "SimHei", "MS PGothic", "Verdana", "DejaVu Sans" }, "DejaVu Sans", "Verdana" },
        { { "SimHei", "MS PGothic" }, "Liberation Sans", "MS PGothic" },
        { { "Arial", "SimHei" }, "Liberation Sans", "SimHei" },
        { { "Arial", "Liberation Sans" }, "Liberation Sans", "Arial" },
        // Only the stand-in: "Arial" counts as installed through it.
        { { "Liberation Sans", "Noto Sans" }, "Liberation Sans", "Liberation Sans" },
        { { "DejaVu Sans" }, "DejaVu Sans", "DejaVu Sans" },
        // None of the four and no stand-in: the fall-backs in order, then none.
        { { "Noto Sans", "DejaVu Sans" }, "", "DejaVu Sans" },
        { { "DejaVu Sans", "Liberation Sans" }, "", "Liberation Sans" },
        { {}, "DejaVu Sans", "" },
        { { "verdana" }, "", "" }, // names are compared exactly
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (quorvel::chooseInterfaceFace (c.installed, c.standIn), juce::String (c.expected));
    }
}

TEST (InterfaceFonts, TheChoiceBecomesTheDefaultSansSerifFace)
{
    const auto face = quorvel::applyInterfaceFonts();
    if (face.isEmpty())
        GTEST_SKIP() << "no interface face installed here";
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (face));
    juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    auto typeface = juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (font);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), face);
}
