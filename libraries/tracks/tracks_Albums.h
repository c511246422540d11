#pragma once

// Albums of the track model: an album's values, the album as a row of an
// album list, and the album as a value object drawn with its artwork (or a
// title placeholder made once per album) and ordered by title.

#include <tracks/tracks_Artwork.h>

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Row.h>

namespace tracks
{
class AlbumRow;

class AlbumModel : public core::RefCounted
{
public:
    AlbumModel();
    ~AlbumModel() override;

    /** The artwork value (the store may start loading it). */
    virtual const lube::Value& getArtwork() = 0;
    virtual void setArtwork (const lube::Value& artwork) = 0;

    void setRow (AlbumRow* r) noexcept { row = r; }
    AlbumRow* getRow() const noexcept { return row; }

    lube::Id id;
    lube::Value title;
    lube::Value artist;
    lube::Value artworkStatus;
    lube::Value rating;

private:
    AlbumRow* row = nullptr;
};

using AlbumModelRef = core::Ref<AlbumModel>;

class AlbumRows;

/** An album as a row: artist (3), title (4), rating (8), artwork (27) and its
    status (28); the rating and the artwork can be set. */
class AlbumRow : public stuff::Row
{
public:
    AlbumRow (AlbumRows* rows, const AlbumModelRef& model);
    ~AlbumRow() override;

    lube::Id getId() const override;
    juce::String getLabel() const override;
    bool isColumnEditable (lube::Id column) const override;
    const lube::Value& getValue (lube::Id column) const override;
    bool storeValue (lube::Id column, const lube::Value& value) override;

    /** The store's artwork arrived: the listeners hear that 27 changed. */
    void artworkLoaded (const lube::Value& artwork);

    AlbumModel& getModel() const noexcept { return *model; }

private:
    AlbumRows* rows;
    AlbumModelRef model;
};

/** A list of album rows: "Albums" / "Album"; no insertion or removal. */
class AlbumRows : public stuff::NodeRows
{
public:
    explicit AlbumRows (stuff::Node* node);

    void getTypeNames (juce::String& plural, juce::String& singular) const override;
    void fillColumns (lube::Columns& columns) const override;
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }

    /** The store writes the album's artwork or rating here. */
    virtual void storeArtwork (AlbumRow* row);
    virtual void storeRating (AlbumRow* row);
};

/** An album as a value object: painted with its artwork, ordered by title. */
class AlbumObject : public lube::Presentable,
                    public lube::Comparable
{
public:
    explicit AlbumObject (const AlbumModelRef& model);

    bool canCompare (const lube::Comparable& other) const override;
    int32_t compare (const lube::Comparable& other) const override;

    /** The album's artwork; an album without a picture first gets its
        orange-to-black title placeholder, made once. */
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;

    /** The placeholder picture of an album. */
    static juce::Image makePlaceholder (const juce::String& title, const juce::String& artist);

    AlbumModel& getModel() const noexcept { return *model; }
    const juce::String& getClassName() const override;

private:
    AlbumModelRef model;
};

using AlbumType = lube::ObjectRefType<AlbumObject>;
}
