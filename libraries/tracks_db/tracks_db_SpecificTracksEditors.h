#pragma once

// The content editors of the Music node's views: "All Music" and "All Video"
// through the videos editor, "All Samples" (and "All Music") through the
// samples editor, both over the browser's shared track-list editor.

#include <tracks/tracks_FilteredTracksEditor.h>

namespace tracks_db
{
/** "All Video": media type video, no samples; "All Music": media type
    music, no samples. */
class AllVideosContentEditor : public tracks::FilteredTracksEditor
{
public:
    using FilteredTracksEditor::FilteredTracksEditor;

protected:
    bool getColumnValues (stuff::Node& node, lube::Values& mediaTypes, lube::Values& samples) const override;
};

/** "All Samples": music and video, samples only; "All Music": media type
    music, no samples. */
class AllSamplesContentEditor : public tracks::FilteredTracksEditor
{
public:
    using FilteredTracksEditor::FilteredTracksEditor;

protected:
    bool getColumnValues (stuff::Node& node, lube::Values& mediaTypes, lube::Values& samples) const override;
};
} // namespace tracks_db
