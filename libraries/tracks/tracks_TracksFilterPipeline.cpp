#include <tracks/tracks_TracksFilterPipeline.h>

#include <core/core_MessageThread.h>
#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_NodeRows.h>

#include <lube/objects/lube_PropertyNames.h>

#include <algorithm>

namespace tracks
{
//==============================================================================
AlbumFilterPipeline::AlbumFilterPipeline()
{
    enabled.setValue (false);
    selection->hasAllEntry.setValue (false);
}

AlbumFilterPipeline::~AlbumFilterPipeline()
{
    setAlbumRows (nullptr);
}

void AlbumFilterPipeline::setAlbumRows (stuff::Rows* rows)
{
    stuff::hearListBeneath (*this, heard, rows);
    albums = rows;
    albumRowsPort.setReference (rows);
}

//==============================================================================
TracksFilterPipeline::TracksFilterPipeline (juce::TableHeaderComponent* header, AlbumFilterPipeline* album) : albumStage (album)
{
    columnBrowserOn.setValue (false);
    albumBrowserOn.setValue (false);
    albumsAvailable.setValue (false);
    columnBrowser.enabled.connect (&columnBrowserOn, true);
    if (albumStage != nullptr)
    {
        albumStage->enabled.connect (&albumBrowserOn, true);
        albumStage->connectAlbumStages();
    }
    for (auto* stage : { mediaTypeStage.get(), sampleStage.get() })
    {
        stage->enabled.setValue (false);
        stage->allChosen.setValue (false);
    }
    sort->enabled.setValue (false);
    sort->setHeader (header);
    cache->enabled.setValue (true);
    rowsOutput.connect (&rowsInput, true);
}

TracksFilterPipeline::~TracksFilterPipeline()
{
    cancelPendingUpdate();
    stuff::hearListBeneath (*this, heard, nullptr);
    sort->setHeader (nullptr);
    rowsOutput.disconnect();
    cache->rowsIn.disconnect();
    sort->rowsIn.disconnect();
    if (albumStage != nullptr)
    {
        albumStage->rowsInput.disconnect();
        albumStage->setAlbumRows (nullptr);
    }
    columnBrowser.rowsInput.disconnect();
    search->rowsIn.disconnect();
    sampleStage->rowsIn.disconnect();
    mediaTypeStage->rowsIn.disconnect();
    albumStage.reset();
}

void TracksFilterPipeline::connectStages()
{
    // input -> media type -> sample -> search -> column browser -> albums
    // -> header sort -> cache
    mediaTypeStage->rowsIn.connect (&rowsInput, true);
    sampleStage->rowsIn.connect (&mediaTypeStage->rowsOut, true);
    search->rowsIn.connect (&sampleStage->rowsOut, true);
    columnBrowser.rowsInput.connect (&search->rowsOut, true);
    stuff::RowsPort* last = &columnBrowser.terminal;
    if (albumStage != nullptr)
    {
        albumStage->rowsInput.connect (last, true);
        last = &albumStage->terminal;
    }
    sort->rowsIn.connect (last, true);
    cache->rowsIn.connect (&sort->rowsOut, true);
    rowsOutput.connect (&cache->rowsOut, true);
}

void TracksFilterPipeline::setRows (stuff::Rows* rows)
{
    stuff::hearListBeneath (*this, heard, nullptr);
    current = nullptr;
    rowsInput.setReference (rows);
    albumsAvailable.setValue (false);
    if (rows == nullptr)
    {
        rowsOutput.connect (&rowsInput, true);
        if (albumStage != nullptr)
            albumStage->setAlbumRows (nullptr);
        return;
    }
    current = rows;
    stuff::hearListBeneath (*this, heard, rows);
    connectStages();
    if (albumStage != nullptr)
        albumStage->setAlbumRows (nullptr);

    // The iTunes library and the computer's folders have no albums.
    const auto* list = stuff::getNotifyingList (rows);
    const auto scheme = list != nullptr ? list->getUri().getScheme() : juce::String();
    if (scheme != "itunes-tracks" && scheme != "file-tracks")
    {
        albumsAvailable.setValue (true);
        if (albumStage != nullptr)
            albumStage->setAlbumRows (albumRowsInput.getPointer());
    }
}

void TracksFilterPipeline::setColumnFilters (const lube::Values& mediaTypes, const lube::Values& samples)
{
    // The names as registered now: the stages may be made before the track
    // vocabulary is.
    mediaTypeStage->columnName.setValue (lube::getPropertyName (lube::Id (property::mediaType)));
    sampleStage->columnName.setValue (lube::getPropertyName (lube::Id (property::isSample)));
    mediaTypeStage->chosenValues.setValue (mediaTypes);
    sampleStage->chosenValues.setValue (samples);
    mediaTypeStage->enabled.setValue (true);
    sampleStage->enabled.setValue (true);
}

void TracksFilterPipeline::clearColumnFilters()
{
    mediaTypeStage->enabled.setValue (false);
    sampleStage->enabled.setValue (false);
    mediaTypeStage->chosenValues.setValue (lube::Values());
    sampleStage->chosenValues.setValue (lube::Values());
}

bool TracksFilterPipeline::areColumnFiltersOn() const
{
    return mediaTypeStage->enabled.getValue() || sampleStage->enabled.getValue();
}

core::Ref<stuff::Rows> TracksFilterPipeline::getColumnFilteredRows()
{
    if (current == nullptr)
        return {};
    return sampleStage->rowsOut.getReference();
}

void TracksFilterPipeline::rowsChanged (stuff::Rows*)
{
    if (core::isMessageThread())
    {
        rowsInput.trigger();
        return;
    }
    {
        const juce::ScopedLock held (pendingLock);
        pendingRowsChange = true;
    }
    triggerAsyncUpdate();
}

void TracksFilterPipeline::rowChanged (stuff::Rows*, stuff::Row*, lube::Id property)
{
    if (core::isMessageThread())
    {
        propertyChanged (property);
        return;
    }
    {
        const juce::ScopedLock held (pendingLock);
        if (std::find (pendingProperties.begin(), pendingProperties.end(), property) == pendingProperties.end())
            pendingProperties.push_back (property);
    }
    triggerAsyncUpdate();
}

void TracksFilterPipeline::handleAsyncUpdate()
{
    bool rowsChange = false;
    std::vector<lube::Id> properties;
    {
        const juce::ScopedLock held (pendingLock);
        std::swap (rowsChange, pendingRowsChange);
        properties.swap (pendingProperties);
    }
    if (rowsChange)
        rowsInput.trigger();
    for (auto p : properties)
        propertyChanged (p);
}

void TracksFilterPipeline::propertyChanged (lube::Id property)
{
    // The first rule that matches marks its stage; the stages after it
    // follow on the next read.
    const auto& name = lube::getPropertyName (property);
    for (auto* stage : { mediaTypeStage.get(), sampleStage.get() })
        if (stage->enabled.getValue() && stage->columnName.getValue() == name)
        {
            stage->invalidate();
            return;
        }
    if (columnBrowserOn.getValue() && columnBrowser.hasStage (name))
        return;
    if (search->searchText.getValue().trim().isNotEmpty())
    {
        const auto columns = search->searchColumns.getValue();
        if (std::find (columns.begin(), columns.end(), name) != columns.end())
        {
            search->invalidate();
            return;
        }
    }
    if (sort->enabled.getValue() && property.get() != property::status && sort->columnName.getValue() == name)
        sort->invalidate();
}
}
