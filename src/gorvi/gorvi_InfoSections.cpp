#include <gorvi/gorvi_InfoSections.h>
#include <gorvi/gorvi_TrackTagCommands.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_ShowInExplorerCommand.h>
#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_MissingTracks.h>

#include <cmath>

namespace gorvi
{
namespace p = tracks::property;

FieldRowsInfoSection::FieldRowsInfoSection()
{
    layout.setBorders (border, border);
    layout.setSpacing (0, 0);
}

FieldRowsInfoSection::~FieldRowsInfoSection() = default;

void FieldRowsInfoSection::addFieldRow (skarn::LayoutManager& into, const juce::String& label, int separator,
                                        juce::Component* widget, int height)
{
    into.addComponent (addFieldLabel (label), labelHeight);
    into.addSpacer (separator, separatorHeight);
    into.addComponent (widget, height);
}

void FieldRowsInfoSection::addPairedRow (skarn::LayoutManager& into, const juce::StringArray& labels, int separator,
                                         const std::vector<juce::Component*>& widgets, const std::vector<int>& widths, int gap,
                                         int height)
{
    auto* labelRow = new skarn::HorizontalLayoutManager();
    auto* valueRow = new skarn::HorizontalLayoutManager();
    labelRow->setSpacing (gap, 0);
    valueRow->setSpacing (gap, 0);
    for (int i = 0; i < labels.size(); ++i)
    {
        const int width = i < (int) widths.size() && widths[(size_t) i] > 0 ? widths[(size_t) i] : skarn::LayoutManager::stretch;
        labelRow->addComponent (addFieldLabel (labels[i]), width);
        valueRow->addComponent (widgets[(size_t) i], width);
    }
    into.addLayout (labelRow, labelHeight);
    into.addSpacer (separator, separatorHeight);
    into.addLayout (valueRow, height);
}

InfoSectionCommandRack* FieldRowsInfoSection::addRack (skarn::LayoutManager& into)
{
    auto* rack = createCommandRack();
    into.addSpacer (-1, 10);
    into.addComponent (rack, 20);
    return rack;
}

void FieldRowsInfoSection::sizeToLayout (int height)
{
    int w = 0, h = 0;
    layout.getMinimumSize (w, h);
    setSize (juce::jmax (w, 200), height > 0 ? height : h);
}

void FieldRowsInfoSection::resized() { layout.layOut (getLocalBounds()); }

void FieldRowsInfoSection::paintContent (juce::Graphics& g, const lube::Style& style)
{
    InfoSection::paintContent (g, style);
    for (const int number : drawnSeparators)
        paintSeparator (g, getSeparatorBounds (number), linesOnOwnRow);
}

//==============================================================================
TwoColumnInfoSection::TwoColumnInfoSection()
{
    right.setBorders (border, border);
    right.setSpacing (0, 0);
}

void TwoColumnInfoSection::loadArtworkOfFirst (stuff::Rows* rows, bool ofSourceTrack)
{
    if (rows == nullptr || rows->getSize().get() <= 0)
        return;
    if (auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get()))
    {
        // Fetched into the track's artwork, which the widgets show; the value is not kept.
        lube::Value picture;
        (ofSourceTrack ? track->getSourceTrack() : track)->loadArtwork (picture);
    }
}

void TwoColumnInfoSection::resized()
{
    const int l = (int) std::floor (0.65 * getWidth());
    layout.layOut ({ 0, 0, l, getHeight() });
    right.layOut ({ l, 0, getWidth() - l, getHeight() });
    placeFreeWidgets();
    for (auto* c : indented)
        c->setBounds (c->getBounds().withTrimmedLeft (5));
}

SummaryInfoSection::SummaryInfoSection()
{
    setName ("SummaryInfoSection");

    auto* title = addViewer (p::name);
    auto* artist = addViewer (p::artist);
    auto* album = addViewer (p::album);
    auto* genre = addViewer (p::genre);
    auto* bpm = addViewer (p::bpm);
    auto* key = addViewer (p::key);
    auto* year = addViewer (p::year);
    addFieldRow (layout, "Title", 1, title);
    addFieldRow (layout, "Artist", 2, artist);
    addFieldRow (layout, "Album", 3, album);
    addFieldRow (layout, "Genre", 4, genre);
    addPairedRow (layout, { "BPM", "Key" }, 5, { bpm, key }, {}, 0);
    addFieldRow (layout, "Year", 6, year);

    right.addSpacer (-1);
    auto* sample = addEditor (p::isSample);
    auto* sampleBox = new skarn::VerticalLayoutManager();
    sampleBox->setBorders (0, 2);
    sampleBox->addComponent (sample, 20);
    right.addComponent (addFieldLabel ("Sample"), labelHeight);
    right.addSpacer (1, separatorHeight);
    right.addLayout (sampleBox, 24);
    auto* rating = addEditor (p::rating);
    addFieldRow (right, "Rating", 3, rating);
    auto* labels = new skarn::HorizontalLayoutManager();
    labels->addComponent (addViewer (p::analysisStatus));
    labels->addComponent (addViewer (p::quality));
    labels->addComponent (addEditor (p::color));
    right.addComponent (addFieldLabel ("Labels"), labelHeight);
    right.addSpacer (2, separatorHeight);
    right.addLayout (labels, valueHeight);

    artwork = addEditor (p::artwork);
    indented = { title, artist, album, genre, bpm, key, year, sample, rating };
    sizeToLayout();
}

void SummaryInfoSection::placeFreeWidgets() { artwork->setBounds (getWidth() - 122, 0, 102, 120); }

void SummaryInfoSection::paintContent (juce::Graphics& g, const lube::Style& style)
{
    InfoSection::paintContent (g, style);
    for (int n = 2; n <= 6; ++n)
        paintSeparator (g, layout.getSpacerBounds (n, true), false);
    for (int n = 1; n <= 3; ++n)
        paintSeparator (g, right.getSpacerBounds (n, true), false);
}

//==============================================================================
ExtSummaryInfoSection::ExtSummaryInfoSection()
{
    setName ("ExtSummaryInfoSection");
    const std::vector<std::pair<const char*, uint64_t>> rows { { "Title", p::name },   { "Artist", p::artist }, { "Album", p::album },
                                                               { "Genre", p::genre }, { "BPM", p::bpm },       { "Year", p::year } };
    int separator = 1;
    for (const auto& [label, property] : rows)
    {
        auto* viewer = addViewer (property);
        addFieldRow (layout, label, separator++, viewer);
        indented.push_back (viewer);
    }
    right.addComponent (addViewer (p::artwork), 4 * (labelHeight + valueHeight) - 6);
    right.addSpacer (-1);
    auto* rating = addViewer (p::rating);
    addFieldRow (right, "Rating", 1, rating);
    right.addSpacer (-2, labelHeight + valueHeight + 1);
    indented.push_back (rating);
    sizeToLayout();
}

void ExtSummaryInfoSection::paintContent (juce::Graphics& g, const lube::Style& style)
{
    InfoSection::paintContent (g, style);
    for (int n = 1; n <= 6; ++n)
        paintSeparator (g, layout.getSpacerBounds (n, true), false);
    paintSeparator (g, right.getSpacerBounds (1, true), false);
}

//==============================================================================
DetailsInfoSection::DetailsInfoSection()
{
    setName ("DetailsInfoSection");
    addFieldRow (layout, "Title", 1, addEditor (p::name));
    addFieldRow (layout, "Artist", 2, addEditor (p::artist));
    addFieldRow (layout, "Album", 3, addEditor (p::album));
    addPairedRow (layout, { "Genre", "Year" }, 4, { addEditor (p::genre), addEditor (p::year) }, { 0, 80 });
    addPairedRow (layout, { "BPM", "Key", "Gain" }, 5, { addEditor (p::bpm), addEditor (p::key), addEditor (p::gainDb) }, {});
    addPairedRow (layout, { "Track Number", "Disc Number" }, 6, { addEditor (p::track), addEditor (p::disc) }, {});
    addFieldRow (layout, "Mix Name", 10, addEditor (p::mixName));
    addFieldRow (layout, "Remixer", 8, addEditor (p::remixedBy));
    addFieldRow (layout, "Original Artist", 9, addEditor (p::originalArtist));
    addPairedRow (layout, { "Producer", "Released" }, 7, { addEditor (p::producer), addEditor (p::dateReleased) }, { 0, 100 });
    addFieldRow (layout, "Label", 11, addEditor (p::label));
    addFieldRow (layout, "Grouping", 12, addEditor (p::grouping));
    addFieldRow (layout, "Comments", 13, addEditor (p::comments), 3 * valueHeight);
    rack = addRack (layout);
    rack->addCommand ("Read All Tags", 1);
    rack->addCommand ("Write All Tags", 2);
    drawnSeparators = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    linesOnOwnRow = true;
    sizeToLayout (567);
}

void DetailsInfoSection::performAction (int number)
{
    auto rows = getRows();
    if (number == 1)
        ReloadTracksTagCommand (rows.get()).execute();
    else if (number == 2)
        UpdateTracksTagCommand (rows.get()).execute();
}

void DetailsInfoSection::rowsChanged (stuff::Rows* rows)
{
    bool present = false;
    if (rows != nullptr && rows->getSize().get() > 0)
        if (auto* track = tracks_db::CollectionTrack::fromRow (rows->getRow (lube::Index (0)).get()))
            present = track->checkFileExists();
    rack->setCommandEnabled (1, present);
    rack->setCommandEnabled (2, present);
}

//==============================================================================
AlbumInfoSection::AlbumInfoSection() : selectAlbum (new tracks_db::SelectAlbumFilter())
{
    setName ("AlbumInfoSection");
    selectAlbum->enabled.setValue (true);
    selectAlbum->albums.connect (&albumRowsInput, true);
    selectAlbum->tracks.connect (&rowsPort, true);
    albumWritable.setValue (false);

    addFieldRow (layout, "Album Title", 1, addEditor (p::album));
    addFieldRow (layout, "Album Artist", 2, addEditor (p::albumArtist));
    addFieldRow (layout, "Album Rating", 3, addEditorOn (p::rating, selectAlbum->result, albumReaders));
    artwork = addEditorOn (p::artwork, selectAlbum->result, albumReaders);
    for (const auto property : { p::rating, p::artwork })
        if (auto* writer = dynamic_cast<stuff::RowsColumnValueWriter*> (writers[property].get()))
            writer->active.connect (&albumWritable, true);
    drawnSeparators = { 1, 2, 3 };
    linesOnOwnRow = true;
    sizeToLayout (150);
}

AlbumInfoSection::~AlbumInfoSection()
{
    // The widgets and pipelines go before the filter they read.
    deleteAllChildren();
    fields.clear();
    albumReaders.clear();
    writers.clear();
    readers.clear();
}

void AlbumInfoSection::rowsChanged (stuff::Rows*) { albumWritable.setValue (true); }
void AlbumInfoSection::rowsReleased() { albumWritable.setValue (false); }

void AlbumInfoSection::resized()
{
    layout.layOut ({ 0, 0, getWidth() - 122, getHeight() });
    artwork->setBounds (getWidth() - 122, 15, 102, 120);
}

//==============================================================================
StatsInfoSection::StatsInfoSection()
{
    setName ("StatsInfoSection");
    addFieldRow (layout, "Added On", 2, addViewer (p::dateAdded));
    addFieldRow (layout, "Last Played On", 3, addViewer (p::lastPlayedDate));
    addFieldRow (layout, "Play Count", 1, addViewer (p::counter));
    addRack (layout)->addCommand ("Reset Play Count", 1);
    drawnSeparators = { 1, 2, 3 };
    sizeToLayout (161);
}

void StatsInfoSection::performAction (int number)
{
    if (number == 1)
        stuff::RowsResetPropertyCommand (getRows().get(), lube::Id (p::counter)).execute();
}

//==============================================================================
AudioInfoSection::AudioInfoSection()
{
    setName ("AudioInfoSection");
    addFieldRow (layout, "Duration", 1, addViewer (p::duration));
    addFieldRow (layout, "Sample Rate", 2, addViewer (p::sampleRate));
    addFieldRow (layout, "Bit Depth", 3, addViewer (p::bitdepth));
    addFieldRow (layout, "Bitrate", 4, addViewer (p::bitrate));
    addFieldRow (layout, "Gain", 5, addEditor (p::gainDb));
    drawnSeparators = { 1, 2, 3, 4, 5 };
    sizeToLayout (205);
}

VideoInfoSection::VideoInfoSection()
{
    setName ("VideoInfoSection");
    addFieldRow (layout, "Resolution", 1, addViewer (p::videoResolution));
    addFieldRow (layout, "Bitrate", 2, addViewer (p::videoBitrate));
    addFieldRow (layout, "Codec", 3, addViewer (p::videoCodec));
    addFieldRow (layout, "Aspect Ratio", 4, addViewer (p::aspectRatio));
    addFieldRow (layout, "Color Bit Depth", 5, addViewer (p::colorBitDepth));
    addFieldRow (layout, "Frame Rate", 6, addViewer (p::frameRate));
    drawnSeparators = { 1, 2, 3, 4, 5, 6 };
    sizeToLayout (242);
}

//==============================================================================
FileInfoSection::FileInfoSection()
{
    setName ("FileInfoSection");
    rack = createCommandRack();
    rack->addCommand ("Show in Explorer", 1);
    rack->addCommand ("Relocate", 2);
    statusViewer = addViewer (p::status);
    pathViewer = addViewer (p::fullpath);
    statusViewer->setVisible (false);
    pathViewer->setVisible (false);

    location = new skarn::HorizontalLayoutManager();
    location->setSpacing (5, 0);
    layout.addComponent (addFieldLabel ("Location"), labelHeight);
    layout.addSpacer (1, separatorHeight);
    layout.addLayout (location, locationHeight);
    addFieldRow (layout, "File Name", 2, addViewer (p::fileName));
    addFieldRow (layout, "File Type", 3, addViewer (p::fileType));
    addFieldRow (layout, "Size", 4, addViewer (p::size));
    addFieldRow (layout, "Created On", 5, addViewer (p::dateCreated));
    addFieldRow (layout, "Last Modified On", 6, addViewer (p::dateModified));
    layout.addSpacer (-1, 10);
    layout.addComponent (rack, 20);
    drawnSeparators = { 1, 2, 3, 4, 5, 6 };
    sizeToLayout (308);
}

FileInfoSection::~FileInfoSection() = default;

int FileInfoSection::locationHeightFor (float textWidth, int availableWidth)
{
    if (textWidth <= 0.0f)
        return 0;
    if (availableWidth <= 0)
        return valueHeight;
    return valueHeight * (int) std::ceil ((double) textWidth / (double) availableWidth);
}

void FileInfoSection::fillLocation (bool missing)
{
    location->clear();
    statusViewer->setVisible (missing);
    if (missing)
        location->addComponent (statusViewer, 18);
    location->addComponent (pathViewer);
    pathViewer->setVisible (true);
    missingForm = missing;
    filled = true;
}

void FileInfoSection::rowsChanged (stuff::Rows* rows)
{
    if (rows == nullptr || rows->getSize().get() <= 0)
        return;
    auto row = rows->getRow (lube::Index (0));
    auto* track = tracks_db::CollectionTrack::fromRow (row.get());
    const bool missing = track != nullptr ? ! track->checkFileExists() : false;

    const auto path = row != nullptr ? row->getValue (lube::Id (p::fullpath)).getPresentationText() : juce::String();
    const float textWidth = juce::Font (14.0f).getStringWidthFloat (path);
    int available = getWidth() - 20;
    rack->setCommandEnabled (1, ! missing);
    rack->setCommandEnabled (2, missing);
    if (missing)
        available -= 23;
    const int height = locationHeightFor (textWidth, available);

    const bool refill = ! filled || missing != missingForm;
    if (refill)
        fillLocation (missing);
    const bool heightChanged = height != locationHeight;
    if (heightChanged)
    {
        layout.removeLayout (location);
        layout.insertLayout (location, 2, height);
        locationHeight = height;
    }
    if (heightChanged || refill)
        resized();
}

void FileInfoSection::performAction (int number)
{
    auto rows = getRows();
    if (rows == nullptr || rows->getSize().get() <= 0)
        return;
    auto row = rows->getRow (lube::Index (0));
    auto* track = tracks_db::CollectionTrack::fromRow (row.get());
    if (track == nullptr)
        return;
    const auto path = track->getValue (lube::Id (p::fullpath)).getPresentationText();
    if (number == 1)
    {
        files::ShowInExplorerCommand (juce::File (path)).execute();
    }
    else if (number == 2)
    {
        if (tracks_db::relocateTrack (&track->getCollectionTracks(), *track, path))
        {
            track->checkFileExists();
            rowsChanged (rows.get());
        }
    }
}
//==============================================================================
BatchSummaryInfoSection::BatchSummaryInfoSection()
{
    setName ("BatchSummaryInfoSection");
    layout.setBorders (5, 5);
    right.setBorders (5, 5);
    right.setSpacing (0, 0);
    const struct
    {
        const char* label;
        uint64_t property;
        const char* several;
        const char* none;
        int separator;
    } rows[] = {
        { "Title", p::name, "Titles", "Unknown Title(s)", 2 },    { "Artist", p::artist, "Artists", "Unknown Artist(s)", 3 },
        { "Album", p::album, "Albums", "Unknown Album(s)", 4 },   { "Genre", p::genre, "Genres", "Unknown Genre(s)", 5 },
    };
    for (const auto& r : rows)
    {
        auto* viewer = addBatchViewer (r.property, r.several, r.none);
        addFieldRow (layout, r.label, r.separator, viewer);
        indented.push_back (viewer);
    }
    auto* bpm = addBatchViewer (p::bpm, "BPMs", "Unknown BPM(s)");
    auto* key = addBatchViewer (p::key, "Keys", "Unknown Key(s)");
    addPairedRow (layout, { "BPM", "Key" }, 6, { bpm, key }, {}, 0);
    auto* year = addBatchViewer (p::year, "Years", "Unknown Year(s)");
    addFieldRow (layout, "Year", 7, year);
    indented.insert (indented.end(), { bpm, key, year });
    auto* colour = addBatchRepresentativesEditor (p::color, 6);
    addPairedRow (layout, { "Color", "Analysis", "Quality" }, 8,
                  { colour, addRepresentativesViewer (p::analysisStatus, 6), addRepresentativesViewer (p::quality, 6) }, {}, 0,
                  representativesHeight);

    right.addSpacer (-1, 148);
    auto* sampleBox = new skarn::VerticalLayoutManager();
    sampleBox->setBorders (0, 2);
    sampleBox->addComponent (addBatchRepresentativesEditor (p::isSample, 1), 36);
    right.addComponent (addFieldLabel ("Samples"), labelHeight);
    right.addSpacer (1, separatorHeight);
    right.addLayout (sampleBox, 56);
    addFieldRow (right, "Rating", 9, addBatchRepresentativesEditor (p::rating, 6), representativesHeight);

    artwork = addBatchArtworkEditor (rowsPort, false, readers);
    rack = createCommandRack();
    rack->addCommand ("Apply Changes", 1);
    rack->addCommand ("Revert Changes", 2);
    int w = 0, h = 0;
    layout.getMinimumSize (w, h);
    setSize (juce::jmax (w, 200), h + 40);
}

void BatchSummaryInfoSection::performAction (int number)
{
    if (number == 1)
        applyBatchEdits();
    else if (number == 2)
        refreshReaders();
}

void BatchSummaryInfoSection::resized()
{
    const int l = (int) std::floor (0.65 * getWidth());
    layout.layOut ({ 0, 0, l, getHeight() - 40 });
    right.layOut ({ l, 0, getWidth() - l, getHeight() - 40 });
    rack->setBounds (10, getHeight() - 30, getWidth() - 20, 20);
    artwork->setBounds (l, 15, 122, 120);
    for (auto* c : indented)
        c->setBounds (c->getBounds().withTrimmedLeft (5));
}

void BatchSummaryInfoSection::paintContent (juce::Graphics& g, const lube::Style& style)
{
    InfoSection::paintContent (g, style);
    for (int n = 3; n <= 8; ++n)
        paintSeparator (g, layout.getSpacerBounds (n, true), false);
    for (const int n : { 1, 9 })
        paintSeparator (g, right.getSpacerBounds (n, true), false);
}

//==============================================================================
BatchExtSummaryInfoSection::BatchExtSummaryInfoSection()
{
    setName ("BatchExtSummaryInfoSection");
    const struct
    {
        const char* label;
        uint64_t property;
        const char* several;
        const char* none;
    } rows[] = {
        { "Title", p::name, "Titles", "Unknown Title(s)" }, { "Artist", p::artist, "Artists", "Unknown Artist(s)" },
        { "Album", p::album, "Albums", "Unknown Album(s)" }, { "Genre", p::genre, "Genres", "Unknown Genre(s)" },
        { "BPM", p::bpm, "BPMs", "Unknown BPM(s)" },        { "Year", p::year, "Years", "Unknown Year(s)" },
    };
    int separator = 1;
    for (const auto& r : rows)
        addFieldRow (layout, r.label, separator++, addBatchViewer (r.property, r.several, r.none));
    addFieldRow (layout, "Rating", 7, addRepresentativesViewer (p::rating, 6), BatchSummaryInfoSection::representativesHeight);
    sizeToLayout (369);
}

void BatchExtSummaryInfoSection::paintContent (juce::Graphics& g, const lube::Style& style)
{
    InfoSection::paintContent (g, style);
    for (int n = 2; n <= 7; ++n)
        paintSeparator (g, layout.getSpacerBounds (n, true), false);
}

//==============================================================================
BatchAlbumInfoSection::BatchAlbumInfoSection()
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), selectAlbum (new tracks_db::SelectAlbumFilter())
{
    setName ("BatchAlbumInfoSection");
    selectAlbum->enabled.setValue (true);
    selectAlbum->albums.connect (&albumRowsInput, true);
    selectAlbum->tracks.connect (&rowsPort, true);
    albumSide.connect (&selectAlbum->result, true);
    addPort (&albumSide);

    addFieldRow (layout, "Album Title", 1, addBatchEditor (p::album));
    addFieldRow (layout, "Album Artist", 2, addBatchEditor (p::albumArtist));
    addFieldRow (layout, "Album Rating", 3, addBatchEditorOn (p::rating, selectAlbum->result, albumReaders));
    artwork = addBatchArtworkEditor (selectAlbum->result, true, albumReaders);
    rack = createCommandRack();
    rack->addCommand ("Apply Changes", 1);
    rack->addCommand ("Revert Changes", 2);
    int w = 0, h = 0;
    layout.getMinimumSize (w, h);
    setSize (juce::jmax (w, 200), 180);
}

BatchAlbumInfoSection::~BatchAlbumInfoSection()
{
    stopListeningToAlbums();
    removePort (&albumSide);
    albumSide.disconnect();
    // The widgets and pipelines go before the filter they read.
    deleteAllChildren();
    fields.clear();
    batchEdits.clear();
    albumReaders.clear();
    writers.clear();
    readers.clear();
}

void BatchAlbumInfoSection::stopListeningToAlbums()
{
    if (heardAlbums != nullptr)
        heardAlbums->removeListener (&albumsWatcher);
    heardAlbums = nullptr;
    heardAlbumRows = nullptr;
}

void BatchAlbumInfoSection::albumRowsChanged()
{
    stopListeningToAlbums();
    heardAlbumRows = albumSide.getReference();
    if (heardAlbumRows != nullptr)
        if ((heardAlbums = dynamic_cast<stuff::NodeRows*> (const_cast<stuff::Rows*> (heardAlbumRows->getSourceRows()))) != nullptr)
            heardAlbums->addListener (&albumsWatcher);
}

void BatchAlbumInfoSection::AlbumsWatcher::rowChanged (stuff::Rows*, stuff::Row* row, lube::Id column)
{
    auto shown = section.heardAlbumRows;
    if (shown == nullptr || row == nullptr || ! shown->containsId (row->getId()))
        return;
    if (auto found = section.albumReaders.find (column.get()); found != section.albumReaders.end())
        found->second->invalidate();
}

bool BatchAlbumInfoSection::mayWrite (const BatchEdit& edit)
{
    if (edit.target == &rowsPort)
        return true;
    // Without its tracks' albums picked out (no database to ask) the filter
    // passes every album on: an album edit then would go into all of them.
    return selectAlbum->result.getReference() != albumRowsInput.getReference();
}

void BatchAlbumInfoSection::performAction (int number)
{
    if (number == 1)
    {
        applyBatchEdits();
    }
    else if (number == 2)
    {
        refreshReaders();
        for (auto& [key, reader] : albumReaders)
            reader->invalidate();
    }
}

void BatchAlbumInfoSection::resized()
{
    layout.layOut ({ 0, 0, getWidth() - 142, getHeight() });
    artwork->setBounds (getWidth() - 142, 15, 122, 120);
    rack->setBounds (10, artwork->getBottom() + 10, getWidth() - 20, 20);
}

void BatchAlbumInfoSection::paintContent (juce::Graphics& g, const lube::Style& style)
{
    InfoSection::paintContent (g, style);
    const auto base = colourOr (0x2020010D, juce::Colour (0xFF151515)); // "TableEditor" "BackgroundColour"
    for (int n = 1; n <= 3; ++n)
    {
        const auto line = getSeparatorBounds (n);
        if (line.getWidth() <= 0)
            continue;
        g.setGradientFill (juce::ColourGradient (base.brighter (0.25f), (float) line.getX(), 0.0f, base,
                                                 (float) line.getX() + 0.75f * (float) line.getWidth(), 0.0f, false));
        g.fillRect (line.getX(), line.getY(), line.getWidth(), 1);
    }
}

//==============================================================================
BatchDetailsInfoSection::BatchDetailsInfoSection()
{
    setName ("BatchDetailsInfoSection");
    addFieldRow (layout, "Title", 1, addBatchEditor (p::name));
    addFieldRow (layout, "Artist", 2, addBatchEditor (p::artist));
    addFieldRow (layout, "Album", 3, addBatchEditor (p::album));
    addPairedRow (layout, { "Genre", "Year" }, 4, { addBatchEditor (p::genre), addBatchEditor (p::year) }, { 0, 80 });
    addPairedRow (layout, { "BPM", "Key", "Gain" }, 5, { addBatchEditor (p::bpm), addBatchEditor (p::key), addBatchEditor (p::gainDb) }, {});
    addPairedRow (layout, { "Track Number", "Disc Number" }, 6, { addBatchEditor (p::track), addBatchEditor (p::disc) }, {});
    addFieldRow (layout, "Mix Name", 10, addBatchEditor (p::mixName));
    addFieldRow (layout, "Remixer", 8, addBatchEditor (p::remixedBy));
    addFieldRow (layout, "Original Artist", 9, addBatchEditor (p::originalArtist));
    addPairedRow (layout, { "Producer", "Released" }, 7, { addBatchEditor (p::producer), addBatchEditor (p::dateReleased) }, { 0, 110 });
    addFieldRow (layout, "Label", 11, addBatchEditor (p::label));
    addFieldRow (layout, "Grouping", 12, addBatchEditor (p::grouping));
    addFieldRow (layout, "Comments", 13, addBatchEditor (p::comments), 3 * valueHeight);
    rack = addRack (layout);
    rack->addCommand ("Apply Changes", 1);
    rack->addCommand ("Revert Changes", 2);
    drawnSeparators = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    linesOnOwnRow = true;
    sizeToLayout (567);
}

void BatchDetailsInfoSection::performAction (int number)
{
    if (number == 1)
        applyBatchEdits();
    else if (number == 2)
        refreshReaders();
}

//==============================================================================
BatchStatsInfoSection::BatchStatsInfoSection()
{
    setName ("BatchStatsInfoSection");
    auto* note = new babylon::LocalisedLabel ("Statistics infos are not available for several tracks.");
    note->setBorderSize ({});
    addAndMakeVisible (note);
    layout.addComponent (note, labelHeight);
    addRack (layout)->addCommand ("Reset Play Counts", 1);
    sizeToLayout (68);
}

void BatchStatsInfoSection::performAction (int number)
{
    if (number == 1)
        stuff::RowsResetPropertyCommand (getRows().get(), lube::Id (p::counter)).execute();
}
} // namespace gorvi
