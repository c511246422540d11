#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_DefaultSmartlists.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_SpecificTracksHeader.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <settings/settings_SettingsFile.h>
#include <stuff/stuff_ColumnKinds.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_SpecificTracksEditors.h>

#include "CollectionHome.h"
#include "GuiTestSupport.h"
#include "TestDeck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace p = tracks::property;

/** The modules started over a private home; the collection file lies in it. */
class MusicViewsHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stuff::registerColumnKinds();
        tracks::registerTrackPropertyNames();
        tracks::registerCollectionTrackPropertyNames();
    }
    void TearDown() override { juce::LocalisedStrings::setCurrentMappings (nullptr); }

    /** The names and stored rules of the smart playlists, in row order, one a line. */
    juce::String smartlists (tracks_db::Collection& collection)
    {
        auto& db = collection.getCollectionRepository()->getDatabase();
        sqlite_wrapper::Statement s (db, "SELECT 0, name, CAST(rules AS TEXT) FROM SmartPlaylists WHERE folder = 0 ORDER BY id;");
        juce::StringArray out;
        if (db.prepare (s))
            while (s.step() && s.hasRow())
            {
                const auto name = s.columnText();
                out.add (name + "=" + s.columnText());
            }
        return out.joinIntoString ("\n");
    }

    gorvi_test::CollectionHome home;
    juce::File file = home.getChildFile ("Music/Quorvel/collection.tandrodb");
};

// The rules as the rule editor writes them back: "is" on a text is quoted,
// "is not defined" bare.
const char* const storedDefaults[] = {
    "Top 50 Best Rated=ALL;ON;ON;ratingDesc;ON;50;LTR;",
    "115-135 BPM=ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;",
    "Low Quality=ANY;ON;OFF;titleAsc;OFF;25;LTR;quality,9,BG,UN;quality,9,PO,UN;",
    "Top 50 Most Played=ALL;ON;ON;playCountDesc;ON;50;LTR;",
    "Recently Played=ALL;ON;ON;lastPlayedDesc;ON;50;LTR;",
    "Recently Added=ALL;ON;ON;importDateDesc;ON;50;LTR;",
    "No Artwork=ALL;ON;OFF;titleAsc;OFF;25;LTR;artwork,28,,;",
    "Not Analyzed=ANY;ON;OFF;titleAsc;OFF;25;LTR;analysisStatus,9,\"MI\",\"MI\";analysisStatus,9,\"CR\",\"MI\";",
};

juce::String storedDefaultsWithout (const juce::String& name)
{
    juce::StringArray out;
    for (const auto* line : storedDefaults)
        if (! juce::String (line).startsWith (name + "="))
            out.add (line);
    return out.joinIntoString ("\n");
}
} // namespace

TEST_F (MusicViewsHome, ANewCollectionGetsTheEightDefaultsInOrderAndAnOpenedOneNone)
{
    {
        auto collection = tracks_db::Collection::create (file);
        ASSERT_NE (collection, nullptr);
        ASSERT_TRUE (collection->getCollectionRepository()->isNewDatabase());
        gorvi::createDefaultSmartlists (collection->getDatabaseKey());
        EXPECT_EQ (smartlists (*collection), storedDefaultsWithout ({}));
        // The stored text reads back as the same rules.
        int count = 0;
        const auto* defaults = gorvi::getDefaultSmartlists (count);
        ASSERT_EQ (count, 8);
        EXPECT_STREQ (defaults[1].rules, "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;");
        collection->close();
    }
    // Opened again, even with the folder emptied, nothing is added.
    {
        auto collection = tracks_db::Collection::create (file);
        ASSERT_NE (collection, nullptr);
        ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute ("DELETE FROM SmartPlaylists;"));
        gorvi::createDefaultSmartlists (collection->getDatabaseKey());
        EXPECT_EQ (smartlists (*collection), "");
    }
    // A key naming no open collection does nothing.
    gorvi::createDefaultSmartlists (tracks_db::databaseTracksKey (home.getChildFile ("none.tandrodb").getFullPathName()));
    EXPECT_FALSE (home.getChildFile ("none.tandrodb").exists());
}

TEST_F (MusicViewsHome, TheDefaultsTakeTheCurrentLanguageAndAFailedInsertStopsNoOther)
{
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Test\n\"Recently Added\" = \"Neu dazu\"\n\"No Artwork\" = \"Ohne Bild\"\n", false));
    auto collection = tracks_db::Collection::create (file);
    ASSERT_NE (collection, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();
    ASSERT_TRUE (db.execute ("CREATE TEMP TRIGGER refuseOne BEFORE INSERT ON SmartPlaylists WHEN NEW.name = 'Low Quality' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    gorvi::createDefaultSmartlists (collection->getDatabaseKey());
    const auto expected = storedDefaultsWithout ("Low Quality").replace ("Recently Added=", "Neu dazu=").replace ("No Artwork=", "Ohne Bild=");
    EXPECT_EQ (smartlists (*collection), expected);
}

//==============================================================================
namespace
{
/** The panel over a collection of four songs (one with neither kind nor
    media type stored), a clip and twelve samples, three of them loops. */
class MusicViewsPanel : public MusicViewsHome
{
protected:
    void SetUp() override
    {
        MusicViewsHome::SetUp();
        {
            tracks_db::CollectionDatabase db;
            bool isNew = false;
            ASSERT_TRUE (tracks_db::openCollectionDatabase (db, file, isNew));
            juce::String sql ("INSERT INTO Music (fullpath, name, isSample, mediaType) VALUES "
                              "('/m/s1.wav', 'Song 1', 0, 0), ('/m/s2.wav', 'Song 2', 0, 0), ('/m/s3.wav', 'Song 3', 0, 0), "
                              "('/m/s4.wav', 'Song 4', NULL, NULL), ('/m/c.mp4', 'Clip', 0, 1)");
            for (int i = 0; i < 12; ++i)
                sql << ", ('/m/h" << i << ".wav', '" << (i < 3 ? "Loop " : "Hit ") << i << "', 1, " << (i == 11 ? 1 : 0) << ")";
            ASSERT_TRUE (db.execute (sql + ";"));
        }
        settingsFile = std::make_unique<settings::SettingsFile> (options, home.getChildFile ("s.settings"));
        gorvi::registerSettingsProviders (*settingsFile);
        settingsFile->loadStage (false, false);
        settingsFile->loadStage (true, true);
        panel = std::make_unique<gorvi::CollectionComponent> (decks, settingsFile.get());
        panel->setSize (1000, 500);
        window = std::make_unique<tandro::test::TestWindow> (*panel);
        panel->collectionInput.connect (&druvo::getCollectionPort(), false);
        druvo::getCollectionPort().setReference (tracks_db::Collection::create (file));
        settle();
        ASSERT_NE (panel->getCollection(), nullptr);
        music = panel->getCollection()->getRootNode()->findChild ("Music");
        ASSERT_NE (music, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        panel.reset();
        druvo::getCollectionPort().setReference (nullptr);
        settingsFile.reset();
        MusicViewsHome::TearDown();
    }
    void settle() { tandro::test::runPendingMessages (4); }

    /** Browses the node: its title, once the table has settled. */
    juce::String show (stuff::Node& node)
    {
        auto* browser = panel->getNodeDock().browserOutput.getPointer();
        if (browser == nullptr || ! browser->cd (node.getUri()))
            return "<not browsed>";
        settle();
        return title();
    }
    juce::String title()
    {
        auto* header = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
        return header != nullptr ? header->getTitle() : "<no tracks header>";
    }
    void search (const juce::String& text)
    {
        auto* header = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
        ASSERT_NE (header, nullptr);
        header->getSearchField().getTextBox().setText (text, true);
        auto& table = panel->getTrackListEditor().getTable();
        const auto before = title();
        for (int i = 0; i < 100 && title() == before; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::ignoreUnused (table);
    }
    juce::String shownTitles()
    {
        auto& table = panel->getTrackListEditor().getTable();
        juce::StringArray titles;
        for (int i = 0; table.getTable() != nullptr && i < table.getNumRows(); ++i)
            titles.add (table.getTable()->getValue (lube::Index (i), lube::Id (p::name)).getPresentationText());
        titles.sort (true);
        return titles.joinIntoString (",");
    }

    settings::CmdLineOptions options;
    std::unique_ptr<settings::SettingsFile> settingsFile;
    gorvi_test::TestDecks decks;
    std::unique_ptr<gorvi::CollectionComponent> panel;
    std::unique_ptr<tandro::test::TestWindow> window;
    core::Ref<stuff::Node> music;
};
} // namespace

TEST_F (MusicViewsPanel, EachViewShowsItsKindThroughTheSharedEditorUnderItsCounts)
{
    struct Case { const char* node; const char* title; const char* rows; bool samplesEditor; };
    const Case cases[] = {
        { "AllMusic", "All Music (4 tracks)", "Song 1,Song 2,Song 3,Song 4", true },
        { "AllVideos", "All Video (one track)", "Clip", false },
        { "AllSamples", "All Samples (12 samples)", "Hit 10,Hit 11,Hit 3,Hit 4,Hit 5,Hit 6,Hit 7,Hit 8,Hit 9,Loop 0,Loop 1,Loop 2", true },
    };
    for (const auto& c : cases)
    {
        auto node = music->findChild (c.node);
        ASSERT_NE (node, nullptr) << c.node;
        EXPECT_EQ (show (*node), c.title);
        EXPECT_EQ (shownTitles(), c.rows) << c.node;
        auto* content = panel->getRepositoryEditor().getContentEditor();
        if (c.samplesEditor)
            EXPECT_NE (dynamic_cast<tracks_db::AllSamplesContentEditor*> (content), nullptr) << c.node;
        else
            EXPECT_NE (dynamic_cast<tracks_db::AllVideosContentEditor*> (content), nullptr) << c.node;
        EXPECT_EQ (panel->getTrackListEditor().getParentComponent(), content) << c.node;
        EXPECT_NE (dynamic_cast<tracks_db::SpecificTracksHeaderComponent*> (panel->getRepositoryEditor().getHeader()), nullptr);
        EXPECT_EQ (panel->getTrackListEditor().getProfile(), "Music");
    }

    // The search narrows the samples: 3 of the 12 shown, then none.
    search ("loop");
    EXPECT_EQ (title(), "All Samples (12 samples, 3 displayed samples)");
    search ("nothing like it");
    EXPECT_EQ (title(), "All Samples (12 samples, no displayed samples)");
    search ({});

    // In another language the title follows at once.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Test\n\"All Samples\" = \"Alle Samples\"\n\"%q samples\" = \"%q Klaenge\"\n", false));
    EXPECT_EQ (title(), "Alle Samples (12 Klaenge)");
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    // The Music node itself: every row, its stages off, titled by the tracks header.
    EXPECT_EQ (show (*music), "Tracks (17 tracks)");
    EXPECT_EQ (panel->getRepositoryEditor().getContentEditor(), &panel->getTrackListEditor());
    EXPECT_FALSE (panel->getTrackListEditor().getFilterPipeline().areColumnFiltersOn());
    EXPECT_EQ (dynamic_cast<tracks_db::SpecificTracksHeaderComponent*> (panel->getRepositoryEditor().getHeader()), nullptr);
}

TEST_F (MusicViewsPanel, TheViewsEditorsAndHeaderRefuseOtherNodes)
{
    auto& shared = panel->getTrackListEditor();
    tracks_db::AllSamplesContentEditor samples (shared, shared.getFilterPipeline());
    tracks_db::AllVideosContentEditor videos (shared, shared.getFilterPipeline());
    tracks_db::SpecificTracksHeaderComponent header;
    auto root = panel->getCollection()->getRootNode();
    auto playlists = root->findChild ("Playlists");
    auto history = root->findChild ("History");
    ASSERT_NE (playlists, nullptr);
    ASSERT_NE (history, nullptr);

    EXPECT_FALSE (samples.setNode (music->findChild ("AllVideos").get()));
    EXPECT_FALSE (videos.setNode (music->findChild ("AllSamples").get()));
    for (auto* node : { music.get(), playlists.get(), history.get(), static_cast<stuff::Node*> (nullptr) })
    {
        EXPECT_FALSE (samples.setNode (node));
        EXPECT_FALSE (videos.setNode (node));
        EXPECT_FALSE (header.setNode (panel->getRepositoryEditor(), node));
    }
    EXPECT_FALSE (shared.getFilterPipeline().areColumnFiltersOn());
    EXPECT_EQ (header.getTitle(), "");
}

TEST (SpecificTracksHeader, TitlesCountSamplesOrTracksInPlainDigits)
{
    struct Case { bool samples; int64_t total, shown; const char* title; };
    const Case cases[] = {
        { true, 12, 3, "All Samples (12 samples, 3 displayed samples)" },
        { true, 1, 1, "All Samples (one sample)" },
        { true, 5, 1, "All Samples (5 samples, one displayed sample)" },
        { false, 1, 1, "All Samples (one track)" },
        { false, 4, 0, "All Samples (4 tracks, no displayed tracks)" },
        { false, 12345, 1234, "All Samples (12345 tracks, 1234 displayed tracks)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tracks_db::SpecificTracksHeaderComponent::titleFor ("All Samples", c.samples, c.total, c.shown), c.title);
}
