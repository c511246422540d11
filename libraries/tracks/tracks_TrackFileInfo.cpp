#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <core/core_RegularFile.h>

namespace tracks
{
TrackFileInfo::TrackFileInfo (const juce::File& f, bool readArtwork) : file (f)
{
    read (readArtwork);
}

TrackFileInfo::TrackFileInfo (const juce::File& f)
{
    clear();
    file = f;
    kind = (uint8_t) isSupportedTrackFile (f.getFullPathName());
}

TrackFileInfo::~TrackFileInfo()
{
    tagger.reset();
}

void TrackFileInfo::clear()
{
    tagger.reset();
    title = artist = album = genre = comments = {};
    year = rating = trackNumber = disc = playCount = fileFormat = bitRate = videoBitRate = sampleRate = 0;
    bpm = frameRate = duration = 0;
    remixer = producer = label = key = grouping = albumArtist = mixName = originalArtist = {};
    dateReleased = dateCreated = dateModified = juce::Time();
    bitDepth = 0;
    videoResolution = videoCodec = aspectRatio = colorBitDepth = fileName = channelMode = mpegVersion = {};
    mediaType = 2;
    size = 0;
    kind = 0;
    artwork = juce::Image();
    gain = 0;
    readable = false;
}

int TrackFileInfo::fileFormatOfKind (int k) noexcept
{
    switch (k)
    {
        case 1: return 3;
        case 2: return 5;
        case 3: return 1;
        case 4: return 2;
        case 7: return 7;
        case 8: return 8;
        case 15: return 6;
        case 16: return 11;
        case 17: return 12;
        case 18: return 15;
        case 19: return 14;
        case 20: return 17;
        case 21: return 18;
        case 22: return 13;
        case 23: return 19;
        case 24: return 10;
        case 25: return 9;
        default: return 0;
    }
}

int TrackFileInfo::mediaTypeOfKind (int k) noexcept
{
    if (k >= 16 && k <= 24)
        return 1;
    if ((k >= 1 && k <= 4) || k == 7 || k == 8 || k == 15 || k == 25)
        return 0;
    return 2;
}

MediaTagger& TrackFileInfo::makeTagger()
{
    tagger = createMediaTagger (kind, *this);
    return *tagger;
}

void TrackFileInfo::read (bool readArtwork)
{
    const auto f = file;
    clear();
    file = f;
    kind = (uint8_t) isSupportedTrackFile (file.getFullPathName());
    mediaType = mediaTypeOfKind (kind);
    fileFormat = fileFormatOfKind (kind);
    fileName = file.getFileName();
    title = file.getFileNameWithoutExtension();

    // Only a regular file is read: a FIFO's open would wait for a writer for
    // ever, a device would be read without end.
    if (core::isRegularFile (file))
    {
        dateModified = file.getLastModificationTime();
        dateCreated = file.getCreationTime();
        size = file.getSize();
        auto& reader = makeTagger();
        readable = reader.readAll (readArtwork) || dynamic_cast<UnsupportedMediaTagger*> (&reader) != nullptr;
    }
}

template <class V, class Write>
bool TrackFileInfo::store (V& field, const V& value, Write&& write)
{
    field = value;
    if (! writeThrough)
        return true;
    // Write-through without a tagger (the file was missing): nothing written.
    return tagger != nullptr && write (*tagger);
}

bool TrackFileInfo::setTitle (const juce::String& v) { return store (title, v, [&] (MediaTagger& t) { return t.setTitle (v); }); }
bool TrackFileInfo::setArtist (const juce::String& v) { return store (artist, v, [&] (MediaTagger& t) { return t.setArtist (v); }); }
bool TrackFileInfo::setAlbum (const juce::String& v) { return store (album, v, [&] (MediaTagger& t) { return t.setAlbum (v); }); }
bool TrackFileInfo::setGenre (const juce::String& v) { return store (genre, v, [&] (MediaTagger& t) { return t.setGenre (v); }); }
bool TrackFileInfo::setComments (const juce::String& v) { return store (comments, v, [&] (MediaTagger& t) { return t.setComments (v); }); }
bool TrackFileInfo::setYear (int v) { return store (year, v, [&] (MediaTagger& t) { return t.setYear (v); }); }

bool TrackFileInfo::setRating (int v)
{
    if ((unsigned int) v > 255u)
        return false;
    return store (rating, v, [&] (MediaTagger& t) { return t.setRating (v); });
}

bool TrackFileInfo::setBpm (double v) { return store (bpm, v, [&] (MediaTagger& t) { return t.setBpm (v); }); }
bool TrackFileInfo::setTrackNumber (int v) { return store (trackNumber, v, [&] (MediaTagger& t) { return t.setTrackNumber (v); }); }
bool TrackFileInfo::setRemixer (const juce::String& v) { return store (remixer, v, [&] (MediaTagger& t) { return t.setRemixer (v); }); }
bool TrackFileInfo::setProducer (const juce::String& v) { return store (producer, v, [&] (MediaTagger& t) { return t.setProducer (v); }); }
bool TrackFileInfo::setLabel (const juce::String& v) { return store (label, v, [&] (MediaTagger& t) { return t.setLabel (v); }); }
bool TrackFileInfo::setKey (const juce::String& v) { return store (key, v, [&] (MediaTagger& t) { return t.setKey (v); }); }
bool TrackFileInfo::setGrouping (const juce::String& v) { return store (grouping, v, [&] (MediaTagger& t) { return t.setGrouping (v); }); }
bool TrackFileInfo::setAlbumArtist (const juce::String& v) { return store (albumArtist, v, [&] (MediaTagger& t) { return t.setAlbumArtist (v); }); }
bool TrackFileInfo::setDisc (int v) { return store (disc, v, [&] (MediaTagger& t) { return t.setDisc (v); }); }
bool TrackFileInfo::setMixName (const juce::String& v) { return store (mixName, v, [&] (MediaTagger& t) { return t.setMixName (v); }); }
bool TrackFileInfo::setOriginalArtist (const juce::String& v) { return store (originalArtist, v, [&] (MediaTagger& t) { return t.setOriginalArtist (v); }); }
bool TrackFileInfo::setGain (float v) { return store (gain, v, [&] (MediaTagger& t) { return t.setGain (v); }); }
bool TrackFileInfo::setPlayCount (int v) { return store (playCount, v, [&] (MediaTagger& t) { return t.setPlayCount (v); }); }

juce::Image readArtworkFromFile (const juce::File& file, const juce::String& description)
{
    TrackFileInfo info (file);
    const int k = info.kind;
    if (! (k == 1 || k == 2 || k == 7 || k == 8 || (k >= 15 && k <= 25)))
        return {};
    return info.makeTagger().readArtwork (description);
}
}
