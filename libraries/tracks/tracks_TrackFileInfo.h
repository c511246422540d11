#pragma once

// What one media file says about itself: its tags and technical properties,
// read once through the file's tagger; the tag setters store a field and,
// while write-through is on, write it into the file.

#include <tracks/tracks_MediaTagger.h>

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace tracks
{
class TrackFileInfo
{
public:
    /** Reads the file (kind, names, file-system properties and the tagger's
        tags). */
    TrackFileInfo (const juce::File& file, bool readArtwork);
    /** Only classifies the file: the kind, no tagger, nothing read. */
    explicit TrackFileInfo (const juce::File& file);
    ~TrackFileInfo();

    /** Empties every field (media type 2), deletes the tagger. */
    void clear();
    void read (bool readArtwork);

    /** The file-format code of a kind (0 for kinds without one). */
    static int fileFormatOfKind (int kind) noexcept;
    /** 0 music, 1 video, 2 undetermined. */
    static int mediaTypeOfKind (int kind) noexcept;

    MediaTagger* getTagger() const noexcept { return tagger.get(); }
    /** After read: false when the file was missing or its kind's format
        tagger could not read it (a kind without a format tagger counts as
        read). */
    bool wasRead() const noexcept { return readable; }
    /** Makes the kind's tagger for the record (replacing any) and returns it. */
    MediaTagger& makeTagger();

    //==============================================================================
    // Tag setters: store the field; with write-through on, write it through the
    // tagger and answer its result (false when there is no tagger: nothing was
    // written); with it off, true.
    bool setTitle (const juce::String& v);
    bool setArtist (const juce::String& v);
    bool setAlbum (const juce::String& v);
    bool setGenre (const juce::String& v);
    bool setComments (const juce::String& v);
    bool setYear (int v);
    /** Refuses (false, nothing stored) a rating outside 0..255. */
    bool setRating (int v);
    bool setBpm (double v);
    bool setTrackNumber (int v);
    bool setRemixer (const juce::String& v);
    bool setProducer (const juce::String& v);
    bool setLabel (const juce::String& v);
    bool setKey (const juce::String& v);
    bool setGrouping (const juce::String& v);
    bool setAlbumArtist (const juce::String& v);
    bool setDisc (int v);
    bool setMixName (const juce::String& v);
    bool setOriginalArtist (const juce::String& v);
    bool setGain (float v);
    bool setPlayCount (int v);

    //==============================================================================
    juce::String title, artist, album, genre, comments;
    int year = 0;
    int rating = 0;
    double bpm = 0;
    int trackNumber = 0;
    juce::String remixer, producer, label, key, grouping, albumArtist;
    int disc = 0;
    juce::String mixName, originalArtist;
    juce::Time dateReleased;
    int playCount = 0;
    int fileFormat = 0;
    int bitRate = 0;
    int16_t bitDepth = 0;
    juce::File file;
    juce::Time dateCreated, dateModified;
    juce::String videoResolution;
    int mediaType = 2;
    juce::String videoCodec, aspectRatio, colorBitDepth;
    double frameRate = 0;
    int videoBitRate = 0;
    juce::String fileName;
    int64_t size = 0;
    int sampleRate = 0;
    juce::String channelMode;
    juce::String mpegVersion;
    double duration = 0;
    uint8_t kind = 0;
    juce::Image artwork;
    float gain = 0;
    bool writeThrough = false;

private:
    template <class V, class Write>
    bool store (V& field, const V& value, Write&& write);

    std::unique_ptr<MediaTagger> tagger;
    bool readable = false;

    JUCE_DECLARE_NON_COPYABLE (TrackFileInfo)
};

/** The embedded picture of a media file by the description (callers pass
    an empty one); a null image for kinds without artwork (WAV, AIFF,
    unsupported), which are not opened. */
juce::Image readArtworkFromFile (const juce::File& file, const juce::String& description);
}
