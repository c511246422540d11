#pragma once

// A content editor that shows the browser's one shared track-list editor for
// the nodes it takes, with the shared editor's media type and sample stages
// set for the node.

#include <tracks/tracks_TracksFilterPipeline.h>

#include <stuff/stuff_RepositoryEditor.h>

namespace tracks
{
/** Holds the shared editor (not owned) and, while it shows a node, its only
    child laid over its whole size; its ports pass the shared editor's on.
    Which nodes it takes and which media types and sample values pass is
    the derived editor's. */
class FilteredTracksEditor : public stuff::RepositoryNodeContentEditor
{
public:
    /** The shared editor and its pipeline outlive this editor. */
    FilteredTracksEditor (stuff::RepositoryNodeContentEditor& sharedEditor, TracksFilterPipeline& sharedPipeline);
    ~FilteredTracksEditor() override;

    /** False, changing nothing, for a node the derived editor does not take
        or whose rows the shared editor refuses; else the shared editor
        becomes the only child, shows the node, and both column stages are
        switched on with the node's values. */
    bool setNode (stuff::Node* node) override;
    /** The shared editor lets the node go, leaves this editor and its
        column stages are switched off. */
    void detachNode() override;
    void resized() override;

    stuff::RepositoryNodeContentEditor& getSharedEditor() noexcept { return shared; }
    /** The shared editor's pipeline. */
    TracksFilterPipeline& getFilterPipeline() noexcept { return pipeline; }

protected:
    /** The values of "mediaType" and "isSample" that pass for the node;
        false when the editor does not take the node. */
    virtual bool getColumnValues (stuff::Node& node, lube::Values& mediaTypes, lube::Values& samples) const = 0;

    /** Media type values (0 music, 1 video) and sample values as the
        collection's rows hold them. */
    static lube::Value mediaTypeValue (int32_t type);
    static lube::Value sampleValue (bool isSample);

private:
    stuff::RepositoryNodeContentEditor& shared;
    TracksFilterPipeline& pipeline;
    bool showing = false;
};
} // namespace tracks
