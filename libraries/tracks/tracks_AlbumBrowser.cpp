#include <tracks/tracks_AlbumBrowser.h>

#include <tracks/tracks_Albums.h>
#include <tracks/tracks_TrackProperties.h>

namespace tracks
{
AlbumBrowserHeaderComponent::AlbumBrowserHeaderComponent (AlbumBrowser& ownerToUse) : owner (ownerToUse) {}

void AlbumBrowserHeaderComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && ! e.mods.isPopupMenu())
        owner.clearSelection();
}

//==============================================================================
void AlbumBrowserListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& value = std::as_const (getValues()).get (row);
    if (value.isVoid())
        return;
    auto* shownOn = getSurface();
    const auto colour = [shownOn] (int id, juce::Colour fallback)
    { return shownOn != nullptr && (shownOn->isColourSpecified (id) || shownOn->getLookAndFeel().isColourSpecified (id)) ? shownOn->findColour (id) : fallback; };
    if (selected)
        g.fillAll (colour (activeHighlightColourId, juce::Colour (0xff3d6fa8)));

    // The cover square on top, the title and the artist under it.
    const int side = juce::jmax (0, juce::jmin (width - 8, height - 34));
    lube::Style style (lube::Style::getDefault());
    if (shownOn != nullptr)
        style.setLookAndFeel (&shownOn->getLookAndFeel());
    style.setHighlighted (selected);
    value.paint (g, { (width - side) / 2, 4, side, side }, style);

    juce::String title, artist;
    if (value.is<AlbumType>())
        if (const auto* album = value.get<AlbumType>())
        {
            title = album->getModel().title.getPresentationText();
            artist = album->getModel().artist.getPresentationText();
        }
    const int textTop = 4 + side + 2;
    g.setColour (colour (rowTextColourId, juce::Colours::white));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (title, 2, textTop, width - 4, 14, juce::Justification::centred, true);
    g.setColour (colour (rowTextColourId, juce::Colours::white).withMultipliedAlpha (0.7f));
    g.setFont (juce::Font (12.0f));
    g.drawText (artist, 2, textTop + 14, width - 4, 13, juce::Justification::centred, true);
}

//==============================================================================
AlbumBrowser::AlbumBrowser() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    albumsInput.setValue (lube::Values());
    chosenInput.setValue ({});
    addPort (&albumsInput);
    addPort (&chosenInput);
    addPort (&tracksInput);
    addAndMakeVisible (header);
    retitle();
}

AlbumBrowser::~AlbumBrowser()
{
    detach();
    removePort (&albumsInput);
    removePort (&chosenInput);
    removePort (&tracksInput);
}

void AlbumBrowser::detach()
{
    albumsInput.disconnect();
    chosenInput.disconnect();
    tracksInput.disconnect();
    stuff::hearListBeneath (artworkListener, heardTracks, nullptr);
    if (pipeline != nullptr)
    {
        pipeline->selection->listSelection.disconnect();
        pipeline->selection->clickedEntry.disconnect();
    }
    if (list != nullptr)
    {
        list->valuesInput.disconnect();
        list->selectionInput.disconnect();
        removeChildComponent (list.get());
    }
    list.reset();
    model.reset();
    pipeline = nullptr;
}

void AlbumBrowser::setPipeline (AlbumFilterPipeline* newPipeline)
{
    if (newPipeline == pipeline && (pipeline == nullptr || list != nullptr))
        return;
    detach();
    albumsInput.setValue (lube::Values());
    chosenInput.setValue ({});
    pipeline = newPipeline;
    if (pipeline != nullptr)
        if (auto* albums = pipeline->getAlbumsPort())
        {
            model = std::make_unique<AlbumBrowserListBoxModel>();
            list = std::make_unique<stuff::HorizontalValueSelector> (*model);
            list->itemWidthInput.setValue (tileWidth);
            list->itemInsetsInput.setValue ({ tileGap, tileGap });
            list->valuesInput.connect (albums, true);
            auto& chosen = *pipeline->selection;
            chosen.listSelection.connect (&list->selectedRowsPort, true);
            chosen.clickedEntry.connect (&list->lastSelectedRowPort, true);
            // A selection the stage keeps (the same albums among new ones) shows in the tiles.
            list->selectionInput.connect (&chosen.shownSelection, true);
            albumsInput.connect (albums, true);
            chosenInput.connect (&chosen.shownSelection, true);
            tracksInput.connect (&pipeline->rowsInput, true);
            stuff::hearListBeneath (artworkListener, heardTracks, tracksInput.getPointer());
            addAndMakeVisible (*list);
        }
    retitle();
    resized();
    repaint();
}

void AlbumBrowser::clearSelection()
{
    if (list != nullptr)
        list->deselectAllRows();
}

juce::String AlbumBrowser::titleFor (const lube::Values& albums, const juce::SparseSet<int>& chosen, const juce::String& previous)
{
    const int n = chosen.size();
    if (n == 0)
        return "All Albums (" + juce::String (albums.size()) + ")";
    if (n > 1)
        return "Multiple Albums (" + juce::String (n) + ")";
    const int index = chosen[0];
    if (index < 0 || index >= albums.size())
        return previous;
    const auto& value = albums.get (index);
    const auto* album = value.is<AlbumType>() ? value.get<AlbumType>() : nullptr;
    return album != nullptr ? "Album: " + album->getModel().title.getPresentationText() : previous;
}

void AlbumBrowser::retitle()
{
    header.setTitle (titleFor (albumsInput.getValue(), chosenInput.getValue(), header.getTitle()));
}

void AlbumBrowser::portsChanged()
{
    if (hasChanged (&tracksInput))
        stuff::hearListBeneath (artworkListener, heardTracks, tracksInput.getPointer());
    retitle();
    repaint();
}

void AlbumBrowser::ArtworkListener::rowChanged (stuff::Rows*, stuff::Row*, lube::Id column)
{
    if (column.get() == property::artwork)
        triggerAsyncUpdate();
}

void AlbumBrowser::ArtworkListener::handleAsyncUpdate()
{
    if (auto* tiles = browser.getList())
        tiles->getStrip().repaint();
}

void AlbumBrowser::resized()
{
    header.setBounds (0, 0, getWidth(), headerHeight);
    if (list != nullptr)
        list->setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));
}

void AlbumBrowser::visibilityChanged()
{
    if (list != nullptr)
        list->recheckShowing();
}

void AlbumBrowser::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
}

void AlbumBrowser::paintOverChildren (juce::Graphics& g)
{
    if (chosenInput.getValue().isEmpty())
        return;
    juce::Path cross;
    cross.addLineSegment ({ 0.3f, 0.3f, 0.7f, 0.7f }, 0.1f);
    cross.addLineSegment ({ 0.3f, 0.7f, 0.7f, 0.3f }, 0.1f);
    const juce::Rectangle<float> square ((float) (getWidth() - 17), (float) (headerHeight - 12) / 2.0f, 12.0f, 12.0f);
    g.setColour (header.isMouseOver (false) ? juce::Colours::black : juce::Colour (0xffd3d3d3));
    g.fillPath (cross, cross.getTransformToScaleToFit (square, true));
}
}
