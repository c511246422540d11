#include "TracksTestItems.h"

#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_ColumnKinds.h>
#include <tracks/tracks_Tracks.h>
#include <tracks/tracks_TracksFilterPipeline.h>

#include <gtest/gtest.h>

using namespace tracks;
using namespace tracks::test;

namespace
{
class PipelineRows : public Tracks
{
public:
    PipelineRows() : Tracks (nullptr) {}

    MapTrack* add (uint64_t id, const juce::String& name, const juce::String& genre, double bpm)
    {
        auto* track = new MapTrack (id, this);
        track->storeValue (property::name, lube::Value (name));
        track->storeValue (property::genre, lube::Value (genre));
        track->storeValue (property::bpm, lube::Value (bpm));
        indexRow (track);
        return track;
    }
};

juce::String namesOf (stuff::Rows* rows)
{
    juce::StringArray names;
    if (rows != nullptr)
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            names.add (rows->getRow (i)->getValue (property::name).getPresentationText());
    return names.joinIntoString (" ");
}

/** An album stage that lets every row through and counts its wirings. */
class PassingAlbums : public AlbumFilterPipeline
{
public:
    void connectAlbumStages() override
    {
        ++connections;
        terminal.connect (&rowsInput, true);
    }
    int connections = 0;
};

struct TracksFilterPipelineTest : ::testing::Test
{
    TracksFilterPipelineTest()
    {
        registerTestStatusItems();
        registerTrackPropertyNames();
        rows->add (1, "Alpha", "Techno", 128.0);
        rows->add (2, "Bravo", "House", 122.0);
        rows->add (3, "Charlie", "Techno", 145.0);
        header.addColumn ("BPM", (int) property::bpm, 50);
        header.addColumn ("Name", (int) property::name, 50);
    }

    core::Ref<PipelineRows> rows { new PipelineRows() };
    juce::TableHeaderComponent header;
};
} // namespace

TEST_F (TracksFilterPipelineTest, WithoutRowsTheOutputIsTheEmptyInput)
{
    core::Ref<TracksFilterPipeline> pipeline (new TracksFilterPipeline (&header, nullptr));
    EXPECT_EQ (pipeline->rowsOutput.getPointer(), nullptr);
    pipeline->setRows (rows.get());
    EXPECT_EQ (namesOf (pipeline->rowsOutput.getPointer()), "Alpha Bravo Charlie");
    EXPECT_TRUE (pipeline->albumsAvailable.getValue());
    pipeline->setRows (nullptr);
    EXPECT_EQ (pipeline->rowsOutput.getPointer(), nullptr);
    EXPECT_FALSE (pipeline->albumsAvailable.getValue());
}

TEST_F (TracksFilterPipelineTest, SearchSortAndColumnBrowserNarrowAndOrderTheRows)
{
    auto* albums = new PassingAlbums();
    core::Ref<TracksFilterPipeline> pipeline (new TracksFilterPipeline (&header, albums));
    EXPECT_EQ (albums->connections, 1);
    pipeline->setRows (rows.get());

    auto& search = pipeline->getSearchStage();
    search.searchColumns.setValue ({ "name", "genre" });
    search.searchText.setValue ("techno");
    EXPECT_EQ (namesOf (pipeline->rowsOutput.getPointer()), "Alpha Charlie");

    header.setSortColumnId ((int) property::bpm, false);
    pipeline->getSortStage().followHeader (header);
    EXPECT_EQ (namesOf (pipeline->rowsOutput.getPointer()), "Charlie Alpha");
    search.searchText.setValue ("");
    EXPECT_EQ (namesOf (pipeline->rowsOutput.getPointer()), "Charlie Alpha Bravo");

    // The snapshot at the end keeps a BPM change out until the sort is
    // marked; the change of the sorted column marks it.
    auto shown = pipeline->rowsOutput.getReference();
    EXPECT_NE (dynamic_cast<stuff::CachedRows*> (shown.get()), nullptr);
    rows->getRowById (lube::Id (2))->setValue (property::bpm, lube::Value (150.0));
    EXPECT_EQ (namesOf (pipeline->rowsOutput.getPointer()), "Bravo Charlie Alpha");

    // A status change never sorts again, even when the header sorts by it.
    pipeline->getSortStage().followSort ((int) property::status, true);
    (void) pipeline->rowsOutput.getPointer();
    EXPECT_FALSE (pipeline->getSortStage().isDirty());
    pipeline->propertyChanged (property::status);
    EXPECT_FALSE (pipeline->getSortStage().isDirty());

    // Rows that come show on the next read.
    rows->add (4, "Delta", "House", 90.0);
    lube::IdSelection added;
    added.add (lube::Id (4));
    rows->notifyChanged();
    rows->notifyRowsAdded (added);
    EXPECT_EQ (pipeline->rowsOutput.getPointer()->getSize().get(), 4);
}

TEST_F (TracksFilterPipelineTest, AGenreChangeMarksTheColumnBrowserNotTheSearch)
{
    core::Ref<TracksFilterPipeline> pipeline (new TracksFilterPipeline (&header, nullptr));
    pipeline->setRows (rows.get());
    auto& browser = pipeline->getColumnNavigationPipeline();
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    auto genre = std::make_unique<stuff::NavigatorColumn>();
    genre->id = property::genre;
    genre->visible = true;
    view->addColumn (std::move (genre));
    browser.setInput (view);
    ASSERT_EQ (browser.getNumStages(), 1);
    pipeline->columnBrowserOn.setValue (true);
    auto& search = pipeline->getSearchStage();
    search.searchColumns.setValue ({ "genre" });
    search.searchText.setValue ("o");
    (void) pipeline->rowsOutput.getPointer();
    ASSERT_FALSE (search.isDirty());

    rows->getRowById (lube::Id (1))->setValue (property::genre, lube::Value (juce::String ("Trance")));
    EXPECT_FALSE (search.isDirty());
    EXPECT_TRUE (browser.getStage (0).extractor->isDirty());

    // With the column browser off the search stage takes the change.
    pipeline->columnBrowserOn.setValue (false);
    rows->getRowById (lube::Id (1))->setValue (property::genre, lube::Value (juce::String ("Techno")));
    EXPECT_TRUE (search.isDirty());
}
