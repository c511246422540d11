#pragma once

// The reader and writer of one media file format's tags. A file info chooses
// its tagger by the file's kind from a table that the format taggers join;
// kinds without one get the unsupported tagger, which reads and writes nothing.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tracks
{
class TrackFileInfo;

class MediaTagger
{
public:
    /** Keeps a reference to the record it serves (not owned). */
    explicit MediaTagger (TrackFileInfo& info) : fileInfo (info) {}
    virtual ~MediaTagger() = default;

    /** Fills the record from the file; false when the file could not be read. */
    virtual bool readAll (bool readArtwork) = 0;

    virtual bool setTitle (const juce::String&) { return false; }
    virtual bool setArtist (const juce::String&) { return false; }
    virtual bool setAlbum (const juce::String&) { return false; }
    virtual bool setGenre (const juce::String&) { return false; }
    virtual bool setComments (const juce::String&) { return false; }
    virtual bool setYear (int) { return false; }
    virtual bool setRating (int) { return false; }
    virtual bool setBpm (double) { return false; }
    virtual bool setTrackNumber (int) { return false; }
    virtual bool setRemixer (const juce::String&) { return false; }
    virtual bool setProducer (const juce::String&) { return false; }
    virtual bool setLabel (const juce::String&) { return false; }
    virtual bool setKey (const juce::String&) { return false; }
    virtual bool setGrouping (const juce::String&) { return false; }
    virtual bool setAlbumArtist (const juce::String&) { return false; }
    virtual bool setDisc (int) { return false; }
    virtual bool setMixName (const juce::String&) { return false; }
    virtual bool setOriginalArtist (const juce::String&) { return false; }
    virtual bool setGain (float) { return false; }
    virtual juce::Image readArtwork (const juce::String&) { return {}; }
    virtual bool setArtwork (const juce::File&, const juce::String&) { return false; }
    virtual bool removeArtwork (const juce::String&) { return false; }
    virtual bool incrementPlayCount() { return false; }
    virtual bool resetPlayCount() { return false; }
    virtual bool setPlayCount (int) { return false; }

    /** Whether the format has a place for the field of the track property
        (an id of tracks::property). A field the format cannot hold is not
        written at all, so its refusal is no failure of the file. */
    virtual bool holdsField (uint64_t property) const { (void) property; return true; }

protected:
    TrackFileInfo& fileInfo;
};

/** The tagger of every kind without a format tagger: reads nothing, refuses
    every write. */
class UnsupportedMediaTagger : public MediaTagger
{
public:
    using MediaTagger::MediaTagger;
    bool readAll (bool) override { return false; }
    bool holdsField (uint64_t) const override { return false; }
};

/** Makes the tagger of one kind for a record. */
using MediaTaggerFactory = std::function<std::unique_ptr<MediaTagger> (TrackFileInfo&)>;

/** Sets (or, with an empty factory, removes) the tagger of a kind. */
void setMediaTaggerFactory (int kind, MediaTaggerFactory factory);

/** Whether a format tagger is set for the kind. */
bool hasMediaTaggerFactory (int kind);

/** The tagger of the kind for the record: the kind's format tagger, else the
    unsupported tagger. */
std::unique_ptr<MediaTagger> createMediaTagger (int kind, TrackFileInfo& info);

/** The fields that TagLib's generic tag carries. */
enum class GenericTagField
{
    title,
    artist,
    album,
    genre,
    comment,
    year,
    track
};

/** Writes one field of the file's generic tag through TagLib and saves the
    file; false when TagLib cannot open the file as media of its kind, or the
    save fails. Numbers are given as text of digits. */
bool setGenericTag (const juce::File& file, GenericTagField field, const juce::String& text);
bool setGenericTag (const juce::File& file, GenericTagField field, unsigned int number);
}
