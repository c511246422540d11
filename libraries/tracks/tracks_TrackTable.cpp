#include <tracks/tracks_TrackTable.h>

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_RowsCommandProvider.h>

#include <lube/types/lube_Style.h>

namespace tracks
{
namespace
{
const ArtworkObject* artworkOf (const lube::Value& value)
{
    return value.is<ArtworkType>() ? value.get<ArtworkType>() : nullptr;
}

juce::Image mosaicOf (const juce::Array<juce::Image>& images, int side, std::initializer_list<int> places)
{
    juce::Image canvas (juce::Image::ARGB, side, side, true);
    juce::Graphics g (canvas);
    g.fillAll (juce::Colours::black);
    int k = 0;
    for (int y : places)
        for (int x : places)
            if (k < images.size())
                g.drawImage (images[k++], juce::Rectangle<float> ((float) x, (float) y, 100.0f, 100.0f), juce::RectanglePlacement::stretchToFit);
    return canvas.rescaled (100, 100, juce::Graphics::mediumResamplingQuality);
}

void drawArtwork (juce::Graphics& g, const lube::Value& value, juce::Rectangle<int> area)
{
    lube::drawValue (value, g, area, lube::Style());
}
} // namespace

lube::Value createArtworkMosaic (const juce::Array<juce::Image>& images)
{
    const auto n = images.size();
    juce::Image picture;
    if (n >= 1 && n <= 3)
        picture = images[0];
    else if (n >= 4 && n <= 8)
        picture = mosaicOf (images, 202, { 0, 102 });
    else if (n >= 9)
        picture = mosaicOf (images, 306, { 0, 103, 206 });
    return lube::Value::of<ArtworkType> (ArtworkRef (picture.isValid() ? new ArtworkObject (picture) : new ArtworkObject()));
}

lube::Value collectArtworks (const juce::Array<lube::Value>& artworks)
{
    juce::Array<juce::Image> images;
    for (const auto& value : artworks)
    {
        if (images.size() > 8)
            break;
        if (const auto* artwork = artworkOf (value); artwork != nullptr && artwork->hasImage())
            images.add (artwork->getImage());
    }
    return createArtworkMosaic (images);
}

lube::Value collectArtworks (const stuff::Rows& rows, const lube::IndexSelection& selection)
{
    juce::Array<lube::Value> artworks;
    stuff::forEachSelected (selection, [&] (lube::Index i) {
        if (artworks.size() <= 8)
            artworks.add (rows.getRowValue (i, lube::Id (property::artwork)));
    });
    return collectArtworks (artworks);
}

juce::Image createTracksDragImage (const stuff::Rows& rows, const lube::IndexSelection& selection, int h, juce::LookAndFeel&)
{
    const auto fh = (float) h;
    const auto frame = [h] (juce::Graphics& g, int width)
    {
        g.setColour (juce::Colour (0xff404040));
        g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 8.0f, (float) width, (float) (4 * h)), 5.0f);
    };
    juce::Image image;
    if (selection.getNumSelected().get() == 1)
    {
        const auto row = selection.getFirst();
        auto text = [&] (uint64_t id) { return rows.getRowValue (row, lube::Id (id)).getPresentationText(); };
        auto title = text (property::name), album = text (property::album), artist = text (property::artist);
        juce::Font titleFont (fh, juce::Font::bold), albumFont (fh - 1.0f, juce::Font::plain), artistFont (fh - 1.0f, juce::Font::plain);
        if (title.isEmpty())
        {
            title = "Unkonwn title";
            titleFont.setBold (false);
            titleFont.setItalic (true);
        }
        if (album.isEmpty())
        {
            album = "Unknown album";
            albumFont.setItalic (true);
        }
        if (artist.isEmpty())
        {
            artist = "Unknown artist";
            artistFont.setItalic (true);
        }
        const auto widest = juce::jmax (titleFont.getStringWidth (title), albumFont.getStringWidth (album), artistFont.getStringWidth (artist));
        const auto w = juce::jlimit (8 * h, 15 * h, widest);
        image = juce::Image (juce::Image::ARGB, w + 118, 102, true);
        juce::Graphics g (image);
        frame (g, w + 118);
        drawArtwork (g, rows.getRowValue (row, lube::Id (property::artwork)), { 4, 0, 102, 102 });
        g.setColour (juce::Colours::white);
        const std::pair<const juce::String*, const juce::Font*> lines[] = { { &title, &titleFont }, { &album, &albumFont }, { &artist, &artistFont } };
        const float offsets[] = { 0.4f, 1.5f, 2.6f };
        for (int i = 0; i < 3; ++i)
        {
            g.setFont (*lines[i].second);
            g.drawText (*lines[i].first, 110, (int) (fh * offsets[i] + 8.0f), w, h, juce::Justification::centredLeft, true);
        }
    }
    else
    {
        const auto mosaic = collectArtworks (rows, selection);
        const auto text = juce::String (selection.getNumSelected().get()) + " " + TRANS ("tracks");
        const juce::Font font (fh, juce::Font::bold);
        const auto c = font.getStringWidth (text);
        image = juce::Image (juce::Image::ARGB, c + 118, 102, true);
        juce::Graphics g (image);
        frame (g, c + 118);
        drawArtwork (g, mosaic, { 4, 0, 102, 102 });
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, 110, h + 4, c, h, juce::Justification::centredLeft, true);
    }
    image.multiplyAllAlphas (0.7f);
    return image;
}

//==============================================================================
ArtworkPreview::ArtworkPreview (TableEditor& owner) : table (owner)
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    shadower.setOwner (this);
    // The pointer's moves over the rows (the preview itself takes none).
    table.addMouseListener (this, true);
}

ArtworkPreview::~ArtworkPreview()
{
    stopTimer();
    table.removeMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void ArtworkPreview::restart()
{
    setVisible (false);
    checking = false;
    startTimer (getDelayMs());
}

void ArtworkPreview::dismiss()
{
    stopTimer();
    checking = false;
    setVisible (false);
}

void ArtworkPreview::timerCallback()
{
    if (checking)
    {
        check();
        return;
    }
    stopTimer();
    update();
}

void ArtworkPreview::globalFocusChanged (juce::Component* focused)
{
    const bool inside = focused != nullptr && (focused == &table || table.isParentOf (focused));
    if (inside != focusInside)
    {
        focusInside = inside;
        restart();
    }
    else if (isVisible())
        check();
}

void ArtworkPreview::mouseMove (const juce::MouseEvent& e)
{
    // Resting on the selected row's cell brings it after the quiet time
    // (the event's place: no round trip to the display on every move).
    const auto at = pointer ? pointer() : e.getScreenPosition();
    if (! isVisible() && ! isTimerRunning() && getCellOnScreen().contains (at))
        startTimer (getDelayMs());
    else if (isVisible())
        check();
}

void ArtworkPreview::mouseExit (const juce::MouseEvent&)
{
    if (isVisible())
        check();
    else if (isTimerRunning() && ! pointerInCell())
        stopTimer();
}

lube::Value ArtworkPreview::selectedArtwork() const
{
    auto rows = table.getRows();
    const auto& chosen = table.getSelection();
    if (rows == nullptr || chosen.getNumSelected().get() != 1)
        return {};
    auto row = rows->getRow (chosen.getFirst());
    lube::Value artwork;
    if (auto* track = dynamic_cast<Track*> (row.get()))
        track->loadArtwork (artwork);
    else if (row != nullptr)
        artwork = row->getValue (lube::Id (property::artwork));
    return artwork;
}

const void* ArtworkPreview::selectedRowObject() const
{
    auto rows = table.getRows();
    const auto& chosen = table.getSelection();
    if (rows == nullptr || chosen.getNumSelected().get() != 1)
        return nullptr;
    const auto row = chosen.getFirst().get();
    if (row < 0 || row >= table.getNumRows())
        return nullptr;
    return rows->getRow (chosen.getFirst()).get();
}

juce::Rectangle<int> ArtworkPreview::getCellOnScreen() const
{
    auto& header = table.getHeader();
    const int artworkColumn = (int) (uint32_t) property::artwork;
    auto* viewport = table.getViewport();
    auto* content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    const auto& chosen = table.getSelection();
    const auto row = chosen.getFirst().get();
    if (content == nullptr || ! header.isColumnVisible (artworkColumn) || chosen.getNumSelected().get() != 1 || row < 0
        || row >= table.getNumRows())
        return {};
    const auto column = header.getColumnPosition (header.getIndexOfColumnId (artworkColumn, true));
    const juce::Rectangle<int> cell (column.getX(), (int) row * table.getRowHeight(), column.getWidth(), table.getRowHeight());
    const auto inView = cell.getIntersection (viewport->getViewArea());
    if (inView.isEmpty())
        return {};
    return content->localAreaToGlobal (inView);
}

bool ArtworkPreview::pointerInCell() const
{
    const auto at = pointer ? pointer() : juce::Desktop::getMousePosition();
    return getCellOnScreen().contains (at);
}

bool ArtworkPreview::isWindowFocused() const
{
    if (windowFocused)
        return windowFocused();
    auto* peer = table.getPeer();
    return peer != nullptr && peer->isFocused();
}

void ArtworkPreview::check()
{
    if (! isVisible())
        return;
    auto* viewport = table.getViewport();
    const bool scrolled = viewport == nullptr || viewport->getViewPosition() != shownViewPosition;
    const bool rowGone = selectedRowObject() != shownRow;
    const bool focusLost = shownWithFocus && ! isWindowFocused();
    if (scrolled || rowGone || focusLost || ! pointerInCell())
        dismiss();
}

void ArtworkPreview::update()
{
    auto& header = table.getHeader();
    const int artworkColumn = (int) (uint32_t) property::artwork;
    auto* content = table.getViewport() != nullptr ? table.getViewport()->getViewedComponent() : nullptr;
    const auto& chosen = table.getSelection();
    const auto row = chosen.getFirst().get();
    if (content == nullptr || ! header.isColumnVisible (artworkColumn) || chosen.getNumSelected().get() != 1 || row < 0
        || row >= table.getNumRows() || ! pointerInCell())
    {
        dismiss();
        return;
    }
    if (getParentComponent() != content)
        content->addChildComponent (this);

    const auto column = header.getColumnPosition (header.getIndexOfColumnId (artworkColumn, true));
    const auto cellTop = (int) row * table.getRowHeight();
    int w = 102, h = 102;
    if (const auto* artwork = artworkOf (selectedArtwork()); artwork != nullptr && artwork->hasImage()
        && artwork->getImage().getWidth() > 0 && artwork->getImage().getHeight() > 0)
    {
        w = artwork->getImage().getWidth() + 2;
        h = artwork->getImage().getHeight() + 2;
    }
    const int x = column.getX() + 6 + ((column.getWidth() - w) >> 1);
    const int y = juce::jmin (cellTop + 8, content->getHeight() - h);
    setBounds (x, y, w, h);
    shownViewPosition = table.getViewport()->getViewPosition();
    shownRow = selectedRowObject();
    shownWithFocus = isWindowFocused();
    setVisible (true);
    toFront (false);
    // Watched while it shows: it goes with the pointer, a scroll, the focus or the row.
    checking = true;
    startTimer (checkIntervalMs);
}

void ArtworkPreview::paint (juce::Graphics& g)
{
    const auto artwork = selectedArtwork();
    if (! artwork.isVoid())
        drawArtwork (g, artwork, getLocalBounds());
}

//==============================================================================
TableEditor::TableEditor() : preview (std::make_unique<ArtworkPreview> (*this))
{
    setRowHeight (rowHeight);
}

TableEditor::~TableEditor()
{
    preview.reset();
}

void TableEditor::selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection)
{
    stuff::TableEditor::selectionChanged (selector, newSelection);
    preview->restart();
}

void TableEditor::tableColumnsResized (juce::TableHeaderComponent* changed)
{
    stuff::TableEditor::tableColumnsResized (changed);
    preview->restart();
}

juce::String TableEditor::getDragDescription()
{
    auto key = stuff::TableEditor::getDragDescription();
    const auto& chosen = getSelection();
    if (key.isNotEmpty() && chosen.getNumSelected().get() == 1)
        if (auto rows = getRows())
        {
            const auto renamed = key + ";mediaType=" + rows->getRowValue (chosen.getFirst(), lube::Id (property::mediaType)).getPresentationText();
            stuff::DragAndDropDataPool::instance().rename (key, renamed);
            key = renamed;
        }
    return key;
}

juce::ScaledImage TableEditor::createSnapshotOfRows (const juce::SparseSet<int>&, int& x, int& y)
{
    x = y = 0;
    auto rows = getRows();
    if (rows == nullptr)
        return {};
    return juce::ScaledImage (createTracksDragImage (*rows, getSelection(), getRowHeight(), getLookAndFeel()));
}
}
