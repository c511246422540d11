#pragma once

// The stages between the rows of a track list and the table that shows them:
// the media type and sample stages of the collection's views, the text search, the column browser, the album browser, the sort by the
// table header's column and a snapshot.

#include <stuff/stuff_ColumnNavigationPipeline.h>
#include <stuff/stuff_RowFilterStages.h>
#include <stuff/stuff_RowsFilter.h>

#include <juce_events/juce_events.h>

namespace tracks
{
/** The album browser's stage: the rows of the selected albums while
    switched on. The collection supplies the form that filters. */
class AlbumFilterPipeline : public stuff::RowsFilterPipeline, protected stuff::RowsListener
{
public:
    AlbumFilterPipeline();
    ~AlbumFilterPipeline() override;

    /** Stops hearing the old album rows and lets them go; keeps, publishes
        and hears the new ones (or none). */
    void setAlbumRows (stuff::Rows* rows);
    stuff::Rows* getAlbumRows() const noexcept { return albums.get(); }

    /** Connects the form's stages between the pipeline's input and its
        terminal. */
    virtual void connectAlbumStages() = 0;
    /** The albums found in the rows, which the album browser lists; none
        while the form finds none. */
    virtual lube::ValuesPort* getAlbumsPort() { return nullptr; }

    stuff::RowsPort albumRowsPort;
    pipes::Input<pipes::BoolPort> enabled;
    core::Ref<stuff::ColumnValuesSelectionFilter> selection { new stuff::ColumnValuesSelectionFilter() };

protected:
    /** The album rows changed: the form recomputes on the next read. */
    void rowsChanged (stuff::Rows*) override { albumRowsPort.trigger(); }
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}

private:
    core::Ref<stuff::Rows> albums;
    core::Ref<stuff::NodeRows> heard;
};

/** One per track-list editor: the chain from the shown rows to the table,
    rewired when the editor shows other rows, with the switches that the
    editor's header drives. Hears one row's property changes and marks just
    the stage they concern. */
class TracksFilterPipeline : public core::RefCounted, private stuff::RowsListener, private juce::AsyncUpdater
{
public:
    /** The album stage (owned; none: the chain goes without one). */
    TracksFilterPipeline (juce::TableHeaderComponent* header, AlbumFilterPipeline* albumStage);
    ~TracksFilterPipeline() override;

    /** Shows other rows (none: the output is the empty input). */
    void setRows (stuff::Rows* rows);
    /** (Re)connects the chain from the input to the output. */
    void connectStages();

    /** Switches on the two column stages in front of the search: only the
        rows whose "mediaType" is among the media types and whose "isSample"
        is among the sample values pass. */
    void setColumnFilters (const lube::Values& mediaTypes, const lube::Values& samples);
    /** Switches both column stages off: every row passes them. */
    void clearColumnFilters();
    bool areColumnFiltersOn() const;
    /** The rows that pass the column stages (the view's whole list before
        search and browsers); none without rows. */
    core::Ref<stuff::Rows> getColumnFilteredRows();

    stuff::ColumnNavigationPipeline& getColumnNavigationPipeline() noexcept { return columnBrowser; }
    AlbumFilterPipeline* getAlbumFilterPipeline() const noexcept { return albumStage.get(); }
    stuff::SpotlightFilter& getSearchStage() noexcept { return *search; }
    stuff::RowsSortByTableHeader& getSortStage() noexcept { return *sort; }
    stuff::RowsCacheFilter& getCacheStage() noexcept { return *cache; }

    /** One row's property changed: marks the stage it concerns (see the
        rules in the source); any thread, handled on the message thread. */
    void rowChanged (stuff::Rows*, stuff::Row* row, lube::Id property) override;
    /** The same, on the message thread. */
    void propertyChanged (lube::Id property);

    pipes::Input<stuff::RowsPort> rowsInput;
    stuff::RowsPort albumRowsInput;
    pipes::Input<pipes::BoolPort> columnBrowserOn;
    pipes::Input<pipes::BoolPort> albumBrowserOn;
    pipes::Input<pipes::BoolPort> albumsAvailable;
    pipes::Input<stuff::RowsPort> rowsOutput;

private:
    void rowsChanged (stuff::Rows*) override;
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}
    void rowsAdded (stuff::Rows*, const lube::IdSelection&) override {}
    void handleAsyncUpdate() override;

    core::Ref<stuff::RowsColumnFilter> mediaTypeStage { new stuff::RowsColumnFilter() };
    core::Ref<stuff::RowsColumnFilter> sampleStage { new stuff::RowsColumnFilter() };
    core::Ref<stuff::SpotlightFilter> search { new stuff::SpotlightFilter() };
    stuff::ColumnNavigationPipeline columnBrowser;
    std::unique_ptr<AlbumFilterPipeline> albumStage;
    core::Ref<stuff::RowsSortByTableHeader> sort { new stuff::RowsSortByTableHeader() };
    core::Ref<stuff::RowsCacheFilter> cache { new stuff::RowsCacheFilter() };

    core::Ref<stuff::Rows> current;
    core::Ref<stuff::NodeRows> heard;

    // What other threads told, taken on the message thread.
    juce::CriticalSection pendingLock;
    bool pendingRowsChange = false;
    std::vector<lube::Id> pendingProperties;
};
}
