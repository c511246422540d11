#include <tracks_db/tracks_db_AlbumsContentEditor.h>

#include <tracks_db/tracks_db_CollectionNodes.h>

#include <stuff/stuff_ColumnKinds.h>

#include <lube/types/lube_Style.h>

#include <tracks/tracks_TrackProperties.h>

namespace tracks_db
{
namespace p = tracks::property;

bool AlbumsTableEditor::paintCellValue (juce::Graphics& g, const lube::Value& value, lube::Id column, int width, int height, juce::Colour colour)
{
    const auto area = juce::Rectangle<int> (width, height).reduced (2);
    if (column.get() == p::artwork || column.get() == p::rating)
    {
        lube::Style style;
        style.setLookAndFeel (&getLookAndFeel());
        style.setTextColour (colour);
        value.paint (g, area, style);
        return true;
    }
    g.setFont (juce::Font (fontHeight));
    g.drawText (value.getPresentationText(), area, juce::Justification::centredLeft, true);
    return true;
}

AlbumsContentEditor::AlbumsContentEditor()
{
    table.setBrowseColumnId (lube::Id (p::album));
    columns = std::make_unique<stuff::TableHeaderColumnsView> (table);
    columns->columnsViewInput.connect (&columnsSource, false);
    columnsSource.setReference (makeColumnsView());
    rowsTable->rowsInput.connect (&extraction->rows, false);
    // Read once, so that the stages are clean and tell the next node on.
    extraction->rows.getReference();
    profile->profile.getValue();
    table.setRowHeight (rowHeight);
    addAndMakeVisible (table);
}

AlbumsContentEditor::~AlbumsContentEditor()
{
    detachNode();
    table.setTable (nullptr);
    columns.reset();
    rowsTable->rowsInput.disconnect();
}

core::Ref<lube::ColumnsView> AlbumsContentEditor::makeColumnsView()
{
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    struct Shown { uint64_t id; const char* label; int width; };
    const Shown shown[] = { { p::artist, "Artist", 170 }, { p::album, "Album", 200 }, { p::artwork, "Artwork", rowHeight + 8 }, { p::rating, "Rating", 150 } };
    for (const auto& column : shown)
        view->addColumn (std::make_unique<stuff::TableHeaderColumn> (lube::Id (column.id), column.label, column.width, true));
    return view;
}

bool AlbumsContentEditor::setNode (stuff::Node* newNode)
{
    if (dynamic_cast<AlbumsNode*> (newNode) == nullptr)
        return false;
    node = newNode;
    extraction->node.setReference (newNode);
    profile->node.setReference (newNode);
    table.setTable (rowsTable.get());
    rowsInput.setReference (extraction->rows.getReference());
    resized();
    return true;
}

void AlbumsContentEditor::detachNode()
{
    table.setTable (nullptr);
    table.setSelection (lube::IndexSelection());
    extraction->node.setReference (nullptr);
    profile->node.setReference (nullptr);
    extraction->node.trigger();
    profile->node.trigger();
    rowsInput.setReference (nullptr);
    node = nullptr;
}

void AlbumsContentEditor::resized()
{
    table.setBounds (getLocalBounds());
}
}
