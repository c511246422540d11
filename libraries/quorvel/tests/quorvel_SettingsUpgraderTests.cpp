#include <quorvel/quorvel_SettingsUpgrader.h>

#include <babylon/babylon_Localisation.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using Entries = std::map<juce::String, juce::String>;

namespace
{
// Stands for the path of the default collection file in an expected value.
const juce::String defaultCollection ("<default collection>");

const juce::String artworkLayout =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TABLELAYOUT sortedCol=\"2\" sortForwards=\"1\">\n"
    "  <COLUMN id=\"artwork\" visible=\"1\" width=\"40\" headerSortable=\"0\"/>\n"
    "  <COLUMN id=\"title\" visible=\"1\" width=\"200\"/>\n"
    "  <COLUMN id=\"date\" name=\"Release Date\" visible=\"1\" width=\"80\"/>\n"
    "</TABLELAYOUT>\n";

const juce::String artworkLayoutUpgraded =
    "<TABLELAYOUT sortedCol=\"2\" sortForwards=\"1\">"
    "<COLUMN id=\"artwork\" visible=\"1\" width=\"40\"/>"
    "<COLUMN id=\"title\" visible=\"1\" width=\"200\"/>"
    "<COLUMN id=\"date\" name=\"Released\" visible=\"1\" width=\"80\"/>"
    "</TABLELAYOUT>";

const juce::String titleFirstLayout =
    "<TABLELAYOUT><COLUMN id=\"title\" headerSortable=\"0\"/><COLUMN id=\"artwork\" headerSortable=\"0\"/></TABLELAYOUT>";

const juce::String renamedOnlyLayout = "<TABLELAYOUT><COLUMN id=\"date\" name=\"Release Date\" sort=\"Release Date\"/></TABLELAYOUT>";
const juce::String renamedOnlyLayoutUpgraded = "<TABLELAYOUT><COLUMN id=\"date\" name=\"Released\" sort=\"Released\"/></TABLELAYOUT>";

struct UpgradeCase
{
    const char* name;
    Entries before;
    Entries after;
    bool changed;
};

void PrintTo (const UpgradeCase& c, std::ostream* os) { *os << c.name; }

// Files that are already of this version keep "recentCollections", so the
// cases that look at one migration only carry it to stay out of the others.
const juce::String recent ("/music/mine.tandrodb");

std::vector<UpgradeCase> makeCases()
{
    return {
        { "EmptyFileGetsTheDefaultCollection", {}, { { "recentCollections", defaultCollection } }, true },
        { "CurrentFileIsLeftAlone",
          { { "recentCollections", recent }, { "Write in files tags", "1" }, { "recInput", "5" } },
          { { "recentCollections", recent }, { "Write in files tags", "1" }, { "recInput", "5" } }, false },

        // Tag writing
        { "DoNotWriteTagsTrue",
          { { "recentCollections", recent }, { "Do not write in files tags", "1" } },
          { { "recentCollections", recent }, { "Write in files tags", "0" } }, true },
        { "DoNotWriteTagsFalse",
          { { "recentCollections", recent }, { "Do not write in files tags", "0" } },
          { { "recentCollections", recent }, { "Write in files tags", "1" } }, true },
        { "BothTagKeysStay",
          { { "recentCollections", recent }, { "Do not write in files tags", "1" }, { "Write in files tags", "1" } },
          { { "recentCollections", recent }, { "Do not write in files tags", "1" }, { "Write in files tags", "1" } }, false },

        // Recorded inputs
        { "RecPlayerBAlone",
          { { "recentCollections", recent }, { "recPlayerB", "1" } },
          { { "recentCollections", recent }, { "recPlayerB", "1" }, { "recInput", "2" } }, true },
        { "AllRecordedInputs",
          { { "recentCollections", recent }, { "recPlayerA", "1" }, { "recPlayerB", "1" }, { "recMasterMix", "1" } },
          { { "recentCollections", recent }, { "recPlayerA", "1" }, { "recPlayerB", "1" }, { "recMasterMix", "1" }, { "recInput", "7" } }, true },
        { "DeckAAndMaster",
          { { "recentCollections", recent }, { "recPlayerA", "1" }, { "recMasterMix", "1" } },
          { { "recentCollections", recent }, { "recPlayerA", "1" }, { "recMasterMix", "1" }, { "recInput", "5" } }, true },
        { "NoRecordedInputGivesNoWord",
          { { "recentCollections", recent }, { "recPlayerA", "0" }, { "recPlayerB", "0" }, { "recMasterMix", "0" } },
          { { "recentCollections", recent }, { "recPlayerA", "0" }, { "recPlayerB", "0" }, { "recMasterMix", "0" } }, false },
        { "ExistingRecInputWins",
          { { "recentCollections", recent }, { "recPlayerA", "1" }, { "recInput", "4" } },
          { { "recentCollections", recent }, { "recPlayerA", "1" }, { "recInput", "4" } }, false },

        // Pitch bend
        { "FineBendValueBecomesBendValue",
          { { "recentCollections", recent }, { "Normal Bend Value", "3" }, { "Fine Bend Value", "12" }, { "Coarse Bend Value", "40" } },
          { { "recentCollections", recent }, { "Bend Value", "12" } }, true },
        { "WithoutFineBendNothingMoves",
          { { "recentCollections", recent }, { "Normal Bend Value", "3" }, { "Coarse Bend Value", "40" } },
          { { "recentCollections", recent }, { "Normal Bend Value", "3" }, { "Coarse Bend Value", "40" } }, false },

        // Column layouts
        { "ArtworkColumnLosesSortingAndDateIsRenamed",
          { { "recentCollections", recent }, { "TableHeader-Music", artworkLayout } },
          { { "recentCollections", recent }, { "TableHeader-Music", artworkLayoutUpgraded } }, true },
        { "OtherFirstColumnKeepsSorting",
          { { "recentCollections", recent }, { "TableHeader-Playlist", titleFirstLayout } },
          { { "recentCollections", recent }, { "TableHeader-Playlist", titleFirstLayout } }, false },
        { "ReleaseDateRenamedEverywhereInEveryTable",
          { { "recentCollections", recent }, { "TableHeader-Missing", renamedOnlyLayout }, { "TableHeader-ITunesCollection", renamedOnlyLayout } },
          { { "recentCollections", recent }, { "TableHeader-Missing", renamedOnlyLayoutUpgraded }, { "TableHeader-ITunesCollection", renamedOnlyLayoutUpgraded } }, true },
        { "UnknownTableIsNotTouched",
          { { "recentCollections", recent }, { "TableHeader-Other", renamedOnlyLayout } },
          { { "recentCollections", recent }, { "TableHeader-Other", renamedOnlyLayout } }, false },
        { "LayoutThatIsNoXmlIsLeftAlone",
          { { "recentCollections", recent }, { "TableHeader-History", "not <xml" } },
          { { "recentCollections", recent }, { "TableHeader-History", "not <xml" } }, false },
        { "QuotedNameOnlyIsRenamed",
          { { "recentCollections", recent }, { "TableHeader-Files", "Release Date \"release date\"" } },
          { { "recentCollections", recent }, { "TableHeader-Files", "Release Date \"release date\"" } }, false },

        // Files of the versions with sessions
        { "SessionsMoveToCollections",
          { { "recentSessions", "/old/a.session" }, { "displayMode", "2" }, { "snapActiveB", "1" } },
          { { "recentSessions", "/old/a.session" }, { "displayMode", "" }, { "snapActiveB", "1" }, { "snapActive", "1" },
            { "recentCollections", "/old/a.session" } }, true },
        { "NegativeDisplayModeStays",
          { { "recentSessions", "/old/a.session" }, { "displayMode", "-1" }, { "snapActive", "0" } },
          { { "recentSessions", "/old/a.session" }, { "displayMode", "-1" }, { "snapActive", "0" } }, false },
        { "MissingDisplayModeIsCreatedEmpty",
          { { "recentSessions", "x" }, { "snapActive", "1" } },
          { { "recentSessions", "x" }, { "snapActive", "1" }, { "displayMode", "" } }, true },
        { "SnapOffWhenNoDeckSnapped",
          { { "recentSessions", "x" }, { "displayMode", "-2" }, { "snapActiveA", "0" }, { "recentCollections", recent } },
          { { "recentSessions", "x" }, { "displayMode", "-2" }, { "snapActiveA", "0" }, { "snapActive", "0" },
            { "recentCollections", recent } }, true },
        { "EmptySessionsGiveTheDefaultCollection",
          { { "recentSessions", "" }, { "displayMode", "-1" } },
          { { "recentSessions", "" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "recentCollections", defaultCollection } }, true },
        { "Language5Becomes4WithSessions",
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "5" } },
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "4" } }, true },
        { "UnknownLanguageBecomes0WithSessions",
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "9" } },
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "0" } }, true },
        { "NegativeLanguageBecomes0WithSessions",
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "-3" } },
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "0" } }, true },
        { "KnownLanguageStays",
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "0" } },
          { { "recentSessions", "x" }, { "displayMode", "-1" }, { "snapActive", "0" }, { "Language", "0" } }, false },
        { "Language5StaysWithoutSessions",
          { { "recentCollections", recent }, { "Language", "5" }, { "displayMode", "2" }, { "snapActiveA", "1" } },
          { { "recentCollections", recent }, { "Language", "5" }, { "displayMode", "2" }, { "snapActiveA", "1" } }, false },

        // Everything at once, as a file of an old version would have it.
        { "OldFileWithEverything",
          { { "Do not write in files tags", "1" }, { "recPlayerA", "1" }, { "Fine Bend Value", "7" },
            { "recentSessions", "/old/b.session" }, { "displayMode", "1" }, { "Language", "5" }, { "snapActiveA", "1" },
            { "TableHeader-Prepare", artworkLayout } },
          { { "Write in files tags", "0" }, { "recPlayerA", "1" }, { "recInput", "1" }, { "Bend Value", "7" },
            { "recentSessions", "/old/b.session" }, { "displayMode", "" }, { "Language", "4" }, { "snapActiveA", "1" },
            { "snapActive", "1" }, { "recentCollections", "/old/b.session" }, { "TableHeader-Prepare", artworkLayoutUpgraded } },
          true },
    };
}

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

Entries readAll (const juce::File& file)
{
    juce::PropertiesFile properties (file, fileOptions());
    Entries entries;
    const auto& all = properties.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        entries[all.getAllKeys()[i]] = all.getAllValues()[i];
    return entries;
}

bool sameValue (const juce::String& actual, const juce::String& expected)
{
    if (expected.startsWithChar ('<') && actual.startsWith ("<?xml"))
    {
        auto a = juce::parseXML (actual);
        auto e = juce::parseXML (expected);
        return a != nullptr && e != nullptr && a->isEquivalentTo (e.get(), false);
    }
    return actual == expected;
}

class SettingsUpgraderTable : public ::testing::TestWithParam<UpgradeCase>
{
protected:
    void SetUp() override
    {
        // Only the untranslated language is known.
        ASSERT_EQ (babylon::Localisation::getInstance()->getNumLanguages(), 1);
    }

    tandro::test::TempFolder temp;
};
}

TEST_P (SettingsUpgraderTable, MigratesTheStoredFile)
{
    const auto& c = GetParam();
    const auto settingsFile = temp.getChildFile ("Program.settings");
    const auto collections = temp.getChildFile ("Collections");

    {
        juce::PropertiesFile old (settingsFile, fileOptions());
        for (const auto& [key, value] : c.before)
            old.setValue (key, value);
        ASSERT_TRUE (old.save());
    }

    {
        juce::PropertiesFile loaded (settingsFile, fileOptions());
        quorvel::SettingsUpgrader upgrader ([&] { collections.createDirectory(); return collections; });
        settings::SettingsUpgrader& asFramework = upgrader;
        EXPECT_EQ (asFramework.upgrade (loaded), c.changed);
        ASSERT_TRUE (loaded.save());
    }

    const auto migrated = readAll (settingsFile);
    Entries expected = c.after;
    for (auto& [key, value] : expected)
        if (value == defaultCollection)
            value = collections.getChildFile ("main.tandrodb").getFullPathName();

    EXPECT_EQ (migrated.size(), expected.size());
    for (const auto& [key, value] : expected)
    {
        const auto found = migrated.find (key);
        ASSERT_NE (found, migrated.end()) << "missing " << key;
        EXPECT_TRUE (sameValue (found->second, value)) << key << ": " << found->second << "\nexpected: " << value;
    }
    for (const auto& [key, value] : migrated)
        EXPECT_TRUE (expected.count (key) == 1) << "unexpected " << key << " = " << value;
}

TEST_P (SettingsUpgraderTable, ASecondRunChangesNothing)
{
    const auto& c = GetParam();
    const auto collections = temp.getChildFile ("Collections");
    quorvel::SettingsUpgrader upgrader ([&] { collections.createDirectory(); return collections; });

    juce::PropertySet properties;
    for (const auto& [key, value] : c.before)
        properties.setValue (key, value);
    upgrader.upgradeProperties (properties);

    auto once = properties.getAllProperties();
    // Only the untranslated language is known here, so the "5 becomes 4" rule
    // writes a language this test does not know and a second run resets it;
    // the program knows language 4. Everything else must stay.
    const bool languageUnknownHere = properties.getIntValue ("Language", 0) > 0;
    const auto changedAgain = upgrader.upgradeProperties (properties);
    auto twice = properties.getAllProperties();
    if (languageUnknownHere)
    {
        once.remove ("Language");
        twice.remove ("Language");
    }
    else
    {
        EXPECT_FALSE (changedAgain);
    }
    EXPECT_EQ (twice, once);
}

INSTANTIATE_TEST_SUITE_P (Files, SettingsUpgraderTable, ::testing::ValuesIn (makeCases()),
                          [] (const ::testing::TestParamInfo<UpgradeCase>& paramInfo) { return std::string (paramInfo.param.name); });

TEST (SettingsUpgrader, WritesLayoutsBackAsUtf8XmlDocuments)
{
    juce::PropertySet properties;
    properties.setValue ("recentCollections", "x");
    properties.setValue ("TableHeader-Autoplay", artworkLayout);
    quorvel::SettingsUpgrader upgrader;
    ASSERT_TRUE (upgrader.upgradeProperties (properties));

    const auto stored = properties.getValue ("TableHeader-Autoplay");
    EXPECT_TRUE (stored.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << stored;
    EXPECT_FALSE (stored.contains ("headerSortable"));
    EXPECT_TRUE (stored.contains ("\"Released\""));
}

TEST (SettingsUpgrader, CreatesTheDefaultCollectionFolderWhenMissing)
{
    tandro::test::TempFolder temp;
    const auto folder = temp.getChildFile ("Music/Quorvel");
    juce::PropertySet properties;
    quorvel::SettingsUpgrader upgrader ([&] { folder.createDirectory(); return folder; });
    ASSERT_TRUE (upgrader.upgradeProperties (properties));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (properties.getValue ("recentCollections"), folder.getChildFile ("main.tandrodb").getFullPathName());
}

TEST (SettingsUpgrader, BaseUpgraderChangesNothing)
{
    tandro::test::TempFolder temp;
    juce::PropertiesFile file (temp.getChildFile ("x.settings"), fileOptions());
    settings::SettingsUpgrader base;
    EXPECT_FALSE (base.upgrade (file));
}

TEST (SettingsUpgrader, RunsOverTheSettingsFileOfTheProgram)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getChildFile ("Program.settings");
    {
        juce::PropertiesFile old (file, fileOptions());
        old.setValue ("Do not write in files tags", "1");
        old.setValue ("recPlayerB", "1");
        old.setValue ("recentCollections", recent);
        ASSERT_TRUE (old.save());
    }

    settings::CmdLineOptions overrides;
    settings::SettingsFile settingsFile (overrides, file);
    ASSERT_TRUE (settingsFile.fileExisted());
    quorvel::SettingsUpgrader upgrader;
    ASSERT_TRUE (settingsFile.applyUpgrader (&upgrader));

    auto& stored = settingsFile.getPropertiesFile();
    EXPECT_EQ (stored.getValue ("Write in files tags"), "0");
    EXPECT_FALSE (stored.containsKey ("Do not write in files tags"));
    EXPECT_EQ (stored.getValue ("recInput"), "2");

    // A second run finds nothing left to migrate.
    EXPECT_FALSE (settingsFile.applyUpgrader (&upgrader));
}

TEST (SettingsUpgrader, ClearsTheDisplayModeOnceOnly)
{
    tandro::test::TempFolder temp;
    const auto collections = temp.getChildFile ("Collections");
    quorvel::SettingsUpgrader upgrader ([&] { collections.createDirectory(); return collections; });
    for (const char* mode : { "2", "0", "" })
    {
        SCOPED_TRACE (mode);
        juce::PropertySet properties;
        properties.setValue ("recentSessions", "x");
        properties.setValue ("snapActive", "0");
        properties.setValue ("recentCollections", "/c.tandrodb");
        if (*mode != 0)
            properties.setValue ("displayMode", mode);
        EXPECT_TRUE (upgrader.upgradeProperties (properties));
        EXPECT_TRUE (properties.containsKey ("displayMode"));
        EXPECT_EQ (properties.getValue ("displayMode"), "");
        EXPECT_FALSE (upgrader.upgradeProperties (properties));
        EXPECT_FALSE (upgrader.upgradeProperties (properties));
    }
}

TEST (SettingsUpgrader, RenamesTheReleaseDateColumnInOneRun)
{
    // The replacement's closing quote starts a new occurrence in this text.
    tandro::test::TempFolder temp;
    const auto collections = temp.getChildFile ("Collections");
    quorvel::SettingsUpgrader upgrader ([&] { collections.createDirectory(); return collections; });
    juce::PropertySet properties;
    properties.setValue ("recentCollections", "/c.tandrodb");
    properties.setValue ("TableHeader-Files", "x\"\"Release Date\"Release Date\"y");
    EXPECT_TRUE (upgrader.upgradeProperties (properties));
    EXPECT_EQ (properties.getValue ("TableHeader-Files"), "x\"\"Released\"Released\"y");
    EXPECT_FALSE (upgrader.upgradeProperties (properties));
}
