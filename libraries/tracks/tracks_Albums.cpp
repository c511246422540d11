#include <tracks/tracks_Albums.h>
#include <tracks/tracks_TrackProperties.h>

#include <lube/objects/lube_Columns.h>

namespace tracks
{
AlbumModel::AlbumModel() : title (juce::String()), artist (juce::String()), artworkStatus (0), rating (0) {}
AlbumModel::~AlbumModel() = default;

//==============================================================================
AlbumRow::AlbumRow (AlbumRows* r, const AlbumModelRef& m) : stuff::Row (r), rows (r), model (m)
{
    model->setRow (this);
}

AlbumRow::~AlbumRow()
{
    if (model->getRow() == this)
        model->setRow (nullptr);
}

lube::Id AlbumRow::getId() const { return model->id; }
juce::String AlbumRow::getLabel() const { return "Album"; }

bool AlbumRow::isColumnEditable (lube::Id column) const
{
    return column.get() == property::artwork || column.get() == property::rating;
}

const lube::Value& AlbumRow::getValue (lube::Id column) const
{
    switch (column.get())
    {
        case property::artist: return model->artist;
        case property::album: return model->title;
        case property::rating: return model->rating;
        case property::artwork: return model->getArtwork();
        case property::artworkStatus: return model->artworkStatus;
        default: break;
    }
    static const lube::Value empty;
    return empty;
}

bool AlbumRow::storeValue (lube::Id column, const lube::Value& value)
{
    if (column.get() == property::rating)
    {
        model->rating = value;
        if (rows != nullptr)
            rows->storeRating (this);
        return true;
    }
    if (column.get() == property::artwork)
    {
        model->artworkStatus = lube::Value (1);
        model->setArtwork (value);
        if (rows != nullptr)
            rows->storeArtwork (this);
        return true;
    }
    return false;
}

void AlbumRow::artworkLoaded (const lube::Value& artwork)
{
    notifyChanged (lube::Id (property::artwork), artwork);
    model->artworkStatus = lube::Value (1);
}

//==============================================================================
AlbumRows::AlbumRows (stuff::Node* nodeToUse) : stuff::NodeRows (nodeToUse) {}

void AlbumRows::getTypeNames (juce::String& plural, juce::String& singular) const
{
    plural = juce::translate ("Albums");
    singular = juce::translate ("Album");
}

void AlbumRows::fillColumns (lube::Columns& columnsToUse) const
{
    columnsToUse.add (lube::Id (property::artist), lube::Value (juce::String()));
    columnsToUse.add (lube::Id (property::album), lube::Value (juce::String()));
    columnsToUse.add (lube::Id (property::artwork), lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject())));
    columnsToUse.add (lube::Id (property::rating), lube::Value (0));
}

void AlbumRows::storeArtwork (AlbumRow*) {}
void AlbumRows::storeRating (AlbumRow*) {}

//==============================================================================
AlbumObject::AlbumObject (const AlbumModelRef& m) : model (m) {}

bool AlbumObject::canCompare (const lube::Comparable& other) const
{
    return dynamic_cast<const AlbumObject*> (&other) != nullptr;
}

int32_t AlbumObject::compare (const lube::Comparable& other) const
{
    const auto* o = dynamic_cast<const AlbumObject*> (&other);
    return o != nullptr ? model->title.compare (o->model->title) : 0;
}

juce::Image AlbumObject::makePlaceholder (const juce::String& title, const juce::String& artist)
{
    juce::Image image (juce::Image::RGB, 100, 100, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffa500), 0.0f, 0.0f, juce::Colour (0xff000000), 0.0f, 40.0f, false));
    g.fillRect (0, 0, 100, 40);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.setColour (juce::Colour (0xffffffff));
    g.drawFittedText (title, { 2, 0, 96, 40 }, juce::Justification::centred, 2, 0.7f);
    g.drawFittedText (artist, { 2, 60, 96, 40 }, juce::Justification::centred, 2, 0.7f);
    return image;
}

void AlbumObject::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    const auto* artwork = model->getArtwork().is<ArtworkType>() ? model->getArtwork().get<ArtworkType>() : nullptr;
    if (artwork == nullptr || ! artwork->hasImage())
    {
        const auto placeholder = makePlaceholder (model->title.getPresentationText(), model->artist.getPresentationText());
        model->setArtwork (lube::Value::of<ArtworkType> (ArtworkRef (new ArtworkObject (placeholder))));
    }
    model->getArtwork().paint (g, area, style);
}

const juce::String& AlbumObject::getClassName() const
{
    static const juce::String name ("AlbumObject");
    return name;
}
}
