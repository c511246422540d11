#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_TrackFileInfo.h>

#include "TaggerTestSupport.h"
#include "TestSupport.h"

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tandro::test
{
const char* writeAacToolPath() noexcept;
}

using namespace tracks;

namespace
{
struct M4aTags : ::testing::Test
{
    M4aTags() { registerFormatTaggers(); }

    /** A 2 s M4A tone from the AAC file writer, with these options. */
    juce::File m4a (const juce::String& name, const juce::StringArray& options = {})
    {
        const auto file = folder.getChildFile (name);
        juce::StringArray command { tandro::test::writeAacToolPath(), file.getFullPathName(), "--seconds", "2" };
        command.addArray (options);
        juce::ChildProcess writer;
        EXPECT_TRUE (writer.start (command) && writer.waitForProcessToFinish (60000) && writer.getExitCode() == 0);
        return file;
    }

    /** The video's bytes with an edit list claiming four billion entries:
        MediaInfoLib loops over them and takes memory until it has none
        (gigabytes within seconds). Empty when the video has no edit list. */
    static juce::MemoryBlock endlessVideo (const juce::File& video)
    {
        juce::MemoryBlock bytes;
        video.loadFileAsData (bytes);
        const auto* data = static_cast<const char*> (bytes.getData());
        for (size_t at = 0; at + 12 <= bytes.getSize(); ++at)
            if (std::memcmp (data + at, "elst", 4) == 0)
            {
                for (size_t i = 0; i < 4; ++i)
                    bytes[at + 8 + i] = (char) (i < 3 ? 0xFF : 0x7F);
                return bytes;
            }
        return {};
    }

    static void tag (const juce::File& file, const std::function<void (TrackFileInfo&)>& edits)
    {
        TrackFileInfo info (file, false);
        info.writeThrough = true;
        edits (info);
    }

    /** Changes the file's items through TagLib, as another program would. */
    static void otherProgram (const juce::File& file, const std::function<void (TagLib::MP4::Tag&)>& change)
    {
        TagLib::MP4::File mp4 (file.getFullPathName().toRawUTF8());
        ASSERT_TRUE (mp4.isValid());
        change (*mp4.tag());
        ASSERT_TRUE (mp4.save());
    }

    /** The texts of the file's "----" items, "key=text", as TagLib reads them. */
    static juce::StringArray freeformItems (const juce::File& file)
    {
        juce::StringArray out;
        TagLib::MP4::File mp4 (file.getFullPathName().toRawUTF8());
        for (const auto& [key, item] : mp4.tag()->itemMap())
            if (key.startsWith ("----"))
                out.add (juce::String::fromUTF8 (key.toCString (true)) + "="
                         + juce::String::fromUTF8 (item.toStringList().toString (",").toCString (true)));
        return out;
    }

    /** A "----" item holding only a data atom with the text, as older files
        hold the program's item. */
    static juce::MemoryBlock namelessItem (const juce::String& text)
    {
        juce::MemoryOutputStream data;
        data.writeIntBigEndian (16 + (int) text.getNumBytesAsUTF8());
        data.write ("data", 4);
        data.writeIntBigEndian (1); // UTF-8 text
        data.writeIntBigEndian (0);
        data.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        juce::MemoryOutputStream item;
        item.writeIntBigEndian (8 + (int) data.getDataSize());
        item.write ("----", 4);
        item << data.getMemoryBlock();
        return item.getMemoryBlock();
    }

    /** Puts the item atom at the end of the file's item list, growing the
        atoms around it (moov, udta, meta, ilst), which follow the sound data. */
    static void appendToItemList (const juce::File& file, const juce::MemoryBlock& item)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        auto* b = static_cast<uint8_t*> (bytes.getData());
        std::vector<size_t> parents;
        size_t at = 0, end = bytes.getSize(), insertAt = 0;
        for (const char* type : { "moov", "udta", "meta", "ilst" })
        {
            bool found = false;
            while (at + 8 <= end)
            {
                const auto size = (size_t) juce::ByteOrder::bigEndianInt (b + at);
                ASSERT_GE (size, 8u);
                if (std::memcmp (b + at + 4, type, 4) == 0)
                {
                    parents.push_back (at);
                    end = at + size;
                    insertAt = end;
                    at += std::strcmp (type, "meta") == 0 ? 12 : 8;
                    found = true;
                    break;
                }
                at += size;
            }
            ASSERT_TRUE (found) << type;
        }
        for (const auto parent : parents)
        {
            const auto grown = juce::ByteOrder::bigEndianInt (b + parent) + (uint32_t) item.getSize();
            for (int i = 0; i < 4; ++i)
                b[parent + (size_t) i] = (uint8_t) (grown >> (24 - 8 * i));
        }
        bytes.insert (item.getData(), item.getSize(), insertAt);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    static int itemNumber (const juce::File& file, const char* key)
    {
        TagLib::MP4::File mp4 (file.getFullPathName().toRawUTF8());
        return mp4.tag()->contains (key) ? mp4.tag()->item (key).toInt() : -1;
    }

    tandro::test::TempFolder folder;
};
} // namespace

TEST_F (M4aTags, readTheWritersItemsAndTheFirstTracksProperties)
{
    const auto file = m4a ("t.m4a", { "--title", juce::String (juce::CharPointer_UTF8 ("D\xc3\xa9j\xc3\xa0 Vu")), "--artist", "Tester" });
    TrackFileInfo info (file, true);
    EXPECT_EQ (info.kind, 2);
    EXPECT_EQ (info.title, juce::String (juce::CharPointer_UTF8 ("D\xc3\xa9j\xc3\xa0 Vu")));
    EXPECT_EQ (info.artist, "Tester");
    EXPECT_EQ (info.sampleRate, 44100);
    EXPECT_EQ (info.channelMode, "Stereo");
    EXPECT_GT (info.bitRate, 100);
    EXPECT_NEAR (info.duration, 2000.0, 50.0);
}

TEST_F (M4aTags, writeTheirFieldsAndReadThemBack)
{
    const auto file = m4a ("w.m4a");
    tag (file, [] (TrackFileInfo& info)
    {
        tracks::test::writeCommonFields (info);
        EXPECT_TRUE (info.setProducer ("Producer"));
        EXPECT_TRUE (info.setGrouping ("Group"));
        EXPECT_FALSE (info.setRemixer ("Someone")) << "not a field of M4A files";
        EXPECT_FALSE (info.setRating (80)) << "not a field of M4A files";
    });
    otherProgram (file, [] (TagLib::MP4::Tag& t) { t.setItem ("trkn", TagLib::MP4::Item (3, 12)); t.setItem ("disk", TagLib::MP4::Item (2, 3)); });
    tag (file, [] (TrackFileInfo& info) { EXPECT_TRUE (info.setTrackNumber (5)); });

    TrackFileInfo info (file, false);
    tracks::test::readBackCommonFields (info);
    EXPECT_EQ (info.producer + "|" + info.grouping, "Producer|Group");
    EXPECT_EQ (info.trackNumber, 5);
    EXPECT_EQ (info.disc, 2);
    TagLib::MP4::File mp4 (file.getFullPathName().toRawUTF8());
    EXPECT_EQ (mp4.tag()->item ("trkn").toIntPair().second, 12) << "the total is kept";
}

TEST_F (M4aTags, theProgramsTempoAndGainShareOneItemBesideOtherPrograms)
{
    const auto file = m4a ("b.m4a");
    otherProgram (file, [] (TagLib::MP4::Tag& t) { t.setItem ("----:com.apple.iTunes:iTunNORM", TagLib::StringList (" 0000 1111")); });
    struct Case
    {
        double bpm;
        int tmpo;
        const char* text;
    };
    const Case cases[] = { { 127.96, 128, "Quorvel_BPM127.96" }, { 128.5, 128, "Quorvel_BPM128.50" }, { 120.0, 120, "Quorvel_BPM120.00" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        tag (file, [&] (TrackFileInfo& info) { EXPECT_TRUE (info.setBpm (c.bpm)); });
        EXPECT_EQ (itemNumber (file, "tmpo"), c.tmpo);
        juce::StringArray expected;
        expected.add ("----:com.apple.iTunes:iTunNORM= 0000 1111");
        expected.add (juce::String ("----:com.quorvel:Quorvel=") + c.text);
        EXPECT_EQ (freeformItems (file), expected);
        EXPECT_DOUBLE_EQ (TrackFileInfo (file, false).bpm, c.bpm);
    }
    // The gain takes the item's place; the tempo then comes from "tmpo" alone.
    tag (file, [] (TrackFileInfo& info) { EXPECT_TRUE (info.setGain (-2.25f)); });
    EXPECT_TRUE (freeformItems (file).contains ("----:com.quorvel:Quorvel=Quorvel_Gain-2.3"));
    EXPECT_EQ (freeformItems (file).size(), 2);
    const TrackFileInfo info (file, false);
    EXPECT_FLOAT_EQ (info.gain, -2.3f);
    EXPECT_EQ (info.bpm, 120.0);

    // A tempo item that disagrees with the program's wins.
    otherProgram (file, [] (TagLib::MP4::Tag& t) {
        t.setItem ("----:com.quorvel:Quorvel", TagLib::StringList ("Quorvel_BPM128.00"));
        t.setItem ("tmpo", TagLib::MP4::Item (100));
    });
    EXPECT_EQ (TrackFileInfo (file, false).bpm, 100.0);
}

TEST_F (M4aTags, theProgramsItemWithoutANameIsReadAndTakenOver)
{
    const struct
    {
        const char* text;
        double bpm;
        float gain;
    } cases[] = { { "Quorvel_BPM127.96", 127.96, 0.0f }, { "Quorvel_Gain-3.5", 128.0, -3.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto file = m4a ("nameless.m4a");
        otherProgram (file, [] (TagLib::MP4::Tag& t) {
            t.setItem ("tmpo", TagLib::MP4::Item (128));
            t.setItem ("----:com.apple.iTunes:iTunNORM", TagLib::StringList (" 0000 1111"));
        });
        appendToItemList (file, namelessItem ("an older program's note"));
        appendToItemList (file, namelessItem (c.text));
        ASSERT_FALSE (freeformItems (file).joinIntoString (",").contains ("Quorvel")) << "TagLib lists no item without a name";
        {
            const TrackFileInfo info (file, false);
            EXPECT_DOUBLE_EQ (info.bpm, c.bpm);
            EXPECT_FLOAT_EQ (info.gain, c.gain);
        }

        // Written back as an item of the program's own name: one program item.
        tag (file, [] (TrackFileInfo& info) { EXPECT_TRUE (info.setBpm (120.0)); });
        juce::StringArray expected;
        expected.add ("----:com.apple.iTunes:iTunNORM= 0000 1111");
        expected.add ("----:com.quorvel:Quorvel=Quorvel_BPM120.00");
        EXPECT_EQ (freeformItems (file), expected);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString().indexOf (c.text), -1) << "the old item is gone";
        EXPECT_EQ (TrackFileInfo (file, false).bpm, 120.0);
        file.deleteFile();
    }
}

TEST_F (M4aTags, coversAreJpegOrPngFilesAndReplacedWhole)
{
    const auto file = m4a ("c.m4a");
    juce::Image picture (juce::Image::RGB, 8, 8, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    const auto png = folder.getChildFile ("cover.PNG");
    const auto gif = folder.getChildFile ("cover.gif");
    {
        juce::PNGImageFormat format;
        auto out = png.createOutputStream();
        ASSERT_TRUE (format.writeImageToStream (picture, *out));
    }
    png.copyFileTo (gif);
    tag (file, [&] (TrackFileInfo& info)
    {
        auto& tagger = info.makeTagger();
        EXPECT_FALSE (tagger.removeArtwork ({})) << "there is none";
        EXPECT_TRUE (tagger.setArtwork (png, {}));
        EXPECT_TRUE (tagger.setArtwork (png, {}));
        EXPECT_FALSE (tagger.setArtwork (gif, {}));
        EXPECT_FALSE (tagger.setArtwork (folder.getChildFile ("missing.jpg"), {}));
    });
    TagLib::MP4::File mp4 (file.getFullPathName().toRawUTF8());
    EXPECT_EQ (mp4.tag()->item ("covr").toCoverArtList().size(), 1u);
    const TrackFileInfo info (file, true);
    ASSERT_TRUE (info.artwork.isValid());
    EXPECT_EQ (info.artwork.getWidth(), 8);
    tag (file, [] (TrackFileInfo& edited) { EXPECT_TRUE (edited.makeTagger().removeArtwork ({})); });
    EXPECT_FALSE (TrackFileInfo (file, true).artwork.isValid());
}

TEST_F (M4aTags, filesTheyCannotReadOrWriteStayAsTheyAre)
{
    // An ADTS stream, garbage, and a read-only file (where this user cannot
    // write it anyway); an MPEG-4 file without audio reads as no track.
    const auto adts = m4a ("a.aac");
    const auto garbage = folder.getChildFile ("g.m4a");
    garbage.replaceWithText ("not a movie at all");
    const auto locked = m4a ("r.m4a", { "--title", "Kept" });
    ASSERT_TRUE (locked.setReadOnly (true));
    juce::Array<juce::File> files { adts, garbage };
    if (! locked.hasWriteAccess())
        files.add (locked);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock before;
        file.loadFileAsData (before);
        TrackFileInfo info (file, true);
        EXPECT_EQ (info.title, file == locked ? juce::String ("Kept") : file.getFileNameWithoutExtension());
        info.writeThrough = true;
        EXPECT_FALSE (info.setTitle ("Changed"));
        EXPECT_FALSE (info.setBpm (128.0));
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (before, after);
    }
    locked.setReadOnly (false);

    const auto video = m4a ("v.m4a", { "--video-only" });
    TrackFileInfo info (video, false);
    EXPECT_FALSE (info.makeTagger().readAll (false));
    EXPECT_EQ (info.duration, 0.0);
}

TEST_F (M4aTags, videosGiveTheirPicturePropertiesThroughMediaInfo)
{
    struct Case
    {
        const char* size;
        const char* resolution;
        const char* ratio;
    };
    const Case cases[] = { { "1280x720", "1280x720", "16:9" }, { "64x48", "64x48", "4:3" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto file = m4a (juce::String ("clip") + c.size + ".mp4", { "--video-only", "--size", c.size });
        TrackFileInfo info (file, false);
        EXPECT_EQ (info.kind, 15);
        EXPECT_EQ (info.videoResolution, c.resolution);
        EXPECT_EQ (info.mediaType, 1);
        EXPECT_EQ (info.aspectRatio, c.ratio);
        EXPECT_EQ (info.frameRate, 25.0);
        EXPECT_NEAR (info.duration, 2000.0, 50.0);
        EXPECT_TRUE (info.videoCodec.isNotEmpty());
        EXPECT_FALSE (info.makeTagger().setTitle ("Changed")) << "it writes nothing";
    }
}

TEST_F (M4aTags, videoCoversThatMediaInfoCannotHandOverComeFromTheExtractors)
{
    struct CountingExtractor : ArtworkExtractor
    {
        juce::Image extract (const juce::File&) override
        {
            ++asked;
            return juce::Image (juce::Image::RGB, 3, 3, true);
        }
        int asked = 0;
    } extractor;
    ArtworkExtractors::getInstance()->add (&extractor);

    juce::Image red (juce::Image::RGB, 8, 8, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, png));
    const struct
    {
        const char* name;
        juce::MemoryBlock cover; // empty: none
        int width, asked;
    } cases[] = {
        { "picture", png.getMemoryBlock(), 8, 0 },
        { "broken", juce::MemoryBlock ("\x89PNG but nothing after it", 26), 3, 1 },
        { "broken-jpeg", juce::MemoryBlock ("\xff\xd8\xff\xe0\0\x10JFIF and then no picture at all", 37), 3, 1 },
        { "none", {}, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = m4a (juce::String (c.name) + ".mp4", { "--video-only", "--size", "64x48" });
        if (! c.cover.isEmpty())
            otherProgram (file, [&] (TagLib::MP4::Tag& t) {
                TagLib::MP4::CoverArtList pictures;
                pictures.append (TagLib::MP4::CoverArt (TagLib::MP4::CoverArt::PNG,
                                                        TagLib::ByteVector (static_cast<const char*> (c.cover.getData()), (unsigned int) c.cover.getSize())));
                t.setItem ("covr", pictures);
            });
        extractor.asked = 0;
        const TrackFileInfo info (file, true);
        EXPECT_EQ (info.artwork.isValid() ? info.artwork.getWidth() : 0, c.width);
        EXPECT_EQ (extractor.asked, c.asked);
        EXPECT_EQ (readArtworkFromFile (file, {}).isValid(), c.width > 0);
    }
    ArtworkExtractors::getInstance()->remove (&extractor);
}

TEST (MediaInfoCovers, decodeStandardBase64Only)
{
    const struct
    {
        const char* text;
        bool decodes;
        const char* bytes;
    } cases[] = { { "SGVsbG8=", true, "Hello" }, { "SGVs\nbG8=", true, "Hello" }, { "SGVsbG8", false, "" }, { "S*Vs", false, "" }, { "", false, "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryBlock bytes;
        EXPECT_EQ (decodeBase64 (c.text, bytes), c.decodes);
        if (c.decodes)
        {
            EXPECT_EQ (bytes.toString(), c.bytes);
        }
    }
}

TEST (TaggerTable, everyKindHasItsTagger)
{
    registerFormatTaggers();
    tandro::test::TempFolder folder;
    const struct
    {
        const char* name;
        const char* tagger;
    } cases[] = {
        { "a.mp3", "Mp3Tagger" },       { "a.m4a", "M4aTagger" },       { "a.aac", "M4aTagger" },
        { "a.wav", "WaveTagger" },      { "a.aiff", "WaveTagger" },     { "a.ogg", "OggVorbisTagger" },
        { "a.flac", "FlacTagger" },     { "a.mp4", "MediaInfoTagger" }, { "a.mkv", "MediaInfoTagger" },
        { "a.wma", "MediaInfoTagger" }, { "a.m3u", "Unsupported" },     { "a.txt", "Unsupported" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        file.create();
        TrackFileInfo info (file);
        auto& tagger = info.makeTagger();
        const juce::String expected (c.tagger);
        EXPECT_EQ (dynamic_cast<Mp3Tagger*> (&tagger) != nullptr, expected == "Mp3Tagger");
        EXPECT_EQ (dynamic_cast<M4aTagger*> (&tagger) != nullptr, expected == "M4aTagger");
        EXPECT_EQ (dynamic_cast<WaveTagger*> (&tagger) != nullptr, expected == "WaveTagger");
        EXPECT_EQ (dynamic_cast<OggVorbisTagger*> (&tagger) != nullptr, expected == "OggVorbisTagger");
        EXPECT_EQ (dynamic_cast<FlacTagger*> (&tagger) != nullptr, expected == "FlacTagger");
        EXPECT_EQ (dynamic_cast<MediaInfoTagger*> (&tagger) != nullptr, expected == "MediaInfoTagger");
        EXPECT_EQ (dynamic_cast<UnsupportedMediaTagger*> (&tagger) != nullptr, expected == "Unsupported");
    }
}

TEST_F (M4aTags, mediaInfoReadsAVideoAndGivesUpOnOneThatWouldNotEnd)
{
    const auto video = m4a ("clip.mp4", { "--video-only", "--size", "64x48" });
    const TrackFileInfo read (video, true);
    EXPECT_TRUE (read.wasRead());
    EXPECT_EQ (read.videoResolution, "64x48");
    EXPECT_NEAR (read.duration, 2000.0, 100.0);

    const auto bytes = endlessVideo (video);
    ASSERT_FALSE (bytes.isEmpty());
    for (const auto* name : { "endless.mp4", "endless.mkv" })
    {
        SCOPED_TRACE (name);
        const auto endless = folder.getChildFile (name);
        endless.replaceWithData (bytes.getData(), bytes.getSize());
        TrackFileInfo info (endless, true);
        EXPECT_FALSE (info.wasRead());
        EXPECT_FALSE (info.artwork.isValid());
        MediaInfoTagger tagger (info);
        EXPECT_FALSE (tagger.readCover().isValid());
    }
}

/** Another reader program and deadline for the scope. */
struct ReaderInstead
{
    ReaderInstead (const juce::File& program, double deadlineMs) { setMediaInfoReader (program, deadlineMs); }
    ~ReaderInstead() { setMediaInfoReader (before); }
    const juce::File before = getMediaInfoReader();
};

TEST (MediaInfoReader, theProgramLooksBesideItsOwnExecutable)
{
    const ReaderInstead byDefault ({}, mediaInfoDeadlineMs);
    EXPECT_EQ (getMediaInfoReader(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tandro_mediainfo_reader"));
}

TEST_F (M4aTags, theMediaInfoReaderAnswersTheValuesAskedInRecords)
{
    const auto video = m4a ("clip.mp4", { "--video-only", "--size", "64x48" });
    juce::ChildProcess reader;
    ASSERT_TRUE (reader.start (juce::StringArray { getMediaInfoReader().getFullPathName(), video.getFullPathName(), "100000000", "4",
                                                   "1000", "no-cover", "Video:Width", "Video:Height", "Nowhere:Width", "General" },
                               juce::ChildProcess::wantStdOut));
    juce::MemoryOutputStream out;
    char chunk[4096];
    while (const int got = reader.readProcessOutput (chunk, (int) sizeof (chunk)))
        out.write (chunk, (size_t) got);
    ASSERT_TRUE (reader.waitForProcessToFinish (60000));
    EXPECT_EQ (reader.getExitCode(), 0u);
    juce::StringArray texts;
    const auto block = out.getMemoryBlock();
    const auto* data = static_cast<const char*> (block.getData());
    for (size_t at = 0; at + 4 <= block.getSize();)
    {
        uint32_t size = 0;
        std::memcpy (&size, data + at, 4);
        ASSERT_LE (at + 4 + size, block.getSize());
        texts.add (juce::String::fromUTF8 (data + at + 4, (int) size));
        at += 4 + size;
    }
    EXPECT_EQ (texts.joinIntoString ("|"), "64|48||") << "an unknown stream and a query without a parameter answer empty";

    juce::ChildProcess wrong;
    ASSERT_TRUE (wrong.start (juce::StringArray { getMediaInfoReader().getFullPathName(), video.getFullPathName(), "lots" }));
    ASSERT_TRUE (wrong.waitForProcessToFinish (60000));
    EXPECT_EQ (wrong.getExitCode(), 1u) << "a command line that is not the reader's";
}

TEST_F (M4aTags, theMediaInfoReaderHoldsItselfToItsMemoryAndProcessorTime)
{
    const auto bytes = endlessVideo (m4a ("clip.mp4", { "--video-only", "--size", "64x48" }));
    ASSERT_FALSE (bytes.isEmpty());
    const auto endless = folder.getChildFile ("endless.mp4");
    ASSERT_TRUE (endless.replaceWithData (bytes.getData(), bytes.getSize()));
    // Each limit alone ends it: a little memory with time to spare, or a
    // second of processor time with room for what it takes meanwhile. The
    // shell says how it ended (128 and the signal for a signal). Out of
    // memory MediaInfoLib fails (2), or under AddressSanitizer its allocator
    // ends the program with its own status (1).
    const struct
    {
        const char* name;
        const char* memory;
        const char* seconds;
        int status, orStatus;
    } cases[] = {
        { "memory", "67108864", "30", 2, 1 },
        { "processor time", "2147483648", "1", 128 + SIGXCPU, 128 + SIGKILL },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ChildProcess reader;
        ASSERT_TRUE (reader.start (juce::StringArray { "/bin/sh", "-c", "\"$0\" \"$@\" > /dev/null; echo $?", getMediaInfoReader().getFullPathName(),
                                                       endless.getFullPathName(), c.memory, c.seconds, "1000", "cover", "General:Title" },
                                   juce::ChildProcess::wantStdOut));
        const auto status = reader.readAllProcessOutput().trim().getIntValue();
        EXPECT_TRUE (status == c.status || status == c.orStatus) << status;
    }
}

TEST_F (M4aTags, aVideoIsUnreadableWhenItsReaderIsMissingFailsOrNeverAnswers)
{
    const auto video = m4a ("clip.mp4", { "--video-only", "--size", "64x48" });
    const auto real = getMediaInfoReader().getFullPathName();
    const auto pidFile = folder.getChildFile ("reader.pid");
    const struct
    {
        const char* name;
        juce::String script; // empty: no reader at all
        bool reads;
        double deadlineMs; // how long a reader that waits is given
    } cases[] = {
        { "the real one, through a script", "exec '" + real + "' \"$@\"", true, mediaInfoDeadlineMs },
        { "missing", {}, false, mediaInfoDeadlineMs },
        { "never answers", "echo $$ > '" + pidFile.getFullPathName() + "'\nexec sleep 60", false, 1000.0 },
        { "answers, then never ends", "'" + real + "' \"$@\"\nexec sleep 60 > /dev/null", false, 1000.0 },
        { "answers nothing", "exit 0", false, mediaInfoDeadlineMs },
        { "fails after answering", "'" + real + "' \"$@\"\nexit 2", false, mediaInfoDeadlineMs },
        { "answers half", "'" + real + "' \"$@\" | head -c 40", false, mediaInfoDeadlineMs },
        { "answers more", "'" + real + "' \"$@\"\nprintf x", false, mediaInfoDeadlineMs },
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto program = folder.getChildFile ("reader" + juce::String (++number));
        if (c.script.isNotEmpty())
        {
            ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\n" + c.script + "\n", false, false, "\n"));
            ASSERT_TRUE (program.setExecutePermission (true));
        }
        pidFile.deleteFile();
        const ReaderInstead instead (program, c.deadlineMs);
        TrackFileInfo info (video, true);
        EXPECT_EQ (info.wasRead(), c.reads);
        EXPECT_EQ (info.videoResolution, c.reads ? "64x48" : "");
        MediaInfoTagger tagger (info);
        EXPECT_FALSE (tagger.readCover().isValid());
        EXPECT_EQ (pidFile.existsAsFile(), c.script.contains ("$$"));
        if (pidFile.existsAsFile())
        {
            // Ended at the deadline, and waited for: no process is left.
            const auto pid = pidFile.loadFileAsString().trim().getIntValue();
            ASSERT_GT (pid, 0);
            EXPECT_EQ (::kill (pid, 0), -1);
            EXPECT_EQ (errno, ESRCH);
        }
    }
}

TEST_F (M4aTags, aMissingMediaInfoReaderIsSaidOnceInTheLog)
{
    struct Lines : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } log;
    auto* const before = juce::Logger::getCurrentLogger();
    const auto video = m4a ("clip.mp4", { "--video-only", "--size", "64x48" });
    const auto missing = folder.getChildFile ("no reader here");
    {
        const ReaderInstead instead (missing, 2000.0);
        juce::Logger::setCurrentLogger (&log);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (TrackFileInfo (video, false).wasRead());
        juce::Logger::setCurrentLogger (before);
    }
    ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    EXPECT_TRUE (log.lines[0].contains (missing.getFullPathName())) << log.lines[0];
    EXPECT_TRUE (TrackFileInfo (video, false).wasRead()) << "the build's reader reads it again";
}

TEST_F (M4aTags, theLengthAndRateAreThoseTheDecksPlay)
{
    // Without the encoder's priming (1,024 frames), at any rate the decoder reads.
    const struct
    {
        const char* name;
        const char* rate;
        int expectedRate;
    } cases[] = {
        { "44k.m4a", "44100", 44100 }, { "48k.m4a", "48000", 48000 }, { "88k.m4a", "88200", 88200 }, { "96k.m4a", "96000", 96000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = m4a (c.name, { "--rate", c.rate, "--title", "Rated" });
        TrackFileInfo info (file, false);
        EXPECT_TRUE (info.wasRead());
        EXPECT_EQ (info.title, "Rated");
        EXPECT_EQ (info.sampleRate, c.expectedRate);
        EXPECT_DOUBLE_EQ (info.duration, 2000.0);
    }
}
