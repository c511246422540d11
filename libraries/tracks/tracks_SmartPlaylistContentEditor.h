#pragma once

// The content editors of track lists as the header sees them, and the one of
// smart playlists: the track list editor it wraps on top and, while the
// playlist is being edited, the criteria panel under it behind a one-pixel
// bar. A change of the rules, or of the list's rows, refreshes the list one
// second after the last of a burst when auto refresh is on. Message thread.

#include <tracks/tracks_SmartPlaylistEditor.h>
#include <tracks/tracks_TracksFilterPipeline.h>

#include <stuff/stuff_ColumnNavigationBrowser.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryEditor.h>

namespace tracks
{
/** A content editor that shows its node's tracks through a filter pipeline. */
class TrackListContentEditor : public stuff::RepositoryNodeContentEditor
{
public:
    virtual TracksFilterPipeline& getFilterPipeline() = 0;
};

class SmartPlaylistContentEditor : public TrackListContentEditor,
                                   private SmartPlaylistModelListener,
                                   private stuff::RowsListener,
                                   private juce::Timer
{
public:
    static constexpr int refreshDelayMs = 1000;

    /** Wraps the track list editor (not owned: the factory's too). */
    explicit SmartPlaylistContentEditor (TrackListContentEditor& trackListEditor);
    ~SmartPlaylistContentEditor() override;

    /** Smart playlists that are no folder; false for every other node. */
    bool setNode (stuff::Node* node) override;
    void detachNode() override;
    TracksFilterPipeline& getFilterPipeline() override { return wrapped.getFilterPipeline(); }
    void resized() override;

    TrackListContentEditor& getTrackListEditor() noexcept { return wrapped; }
    SmartPlaylistComponent& getCriteriaPanel() noexcept { return panel; }
    SmartPlaylistModel* getModel() const noexcept { return model.get(); }
    bool isRefreshPending() const { return isTimerRunning(); }
    /** How many times the editor asked the model for its result. */
    int getNumRefreshes() const noexcept { return refreshes; }

private:
    void refresh();
    void rulesChanged (SmartPlaylistModel*) override;
    void editingChanged (SmartPlaylistModel*) override;
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override { rowsMoved(); }
    void rowsAdded (stuff::Rows*, const lube::IdSelection&) override { rowsMoved(); }
    void rowChanged (stuff::Rows*, stuff::Row*, lube::Id column) override;
    void rowsMoved();
    void timerCallback() override;

    TrackListContentEditor& wrapped;
    SmartPlaylistComponent panel;
    juce::StretchableLayoutManager layout;
    stuff::SubtleResizerBar bar { &layout, 1, false };
    core::Ref<SmartPlaylistModel> model;
    core::Ref<stuff::NodeRows> rows;
    bool refreshing = false;
    int refreshes = 0;
};
}
