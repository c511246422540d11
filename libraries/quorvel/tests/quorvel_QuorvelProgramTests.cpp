#include <quorvel/quorvel_QuorvelProgram.h>

#include <babylon/babylon_Localisation.h>
#include <settings/settings_SettingsFile.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (QuorvelProgram, RegistersTheFourBuiltInLanguagesAfterEnglish)
{
    babylon::Localisation::deleteInstance();
    settings::SettingsManager manager;
    quorvel::QuorvelProgram::registerBuiltInLanguages (manager);

    auto* localisation = babylon::Localisation::getInstance();
    ASSERT_NE (localisation, nullptr);
    // English (0) is always there, first.
    ASSERT_EQ (localisation->getNumLanguages(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (localisation->getLanguageAt (i), i);

    localisation->setLanguage (2);
    EXPECT_NE (juce::translate ("Cancel"), "Cancel");
    localisation->setLanguage (0);
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
    babylon::Localisation::deleteInstance();
}

TEST (QuorvelProgram, StartupLanguageFollowsTheEnvironmentElseEnglish)
{
    const struct { const char* lang; int expected; } cases[] = {
        { "de_DE.UTF-8", 2 }, { "fr_CA.UTF-8", 1 }, { "C", 0 }, { "xx_YY", 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ::unsetenv ("LC_ALL");
        ::unsetenv ("LC_MESSAGES");
        ::setenv ("LANG", c.lang, 1);
        EXPECT_EQ (quorvel::QuorvelProgram::getStartupLanguage(), c.expected) << c.lang;
    }
}
