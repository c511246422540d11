#include <program/program_IntPairPropertyValue.h>
#include <program/program_ProgramSettings.h>
#include <program/program_UpdateNotifier.h>
#include <settings/settings_SettingsFile.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace program;

namespace
{
struct SettingsFixture
{
    SettingsFixture (bool startMaximised = false)
    {
        options.startMaximised = startMaximised;
        file = std::make_unique<settings::SettingsFile> (overrides, temp.getChildFile ("Tandro DJ Kv.settings"));
        ProgramSettingsProvider provider (options, Version (2, 1, 0, "Beta2"));
        file->addProvider (provider);
        file->loadStage (false, false);
        file->loadStage (true, true);
    }

    tandro::test::TempFolder temp;
    settings::CmdLineOptions overrides;
    skarn::WindowOptions options;
    std::unique_ptr<settings::SettingsFile> file;
};
}

TEST (ProgramSettings, KeysAndDefaults)
{
    for (bool maximised : { false, true })
    {
        SettingsFixture f (maximised);
        ProgramSettings s (*f.file);
        const char* keys[] = { "mainWindowKioskMode", "mainWindowMaximized", "mainWindowPosition", "mainWindowSize",
                               "forgottenUpdatesVersion", "programVersion", "updateCheckUrl" };
        for (int id = 0; id < ProgramSettings::numSettings; ++id)
        {
            EXPECT_TRUE (f.file->hasSetting (id));
            EXPECT_STREQ (ProgramSettings::getKey (id), keys[id]);
        }
        EXPECT_FALSE (s.getBool (ProgramSettings::mainWindowKioskMode));
        EXPECT_EQ (s.getBool (ProgramSettings::mainWindowMaximized), maximised);
        EXPECT_EQ (s.getPair (ProgramSettings::mainWindowPosition), juce::Point<int> (100, 100));
        EXPECT_EQ (s.getPair (ProgramSettings::mainWindowSize), juce::Point<int> (1280, 720));
        EXPECT_TRUE (s.getStrings (ProgramSettings::forgottenUpdatesVersion).isEmpty());
        EXPECT_EQ (s.getString (ProgramSettings::programVersion), "2.1.0");   // no channel part
        EXPECT_TRUE (s.getString (ProgramSettings::updateCheckUrl).isEmpty());
    }
}

TEST (ProgramSettings, WrittenAndReadBack)
{
    tandro::test::TempFolder temp;
    const auto path = temp.getChildFile ("p.settings");
    settings::CmdLineOptions overrides;
    {
        settings::SettingsFile file (overrides, path);
        ProgramSettingsProvider provider ({}, Version (2, 3, 0, "Release"));
        file.addProvider (provider);
        file.loadStage (false, false);
        file.loadStage (true, true);
        ProgramSettings s (file);
        s.setPair (ProgramSettings::mainWindowPosition, { -20, 35 });
        s.setPair (ProgramSettings::mainWindowSize, { 1500, 900 });
        s.setBool (ProgramSettings::mainWindowKioskMode, true);
        s.setStrings (ProgramSettings::forgottenUpdatesVersion, { "A2.4.0.3", "B 1.0.0.3" });
        ASSERT_TRUE (file.save().wasOk());
    }
    const auto xml = juce::parseXML (path);
    ASSERT_NE (xml, nullptr);
    auto stored = [&xml] (const char* key)
    {
        for (auto* e : xml->getChildIterator())
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
        return juce::String ("<missing>");
    };
    EXPECT_EQ (stored ("mainWindowPosition"), "-20 35");
    EXPECT_EQ (stored ("mainWindowSize"), "1500 900");
    EXPECT_EQ (stored ("mainWindowKioskMode"), "1");
    EXPECT_EQ (stored ("programVersion"), "2.3.0");

    settings::SettingsFile again (overrides, path);
    ProgramSettingsProvider provider ({}, Version (2, 3, 0, "Release"));
    again.addProvider (provider);
    again.loadStage (false, false);
    ProgramSettings s (again);
    EXPECT_EQ (s.getPair (ProgramSettings::mainWindowPosition), juce::Point<int> (-20, 35));
    EXPECT_EQ (s.getStrings (ProgramSettings::forgottenUpdatesVersion), juce::StringArray ({ "A2.4.0.3", "B 1.0.0.3" }));
    EXPECT_TRUE (s.getBool (ProgramSettings::mainWindowKioskMode));
}

TEST (IntPairPropertyValue, TextForm)
{
    IntPairPropertyValue pair (3, -4);
    EXPECT_EQ (pair.toString(), "3 -4");
    EXPECT_EQ (pair.getTypeName(), "IntPair");
    for (const char* bad : { "", "1", "1 2 3", "a b", "1 x", "99999999999 1" })
    {
        pair.fromString (bad);
        EXPECT_EQ (pair.toString(), "3 -4") << bad;
    }
    pair.fromString ("640 480");
    EXPECT_EQ (pair.first, 640);
    EXPECT_EQ (pair.second, 480);
    std::unique_ptr<settings::CustomPropertyValue> copy (pair.clone());
    EXPECT_TRUE (copy->isSameType (pair));
    EXPECT_EQ (copy->toString(), "640 480");
}

TEST (ProgramSettings, ForgottenOffersGoToTheSetting)
{
    SettingsFixture f;
    UpdateNotifier notifier (f.file.get());
    notifier.setEndpoint ("http://127.0.0.1:1/request.php");
    EXPECT_FALSE (notifier.isOfferForgotten ("2.4.0.1.2"));
    notifier.forgetOffer ("2.4.0.1.2");   // the notifier's id is empty here: the key is the version alone
    EXPECT_TRUE (notifier.isOfferForgotten ("2.4.0.1.2"));
    EXPECT_EQ (ProgramSettings (*f.file).getStrings (ProgramSettings::forgottenUpdatesVersion),
               juce::StringArray ("2.4.0.1.2"));
}
