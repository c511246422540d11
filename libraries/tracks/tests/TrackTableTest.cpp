#include "TracksTestItems.h"

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackTable.h>
#include <tracks/tracks_Tracks.h>

#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_RowsTable.h>

#include <gtest/gtest.h>

using namespace tracks;
using namespace tracks::test;

namespace
{
juce::Image filled (juce::Colour colour, int w = 50, int h = 50)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

class ArtRows : public Tracks
{
public:
    ArtRows() : Tracks (nullptr) {}
    MapTrack* add (uint64_t id, const juce::String& name, const juce::Image& cover)
    {
        auto* track = new MapTrack (id, this);
        track->storeValue (property::name, lube::Value (name));
        track->storeValue (property::artwork, lube::Value::of<ArtworkType> (ArtworkRef (cover.isValid() ? new ArtworkObject (cover) : new ArtworkObject())));
        indexRow (track);
        return track;
    }
};

const ArtworkObject* artworkOf (const lube::Value& v) { return v.is<ArtworkType>() ? v.get<ArtworkType>() : nullptr; }

/** The rows given to the model, and a 400 x 300 table over it with the
    Artwork column (120 pixels) and the Title (200). */
void setUpArtworkTable (TableEditor& table, stuff::RowsTable& model, ArtRows& rows)
{
    model.rowsInput.setReference (&rows);
    model.portsChanged();
    table.setTable (&model);
    table.getHeader().removeAllColumns();
    table.getHeader().addColumn ("Artwork", (int) property::artwork, 120);
    table.getHeader().addColumn ("Title", (int) property::name, 200);
    table.setBounds (0, 0, 400, 300);
}
} // namespace

TEST (TrackTable, MosaicsOfOneFourAndNineCovers)
{
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::yellow,
                                     juce::Colours::cyan, juce::Colours::magenta, juce::Colours::white, juce::Colours::orange,
                                     juce::Colours::purple, juce::Colours::pink };
    juce::Array<juce::Image> images;
    for (auto c : colours)
        images.add (filled (c));

    EXPECT_FALSE (artworkOf (createArtworkMosaic ({}))->hasImage());
    const auto one = artworkOf (createArtworkMosaic ({ images[0], images[1] }))->getImage();
    EXPECT_EQ (one.getWidth(), 50); // the first, unchanged
    EXPECT_EQ (one.getPixelAt (10, 10), juce::Colours::red);

    juce::Array<juce::Image> five (images.begin(), 5);
    const auto square = artworkOf (createArtworkMosaic (five))->getImage();
    ASSERT_EQ (square.getWidth(), 100);
    EXPECT_EQ (square.getPixelAt (25, 25), juce::Colours::red);
    EXPECT_EQ (square.getPixelAt (75, 25), juce::Colours::green);
    EXPECT_EQ (square.getPixelAt (25, 75), juce::Colours::blue);
    EXPECT_EQ (square.getPixelAt (75, 75), juce::Colours::yellow);

    const auto nine = artworkOf (createArtworkMosaic (images))->getImage();
    ASSERT_EQ (nine.getHeight(), 100);
    EXPECT_EQ (nine.getPixelAt (16, 16), juce::Colours::red);
    EXPECT_EQ (nine.getPixelAt (83, 83), juce::Colours::purple); // the ninth; the tenth is not used

    // Rows without a cover count for nothing.
    core::Ref<ArtRows> rows (new ArtRows());
    rows->add (1, "a", {});
    for (uint64_t i = 0; i < 4; ++i)
        rows->add (i + 2, "b", images[(int) i]);
    lube::IndexSelection all { lube::Index (5) };
    all.selectAll();
    EXPECT_EQ (artworkOf (collectArtworks (*rows, all))->getImage().getWidth(), 100);
    lube::IndexSelection two { lube::Index (5) };
    two.addRange (lube::Index (0), lube::Index (1));
    EXPECT_EQ (artworkOf (collectArtworks (*rows, two))->getImage().getWidth(), 50);
}

TEST (TrackTable, DragImagesOfOneRowAndOfSeveral)
{
    juce::LookAndFeel_V4 lookAndFeel;
    core::Ref<ArtRows> rows (new ArtRows());
    rows->add (1, "", {});
    rows->add (2, juce::String::repeatedString ("Very long title ", 20), filled (juce::Colours::red));
    rows->add (3, "Short", {});
    const int h = TableEditor::rowHeight;
    lube::IndexSelection first { lube::Index (3) };
    first.add (lube::Index (0));
    const auto untitled = createTracksDragImage (*rows, first, h, lookAndFeel);
    EXPECT_EQ (untitled.getHeight(), 102);
    EXPECT_GE (untitled.getWidth(), 8 * h + 118);
    EXPECT_LE (untitled.getWidth(), 15 * h + 118);

    lube::IndexSelection second { lube::Index (3) };
    second.add (lube::Index (1));
    EXPECT_EQ (createTracksDragImage (*rows, second, h, lookAndFeel).getWidth(), 15 * h + 118);
    lube::IndexSelection third { lube::Index (3) };
    third.add (lube::Index (2));
    EXPECT_EQ (createTracksDragImage (*rows, third, h, lookAndFeel).getWidth(), 8 * h + 118);

    // Several rows: their number beside the mosaic, at 0.7 of the alpha.
    lube::IndexSelection all { lube::Index (3) };
    all.selectAll();
    const auto many = createTracksDragImage (*rows, all, h, lookAndFeel);
    EXPECT_EQ (many.getWidth(), juce::Font ((float) h, juce::Font::bold).getStringWidth ("3 tracks") + 118);
    EXPECT_NEAR (many.getPixelAt (1, 30).getFloatAlpha(), 0.7f, 0.02f);
    EXPECT_EQ (many.getPixelAt (1, 2).getAlpha(), 0);
}

TEST (TrackTable, TheArtworkPreviewFloatsOverTheOneSelectedTracksCell)
{
    core::Ref<ArtRows> rows (new ArtRows());
    for (uint64_t i = 1; i <= 40; ++i)
        rows->add (i, "t" + juce::String (i), i == 3 ? filled (juce::Colours::red, 200, 150) : juce::Image());
    core::Ref<stuff::RowsTable> model (new stuff::RowsTable());
    TableEditor table;
    setUpArtworkTable (table, *model, *rows);
    ASSERT_TRUE (table.getHeader().isColumnVisible ((int) property::artwork));
    auto& preview = table.getArtworkPreview();
    // The pointer rests on the selected row's artwork cell.
    preview.setPointerSource ([&] { return preview.getCellOnScreen().getCentre(); });
    ASSERT_EQ (table.getNumRows(), 40);
    ASSERT_NE (table.getViewport()->getViewedComponent(), nullptr);
    const auto select = [&] (std::initializer_list<int> indices)
    {
        lube::IndexSelection s { lube::Index (40) };
        for (int i : indices)
            s.add (lube::Index (i));
        table.setSelection (s);
        if (indices.size() > 0)
            table.scrollToEnsureRowIsOnscreen (*indices.begin());
        ASSERT_EQ (table.getSelection().getNumSelected().get(), (int64_t) indices.size());
        preview.update();
    };
    struct Case { std::initializer_list<int> rows; bool shown; int x, y, w, h; };
    const Case cases[] = {
        { { 2 }, true, 6 + ((120 - 202) >> 1), 2 * 19 + 8, 202, 152 },
        { { 0 }, true, 6 + ((120 - 102) >> 1), 8, 102, 102 },
        { { 0, 1 }, false, 0, 0, 0, 0 },
        { {}, false, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        select (c.rows);
        EXPECT_EQ (preview.isVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ (preview.getBounds(), juce::Rectangle<int> (c.x, c.y, c.w, c.h));
        }
    }
    // Near the bottom it rises to stay inside the rows.
    select ({ 39 });
    ASSERT_TRUE (preview.isVisible());
    EXPECT_EQ (preview.getBottom(), preview.getParentComponent()->getHeight());
    // The artwork column hidden hides it.
    table.getHeader().setColumnVisible ((int) property::artwork, false);
    preview.update();
    EXPECT_FALSE (preview.isVisible());
    EXPECT_EQ (ArtworkPreview::getDelayMs(), juce::MouseEvent::getDoubleClickTimeout() + 50);
}

// Like a tooltip, the preview goes when the pointer leaves the cell, the rows
// scroll, the window loses the focus or the row goes; a pointer elsewhere
// brings none.
TEST (TrackTable, TheArtworkPreviewGoesWithThePointerAScrollTheFocusOrTheRow)
{
    core::Ref<ArtRows> rows (new ArtRows()), others (new ArtRows());
    for (uint64_t i = 1; i <= 40; ++i)
    {
        rows->add (i, "t" + juce::String (i), juce::Image());
        others->add (100 + i, "o" + juce::String (i), juce::Image());
    }
    core::Ref<stuff::RowsTable> model (new stuff::RowsTable());
    TableEditor table;
    setUpArtworkTable (table, *model, *rows);
    auto& preview = table.getArtworkPreview();
    enum class Pointer { onCell, besideCell, onOtherRow };
    Pointer where = Pointer::onCell;
    bool focused = true;
    preview.setPointerSource ([&]
    {
        const auto cell = preview.getCellOnScreen();
        switch (where)
        {
            case Pointer::onCell: return cell.getCentre();
            case Pointer::besideCell: return cell.getCentre() + juce::Point<int> (cell.getWidth(), 0);   // the title beside it
            case Pointer::onOtherRow: return cell.getCentre() + juce::Point<int> (0, 2 * table.getRowHeight());
        }
        return juce::Point<int>();
    });
    preview.setWindowFocusSource ([&] { return focused; });

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "the pointer goes beside the cell", [&] { where = Pointer::besideCell; } },
        { "the pointer goes onto the preview, over the next rows", [&] { where = Pointer::onOtherRow; } },
        { "the rows scroll", [&] { table.getViewport()->setViewPosition (0, 3 * table.getRowHeight()); } },
        { "the window loses the focus", [&] { focused = false; } },
        { "the row goes", [&]
          {
              model->rowsInput.setReference (others.get());
              model->portsChanged();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        where = Pointer::onCell;
        focused = true;
        model->rowsInput.setReference (rows.get());
        model->portsChanged();
        table.getViewport()->setViewPosition (0, 0);
        lube::IndexSelection s { lube::Index (40) };
        s.add (lube::Index (5));
        table.setSelection (s);
        preview.update();
        ASSERT_TRUE (preview.isVisible());
        preview.check();
        EXPECT_TRUE (preview.isVisible()) << "nothing changed yet";
        c.change();
        preview.check();
        EXPECT_FALSE (preview.isVisible());
    }

    // With the pointer beside the cell it does not come at all.
    where = Pointer::besideCell;
    preview.update();
    EXPECT_FALSE (preview.isVisible());
}
