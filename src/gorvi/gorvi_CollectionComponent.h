#pragma once

// The collection browser panel of the main window: a column of node dock
// buttons, the repository editor (node tree and content) and, once attached,
// the tool dock; the controllable target of the browser's controls.

#include <gorvi/gorvi_HistoryPlayerListener.h>
#include <gorvi/gorvi_AutoPlayController.h>
#include <gorvi/gorvi_AutoPlayProxy.h>
#include <gorvi/gorvi_CdjBrowser.h>
#include <gorvi/gorvi_PreparePlayerListener.h>
#include <gorvi/gorvi_TableEditor.h>
#include <gorvi/gorvi_TracksCommandProvider.h>

#include <control/control_Controlled.h>
#include <pipes/pipes_PortHolder.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_NodeDock.h>
#include <stuff/stuff_NodeLink.h>
#include <stuff/stuff_RepositoryEditor.h>
#include <stuff/stuff_AdvancedSpotlightEditor.h>
#include <stuff/stuff_ColumnNavigationBrowser.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_TableHeaderColumnsView.h>
#include <tracks/tracks_AlbumBrowser.h>
#include <tracks/tracks_SmartPlaylistContentEditor.h>
#include <tracks/tracks_TracksFilterPipeline.h>
#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>
#include <tracks_db/tracks_db_Collection.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo { class DeckAccess; }
namespace tracks_db { class AlbumsContentEditor; }

namespace gorvi
{
/** The profile of the columns a node shows ("Music", "Playlist", ...). */
juce::String getProfileOfNode (stuff::Node& node);

class TracksContentEditor;
class AutoPlaylistEditor;

/** The header of track lists: on the left the node's name with its track
    counts, "name (n tracks[, m displayed tracks])"; on the right the toggles
    of the column browser ("ColumnFilter") and of the album browser
    ("ArtworkFilter") and the search field, which drives the search stage of
    the track list's pipeline. */
class TracksHeaderComponent : public stuff::RepositoryNodeHeaderComponent,
                              private stuff::RowsListener,
                              private pipes::ConnectionPortBaseListener,
                              private juce::AsyncUpdater
{
public:
    static constexpr int toggleWidth = 25, searchWidth = 200;

    explicit TracksHeaderComponent (settings::SettingsManager* settings = nullptr);
    ~TracksHeaderComponent() override;

    /** Takes track lists whose content editor is the track list editor. */
    bool setNode (stuff::AtomicRepositoryEditor& editor, stuff::Node* node) override;
    void detachNode() override;
    /** Switches to another pipeline (none allowed): its open states come
        from the profile's settings, its search inputs from the field. */
    void setFilterPipeline (tracks::TracksFilterPipeline* pipeline);
    void paint (juce::Graphics& g) override;
    void resized() override;
    virtual juce::String getTitle() const;
    juce::Rectangle<int> getTitleArea() const;

    juce::Button& getColumnToggle() noexcept { return *columnToggle; }
    juce::Button& getAlbumToggle() noexcept { return *albumToggle; }
    stuff::AdvancedSpotlightEditor& getSearchField() noexcept { return search; }

    /** "name (n tracks)" and "name (one track)". */
    static juce::String titleFor (const juce::String& name, int64_t tracks);
    /** With m of the n tracks displayed: ", m displayed tracks" and the
        like before the ")" while m differs from n. */
    static juce::String titleFor (const juce::String& name, int64_t tracks, int64_t displayed);

    /** The track list editor that shows the content: the editor itself, or
        the shared one that a filtered editor shows; else null. */
    static TracksContentEditor* findTracksEditor (stuff::RepositoryNodeContentEditor* content);

protected:
    stuff::Node* getNode() const noexcept { return node.get(); }
    tracks::TracksFilterPipeline* getFilterPipeline() const noexcept { return pipeline.get(); }
    /** Repaints the title on the next message-loop turn. */
    void updateTitleLater() { triggerAsyncUpdate(); }

private:
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override { triggerAsyncUpdate(); }
    void rowsAdded (stuff::Rows*, const lube::IdSelection&) override { triggerAsyncUpdate(); }
    void rowChanged (stuff::Rows*, stuff::Row*, lube::Id column) override;
    void portChanged (pipes::ConnectionPortBase*) override { triggerAsyncUpdate(); }
    void portDeleted (pipes::ConnectionPortBase*) override {}
    void handleAsyncUpdate() override { repaint(); }
    void toggleClicked (bool columnBrowser);

    settings::SettingsManager* settingsManager;
    std::unique_ptr<juce::Button> columnToggle, albumToggle;
    stuff::AdvancedSpotlightEditor search;
    pipes::RefConnectionPort<lube::ColumnsView> searchColumns;
    core::Ref<tracks::TracksFilterPipeline> pipeline;
    core::Ref<stuff::Node> node;
    core::Ref<stuff::NodeRows> listened;
    juce::String profile;
};

/** The track lists' content editor: any node with rows of its own, shown
    through one filter pipeline (search, column browser, album stage, header
    sort, snapshot) in the collection's track table with the node's column
    profile. Above the table, while open, the column browser and the bar
    that sizes it (the bar's position is kept per profile), then the album
    strip, 161 pixels, over a 1-pixel separator. */
class TracksContentEditor : public tracks::TrackListContentEditor,
                            private lube::ColumnsViewListener,
                            private pipes::ConnectionPortBaseListener,
                            private stuff::RowsListener,
                            private juce::AsyncUpdater
{
public:
    explicit TracksContentEditor (settings::SettingsManager* settings);
    ~TracksContentEditor() override;

    bool setNode (stuff::Node* node) override;
    void detachNode() override;
    void resized() override;

    TableEditor& getTable() noexcept { return table; }
    const juce::String& getProfile() const noexcept { return profile; }
    tracks::TracksFilterPipeline& getFilterPipeline() noexcept override { return *pipeline; }
    stuff::ColumnNavigationBrowser& getColumnBrowser() noexcept { return columnBrowser; }
    /** The strip of album tiles between the column browser and the table,
        shown while the list may be browsed by album and its toggle is on. */
    tracks::AlbumBrowser& getAlbumBrowser() noexcept { return albumBrowser; }
    bool isAlbumBrowserShown() const { return pipeline->albumBrowserOn.getValue() && pipeline->albumsAvailable.getValue(); }
    juce::StretchableLayoutResizerBar& getResizerBar() noexcept { return resizerBar; }
    /** Where the bar below the column browser sits now. */
    int getColumnBrowserPosition() { return layout.getItemCurrentPosition (1); }
    /** Puts the bar at the pixel position and lays the editor out. */
    void setColumnBrowserPosition (int position);

    /** The test probe's lines of the table (see the probe's description):
        the visible columns' header cells, the sort column, and the rows in
        view with their titles. */
    juce::String describeForTestProbe() const;

private:
    /** Sets the selection Uri port from the table's selection. */
    void publishSelection();
    /** The header changed the view (widths, order, visibility, sort): the
        rows follow its sort and the profile's setting keeps it. */
    void columnsChanged (lube::ColumnsView* view) override;
    void resetToDefault (lube::ColumnsView* view) override;
    void followSortOf (const lube::ColumnsView& view);
    void storeColumns (const lube::ColumnsView& view);
    /** A switch of the pipeline changed: the browsers show or hide. */
    void portChanged (pipes::ConnectionPortBase*) override;
    void portDeleted (pipes::ConnectionPortBase*) override {}
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override { triggerAsyncUpdate(); }
    void rowsAdded (stuff::Rows*, const lube::IdSelection&) override { triggerAsyncUpdate(); }
    /** Rows came or went: the selected indices no longer hold. */
    void handleAsyncUpdate() override;
    void setLayoutItems();

    settings::SettingsManager* settingsManager;
    TableEditor table;
    core::Ref<stuff::RowsTable> rowsTable;
    core::Ref<tracks::TracksFilterPipeline> pipeline;
    pipes::RefConnectionPort<lube::ColumnsView> columnsSource;
    std::unique_ptr<stuff::TableHeaderColumnsView> columns;
    stuff::ColumnNavigationBrowser columnBrowser;
    pipes::RefConnectionPort<lube::ColumnsView> navigatorColumns;
    /** The bar below the column browser: a drag stores where it is left. */
    struct PositionBar : public stuff::SubtleResizerBar
    {
        PositionBar (TracksContentEditor& e, juce::StretchableLayoutManager* l) : stuff::SubtleResizerBar (l, 1, false), owner (e) {}
        void hasBeenMoved() override { owner.setColumnBrowserPosition (owner.layout.getItemCurrentPosition (1)); }
        TracksContentEditor& owner;
    };

    tracks::AlbumBrowser albumBrowser;
    stuff::SeparatorBar albumSeparator { false };
    juce::StretchableLayoutManager layout;
    PositionBar resizerBar { *this, &layout };
    core::Ref<stuff::Node> node;
    core::Ref<stuff::NodeRows> listened;
    juce::String profile;
    bool positionPending = false;
    /** Where the bar is wanted: every layout puts it there as far as the
        height allows, so that a layout at a passing smaller height does not
        lose the position. */
    int wantedPosition = 130;
};

class CollectionComponent : public juce::Component,
                            public control::Controlled,
                            public pipes::PortHolder,
                            public settings::SettingsListener,
                            public juce::ChangeListener
{
public:
    enum ControlId
    {
        tracksBrowse = 1, treeBrowse = 2, expandCollapseTree = 3, nodeDockBrowse = 4, focusSpotlight = 5,
        loadInPlayerA = 11, loadInPlayerB = 12, loadInPlayerAByForce = 13, loadInPlayerBByForce = 14,
        loadAudioInPlayerA = 15, loadAudioInPlayerB = 16, loadVideoInPlayerA = 17, loadVideoInPlayerB = 18,
        loadInPlayerAByDragHash = 19, loadInPlayerBByDragHash = 20, loadAudioInPlayerAByDragHash = 21,
        loadAudioInPlayerBByDragHash = 22, loadInActivePlayer = 23, loadInSamplerCPad = 24, loadInSamplerDPad = 25,
        loadInActiveSamplerPad = 26, addToPrepare = 40, addToAutoPlay = 41, selectionChanged = 42
    };

    /** The decks (not owned) are the session's, which the panel loads and
        its track menus ask; they outlive every call of the panel. */
    explicit CollectionComponent (druvo::DeckAccess& decks, settings::SettingsManager* settings = nullptr);
    ~CollectionComponent() override;

    /** Connected by the shell to the global collection port. */
    pipes::Input<pipes::RefConnectionPort<tracks_db::Collection>> collectionInput;

    /** Shows the dock (not owned) at the right; a gorvi::ToolDock gets the selected rows. */
    void setToolDock (juce::Component* toolDock);
    /** The rows selected in the track table (none: no selection). */
    pipes::RefConnectionPort<stuff::Rows> selectedRowsOutput;
    tracks_db::Collection* getCollection() const noexcept { return collection.get(); }
    stuff::NodeDock& getNodeDock() noexcept { return nodeDock; }
    stuff::NodeDockView& getNodeDockView() noexcept { return nodeDockView; }
    /** The dock's column and its square buttons. */
    static constexpr int nodeDockWidth = 52, nodeDockButtonSize = 48;
    stuff::AtomicRepositoryEditor& getRepositoryEditor() noexcept { return *editor; }
    TracksContentEditor& getTrackListEditor() noexcept { return *trackList; }
    /** The autoplay list's view (its bar and table). */
    AutoPlaylistEditor& getAutoPlaylistEditor() noexcept { return *autoPlaylist; }
    /** The smart playlists' editor around the track list editor. */
    tracks::SmartPlaylistContentEditor& getSmartPlaylistEditor() noexcept { return *smartList; }
    /** The track lists' lines for the program's test probe: the header's
        title, search field and toggles, the column browser's lists and the
        track table. */
    juce::String describeForTestProbe() const;
    /** How many times the panel was wired to a collection. */
    int getNumWirings() const noexcept { return wirings; }

    // The control handlers.
    void loadSelectionInPlayer (int deckIndex, bool force, bool withAudio, bool withVideo);
    void loadDragPayloadInPlayer (int deckIndex, const juce::String& payloadKey, bool withVideo);
    void loadSelectionInSampler (int samplerIndex, int padNumber);
    void addSelectionToList (bool autoPlay);
    void browseTracks (int step);
    void browseTree (int step);
    void browseNodeDock (int step);

    /** The rows and the selection Uri of the content shown. */
    stuff::Uri getSelectionUri();

    /** The deck listener that keeps the prepare list short. */
    PreparePlayerListener& getPrepareListener() noexcept { return prepareListener; }
    /** The deck listener that writes the play history. */
    HistoryPlayerListener& getHistoryListener() noexcept { return historyListener; }
    /** Deck A (index 0) or B (1) as the deck listeners follow it; set from
        the deck registry when the panel is made. */
    PreparePlayerListener::PlayerPort& getDeckPort (int deckIndex) noexcept { return deckPorts[deckIndex == 1 ? 1 : 0]; }

    void resized() override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "CollectionComponent"; }
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool getControlValue (const control::ControlAddress& address, control::ControlValue& value) override;
    /** The autoplay proxy comes right behind the panel, then the panel's
        next target. */
    control::Controllable* getNextControllable() override;
    AutoPlayProxy& getAutoPlayProxy() noexcept { return *autoPlayProxy; }

private:
    void registerControls();
    /** Selects the node in the tree and opens its name editor, trying again
        for a while until the tree shows the node. */
    void openNameEditor (const core::Ref<stuff::Node>& node, int triesLeft);
    void wire();
    void detach();

    druvo::DeckAccess& decks;
    TrackMenuContext menuContext;
    settings::SettingsManager* settingsManager;
    core::Ref<tracks_db::Collection> collection;
    stuff::NodeDock nodeDock;
    stuff::NodeDockView nodeDockView { nodeDock };
    /** A new iTunes library moves the dock's iTunes entries to it. */
    struct ITunesFollower final : tracks_db::CollectionListener
    {
        explicit ITunesFollower (stuff::NodeDock& d) : dock (d) {}
        void iTunesLibraryChanged (const stuff::Uri& uri) override { dock.replaceAuthority ("itunes-tracks", uri.getAuthority()); }
        stuff::NodeDock& dock;
    } iTunesFollower { nodeDock };
    stuff::NodeEditorFactory factory;
    TracksContentEditor* trackList = nullptr;
    AutoPlaylistEditor* autoPlaylist = nullptr;
    tracks::SmartPlaylistContentEditor* smartList = nullptr;
    tracks_db::AlbumsContentEditor* albumsEditor = nullptr;
    std::unique_ptr<stuff::AtomicRepositoryEditor> editor;
    juce::Component* toolDock = nullptr;
    int wirings = 0;
    PreparePlayerListener::PlayerPort deckPorts[2];
    PreparePlayerListener prepareListener;
    HistoryPlayerListener historyListener;
    struct ProxyEditor;
    std::unique_ptr<ProxyEditor> proxyEditor;
    std::unique_ptr<AutoPlayProxy> autoPlayProxy;
    /** The CDJ players browse the rack's active list through it. */
    CdjBrowserPanel cdjBrowser;
};
} // namespace gorvi
