#pragma once

// The taggers of the common audio formats, over TagLib: MP3 (generic tag and
// ID3v2 frames), M4A (iTunes items), Ogg Vorbis and FLAC (generic tag and
// Xiph comment), and WAV and AIFF, of which only the technical properties are
// read.

#include <tracks/tracks_MediaTagger.h>

namespace tracks
{
/** A tagger whose title, artist, album, genre, comment, year and track go
    through TagLib's generic tag (setGenericTag). */
class GenericFieldsTagger : public MediaTagger
{
public:
    using MediaTagger::MediaTagger;
    bool setTitle (const juce::String&) override;
    bool setArtist (const juce::String&) override;
    bool setAlbum (const juce::String&) override;
    bool setGenre (const juce::String&) override;
    bool setComments (const juce::String&) override;
    bool setYear (int) override;
    bool setTrackNumber (int) override;
    /** The seven fields above; a format that keeps more says so. */
    bool holdsField (uint64_t property) const override;

    /** Whether the property is one of the fields of TagLib's generic tag. */
    static bool isGenericField (uint64_t property) noexcept;
};

/** ".mp3" (kind 1): the generic tag and the ID3v2 frames the program edits;
    the precise tempo and the gain live in comment frames described
    "Quorvel_BPM" and "Quorvel_Gain", the whole tempo in TBPM, the rating and
    play count in a popularimeter (RatingFrame) of the program's own, the
    first one's rating read whatever its owner. Every write
    changes the file's bytes and puts them in through writeTagsSafely; its
    answer is whether the file holds the change (lastTagWriteOutcome says
    why not). */
class Mp3Tagger : public GenericFieldsTagger
{
public:
    using GenericFieldsTagger::GenericFieldsTagger;

    bool readAll (bool readArtwork) override;
    /** The first comment frame without a description; a new one when none
        (and the text is not empty). */
    bool setComments (const juce::String&) override;
    /** "Quorvel_BPM" with two decimals, and TBPM rounded (halves to even). */
    bool setBpm (double) override;
    /** "Quorvel_Gain" with one decimal. */
    bool setGain (float) override;
    bool setRemixer (const juce::String& v) override { return writeTextFrame ("TPE4", v); }
    bool setProducer (const juce::String& v) override { return writeTextFrame ("TCOM", v); }
    bool setLabel (const juce::String& v) override { return writeTextFrame ("TPUB", v); }
    bool setKey (const juce::String& v) override { return writeTextFrame ("TKEY", v); }
    bool setGrouping (const juce::String& v) override { return writeTextFrame ("TIT1", v); }
    bool setAlbumArtist (const juce::String& v) override { return writeTextFrame ("TPE2", v); }
    bool setMixName (const juce::String& v) override { return writeTextFrame ("TIT3", v); }
    bool setOriginalArtist (const juce::String& v) override { return writeTextFrame ("TOPE", v); }
    bool setDisc (int disc) override { return writeTextFrame ("TPOS", juce::String (disc)); }
    /** The first attached picture that decodes (any description when empty). */
    juce::Image readArtwork (const juce::String& description) override;
    /** A front cover (APIC type 3) from a ".jpg", ".gif" or ".png" file, in
        place of the picture of that description (the first when empty). */
    bool setArtwork (const juce::File& image, const juce::String& description) override;
    /** The first picture of the description (the first of all when empty);
        false when there is none. */
    bool removeArtwork (const juce::String& description) override;

    /** The rating (0..255) into the program's popularimeter. */
    bool setRating (int rating) override;
    bool incrementPlayCount() override;
    bool resetPlayCount() override { return storePlayCount (0); }
    bool setPlayCount (int count) override { return storePlayCount (count); }
    /** Every field the program writes has a frame. */
    bool holdsField (uint64_t) const override { return true; }

    /** A picture the tagger stores: a readable ".jpg", ".gif" or ".png" file (any case). */
    static bool isUsableImage (const juce::File& image);
    /** "image/jpeg", "image/gif" or "image/png" by the extension; empty for others. */
    static juce::String mimeTypeForImage (const juce::File& image);

    /** A non-empty text goes into the first frame of the id (a new one when
        none); an empty text removes every frame of the id. */
    bool writeTextFrame (const char* frameId, const juce::String& text);

private:
    /** The play count into the record and the program's popularimeter. */
    bool storePlayCount (int count);
    /** The record's rating and play count as the program's popularimeter
        (owner "Quorvel"), in place of the program's frame and ahead of the
        frames of other owners, which stay. */
    bool writePopularimeter();
};

/** ".ogg" (kind 7) and ".flac" (kind 8): the generic tag, the Xiph comment's
    "DISCNUMBER" and the audio properties; the six generic fields and the
    comment are written. FLAC pictures are read; Ogg Vorbis pictures are not. */
class XiphTagger : public GenericFieldsTagger
{
public:
    XiphTagger (TrackFileInfo& info, bool flacToUse) : GenericFieldsTagger (info), flac (flacToUse) {}

    bool readAll (bool readArtwork) override;
    juce::Image readArtwork (const juce::String& description) override;

private:
    const bool flac;
};

/** ".ogg" (kind 7): a variable bit rate is negated; no pictures. */
class OggVorbisTagger : public XiphTagger
{
public:
    explicit OggVorbisTagger (TrackFileInfo& info) : XiphTagger (info, false) {}
};

/** ".flac" (kind 8): its picture blocks give the artwork; bit rates are never negated. */
class FlacTagger : public XiphTagger
{
public:
    explicit FlacTagger (TrackFileInfo& info) : XiphTagger (info, true) {}
};

/** ".wav", ".aif", ".aiff" (kinds 3 and 4): bit depth, channels, rate, bit
    rate and length through the framework's readers; no tags. */
class WaveTagger : public MediaTagger
{
public:
    using MediaTagger::MediaTagger;
    bool readAll (bool readArtwork) override;
    bool holdsField (uint64_t) const override { return false; }
};

/** ".m4a" and ".aac" (kind 2): the iTunes items of an MPEG-4 file through
    TagLib's MP4 API, the audio properties of its first track, and the
    program's precise tempo or gain ("Quorvel_BPM128.50", "Quorvel_Gain-3.5",
    whichever was written last) as the data text of a freeform item of its
    own, found among the "----" items by its text; the others stay as they
    are. An ADTS stream has no items: readAll gives false. */
class M4aTagger : public MediaTagger
{
public:
    using MediaTagger::MediaTagger;

    bool readAll (bool readArtwork) override;
    bool setTitle (const juce::String& v) override { return setText ("\xa9nam", v); }
    bool setArtist (const juce::String& v) override { return setText ("\xa9""ART", v); }
    bool setAlbum (const juce::String& v) override { return setText ("\xa9""alb", v); }
    bool setGenre (const juce::String& v) override { return setText ("\xa9gen", v); }
    bool setComments (const juce::String& v) override { return setText ("\xa9""cmt", v); }
    bool setProducer (const juce::String& v) override { return setText ("\xa9wrt", v); }
    bool setGrouping (const juce::String& v) override { return setText ("\xa9grp", v); }
    /** The year in decimal (0 gives "0"). */
    bool setYear (int year) override { return setText ("\xa9""day", juce::String (year)); }
    /** The number, with the total the file had. */
    bool setTrackNumber (int) override;
    /** The program's item "Quorvel_BPM" with two decimals, and "tmpo" rounded
        (halves to even). */
    bool setBpm (double) override;
    /** The program's item "Quorvel_Gain" with one decimal. */
    bool setGain (float) override;
    /** The first "covr" picture that decodes. */
    juce::Image readArtwork (const juce::String&) override;
    /** Every "covr" picture replaced by the bytes of a ".jpg" or ".png" file. */
    bool setArtwork (const juce::File& image, const juce::String&) override;
    /** The "covr" item with all its pictures; false when there is none. */
    bool removeArtwork (const juce::String&) override;
    /** The generic fields, the producer, the grouping, the tempo and the gain. */
    bool holdsField (uint64_t property) const override;

    /** A picture the tagger stores: a readable ".jpg" or ".png" file (any case). */
    static bool isUsableImage (const juce::File& image);

private:
    bool setText (const char* item, const juce::String& text);
    bool setProgramItem (const juce::String& text);
};

/** What MediaInfoLib may take for one file: the memory beyond what its
    reader program maps at its start, and the processor time; past either the
    file counts as unreadable. */
constexpr size_t mediaInfoMemoryLimit = (size_t) 768 << 20;
constexpr int mediaInfoCpuSeconds = 4;
/** How long the reader's answer may take in all (wall-clock time). A read
    takes some tens of milliseconds; this one only ends a reader that waits
    without computing (a stalled mount, a stopped process), and leaves room
    for the processor time above on a machine loaded several times over. */
constexpr double mediaInfoDeadlineMs = 20000.0;

/** The name of the program that reads a file through MediaInfoLib for the
    MediaInfoTagger; it is installed beside the program's executable. */
constexpr const char* mediaInfoReaderName = "tandro_mediainfo_reader";

/** The reader program MediaInfoTagger starts: the one set last, else the one
    named mediaInfoReaderName beside the running program's executable. */
juce::File getMediaInfoReader();
/** Sets the reader program (for programs that do not sit beside it, such as
    tests and tools) and the deadline of its answer; an empty file puts the
    default back. Safe from any thread; a read under way keeps its own. */
void setMediaInfoReader (const juce::File& program, double deadlineMs = mediaInfoDeadlineMs);

/** Video containers and other media (kinds 15 to 25), through MediaInfoLib:
    tags, audio and video properties and the cover; writes nothing.
    MediaInfoLib reads each file in a reader program of its own, held to the
    limits above; a reader that is missing, fails or runs out of time leaves
    the file unreadable. */
class MediaInfoTagger : public MediaTagger
{
public:
    using MediaTagger::MediaTagger;
    bool readAll (bool readArtwork) override;
    juce::Image readArtwork (const juce::String&) override { return readCover(); }
    bool holdsField (uint64_t) const override { return false; }
    /** The general stream's "Cover_Data" (Base64) when "Cover" is "Yes" (in
        any case); when that gives no picture, the first of the artwork
        extractors'. A null image when the file has no cover. */
    juce::Image readCover();

private:
    juce::Image coverOf (const juce::String& coverField, const juce::MemoryBlock& bytes);
};

/** The bytes of standard Base64 text; false for text that is none. */
bool decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes);

/** Joins these taggers to the table of kinds (1, 2, 3, 4, 7, 8, 15 to 25); a kind that
    has a tagger already keeps it. */
void registerFormatTaggers();
}
