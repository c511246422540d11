#include <tracks/tracks_FilteredTracksEditor.h>

#include <tracks/tracks_TrackValueTypes.h>

#include <lube/types/lube_PrettyBoolSelectorType.h>

namespace tracks
{
FilteredTracksEditor::FilteredTracksEditor (stuff::RepositoryNodeContentEditor& sharedEditor, TracksFilterPipeline& sharedPipeline)
    : shared (sharedEditor), pipeline (sharedPipeline)
{
}

FilteredTracksEditor::~FilteredTracksEditor()
{
    if (showing)
        detachNode();
}

lube::Value FilteredTracksEditor::mediaTypeValue (int32_t type)
{
    return lube::Value::of<MediaTypeType> (type);
}

lube::Value FilteredTracksEditor::sampleValue (bool isSample)
{
    return lube::Value::of<lube::PrettyBoolSelectorType> (isSample);
}

bool FilteredTracksEditor::setNode (stuff::Node* node)
{
    lube::Values mediaTypes, samples;
    if (node == nullptr || ! getColumnValues (*node, mediaTypes, samples))
        return false;
    if (showing)
        detachNode();
    if (! shared.setNode (node))
        return false;
    showing = true;
    addAndMakeVisible (shared);
    shared.setBounds (getLocalBounds());
    rowsInput.connect (&shared.rowsInput, true);
    nodeUriInput.connect (&shared.nodeUriInput, true);
    selectionUriInput.connect (&shared.selectionUriInput, true);
    pipeline.setColumnFilters (mediaTypes, samples);
    return true;
}

void FilteredTracksEditor::detachNode()
{
    if (! showing)
        return;
    showing = false;
    pipeline.clearColumnFilters();
    shared.detachNode();
    rowsInput.disconnect();
    nodeUriInput.disconnect();
    selectionUriInput.disconnect();
    if (shared.getParentComponent() == this)
        removeChildComponent (&shared);
}

void FilteredTracksEditor::resized()
{
    if (showing && shared.getParentComponent() == this)
        shared.setBounds (getLocalBounds());
}
} // namespace tracks
