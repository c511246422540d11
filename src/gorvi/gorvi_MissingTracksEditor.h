#pragma once

// The missing tracks resolver: a modal window listing the collection tracks
// whose files are missing, where the user gives one track its new file
// (and offers the same move to the others) or removes tracks from the
// collection. It closes by itself once no missing track is left.

#include <stuff/stuff_ColumnsViewSettings.h>
#include <stuff/stuff_RowsFilter.h>
#include <tracks/tracks_TrackTable.h>
#include <tracks_db/tracks_db_MissingTracks.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tracks_db { class CollectionTracks; }

namespace gorvi
{
/** The input rows whose track is marked missing; no input gives no output. */
class MissingFilter : public stuff::ConcreteRowsFilter
{
public:
    juce::String getFilterName() const override { return "MissingFilter"; }
    void process() override;
};

/** The ids of every input row; no input gives an empty selection. */
class ExtractRowsId : public pipes::Filter
{
public:
    ExtractRowsId();
    juce::String getFilterName() const override { return "ExtractRowsId"; }
    void process() override;

    pipes::Input<stuff::RowsPort> rowsIn { *this };
    pipes::Output<lube::IdSelectionPort> idsOut { *this };
};

class MissingTracksEditor : public juce::Component, public tracks_db::MissingTracksResolver
{
public:
    static constexpr int toolbarHeight = 32;

    /** With a settings manager the table keeps its columns in the "Missing"
        column settings. */
    explicit MissingTracksEditor (settings::SettingsManager* settings = nullptr);
    ~MissingTracksEditor() override;

    /** Shows the candidates' missing tracks in the modal window until none
        is left or the window is closed. True when none was missing at all. */
    bool resolveMissingTracks (stuff::Rows* collectionRows, stuff::Rows* candidates) override;

    /** True, and the window closed after "The missing tracks have been
        resolved.", when no missing row is left. */
    bool checkResolved();
    /** "Relocate": the one selected track's new file, then perhaps the
        other tracks' with the same move. */
    void relocateSelected();
    /** "Remove" (Ctrl: no question) and the Delete key (its modifiers). */
    void removeSelected (const juce::ModifierKeys& modifiers);

    class Toolbar;
    class Window;

    tracks::TableEditor& getTableEditor();
    Toolbar& getToolbar() noexcept { return *toolbar; }
    Window* getWindow() const noexcept { return window.get(); }
    /** The missing rows shown, in the table's order (none without input). */
    stuff::Rows* getShownRows() const;

    void resized() override;

private:
    class TableEditor;

    void showWindow();
    void closeWindow();
    void refresh();
    void refilter();

    tracks_db::CollectionTracks* collectionTracks = nullptr;
    core::Ref<stuff::Rows> collectionHold;
    core::Ref<MissingFilter> missingFilter;
    core::Ref<stuff::RowsSortByTableHeader> sortFilter;
    core::Ref<stuff::RowsIdFilter> idFilter;
    core::Ref<stuff::RowsTable> table;
    std::unique_ptr<TableEditor> tableEditor;
    std::unique_ptr<Toolbar> toolbar;
    std::unique_ptr<stuff::TableHeaderColumnsView> columnsView;
    std::unique_ptr<stuff::TableHeaderColumnsViewSettings> columnsSettings;
    std::unique_ptr<Window> window;
};

class MissingTracksEditor::Toolbar : public juce::Component
{
public:
    static constexpr int buttonWidth = 90, buttonHeight = 25;

    explicit Toolbar (MissingTracksEditor& owner);
    juce::String getPortHolderName() const { return "MissingTracksEditorToolbar"; }

    /** "Relocate" for exactly one selected row, "Remove" for one or more. */
    void selectionChanged (int64_t numSelected);
    void resized() override;

    juce::TextButton relocateButton { TRANS ("Relocate") };
    juce::TextButton removeButton { TRANS ("Remove") };
};

class MissingTracksEditor::Window : public juce::DocumentWindow
{
public:
    explicit Window (MissingTracksEditor& content);
    ~Window() override;
    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace gorvi
