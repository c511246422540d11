#pragma once

// The content editor of the collection's "Albums" node: one table row per
// album with its artist, title, cover and rating.

#include <stuff/stuff_RepositoryEditor.h>
#include <stuff/stuff_RowFilterStages.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_TableEditor.h>
#include <stuff/stuff_TableHeaderColumnsView.h>

#include <memory>

namespace tracks_db
{
/** The albums' table: covers and ratings drawn as pictures, texts in a
    font of their own (the rows are as high as the covers). */
class AlbumsTableEditor : public stuff::TableEditor
{
public:
    static constexpr float fontHeight = 15.0f;
    bool paintCellValue (juce::Graphics& g, const lube::Value& value, lube::Id column, int width, int height, juce::Colour colour) override;
};

/** Shows only the albums node; the table names its rows by the album (4). */
class AlbumsContentEditor : public stuff::RepositoryNodeContentEditor
{
public:
    /** Rows high enough to show the covers. */
    static constexpr int rowHeight = 48;

    AlbumsContentEditor();
    ~AlbumsContentEditor() override;

    /** Takes a tracks_db::AlbumsNode; false for any other node. */
    bool setNode (stuff::Node* node) override;
    /** Empties the table and lets the node go. */
    void detachNode() override;
    void resized() override;

    AlbumsTableEditor& getTable() noexcept { return table; }
    stuff::RowsTable& getRowsTable() noexcept { return *rowsTable; }
    stuff::Node* getNode() const noexcept { return node.get(); }
    /** The profile the node's settings are kept under. */
    juce::String getProfile() { return profile->profile.getValue(); }

    /** The view of the table's columns: artist, album, artwork, rating. */
    static core::Ref<lube::ColumnsView> makeColumnsView();

private:
    core::Ref<stuff::ExtractNodeRows> extraction { new stuff::ExtractNodeRows() };
    core::Ref<stuff::NodeSettingsProfile> profile { new stuff::NodeSettingsProfile() };
    AlbumsTableEditor table;
    pipes::RefConnectionPort<lube::ColumnsView> columnsSource;
    std::unique_ptr<stuff::TableHeaderColumnsView> columns;
    core::Ref<stuff::RowsTable> rowsTable { new stuff::RowsTable() };
    core::Ref<stuff::Node> node;
};
}
