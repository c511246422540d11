#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>

#include <lube/types/lube_PrettyBoolType.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tracks_db;

namespace
{
namespace p = tracks::property;

// A collection whose Music table holds: two songs, a video clip, a sample
// loop, a video sample and a row whose isSample and mediaType are NULL.
struct MusicViewsFixture : ::testing::Test
{
    void SetUp() override
    {
        initialise();
        collection = Collection::create (file);
        ASSERT_NE (collection, nullptr);
        auto& db = collection->getCollectionRepository()->getDatabase();
        ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, name, isSample, mediaType) VALUES "
                                 "('/m/1.wav', 'Song One', 0, 0), ('/m/2.wav', 'Song Two', 0, 0), ('/m/3.mp4', 'Clip', 0, 1), "
                                 "('/m/4.wav', 'Loop', 1, 0), ('/m/5.mp4', 'Video Loop', 1, 1), ('/m/6.wav', 'Unmarked', NULL, NULL);"));
        music = collection->getRootNode()->findChild ("Music");
        ASSERT_NE (music, nullptr);
    }

    core::Ref<stuff::Node> view (const char* name) { return music->findChild (name); }

    // The titles of the rows that the view's rows Uri resolves to, in table order.
    juce::String titlesOf (const char* name)
    {
        auto rows = stuff::RepositoryRegistry::getQueriedRows (view (name)->getRowsUri(), true);
        juce::StringArray titles;
        for (int64_t i = 0; rows != nullptr && i < rows->getSize().get(); ++i)
            titles.add (rows->getRow (lube::Index (i))->getValue (lube::Id (p::name)).getPresentationText());
        titles.sort (false);
        return titles.joinIntoString (",");
    }

    tandro::test::TempFolder folder;
    juce::File file = folder.getChildFile ("views.tandrodb");
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> music;
};
}

TEST_F (MusicViewsFixture, TheMusicNodeIsAFolderShownAsTracksOverThreeViews)
{
    EXPECT_EQ (music->getName(), "Music");
    EXPECT_EQ (music->getDisplayName(), "Tracks");
    EXPECT_TRUE (music->isFolder());
    EXPECT_EQ (music->getUri().getPath().toString(), "~");

    struct Case { const char* name; int64_t id; const char* shown; const char* path; };
    const Case cases[] = { { "AllMusic", 5, "All Music", "~/AllMusic" }, { "AllVideos", 3, "All Video", "~/AllVideos" },
                           { "AllSamples", 4, "All Samples", "~/AllSamples" } };
    music->ensureChildrenLoaded();
    ASSERT_EQ (music->getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        auto child = music->getChild (i);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getName(), c.name);
        EXPECT_EQ (child->getId().get(), (uint64_t) c.id) << c.name;
        EXPECT_EQ (child->getDisplayName(), c.shown);
        EXPECT_EQ (child->getTypeFlags(), 1024u) << c.name;
        EXPECT_FALSE (child->isFolder()) << c.name;
        EXPECT_EQ (child->getUri().getPath().toString(), c.path);
        EXPECT_EQ (child->getNumChildren(), 0) << c.name;
    }
    EXPECT_NE (dynamic_cast<AllTracksNode*> (view ("AllMusic").get()), nullptr);
    EXPECT_NE (dynamic_cast<AllVideosNode*> (view ("AllVideos").get()), nullptr);
    EXPECT_NE (dynamic_cast<AllSamplesNode*> (view ("AllSamples").get()), nullptr);
}

TEST_F (MusicViewsFixture, TheViewsShareTheMusicRowsAndNameTheirColumnValueInTheirQuery)
{
    auto rows = music->getRows();
    ASSERT_NE (dynamic_cast<CollectionTracks*> (rows.get()), nullptr);
    for (const char* name : { "AllMusic", "AllVideos", "AllSamples" })
    {
        auto child = view (name);
        EXPECT_EQ (child->getRows().get(), rows.get()) << name;
        const auto uri = child->getRowsUri();
        ASSERT_NE (uri.getQuery(), nullptr) << name;
        EXPECT_EQ (stuff::Uri::canonical (stuff::Uri (uri, nullptr)).toString(), stuff::Uri::canonical (child->getUri()).toString()) << name;
        EXPECT_EQ (stuff::RepositoryRegistry::getRows (uri).get(), rows.get()) << name;
    }
    EXPECT_NE (view ("AllMusic")->getRowsUri().toString(), view ("AllSamples")->getRowsUri().toString());
}

TEST_F (MusicViewsFixture, EachViewListsItsKindAndAnUnmarkedTrackIsASong)
{
    EXPECT_EQ (titlesOf ("AllMusic"), "Clip,Song One,Song Two,Unmarked");
    EXPECT_EQ (titlesOf ("AllSamples"), "Loop,Video Loop");
    EXPECT_EQ (titlesOf ("AllVideos"), "Clip,Video Loop");

    // Marked as a sample in the browser: it leaves "All Music" for "All Samples" at once.
    auto rows = music->getRows();
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        if (auto row = rows->getRow (lube::Index (i)); row->getValue (lube::Id (p::name)).getPresentationText() == "Unmarked")
        {
            lube::Value yes;
            yes.set<lube::PrettyBoolType> (true);
            ASSERT_TRUE (row->setValue (lube::Id (p::isSample), yes));
        }
    EXPECT_EQ (titlesOf ("AllMusic"), "Clip,Song One,Song Two");
    EXPECT_EQ (titlesOf ("AllSamples"), "Loop,Unmarked,Video Loop");
}

TEST_F (MusicViewsFixture, WithATranslationTheMusicNodeShowsItButKeepsItsName)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Tracks\" = \"Titel\"\n\"All Samples\" = \"Alle Samples\"\n", false));
    EXPECT_EQ (music->getDisplayName(), "Titel");
    EXPECT_EQ (view ("AllSamples")->getDisplayName(), "Alle Samples");
    EXPECT_EQ (music->getName(), "Music");
    EXPECT_EQ (view ("AllSamples")->getUri().getPath().toString(), "~/AllSamples");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
