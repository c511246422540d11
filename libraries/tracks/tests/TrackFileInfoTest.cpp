#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TrackFileInfo.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

using namespace tracks;

namespace
{
// A short sine written by the framework's own writer of the format.
juce::File writeAudio (const juce::File& file, juce::AudioFormat& format)
{
    juce::AudioBuffer<float> buffer (1, 4410);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.06f));
    return tandro::test::writeAudioFile (format, file, buffer, 44100.0, 16, 5) ? file : juce::File();
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// A tagger that records what is written, to see the setters' routing.
struct RecordingTagger : MediaTagger
{
    using MediaTagger::MediaTagger;
    bool readAll (bool) override
    {
        fileInfo.artist = "From the tag";
        return true;
    }
    bool setArtist (const juce::String& v) override { writes.add ("artist=" + v); return answer; }
    bool setRating (int v) override { writes.add ("rating=" + juce::String (v)); return answer; }
    bool setPlayCount (int v) override { writes.add ("count=" + juce::String (v)); return answer; }
    juce::Image readArtwork (const juce::String&) override { return juce::Image (juce::Image::RGB, 3, 2, true); }
    static inline juce::StringArray writes;
    static inline bool answer = true;
};

struct ScopedTagger
{
    explicit ScopedTagger (int k) : kind (k)
    {
        setMediaTaggerFactory (kind, [] (TrackFileInfo& info) { return std::make_unique<RecordingTagger> (info); });
        RecordingTagger::writes.clear();
        RecordingTagger::answer = true;
    }
    ~ScopedTagger() { setMediaTaggerFactory (kind, {}); }
    int kind;
};
}

TEST (SupportedTrackFile, KindsByExtension)
{
    tandro::test::TempFolder folder;
    struct Case { juce::String path; int kind; };
    const Case cases[] = {
        { "/m/Song.MP3", 1 }, { "/m/a.m4a", 2 }, { "/m/a.AAC", 2 }, { "/m/a.wav", 3 }, { "/m/a.aif", 4 },
        { "/m/a.aiff", 4 }, { "/m/a.m3u", 5 }, { "/m/a.pls", 6 }, { "/m/a.ogg", 7 }, { "/m/a.flac", 8 },
        { "/m/a.xml", 9 }, { "http://radio/stream", 11 }, { "http://radio/a.mp3", 1 }, { "/m/a.tlz", 12 },
        { "/m/a.drux", 12 }, { "/m/a.mpc", 14 }, { "/m/a.m4v", 15 }, { "/m/a.avi", 16 }, { "/m/a.mpeg", 17 },
        { "/m/a.mkv", 18 }, { "/m/a.vob", 19 }, { "/m/a.flv", 20 }, { "/m/a.divx", 21 }, { "/m/a.mov", 22 },
        { "/m/a.webm", 23 }, { "/m/a.wmv", 24 }, { "/m/a.wma", 25 }, { folder.getFile().getFullPathName(), 13 },
        { "/m/a.txt", 0 }, { "/m/noextension", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (isSupportedTrackFile (c.path), c.kind);
    }
}

TEST (TrackFileInfo, KindFormatMediaTypeAndNames)
{
    tandro::test::TempFolder folder;
    struct Case { const char* name; int kind; int format; int mediaType; };
    const Case cases[] = {
        { "Song.MP3", 1, 3, 0 }, { "a.m4a", 2, 5, 0 }, { "a.wav", 3, 1, 0 }, { "a.aiff", 4, 2, 0 },
        { "a.ogg", 7, 7, 0 }, { "a.flac", 8, 8, 0 }, { "a.mp4", 15, 6, 0 }, { "a.avi", 16, 11, 1 },
        { "a.wmv", 24, 10, 1 }, { "a.wma", 25, 9, 0 }, { "a.m3u", 5, 0, 2 }, { "a.txt", 0, 0, 2 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile (c.name);
        file.replaceWithText ("not media");
        TrackFileInfo info (file, false);
        EXPECT_EQ (info.kind, c.kind);
        EXPECT_EQ (info.fileFormat, c.format);
        EXPECT_EQ (info.mediaType, c.mediaType);
        EXPECT_EQ (info.fileName, juce::String (c.name));
        EXPECT_EQ (info.title, file.getFileNameWithoutExtension());
        EXPECT_EQ (info.size, 9);
        EXPECT_NE (info.getTagger(), nullptr);
    }
    TrackFileInfo song (folder.getChildFile ("Song.MP3"), false);
    EXPECT_EQ (song.title, "Song");
}

TEST (TrackFileInfo, UnsupportedKindsReadNothingAndRefuseWrites)
{
    tandro::test::TempFolder folder;
    const auto list = folder.getChildFile ("list.m3u");
    list.replaceWithText ("#EXTM3U\n");
    const auto before = bytesOf (list);
    TrackFileInfo info (list, false);
    ASSERT_NE (dynamic_cast<UnsupportedMediaTagger*> (info.getTagger()), nullptr);
    EXPECT_FALSE (info.getTagger()->readAll (false));
    info.writeThrough = true;
    EXPECT_FALSE (info.setTitle ("x"));
    EXPECT_FALSE (info.setYear (2000));
    EXPECT_FALSE (info.setBpm (128));
    EXPECT_EQ (info.title, "x"); // kept in the record
    EXPECT_EQ (bytesOf (list), before);
}

TEST (TrackFileInfo, MissingFileKeepsNamesAndNeverWrites)
{
    tandro::test::TempFolder folder;
    TrackFileInfo info (folder.getChildFile ("Gone.mp3"), true);
    EXPECT_EQ (info.title, "Gone");
    EXPECT_EQ (info.kind, 1);
    EXPECT_EQ (info.getTagger(), nullptr);
    EXPECT_EQ (info.size, 0);
    EXPECT_TRUE (info.setArtist ("A"));
    info.writeThrough = true;
    // Nothing can be written without a tagger: the setter says so.
    EXPECT_FALSE (info.setArtist ("B"));
    EXPECT_EQ (info.artist, "B");
    EXPECT_FALSE (folder.getChildFile ("Gone.mp3").exists());
}

TEST (TrackFileInfo, RatingsOutsideTheByteAreRefused)
{
    tandro::test::TempFolder folder;
    TrackFileInfo info (folder.getChildFile ("a.mp3"), false);
    struct Case { int rating; bool accepted; int stored; };
    const Case cases[] = { { 255, true, 255 }, { 256, false, 255 }, { -1, false, 255 }, { 0, true, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (info.setRating (c.rating), c.accepted);
        EXPECT_EQ (info.rating, c.stored);
    }
}

TEST (TrackFileInfo, WriteThroughRoutesToTheKindsTagger)
{
    tandro::test::TempFolder folder;
    ScopedTagger scoped (7);
    const auto file = folder.getChildFile ("a.ogg");
    file.replaceWithText ("data");
    TrackFileInfo info (file, false);
    ASSERT_NE (dynamic_cast<RecordingTagger*> (info.getTagger()), nullptr);
    EXPECT_EQ (info.artist, "From the tag");

    EXPECT_TRUE (info.setArtist ("Off"));
    EXPECT_TRUE (RecordingTagger::writes.isEmpty());
    info.writeThrough = true;
    EXPECT_TRUE (info.setArtist ("On"));
    EXPECT_TRUE (info.setRating (200));
    EXPECT_FALSE (info.setRating (300));
    EXPECT_TRUE (info.setPlayCount (4));
    RecordingTagger::answer = false;
    EXPECT_FALSE (info.setArtist ("Refused"));
    EXPECT_EQ (info.artist, "Refused");
    EXPECT_EQ (RecordingTagger::writes.joinIntoString (","), "artist=On,rating=200,count=4,artist=Refused");

    // Artwork is read for kinds that have a tagger of their own ...
    EXPECT_EQ (readArtworkFromFile (file, {}).getWidth(), 3);
    // ... and WAV files are not opened at all.
    const auto wav = folder.getChildFile ("a.wav");
    wav.replaceWithText ("RIFF");
    EXPECT_TRUE (readArtworkFromFile (wav, {}).isNull());
}

TEST (TrackFileInfo, WriteThroughOffLeavesTheFileAlone)
{
    const auto source = tandro::test::testDataFolder().getChildFile ("tiny.mp3");
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("tiny.mp3");
    ASSERT_TRUE (source.copyFileTo (file));
    const auto before = bytesOf (file);
    TrackFileInfo info (file, false);
    EXPECT_TRUE (info.setArtist ("Somebody"));
    EXPECT_TRUE (info.setTitle ("Something"));
    EXPECT_EQ (bytesOf (file), before);
}

TEST (GenericTag, WritesReadBackWithTagLib)
{
    tandro::test::TempFolder folder;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto mp3 = folder.getChildFile ("tiny.mp3");
    ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").copyFileTo (mp3));
    const juce::File files[] = { mp3, writeAudio (folder.getChildFile ("tiny.flac"), flac),
                                 writeAudio (folder.getChildFile ("tiny.ogg"), ogg) };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (setGenericTag (file, GenericTagField::title, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 del Mar"))));
        EXPECT_TRUE (setGenericTag (file, GenericTagField::artist, "Artist"));
        EXPECT_TRUE (setGenericTag (file, GenericTagField::album, "Album"));
        EXPECT_TRUE (setGenericTag (file, GenericTagField::genre, "House"));
        EXPECT_TRUE (setGenericTag (file, GenericTagField::comment, "Nice"));
        EXPECT_TRUE (setGenericTag (file, GenericTagField::year, 2012u));
        EXPECT_TRUE (setGenericTag (file, GenericTagField::track, 7u));

        TagLib::FileRef ref (file.getFullPathName().toRawUTF8());
        ASSERT_FALSE (ref.isNull());
        auto* tag = ref.tag();
        EXPECT_EQ (juce::String::fromUTF8 (tag->title().toCString (true)), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 del Mar")));
        EXPECT_EQ (juce::String (tag->artist().toCString (true)), "Artist");
        EXPECT_EQ (juce::String (tag->album().toCString (true)), "Album");
        EXPECT_EQ (juce::String (tag->genre().toCString (true)), "House");
        EXPECT_EQ (juce::String (tag->comment().toCString (true)), "Nice");
        EXPECT_EQ (tag->year(), 2012u);
        EXPECT_EQ (tag->track(), 7u);
        // Still audio that the framework reads.
        if (file.hasFileExtension ("flac;ogg"))
        {
            // The framework's Ogg reader makes its metadata strings from the
            // file's UTF-8 comments as if they were ASCII, and says so.
            tandro::test::ScopedFrameworkAssertionAllowance oggComments ("juce_String.cpp:315");
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->lengthInSamples, 4410);
        }
    }
}

TEST (GenericTag, BrokenAndForeignFilesAreRefusedAndKept)
{
    tandro::test::TempFolder folder;
    juce::MemoryBlock real;
    ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").loadFileAsData (real));

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "text.mp3", juce::MemoryBlock ("just some text, no audio at all", 31) },
        { "empty.flac", juce::MemoryBlock() },
        { "cut.ogg", juce::MemoryBlock ("OggS\0\0", 6) },
        { "header.flac", juce::MemoryBlock ("fLaC\0\0\0\x22", 8) },
        { "notes.txt", juce::MemoryBlock ("hello", 5) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE (setGenericTag (file, GenericTagField::artist, "Artist"));
        EXPECT_EQ (bytesOf (file), c.bytes);

        TrackFileInfo info (file, true);
        EXPECT_EQ (info.title, file.getFileNameWithoutExtension());
        EXPECT_TRUE (info.artist.isEmpty());
        EXPECT_TRUE (info.artwork.isNull());
    }
    EXPECT_FALSE (setGenericTag (folder.getChildFile ("missing.mp3"), GenericTagField::title, "x"));
}
