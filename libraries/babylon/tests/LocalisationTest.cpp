#include <babylon/babylon_BuiltInTranslations.h>
#include <babylon/babylon_LanguageSelector.h>
#include <babylon/babylon_Localisation.h>
#include <babylon/babylon_LocalisedLabel.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using babylon::Localisation;

namespace
{
struct CountingListener : babylon::LocalisationListener
{
    void languageChanged (Localisation& l) override
    {
        ++calls;
        lastLanguage = l.getLanguage();
    }
    int calls = 0;
    int lastLanguage = -2;
};

class LocalisationTest : public ::testing::Test
{
protected:
    void SetUp() override { Localisation::deleteInstance(); }
    void TearDown() override
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        Localisation::deleteInstance();
    }

    static Localisation& withBuiltIns()
    {
        auto& l = *Localisation::getInstance();
        for (const auto& t : babylon::getBuiltInTranslations())
            l.registerLanguage (t.languageId, t.bytes, t.size);
        return l;
    }
};

TEST_F (LocalisationTest, EnglishIsAlwaysTheFirstLanguage)
{
    auto& l = *Localisation::getInstance();
    EXPECT_EQ (l.getNumLanguages(), 1);
    EXPECT_EQ (l.getLanguageAt (0), 0);
    EXPECT_EQ (l.getLanguageAt (1), -1);
    EXPECT_EQ (l.getLanguage(), -1);
}

TEST_F (LocalisationTest, BuiltInTranslationsAreRegisteredInOrder)
{
    auto& l = withBuiltIns();
    ASSERT_EQ (l.getNumLanguages(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (l.getLanguageAt (i), i);
}

TEST_F (LocalisationTest, SwitchingLanguageRedoesALabel)
{
    auto& l = withBuiltIns();
    l.setLanguage (0);
    babylon::LocalisedLabel label ("Cancel");
    EXPECT_EQ (label.getText(), "Cancel");
    EXPECT_EQ (label.getName(), "Cancel");

    l.setLanguage (1);
    EXPECT_EQ (label.getText(), "Annuler");
    l.setLanguage (2);
    EXPECT_EQ (label.getText(), "Abbrechen");
    l.setLanguage (0);
    EXPECT_EQ (label.getText(), "Cancel");
}

TEST_F (LocalisationTest, FrenchColonHasABlankInFront)
{
    withBuiltIns().setLanguage (1);
    EXPECT_EQ (juce::translate (":"), " :");
    EXPECT_EQ (juce::translate ("Settings"), juce::String::fromUTF8 ("R\xc3\xa9glages"));
    EXPECT_EQ (juce::translate ("Not translated at all"), "Not translated at all");
}

TEST_F (LocalisationTest, EveryBuiltInFileNamesItsLanguage)
{
    for (const auto& t : babylon::getBuiltInTranslations())
    {
        ASSERT_GT (t.size, 3);
        EXPECT_EQ ((unsigned char) t.bytes[0], 0xEF);
        juce::LocalisedStrings strings (juce::String::fromUTF8 (t.bytes + 3, t.size - 3), false);
        EXPECT_EQ (strings.getLanguageName(), babylon::getLanguageName (t.languageId));
        EXPECT_NE (strings.translate ("Cancel"), "Cancel");
    }
}

TEST_F (LocalisationTest, SameLanguageNotifiesNobody)
{
    auto& l = withBuiltIns();
    CountingListener listener;
    l.setLanguage (1);
    EXPECT_EQ (listener.calls, 1);
    l.setLanguage (1);
    EXPECT_EQ (listener.calls, 1);
}

TEST_F (LocalisationTest, EnglishAfterFrenchClearsTranslationsAndTellsOnce)
{
    auto& l = withBuiltIns();
    l.setLanguage (1);
    CountingListener a, b;
    l.setLanguage (0);
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);
    EXPECT_EQ (a.lastLanguage, 0);
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
}

TEST_F (LocalisationTest, UnregisteredLanguageSwitchesTranslationsOffAndIsReported)
{
    auto& l = withBuiltIns();
    l.setLanguage (1);
    CountingListener listener;
    l.setLanguage (9);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (l.getLanguage(), 9);
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
}

TEST_F (LocalisationTest, ByteOrderMarkIsSkippedOnlyWhenThereIsMore)
{
    static const char withMark[] = "\xEF\xBB\xBF\"Cancel\" = \"Weg\"\n";
    static const char withoutMark[] = "\"Cancel\" = \"Weg\"\n";
    static const char onlyMark[] = "\xEF\xBB\xBF";
    static const char twoBytes[] = "ab";

    auto& l = *Localisation::getInstance();
    l.registerLanguage (5, withMark, (int32_t) sizeof (withMark) - 1);
    l.registerLanguage (6, withoutMark, (int32_t) sizeof (withoutMark) - 1);
    l.registerLanguage (7, onlyMark, 3);
    l.registerLanguage (8, twoBytes, 2);

    l.setLanguage (5);
    EXPECT_EQ (juce::translate ("Cancel"), "Weg");
    l.setLanguage (6);
    EXPECT_EQ (juce::translate ("Cancel"), "Weg");
    l.setLanguage (7);
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    l.setLanguage (8);
    EXPECT_EQ (l.getLanguage(), 8);
}

TEST_F (LocalisationTest, LaterRegistrationOfAnIdWins)
{
    static const char first[] = "\"OK\" = \"one\"";
    static const char second[] = "\"OK\" = \"two\"";
    auto& l = *Localisation::getInstance();
    l.registerLanguage (3, first, (int32_t) sizeof (first) - 1);
    l.registerLanguage (3, second, (int32_t) sizeof (second) - 1);
    EXPECT_EQ (l.getNumLanguages(), 3);
    l.setLanguage (3);
    EXPECT_EQ (juce::translate ("OK"), "two");
}

TEST_F (LocalisationTest, SelectorListsLanguagesAndSwitches)
{
    auto& l = withBuiltIns();
    l.setLanguage (0);
    std::unique_ptr<babylon::LanguageSelector> selector (l.createLanguageSelector());
    EXPECT_EQ (selector->getName(), "LanguageSelector");
    ASSERT_EQ (selector->getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (selector->getItemId (i), i + 1);
        EXPECT_EQ (selector->getItemText (i), babylon::getLanguageName (i));
    }
    EXPECT_EQ (selector->getSelectedId(), 1);

    selector->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (l.getLanguage(), 2);

    l.setLanguage (4);
    EXPECT_EQ (selector->getSelectedId(), 5);
}

TEST_F (LocalisationTest, ListenerOutlivingTheInstanceIsSafe)
{
    auto listener = std::make_unique<CountingListener>();
    EXPECT_NE (listener->getRegisteredLocalisation(), nullptr);
    Localisation::deleteInstance();
    EXPECT_EQ (listener->getRegisteredLocalisation(), nullptr);
    listener.reset(); // must not touch the deleted instance
    EXPECT_NE (Localisation::getInstance(), nullptr);
}

TEST (LanguageNames, TableAndLimits)
{
    EXPECT_EQ (babylon::getLanguageName (0), "English");
    EXPECT_EQ (babylon::getLanguageName (1), juce::String::fromUTF8 ("Fran\xc3\xa7" "ais"));
    EXPECT_EQ (babylon::getLanguageName (8), "Svenska");
    EXPECT_EQ (babylon::getLanguageName (17), juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"));
    EXPECT_EQ (babylon::getLanguageName (18), "");
    EXPECT_EQ (babylon::getLanguageName (-1), "");
}

TEST (LanguageIdentifiers, WindowsStyleIdentifiersMap)
{
    struct Case { int32_t identifier; int32_t language; };
    const Case cases[] = {
        { 1036, 1 }, { 2052, 14 }, { 1028, 15 }, { 1049, 6 }, { 1033, 0 }, { 1031, 2 },
        { 3082, 3 }, { 1040, 4 }, { 1043, 5 }, { 1046, 7 }, { 1053, 8 }, { 1030, 9 },
        { 1055, 10 }, { 1032, 11 }, { 1038, 12 }, { 1029, 13 }, { 1042, 16 }, { 1041, 17 },
        { 0, -1 }, { 1045, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (babylon::languageFromLanguageIdentifier (c.identifier), c.language) << c.identifier;
}

TEST (LanguageIdentifiers, LocaleNamesMap)
{
    struct Case { const char* name; int32_t language; };
    const Case cases[] = {
        { "fr_FR.UTF-8", 1 }, { "de_AT", 2 }, { "es_ES.utf8", 3 }, { "it", 4 }, { "en_GB.UTF-8", 0 },
        { "zh_TW.UTF-8", 15 }, { "zh_CN.UTF-8", 14 }, { "ru_RU@euro", 6 }, { "C", -1 },
        { "POSIX", -1 }, { "", -1 }, { "pl_PL.UTF-8", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (babylon::languageFromLocaleName (c.name), c.language) << c.name;
}

TEST (LanguageIdentifiers, EnvironmentDecidesTheUserLanguage)
{
    auto keep = [] (const char* name) { const char* v = std::getenv (name); return v ? std::string (v) : std::string ("\x01"); };
    auto restore = [] (const char* name, const std::string& v) { if (v == "\x01") unsetenv (name); else setenv (name, v.c_str(), 1); };
    const auto all = keep ("LC_ALL"), messages = keep ("LC_MESSAGES"), lang = keep ("LANG");

    unsetenv ("LC_ALL");
    unsetenv ("LC_MESSAGES");
    setenv ("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ (babylon::getUserInterfaceLanguage(), 2);
    setenv ("LC_MESSAGES", "it_IT.UTF-8", 1);
    EXPECT_EQ (babylon::getUserInterfaceLanguage(), 4);
    unsetenv ("LC_MESSAGES");
    unsetenv ("LANG");
    EXPECT_EQ (babylon::getUserInterfaceLanguage(), -1);

    restore ("LC_ALL", all);
    restore ("LC_MESSAGES", messages);
    restore ("LANG", lang);
}

TEST (LanguageIdentifiers, NoInstallerLanguage)
{
    EXPECT_EQ (babylon::getInstallerLanguage ("Quorvel", "Tandro DJ Kv", "1.0"), -1);
}

TEST (LocaleFormats, DatesAndTimes)
{
    const juce::Time time (2024, 2, 15, 13, 45, 30); // 15 March 2024, 13:45:30 local
    EXPECT_TRUE (babylon::formatDate (time).isNotEmpty());
    const auto withSeconds = babylon::formatTime (time, false);
    const auto withoutSeconds = babylon::formatTime (time, true);
    EXPECT_TRUE (withSeconds.contains ("30")) << withSeconds;
    EXPECT_FALSE (withoutSeconds.contains ("30")) << withoutSeconds;
    EXPECT_TRUE (withoutSeconds.contains ("45")) << withoutSeconds;
}

TEST (LocaleFormats, TwentyFourHourFields)
{
    struct Case { const char* format; bool twentyFour; };
    const Case cases[] = { { "%H:%M:%S", true }, { "%k:%M", true }, { "%R", true }, { "%T", true },
                           { "%I:%M:%S %p", false }, { "%r", false }, { "%l:%M %p", false }, { "", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        EXPECT_EQ (babylon::isTwentyFourHourFormat (c.format), c.twentyFour);
    }
    EXPECT_TRUE (babylon::getUserTimeFormat().startsWith ("%"));
}
} // namespace
