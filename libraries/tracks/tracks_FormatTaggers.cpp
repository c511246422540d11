#include <tracks/tracks_FormatTaggers.h>
#include <core/core_RegularFile.h>
#include <media/media_SeekableUMCAudioFormat.h>
#include <tracks/tracks_DateText.h>
#include <tracks/tracks_DecodableLength.h>
#include <tracks/tracks_Mp3InfoReader.h>

#include <cstring>

#include <tracks/tracks_RatingFrame.h>
#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TagFileWrite.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <tracks/tracks_TrackProperties.h>

#include <skarn_text/skarn_TextHelpers.h>
#include <lube/objects/lube_ImageLoading.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/vorbisproperties.h>
#include <taglib/xingheader.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>
#include <utility>

namespace tracks
{
namespace
{
constexpr const char* bpmDescription = "Quorvel_BPM";
constexpr const char* gainDescription = "Quorvel_Gain";

juce::String fromTagLib (const TagLib::String& text)
{
    return juce::String::fromUTF8 (text.toCString (true));
}

TagLib::String toTagLib (const juce::String& text)
{
    return TagLib::String (text.toRawUTF8(), TagLib::String::UTF8);
}

/** Tag text of MP3 files: composed, and converted from a local code page
    when the detector is sure of one. */
juce::String repaired (const TagLib::String& text)
{
    return skarn::convertWithCharsetDetection (skarn::composeCharacters (fromTagLib (text)));
}

/** The number with that many decimals, halves away from zero. */
juce::String decimals (double value, int places)
{
    const double scale = std::pow (10.0, places);
    return juce::String (std::round (value * scale) / scale, places);
}

juce::Image imageOf (const TagLib::ByteVector& bytes)
{
    if (bytes.isEmpty())
        return {};
    return lube::loadImage (bytes.data(), (size_t) bytes.size());
}

TagLib::ID3v2::CommentsFrame* describedComment (TagLib::ID3v2::Tag& tag, const TagLib::String& description)
{
    for (auto* frame : tag.frameList ("COMM"))
        if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (frame); comment != nullptr && comment->description() == description)
            return comment;
    return nullptr;
}

/** Sets the text of the first comment frame of the description, or adds one. */
void putComment (TagLib::ID3v2::Tag& tag, const TagLib::String& description, const TagLib::String& text)
{
    auto* comment = describedComment (tag, description);
    if (comment == nullptr)
    {
        comment = new TagLib::ID3v2::CommentsFrame (TagLib::ID3v2::FrameFactory::instance()->defaultTextEncoding());
        comment->setDescription (description);
        tag.addFrame (comment);
    }
    comment->setText (text);
}

/** A non-empty text into the first frame of the id (a new one when none); an
    empty text removes every frame of the id. */
void putTextFrame (TagLib::ID3v2::Tag& tag, const char* frameId, const juce::String& text)
{
    if (text.isEmpty())
    {
        tag.removeFrames (frameId);
        return;
    }
    const auto frames = tag.frameList (frameId);
    if (! frames.isEmpty())
    {
        frames.front()->setText (toTagLib (text));
        return;
    }
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame (frameId, TagLib::ID3v2::FrameFactory::instance()->defaultTextEncoding());
    frame->setText (toTagLib (text));
    tag.addFrame (frame);
}

/** Opens the file as an MPEG file with an ID3v2 tag (made when asked) and
    saves it after the change; false when it is no MPEG file, has no tag, the
    change refuses or the write fails (lastTagWriteOutcome says why). */
template <class Change>
bool changeId3 (const juce::File& file, bool makeTag, Change&& change)
{
    return writeTagsSafely (file, [&] (TagLib::IOStream& stream)
    {
        TagLib::MPEG::File mpeg (&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (! mpeg.isValid() || mpeg.firstFrameOffset() < 0)
            return false;
        auto* tag = mpeg.ID3v2Tag (makeTag);
        if (tag == nullptr)
            return false;
        if (! change (*tag))
            return false;
        return mpeg.save();
    }) == TagWriteOutcome::written;
}

/** The bytes of an image file that takes the place of the tagger's picture
    of that description (which goes first); none when the file is refused. */
template <class Tagger>
std::optional<TagLib::ByteVector> pictureReplacing (Tagger& tagger, const juce::File& image, const juce::String& description)
{
    if (! Tagger::isUsableImage (image))
        return {};
    tagger.removeArtwork (description);
    juce::MemoryBlock bytes;
    if (! image.loadFileAsData (bytes))
        return {};
    return TagLib::ByteVector (static_cast<const char*> (bytes.getData()), (unsigned int) bytes.getSize());
}

/** The program's popularimeter as a TagLib frame. */
class PopularimeterOfTheProgram : public TagLib::ID3v2::Frame
{
public:
    explicit PopularimeterOfTheProgram (const RatingFrame& fields) : TagLib::ID3v2::Frame ("POPM"), frame (fields) {}
    TagLib::String toString() const override { return {}; }

protected:
    void parseFields (const TagLib::ByteVector& data) override { frame = RatingFrame::parseFields (data.data(), data.size()); }
    TagLib::ByteVector renderFields() const override
    {
        const auto bytes = frame.renderFields();
        return TagLib::ByteVector (static_cast<const char*> (bytes.getData()), (unsigned int) bytes.getSize());
    }

private:
    RatingFrame frame;
};

/** The field bytes of the POPM frames of the file's ID3v2 tag (versions 2.3
    and 2.4, at the file's start), in tag order, as the file holds them. */
std::vector<juce::MemoryBlock> popularimeterFieldsOf (const juce::File& file)
{
    std::vector<juce::MemoryBlock> found;
    juce::MemoryBlock head;
    auto in = core::openRegularFileStream (file);
    if (in == nullptr || in->readIntoMemoryBlock (head, 10) != 10)
        return found;
    const auto* h = static_cast<const uint8_t*> (head.getData());
    const int version = h[3];
    if (std::memcmp (h, "ID3", 3) != 0 || (version != 3 && version != 4) || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0)
        return found;
    const auto synchsafe = [] (const uint8_t* b) { return (size_t) b[0] << 21 | (size_t) b[1] << 14 | (size_t) b[2] << 7 | (size_t) b[3]; };
    const auto plain = [] (const uint8_t* b) { return (size_t) b[0] << 24 | (size_t) b[1] << 16 | (size_t) b[2] << 8 | (size_t) b[3]; };
    const size_t tagSize = synchsafe (h + 6);
    juce::MemoryBlock tag;
    if ((h[5] & 0x80) != 0 || in->readIntoMemoryBlock (tag, (ssize_t) tagSize) != tagSize)
        return found; // unsynchronised tags are left to TagLib
    const auto* t = static_cast<const uint8_t*> (tag.getData());
    size_t at = 0;
    if ((h[5] & 0x40) != 0 && tagSize >= 4) // an extended header
        at = version == 4 ? synchsafe (t) : plain (t) + 4;
    while (at + 10 <= tagSize && t[at] != 0)
    {
        const size_t size = version == 4 ? synchsafe (t + at + 4) : plain (t + at + 4);
        if (size > tagSize - at - 10)
            break;
        if (std::memcmp (t + at, "POPM", 4) == 0)
            found.emplace_back (t + at + 10, size);
        at += 10 + size;
    }
    return found;
}

/** The four identifier bytes of the VBR header in the MPEG frame at the
    offset ("Xing", or "Info" for lame's header of a constant-rate stream);
    empty when the frame holds none. TagLib takes both for "Xing". */
juce::String vbrHeaderIdentifier (const juce::File& file, juce::int64 frameOffset)
{
    const auto opened = core::openRegularFileStream (file);
    uint8_t header[4] = {};
    if (frameOffset < 0 || opened == nullptr)
        return {};
    auto& in = *opened;
    if (! in.setPosition (frameOffset) || in.read (header, 4) != 4 || header[0] != 0xff
        || (header[1] & 0xe0) != 0xe0)
        return {};
    const bool mpeg1 = ((header[1] >> 3) & 3) == 3;
    const bool mono = (header[3] >> 6) == 3;
    const bool crc = (header[1] & 1) == 0;
    const int sideInformation = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    char id[4] = {};
    if (! in.setPosition (frameOffset + 4 + (crc ? 2 : 0) + sideInformation) || in.read (id, 4) != 4)
        return {};
    for (const char* known : { "Xing", "Info" })
        if (std::memcmp (id, known, 4) == 0)
            return known;
    return {};
}
}

//==============================================================================
bool GenericFieldsTagger::setTitle (const juce::String& v) { return setGenericTag (fileInfo.file, GenericTagField::title, v); }
bool GenericFieldsTagger::setArtist (const juce::String& v) { return setGenericTag (fileInfo.file, GenericTagField::artist, v); }
bool GenericFieldsTagger::setAlbum (const juce::String& v) { return setGenericTag (fileInfo.file, GenericTagField::album, v); }
bool GenericFieldsTagger::setGenre (const juce::String& v) { return setGenericTag (fileInfo.file, GenericTagField::genre, v); }
bool GenericFieldsTagger::setComments (const juce::String& v) { return setGenericTag (fileInfo.file, GenericTagField::comment, v); }
bool GenericFieldsTagger::setYear (int v) { return setGenericTag (fileInfo.file, GenericTagField::year, (unsigned int) juce::jmax (0, v)); }
bool GenericFieldsTagger::setTrackNumber (int v) { return setGenericTag (fileInfo.file, GenericTagField::track, (unsigned int) juce::jmax (0, v)); }

bool GenericFieldsTagger::isGenericField (uint64_t property) noexcept
{
    namespace p = property;
    switch (property)
    {
        case p::name: case p::artist: case p::album: case p::genre: case p::comments: case p::year: case p::track: return true;
        default: return false;
    }
}

bool GenericFieldsTagger::holdsField (uint64_t property) const { return isGenericField (property); }

//==============================================================================
bool Mp3Tagger::readAll (bool readArtworkToo)
{
    auto& info = fileInfo;
    TagLib::MPEG::File mpeg (toMediaLibraryPath (info.file).c_str(), true);
    if (! mpeg.isValid() || mpeg.firstFrameOffset() < 0)
        return false;

    if (auto* tag = mpeg.tag())
    {
        if (const auto title = repaired (tag->title()); title.isNotEmpty())
            info.title = title;
        info.artist = repaired (tag->artist());
        info.album = repaired (tag->album());
        info.genre = repaired (tag->genre());
        info.trackNumber = (int) tag->track();
        info.year = (int) tag->year();
    }

    // The stream's properties as mpg123 reads them; the bit rate of a
    // variable stream as TagLib derives it from the Xing header.
    std::unique_ptr<juce::AudioFormatReader> reader (MP3AudioFormatMPG123().createReaderFor (core::openRegularFileStream (info.file).release(), true));
    if (reader == nullptr)
        return false;
    info.sampleRate = (int) reader->sampleRate;
    // A stream cut shorter than its Xing header's byte count (an interrupted
    // copy) plays less than the header's frame count: its frames are counted.
    if (const auto* props = mpeg.audioProperties(); props != nullptr && props->xingHeader() != nullptr && props->xingHeader()->isValid())
    {
        const auto audioBytes = info.file.getSize() - (juce::int64) mpeg.firstFrameOffset() - (mpeg.hasID3v1Tag() ? 128 : 0);
        if (props->xingHeader()->totalSize() > 0 && audioBytes < (juce::int64) props->xingHeader()->totalSize())
            if (auto* counting = dynamic_cast<Mpg123MP3InfoReader*> (reader.get()))
                counting->countLength();
    }
    info.duration = plausibleDurationMs (info.file, (double) reader->lengthInSamples * 1000.0 / reader->sampleRate);
    const auto& stream = reader->metadataValues;
    info.channelMode = stream["mode"];
    info.mpegVersion = stream["version"];
    const auto* properties = mpeg.audioProperties();
    const int taglibBitRate = properties != nullptr ? properties->bitrate() : 0;
    const auto* xing = properties != nullptr ? properties->xingHeader() : nullptr;
    if (xing != nullptr && xing->isValid() && xing->type() == TagLib::MPEG::XingHeader::Xing && xing->totalFrames() > 0
        && vbrHeaderIdentifier (info.file, mpeg.firstFrameOffset()) == "Xing")
        info.bitRate = -taglibBitRate;
    else if (stream["is_cbr"] == "true")
        info.bitRate = stream["bitrate"].getIntValue();
    else
        info.bitRate = -taglibBitRate;
    reader.reset();

    auto* tag = mpeg.ID3v2Tag (false);
    if (tag == nullptr)
        return true;

    double preciseBpm = 0.0;
    bool bpmSeen = false;
    for (auto* frame : tag->frameList ("COMM"))
    {
        auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (frame);
        if (comment == nullptr)
            continue;
        const auto description = comment->description();
        if (description.isEmpty())
            info.comments = skarn::composeCharacters (fromTagLib (comment->text()));
        else if (description == bpmDescription)
        {
            preciseBpm = fromTagLib (comment->text()).getDoubleValue();
            bpmSeen = true;
        }
        else if (description == gainDescription)
            info.gain = (float) fromTagLib (comment->text()).getDoubleValue();
    }

    const auto textOf = [tag] (const char* id) -> juce::String
    {
        const auto frames = tag->frameList (id);
        return frames.isEmpty() ? juce::String() : repaired (frames.front()->toString());
    };
    const int wholeBpm = textOf ("TBPM").getIntValue();
    info.bpm = bpmSeen && (int) std::nearbyint (preciseBpm) == wholeBpm ? preciseBpm : (double) wholeBpm;
    info.remixer = textOf ("TPE4");
    info.producer = textOf ("TCOM");
    info.label = textOf ("TPUB");
    info.key = textOf ("TKEY");
    info.grouping = textOf ("TIT1");
    info.albumArtist = textOf ("TPE2");
    info.disc = textOf ("TPOS").getIntValue();
    info.mixName = textOf ("TIT3");
    info.originalArtist = textOf ("TOPE");
    info.dateReleased = parseDateTime (textOf ("TDRL"));

    if (readArtworkToo)
        info.artwork = readArtwork ({});

    // The first popularimeter gives the rating, whatever its owner; the play
    // count is the program's own.
    if (const auto frames = popularimeterFieldsOf (info.file); ! frames.empty())
    {
        const auto first = RatingFrame::parseFields (frames.front().getData(), frames.front().getSize());
        info.rating = first.rating;
        if (first.owner == RatingFrame::programOwner)
            info.playCount = (int) juce::jmin (first.counter, (uint32_t) std::numeric_limits<int>::max());
    }
    return true;
}

bool Mp3Tagger::setRating (int rating)
{
    fileInfo.rating = juce::jlimit (0, 255, rating);
    return writePopularimeter();
}

bool Mp3Tagger::incrementPlayCount()
{
    return storePlayCount (fileInfo.playCount + 1);
}

bool Mp3Tagger::storePlayCount (int count)
{
    fileInfo.playCount = juce::jmax (0, count);
    return writePopularimeter();
}

bool Mp3Tagger::writePopularimeter()
{
    return changeId3 (fileInfo.file, true, [&] (TagLib::ID3v2::Tag& tag)
    {
        std::vector<TagLib::ID3v2::Frame*> others;
        for (auto* frame : TagLib::ID3v2::FrameList (tag.frameList ("POPM")))
        {
            const auto* popm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*> (frame);
            const bool ours = popm != nullptr && popm->email() == RatingFrame::programOwner;
            tag.removeFrame (frame, ours);
            if (! ours)
                others.push_back (frame);
        }
        RatingFrame fields;
        fields.owner = RatingFrame::programOwner;
        fields.rating = (uint8_t) fileInfo.rating;
        fields.counter = (uint32_t) juce::jmax (0, fileInfo.playCount);
        tag.addFrame (new PopularimeterOfTheProgram (fields));
        for (auto* frame : others)
            tag.addFrame (frame);
        return true;
    });
}

bool Mp3Tagger::isUsableImage (const juce::File& image)
{
    return mimeTypeForImage (image).isNotEmpty() && core::isRegularFile (image);
}

juce::String Mp3Tagger::mimeTypeForImage (const juce::File& image)
{
    const auto extension = image.getFileExtension().toLowerCase();
    if (extension == ".jpg")
        return "image/jpeg";
    if (extension == ".gif")
        return "image/gif";
    if (extension == ".png")
        return "image/png";
    return {};
}

bool Mp3Tagger::setArtwork (const juce::File& image, const juce::String& description)
{
    const auto bytes = pictureReplacing (*this, image, description);
    if (! bytes)
        return false;
    return changeId3 (fileInfo.file, true, [&] (TagLib::ID3v2::Tag& tag)
    {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame();
        picture->setPicture (*bytes);
        picture->setType (TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setMimeType (toTagLib (mimeTypeForImage (image)));
        if (description.isNotEmpty())
            picture->setDescription (toTagLib (description));
        tag.addFrame (picture);
        return true;
    });
}

bool Mp3Tagger::removeArtwork (const juce::String& description)
{
    return changeId3 (fileInfo.file, false, [&] (TagLib::ID3v2::Tag& tag)
    {
        for (auto* frame : tag.frameList ("APIC"))
            if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*> (frame))
                if (description.isEmpty() || fromTagLib (picture->description()) == description)
                {
                    tag.removeFrame (frame);
                    return true;
                }
        return false;
    });
}

bool Mp3Tagger::setComments (const juce::String& text)
{
    return changeId3 (fileInfo.file, false, [&] (TagLib::ID3v2::Tag& tag)
    {
        if (auto* plain = describedComment (tag, TagLib::String()))
            plain->setText (toTagLib (text));
        else if (text.isNotEmpty())
            putComment (tag, TagLib::String(), toTagLib (text));
        return true;
    });
}

bool Mp3Tagger::setBpm (double bpm)
{
    // One write: a file that takes the precise tempo and not the whole one
    // would read back as the whole tempo alone.
    return changeId3 (fileInfo.file, true, [&] (TagLib::ID3v2::Tag& tag)
    {
        putComment (tag, bpmDescription, toTagLib (decimals (bpm, 2)));
        putTextFrame (tag, "TBPM", juce::String ((juce::int64) std::nearbyint (bpm)));
        return true;
    });
}

bool Mp3Tagger::setGain (float gain)
{
    return changeId3 (fileInfo.file, true, [&] (TagLib::ID3v2::Tag& tag)
    {
        putComment (tag, gainDescription, toTagLib (decimals (gain, 1)));
        return true;
    });
}

bool Mp3Tagger::writeTextFrame (const char* frameId, const juce::String& text)
{
    return changeId3 (fileInfo.file, true, [&] (TagLib::ID3v2::Tag& tag)
    {
        putTextFrame (tag, frameId, text);
        return true;
    });
}

juce::Image Mp3Tagger::readArtwork (const juce::String& description)
{
    if (! fileInfo.file.existsAsFile())
        return {};
    TagLib::MPEG::File mpeg (toMediaLibraryPath (fileInfo.file).c_str(), false);
    auto* tag = mpeg.isValid() ? mpeg.ID3v2Tag (false) : nullptr;
    if (tag == nullptr)
        return {};
    for (auto* frame : tag->frameList ("APIC"))
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*> (frame))
            if (description.isEmpty() || fromTagLib (picture->description()) == description)
                if (auto image = imageOf (picture->picture()); image.isValid())
                    return image;
    return {};
}

//==============================================================================
bool XiphTagger::readAll (bool readArtworkToo)
{
    auto& info = fileInfo;
    const auto path = toMediaLibraryPath (info.file);
    std::unique_ptr<TagLib::File> file;
    TagLib::Ogg::XiphComment* comment = nullptr;
    if (flac)
    {
        auto* f = new TagLib::FLAC::File (path.c_str(), true);
        file.reset (f);
        comment = f->isValid() ? f->xiphComment (false) : nullptr;
    }
    else
    {
        auto* f = new TagLib::Ogg::Vorbis::File (path.c_str(), true);
        file.reset (f);
        comment = f->isValid() ? f->tag() : nullptr;
    }
    if (! file->isValid())
        return false;

    if (auto* tag = file->tag())
    {
        if (const auto title = fromTagLib (tag->title()); title.isNotEmpty())
            info.title = title;
        info.artist = fromTagLib (tag->artist());
        info.album = fromTagLib (tag->album());
        info.genre = fromTagLib (tag->genre());
        info.comments = fromTagLib (tag->comment());
        info.trackNumber = (int) tag->track();
        info.year = (int) tag->year();
    }
    if (comment != nullptr)
    {
        const auto& fields = comment->fieldListMap();
        if (const auto it = fields.find ("DISCNUMBER"); it != fields.end() && ! it->second.isEmpty())
            info.disc = fromTagLib (it->second.front()).getIntValue();
    }

    auto* properties = file->audioProperties();
    if (properties == nullptr)
        return false;
    bool variable = false;
    if (auto* vorbis = dynamic_cast<TagLib::Vorbis::Properties*> (properties))
        variable = vorbis->bitrateMaximum() != vorbis->bitrateNominal() || vorbis->bitrateMinimum() != vorbis->bitrateNominal();
    info.duration = plausibleDurationMs (info.file, properties->lengthInSeconds() * 1000.0);
    // A FLAC file cut short claims its whole length in the stream header.
    if (auto* flacProperties = dynamic_cast<TagLib::FLAC::Properties*> (properties);
        flacProperties != nullptr && flacProperties->sampleRate() > 0)
    {
        const auto in = core::openRegularFileStream (info.file);
        const auto claimed = (juce::int64) flacProperties->sampleFrames();
        if (in != nullptr && claimed > 0)
            if (const auto held = flacDecodableLength (*in, claimed); held < claimed)
                info.duration = (double) (int64_t) ((double) held * 1000.0 / flacProperties->sampleRate());
    }
    info.bitRate = variable ? -properties->bitrate() : properties->bitrate();
    info.sampleRate = properties->sampleRate();
    info.channelMode = properties->channels() == 1 ? "Mono" : "Stereo";

    if (readArtworkToo)
        info.artwork = readArtwork ({});
    return true;
}

juce::Image XiphTagger::readArtwork (const juce::String&)
{
    if (! flac || fileInfo.kind != 8 || ! fileInfo.file.existsAsFile())
        return {};
    TagLib::FLAC::File file (toMediaLibraryPath (fileInfo.file).c_str(), false);
    if (! file.isValid())
        return {};
    for (auto* picture : file.pictureList())
        if (auto image = imageOf (picture->data()); image.isValid())
            return image;
    return {};
}

//==============================================================================
bool WaveTagger::readAll (bool)
{
    auto& info = fileInfo;
    if (! info.file.existsAsFile())
        return false;
    info.title = info.file.getFileNameWithoutExtension();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (core::openRegularFileStream (info.file)));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;
    info.bitDepth = (int16_t) reader->bitsPerSample;
    info.channelMode = reader->numChannels == 1 ? "Mono" : "Stereo";
    info.sampleRate = (int) std::nearbyint (reader->sampleRate);
    info.bitRate = (int) ((int64_t) info.bitDepth * info.sampleRate * (int64_t) reader->numChannels / 1000);
    // A file cut short lists the length it holds, not the one its header claims.
    const auto decodable = decodableLengthInSamples (info.file, *reader);
    info.duration = (double) (int64_t) ((double) decodable * 1000.0 / reader->sampleRate);
    return true;
}

//==============================================================================
namespace
{
constexpr const char* programItemKey = "----:com.quorvel:Quorvel";

TagLib::String itemKey (const char* item)
{
    return TagLib::String (item, TagLib::String::Latin1);
}

/** The data text of the program's freeform item and its key, or empty: the
    first "----" item whose text holds the tempo or the gain key. */
std::pair<TagLib::String, juce::String> programItemOf (const TagLib::MP4::Tag& tag)
{
    for (const auto& [key, item] : tag.itemMap())
    {
        if (! key.startsWith ("----"))
            continue;
        for (const auto& text : item.toStringList())
        {
            const auto data = fromTagLib (text);
            if (data.contains (bpmDescription) || data.contains (gainDescription))
                return { key, data };
        }
    }
    return {};
}

/** An atom's four type bytes (which may lie outside ASCII, as in "\xa9nam"). */
struct AtomType
{
    char bytes[4];
    bool operator== (const char* type) const noexcept { return std::memcmp (bytes, type, 4) == 0; }
    bool operator!= (const char* type) const noexcept { return ! (*this == type); }
};

/** Walks the atoms of the stream between its position and end, by their
    headers only, and calls visit (type, body start, body end) for each; stops
    when visit returns true (the answer then) or at a header that does not
    fit. */
template <class Visit>
bool walkAtoms (juce::InputStream& in, juce::int64 end, Visit&& visit)
{
    for (int atoms = 0; atoms < 10000; ++atoms)
    {
        const auto start = in.getPosition();
        uint8_t header[8] = {};
        if (start + 8 > end || in.read (header, 8) != 8)
            return false;
        juce::int64 size = (juce::int64) juce::ByteOrder::bigEndianInt (header);
        juce::int64 body = start + 8;
        if (size == 1)
        {
            uint8_t large[8] = {};
            if (in.read (large, 8) != 8)
                return false;
            size = (juce::int64) juce::ByteOrder::bigEndianInt64 (large);
            body += 8;
        }
        else if (size == 0)
            size = end - start;
        if (size < body - start || size > end - start)
            return false;
        AtomType type;
        std::memcpy (type.bytes, header + 4, 4);
        if (visit (type, body, start + size))
            return true;
        if (! in.setPosition (start + size))
            return false;
    }
    return false;
}

/** The data texts of the file's "----" items (moov, udta, meta, ilst) that
    have no "name" atom, in their order: older files hold the program's item
    so, and TagLib lists no item without a name. */
juce::StringArray namelessFreeformTexts (const juce::File& file)
{
    juce::StringArray texts;
    const auto opened = core::openRegularFileStream (file);
    if (opened == nullptr)
        return texts;
    auto& in = *opened;
    // Each level: find the child atom of that type, then walk inside it.
    const auto inside = [&in] (const char* type, juce::int64 end, juce::int64 skip, auto&& next)
    {
        return walkAtoms (in, end, [&] (const AtomType& found, juce::int64 body, juce::int64 stop)
        {
            if (found != type || ! in.setPosition (body + skip))
                return false;
            next (stop);
            return true;
        });
    };
    constexpr juce::int64 longestItem = 1 << 16;
    inside ("moov", in.getTotalLength(), 0, [&] (juce::int64 moovEnd) {
        inside ("udta", moovEnd, 0, [&] (juce::int64 udtaEnd) {
            inside ("meta", udtaEnd, 4, [&] (juce::int64 metaEnd) {   // a full atom: version and flags first
                inside ("ilst", metaEnd, 0, [&] (juce::int64 ilstEnd) {
                    walkAtoms (in, ilstEnd, [&] (const AtomType& item, juce::int64 body, juce::int64 stop)
                    {
                        juce::MemoryBlock bytes;
                        if (item != "----" || stop - body > longestItem || ! in.setPosition (body)
                            || in.readIntoMemoryBlock (bytes, (ssize_t) (stop - body)) != (size_t) (stop - body))
                            return false;
                        juce::MemoryInputStream parts (bytes, false);
                        bool named = false;
                        juce::String text;
                        walkAtoms (parts, (juce::int64) bytes.getSize(), [&] (const AtomType& part, juce::int64 from, juce::int64 to)
                        {
                            named = named || part == "name";
                            if (part != "data" || text.isNotEmpty() || to - from <= 8)
                                return false;
                            const auto* data = static_cast<const char*> (bytes.getData()) + from + 8; // type and locale, then the text
                            if (juce::CharPointer_UTF8::isValidString (data, (int) (to - from - 8)))
                                text = juce::String::fromUTF8 (data, (int) (to - from - 8));
                            return false;
                        });
                        if (! named && text.isNotEmpty())
                            texts.add (text);
                        return false;
                    });
                });
            });
        });
    });
    return texts;
}

/** The data text of the file's program item that TagLib does not list: the
    first nameless "----" item that holds the tempo or the gain key. */
juce::String namelessProgramText (const juce::File& file)
{
    for (const auto& text : namelessFreeformTexts (file))
        if (text.contains (bpmDescription) || text.contains (gainDescription))
            return text;
    return {};
}

/** Opens the MPEG-4 file, makes the change and saves it; false when the file
    is no MPEG-4 file, the change refuses or the write fails. */
template <class Change>
bool changeMp4 (const juce::File& file, Change&& change)
{
    return writeTagsSafely (file, [&] (TagLib::IOStream& stream)
    {
        TagLib::MP4::File mp4 (&stream, false);
        if (! mp4.isValid() || mp4.tag() == nullptr)
            return false;
        if (! change (*mp4.tag()))
            return false;
        return mp4.save();
    }) == TagWriteOutcome::written;
}
}

bool M4aTagger::readAll (bool readArtworkToo)
{
    auto& info = fileInfo;
    if (! info.file.existsAsFile())
        return false;
    TagLib::MP4::File mp4 (toMediaLibraryPath (info.file).c_str(), true);
    if (! mp4.isValid())
        return false;
    auto* properties = mp4.audioProperties();
    const int rate = properties != nullptr ? properties->sampleRate() : 0;
    info.sampleRate = rate;
    if (properties != nullptr)
    {
        info.bitRate = properties->bitrate();
        info.channelMode = properties->channels() == 2 ? "Stereo" : "Mono";
    }

    if (auto* tag = mp4.tag())
    {
        const auto textOf = [tag] (const char* item, juce::String& field)
        {
            if (tag->contains (itemKey (item)))
            {
                const auto list = tag->item (itemKey (item)).toStringList();
                field = list.isEmpty() ? juce::String() : fromTagLib (list.front());
            }
        };
        textOf ("\xa9nam", info.title);
        juce::String year;
        textOf ("\xa9""day", year);
        if (year.isNotEmpty())
            info.year = year.getIntValue();
        textOf ("\xa9""ART", info.artist);

        const bool hasTempo = tag->contains ("tmpo");
        if (hasTempo)
            info.bpm = tag->item ("tmpo").toInt();
        auto program = programItemOf (*tag).second;
        if (program.isEmpty())
            program = namelessProgramText (info.file);
        if (program.contains (bpmDescription))
        {
            const auto precise = program.fromFirstOccurrenceOf (bpmDescription, false, false).getDoubleValue();
            if (! hasTempo || (int) std::nearbyint (precise) == (int) info.bpm)
                info.bpm = precise;
        }
        else if (program.contains (gainDescription))
            info.gain = (float) program.fromFirstOccurrenceOf (gainDescription, false, false).getDoubleValue();

        if (tag->contains ("trkn"))
            info.trackNumber = tag->item ("trkn").toIntPair().first;
        textOf ("\xa9""alb", info.album);
        textOf ("\xa9gen", info.genre);
        textOf ("\xa9""cmt", info.comments);
        textOf ("\xa9wrt", info.producer);
        textOf ("\xa9grp", info.grouping);
        if (tag->contains ("disk"))
            info.disc = tag->item ("disk").toIntPair().first;
    }

    if (readArtworkToo)
        info.artwork = readArtwork ({});
    // The rate and the length as the decks play them: the media reader follows
    // the edit list (the encoder's priming and padding are no part of the
    // track) and reads rates above 65,535 Hz, which the sample entry's 16-bit
    // field the tag library reads cannot hold.
    media::SeekableUMCAudioFormat format;
    if (std::unique_ptr<juce::AudioFormatReader> played (format.createReaderFor (core::openRegularFileStream (info.file).release(), true));
        played != nullptr && played->sampleRate > 0 && played->lengthInSamples > 0)
    {
        info.sampleRate = (int) played->sampleRate;
        info.duration = (double) played->lengthInSamples * 1000.0 / played->sampleRate;
        return true;
    }
    if (rate == 0)
        return false;
    info.duration = plausibleDurationMs (info.file, (double) properties->lengthInMilliseconds());
    return true;
}

bool M4aTagger::setText (const char* item, const juce::String& text)
{
    return changeMp4 (fileInfo.file, [&] (TagLib::MP4::Tag& tag)
    {
        tag.setItem (itemKey (item), TagLib::MP4::Item (TagLib::StringList (toTagLib (text))));
        return true;
    });
}

bool M4aTagger::holdsField (uint64_t property) const
{
    namespace p = property;
    return GenericFieldsTagger::isGenericField (property) || property == p::producer || property == p::grouping
           || property == p::bpm || property == p::gainDb;
}

bool M4aTagger::setTrackNumber (int number)
{
    return changeMp4 (fileInfo.file, [&] (TagLib::MP4::Tag& tag)
    {
        const int total = tag.contains ("trkn") ? tag.item ("trkn").toIntPair().second : 0;
        tag.setItem ("trkn", TagLib::MP4::Item (juce::jmax (0, number), total));
        return true;
    });
}

namespace
{
/** The text into the program's freeform item (found by its text, else made). */
void putProgramItem (TagLib::MP4::Tag& tag, const juce::String& text)
{
    auto key = programItemOf (tag).first;
    if (key.isEmpty())
        key = programItemKey;
    tag.setItem (key, TagLib::MP4::Item (TagLib::StringList (toTagLib (text))));
}
}

bool M4aTagger::setProgramItem (const juce::String& text)
{
    return changeMp4 (fileInfo.file, [&] (TagLib::MP4::Tag& tag)
    {
        putProgramItem (tag, text);
        return true;
    });
}

bool M4aTagger::setBpm (double bpm)
{
    return changeMp4 (fileInfo.file, [&] (TagLib::MP4::Tag& tag)
    {
        putProgramItem (tag, bpmDescription + decimals (bpm, 2));
        tag.setItem ("tmpo", TagLib::MP4::Item ((int) juce::jlimit (0.0, 65535.0, std::nearbyint (bpm))));
        return true;
    });
}

bool M4aTagger::setGain (float gain)
{
    return setProgramItem (gainDescription + decimals (gain, 1));
}

juce::Image M4aTagger::readArtwork (const juce::String&)
{
    if (! fileInfo.file.existsAsFile())
        return {};
    TagLib::MP4::File mp4 (toMediaLibraryPath (fileInfo.file).c_str(), false);
    if (! mp4.isValid() || mp4.tag() == nullptr || ! mp4.tag()->contains ("covr"))
        return {};
    const auto pictures = mp4.tag()->item ("covr").toCoverArtList();
    return pictures.isEmpty() ? juce::Image() : imageOf (pictures.front().data());
}

bool M4aTagger::isUsableImage (const juce::File& image)
{
    const auto extension = image.getFileExtension().toLowerCase();
    return (extension == ".jpg" || extension == ".png") && core::isRegularFile (image);
}

bool M4aTagger::setArtwork (const juce::File& image, const juce::String& description)
{
    const auto bytes = pictureReplacing (*this, image, description);
    if (! bytes)
        return false;
    const auto format = image.getFileExtension().toLowerCase() == ".png" ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG;
    return changeMp4 (fileInfo.file, [&] (TagLib::MP4::Tag& tag)
    {
        TagLib::MP4::CoverArtList pictures;
        pictures.append (TagLib::MP4::CoverArt (format, *bytes));
        tag.setItem ("covr", TagLib::MP4::Item (pictures));
        return true;
    });
}

bool M4aTagger::removeArtwork (const juce::String&)
{
    return changeMp4 (fileInfo.file, [&] (TagLib::MP4::Tag& tag)
    {
        if (! tag.contains ("covr"))
            return false;
        tag.removeItem ("covr");
        return true;
    });
}

//==============================================================================
void registerFormatTaggers()
{
    const auto join = [] (int kind, MediaTaggerFactory factory)
    {
        if (! hasMediaTaggerFactory (kind))
            setMediaTaggerFactory (kind, std::move (factory));
    };
    join (1, [] (TrackFileInfo& info) { return std::make_unique<Mp3Tagger> (info); });
    join (2, [] (TrackFileInfo& info) { return std::make_unique<M4aTagger> (info); });
    join (3, [] (TrackFileInfo& info) { return std::make_unique<WaveTagger> (info); });
    join (4, [] (TrackFileInfo& info) { return std::make_unique<WaveTagger> (info); });
    join (7, [] (TrackFileInfo& info) { return std::make_unique<OggVorbisTagger> (info); });
    for (int kind = 15; kind <= 25; ++kind)
        join (kind, [] (TrackFileInfo& info) { return std::make_unique<MediaInfoTagger> (info); });
    join (8, [] (TrackFileInfo& info) { return std::make_unique<FlacTagger> (info); });
}

//==============================================================================
// The length a WAV or AIFF file cut short really holds (tracks_DecodableLength.h).
namespace
{
/** The file position where the frames of the sound data chunk begin, -1 when
    there is none. */
juce::int64 soundDataStartOf (juce::InputStream& in)
{
    char id[4] = {};
    if (in.read (id, 4) != 4)
        return -1;
    const bool riff = std::memcmp (id, "RIFF", 4) == 0;
    const bool form = std::memcmp (id, "FORM", 4) == 0;
    if (! riff && ! form)
        return -1;
    in.readInt(); // the container's size, which a cut file overstates too
    if (in.read (id, 4) != 4)
        return -1;
    if (riff ? std::memcmp (id, "WAVE", 4) != 0 : (std::memcmp (id, "AIFF", 4) != 0 && std::memcmp (id, "AIFC", 4) != 0))
        return -1;

    for (int chunks = 0; chunks < 1000 && ! in.isExhausted(); ++chunks)
    {
        if (in.read (id, 4) != 4)
            return -1;
        const auto size = (juce::int64) (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
        const auto start = in.getPosition();
        if (riff && std::memcmp (id, "data", 4) == 0)
            return start;
        if (! riff && std::memcmp (id, "SSND", 4) == 0)
        {
            const auto offset = (juce::int64) (juce::uint32) in.readIntBigEndian();
            return start + 8 + offset;
        }
        if (! in.setPosition (start + size + (size & 1)))
            return -1;
    }
    return -1;
}
}

juce::int64 decodableLengthInSamples (const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;
    const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
    if (length <= 0 || frameBytes <= 0)
        return length;
    const auto opened = core::openRegularFileStream (file);
    if (opened == nullptr)
        return length;
    auto& in = *opened;
    const auto start = soundDataStartOf (in);
    if (start < 0)
        return juce::jmin (length, flacDecodableLength (in, length));
    const auto held = juce::jmax ((juce::int64) 0, in.getTotalLength() - start) / frameBytes;
    return juce::jmin (length, held);
}

double longestPlausibleSeconds (const juce::File& file)
{
    const auto kind = isSupportedTrackFile (file.getFullPathName());
    if (kind == 3 || kind == 4) // WAV, AIFF
        return -1.0;
    const double lowestBytesPerSecond = kind == 1 ? 1000.0 : 250.0; // MP3: 8 kbit/s
    return (double) juce::jmax ((juce::int64) 0, file.getSize()) / lowestBytesPerSecond;
}

double plausibleDurationMs (const juce::File& file, double durationMs)
{
    if (! std::isfinite (durationMs) || durationMs < 0.0)
        return 0.0;
    const auto longest = longestPlausibleSeconds (file);
    if (longest >= 0.0 && durationMs > longest * 1000.0)
    {
        DBG ("The length " << durationMs / 1000.0 << " s is more than " << file.getFileName() << " can hold; taken as unknown");
        return 0.0;
    }
    return durationMs;
}
}
