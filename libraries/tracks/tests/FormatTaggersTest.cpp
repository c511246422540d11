#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_TrackFileInfo.h>

#include "CaseTable.h"
#include "TaggerTestSupport.h"
#include "TestSupport.h"

#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/xiphcomment.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <tracks/tracks_DecodableLength.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <limits>

using namespace tracks;

namespace
{
juce::File writeSine (const juce::File& file, juce::AudioFormat& format, int channels, int samples, double rate, int bits)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.3f * std::sin ((float) i * 0.06f));
    return tandro::test::writeAudioFile (format, file, buffer, rate, bits, 5) ? file : juce::File();
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// The texts of the file's ID3v2 comment frames, as "description=text".
juce::StringArray commentsOf (const juce::File& file)
{
    juce::StringArray out;
    TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
    if (auto* tag = mpeg.ID3v2Tag (false))
        for (auto* frame : tag->frameList ("COMM"))
            if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (frame))
                out.add (juce::String::fromUTF8 (comment->description().toCString (true)) + "="
                         + juce::String::fromUTF8 (comment->text().toCString (true)));
    return out;
}

juce::String frameText (const juce::File& file, const char* id)
{
    TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
    auto* tag = mpeg.ID3v2Tag (false);
    if (tag == nullptr || tag->frameList (id).isEmpty())
        return "<none>";
    return juce::String::fromUTF8 (tag->frameList (id).front()->toString().toCString (true));
}

struct FormatTaggers : ::testing::Test
{
    FormatTaggers() { registerFormatTaggers(); }

    // Writes through the record's tagger, as the collection's tag writer does.
    static void tag (const juce::File& file, const std::function<void (TrackFileInfo&)>& edits)
    {
        TrackFileInfo info (file, false);
        info.writeThrough = true;
        edits (info);
    }

    tandro::test::TempFolder folder;
};
}

TEST_F (FormatTaggers, OggAndFlacWriteTheirFieldsAndReadThemBack)
{
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const juce::File files[] = { writeSine (folder.getChildFile ("two.flac"), flac, 1, 88200, 44100.0, 16),
                                 writeSine (folder.getChildFile ("two.ogg"), ogg, 1, 88200, 44100.0, 16) };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        ASSERT_TRUE (file.existsAsFile());
        tag (file, [] (TrackFileInfo& info)
        {
            tracks::test::writeCommonFields (info);
            EXPECT_TRUE (info.setTrackNumber (7));
            EXPECT_FALSE (info.setRemixer ("Someone")) << "not a field of these files";
        });
        if (file.hasFileExtension ("flac"))
        {
            // A disc number as other programs write it.
            TagLib::FLAC::File f (file.getFullPathName().toRawUTF8());
            f.xiphComment (true)->addField ("DISCNUMBER", "2/3");
            ASSERT_TRUE (f.save());
        }

        TrackFileInfo info (file, true);
        tracks::test::readBackCommonFields (info);
        EXPECT_EQ (info.trackNumber, 7);
        EXPECT_EQ (info.sampleRate, 44100);
        EXPECT_EQ (info.channelMode, "Mono");
        EXPECT_EQ (info.duration, 2000.0) << "whole seconds";
        if (file.hasFileExtension ("flac"))
        {
            EXPECT_EQ (info.disc, 2);
            EXPECT_GT (info.bitRate, 0) << "never negated for FLAC";
        }
        else
        {
            EXPECT_LT (info.bitRate, 0) << "the framework writes variable-bit-rate Vorbis";
        }
    }
}

TEST_F (FormatTaggers, FlacPicturesAreReadOggPicturesAreNot)
{
    juce::FlacAudioFormat flac;
    const auto file = writeSine (folder.getChildFile ("cover.flac"), flac, 1, 4410, 44100.0, 16);
    juce::Image cover (juce::Image::RGB, 8, 4, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (cover, png));
    {
        TagLib::FLAC::File f (file.getFullPathName().toRawUTF8());
        auto* broken = new TagLib::FLAC::Picture();
        broken->setData (TagLib::ByteVector ("not a picture", 13));
        f.addPicture (broken);
        auto* picture = new TagLib::FLAC::Picture();
        picture->setMimeType ("image/png");
        picture->setData (TagLib::ByteVector (static_cast<const char*> (png.getData()), (unsigned int) png.getDataSize()));
        f.addPicture (picture);
        ASSERT_TRUE (f.save());
    }
    TrackFileInfo info (file, true);
    EXPECT_EQ (info.artwork.getBounds(), juce::Rectangle<int> (8, 4)) << "the first that decodes";
    EXPECT_EQ (readArtworkFromFile (file, {}).getBounds(), juce::Rectangle<int> (8, 4));

    juce::OggVorbisAudioFormat ogg;
    const auto vorbis = writeSine (folder.getChildFile ("cover.ogg"), ogg, 1, 4410, 44100.0, 16);
    EXPECT_FALSE (readArtworkFromFile (vorbis, {}).isValid());
}

TEST_F (FormatTaggers, WaveAndAiffGiveTheirPropertiesOnly)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const struct { const char* name; juce::AudioFormat* format; int channels, samples; double rate; int bits, bitRate; double ms; const char* mode; } cases[] = {
        { "ten.wav", &wav, 2, 441000, 44100.0, 16, 1411, 10000.0, "Stereo" },
        { "short.wav", &wav, 1, 22050, 22050.0, 24, 529, 1000.0, "Mono" },
        { "cut.aiff", &aiff, 2, 4801, 48000.0, 16, 1536, 100.0, "Stereo" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = writeSine (folder.getChildFile (c.name), *c.format, c.channels, c.samples, c.rate, c.bits);
        ASSERT_TRUE (file.existsAsFile());
        TrackFileInfo info (file, true);
        EXPECT_EQ (info.bitDepth, c.bits);
        EXPECT_EQ (info.sampleRate, (int) c.rate);
        EXPECT_EQ (info.bitRate, c.bitRate);
        EXPECT_EQ (info.duration, c.ms);
        EXPECT_EQ (info.channelMode, c.mode);
        EXPECT_EQ (info.title, file.getFileNameWithoutExtension());
        const auto before = bytesOf (file);
        info.writeThrough = true;
        EXPECT_FALSE (info.setArtist ("x"));
        EXPECT_TRUE (bytesOf (file) == before);
    }
}

TEST_F (FormatTaggers, WaveAndAiffCutShortListTheLengthTheyHold)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    // Ten seconds written, then the file cut: what is left of the sound data
    // is the length, in whole frames; a file whole to its end keeps its length.
    const struct { const char* name; juce::AudioFormat* format; int channels, bits; int64_t keptFrames; double ms; } cases[] = {
        { "cut.wav", &wav, 2, 16, 3 * 44100, 3000.0 },
        { "cut-mid-frame.wav", &wav, 2, 24, 44100 / 2, 500.0 },
        { "cut.aiff", &aiff, 1, 16, 2 * 44100, 2000.0 },
        { "whole.wav", &wav, 2, 16, -1, 10000.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = writeSine (folder.getChildFile (c.name), *c.format, c.channels, 441000, 44100.0, c.bits);
        ASSERT_TRUE (file.existsAsFile());
        if (c.keptFrames >= 0)
        {
            // The sound data ends the written file; its header stays as it was.
            const auto frameBytes = (int64_t) c.channels * c.bits / 8;
            const auto dataStart = file.getSize() - 441000 * frameBytes;
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), (size_t) (dataStart + c.keptFrames * frameBytes + 1)));
        }
        const TrackFileInfo info (file, false);
        ASSERT_TRUE (info.wasRead());
        EXPECT_EQ (info.duration, c.ms);
    }
}

TEST_F (FormatTaggers, FlacCutShortListsTheLengthItsFramesHold)
{
    // Ten seconds written, then the file cut at a share of its bytes: its
    // stream header still claims ten seconds. The frames before the cut give
    // the length: whole frames of 4,096 samples, about the share of the
    // bytes (the first frames take a little more room than the later ones),
    // and sound up to its end.
    juce::FlacAudioFormat flac;
    const auto whole = writeSine (folder.getChildFile ("whole.flac"), flac, 2, 441000, 44100.0, 16);
    ASSERT_TRUE (whole.existsAsFile());
    const auto bytes = bytesOf (whole);
    const struct { double share; double lowMs, highMs; } cases[] = {
        { 1.0, 10000.0, 10000.0 }, { 0.3, 2700.0, 3400.0 }, { 0.75, 7200.0, 8000.0 }, { 0.02, 0.0, 400.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile ("cut.flac");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * c.share)));
        const TrackFileInfo info (file, false);
        ASSERT_TRUE (info.wasRead());
        EXPECT_GE (info.duration, c.lowMs);
        EXPECT_LE (info.duration, c.highMs);

        // The reader the decks use agrees, and what it reads up to there is sound.
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 441000) << "the stream header's claim";
        const auto held = decodableLengthInSamples (file, *reader);
        EXPECT_NEAR ((double) held * 1000.0 / 44100.0, info.duration, 1.0);
        if (c.share < 1.0)
        {
            EXPECT_EQ (held % 4096, 0) << held;
        }
        if (held > 4096)
        {
            juce::AudioBuffer<float> tail (2, 4096);
            ASSERT_TRUE (reader->read (&tail, 0, 4096, held - 4096, true, true));
            EXPECT_GT (tail.getMagnitude (0, 4096), 0.2f) << "the last samples of the length are the sine, not silence";
        }
    }

    // Bytes that are no FLAC stream keep the claim. A stream cut before its
    // first frame, or inside it, holds no audio: its length is 0, whatever
    // the stream header claims.
    juce::MemoryInputStream noise ("not a flac stream at all, just some text", 40, false);
    EXPECT_EQ (flacDecodableLength (noise, 1234), 1234);
    const auto* b = static_cast<const std::uint8_t*> (bytes.getData());
    size_t firstFrame = 42;
    while (firstFrame + 1 < bytes.getSize() && ! (b[firstFrame] == 0xff && (b[firstFrame + 1] & 0xfe) == 0xf8))
        ++firstFrame;
    ASSERT_LT (firstFrame + 1, bytes.getSize());
    const struct { const char* name; size_t size; } cut[] = {
        { "the stream header alone", 42 }, { "inside the metadata", firstFrame - 2 },
        { "at the first frame", firstFrame }, { "inside the first frame", firstFrame + 100 },
    };
    for (const auto& c : cut)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream in (bytes.getData(), c.size, false);
        EXPECT_EQ (flacDecodableLength (in, 441000), 0);
        const auto file = folder.getChildFile ("cut.flac");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), c.size));
        const TrackFileInfo info (file, false);
        if (info.wasRead())
        {
            EXPECT_EQ (info.duration, 0.0);
        }
    }
}

TEST_F (FormatTaggers, ALengthTheFileCannotHoldIsUnknown)
{
    // A FLAC whose header claims the most samples its field holds (2^36 - 1,
    // about 18 days at 44.1 kHz) for two seconds of sound.
    juce::FlacAudioFormat flac;
    const auto file = writeSine (folder.getChildFile ("claims.flac"), flac, 1, 88200, 44100.0, 16);
    ASSERT_EQ (TrackFileInfo (file, false).duration, 2000.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    ASSERT_EQ (juce::String (reinterpret_cast<const char*> (b), 4), "fLaC");
    b[21] = (juce::uint8) (b[21] | 0x0f);
    for (int i = 22; i < 26; ++i)
        b[i] = 0xff;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const TrackFileInfo info (file, false);
    ASSERT_TRUE (info.wasRead());
    EXPECT_EQ (info.duration, 2000.0) << "the length its frames hold, not 18 days";

    // The bound: the file's size at its format's lowest bit rate.
    const auto sized = [this] (const char* name, size_t size)
    {
        const auto f = folder.getChildFile (name);
        juce::MemoryBlock zeros (size, true);
        f.replaceWithData (zeros.getData(), zeros.getSize());
        return f;
    };
    const auto mp3 = sized ("half.mp3", 500000), ogg = sized ("half.ogg", 500000), wav = sized ("half.wav", 500000);
    const struct { const juce::File* file; double claimedMs, shownMs; } cases[] = {
        { &mp3, 30000.0, 30000.0 },          // 133 kbit/s
        { &mp3, 1753077000.0, 0.0 },         // 486:57:57 in 500 KB
        { &mp3, 500000.0, 500000.0 },        // exactly 8 kbit/s
        { &mp3, 500001.0, 0.0 },
        { &ogg, 1999000.0, 1999000.0 },      // 2 kbit/s and a little more
        { &ogg, 2001000.0, 0.0 },
        { &wav, 1.0e9, 1.0e9 },              // PCM lengths are read exactly elsewhere
        { &mp3, -5.0, 0.0 },
        { &mp3, std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (plausibleDurationMs (*c.file, c.claimedMs), c.shownMs);
    }
}

TEST_F (FormatTaggers, Mp3FramesOfTheProgram)
{
    const auto file = folder.getChildFile ("tiny.mp3");
    ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").copyFileTo (file));
    tag (file, [] (TrackFileInfo& info)
    {
        EXPECT_TRUE (info.setBpm (127.96));
        EXPECT_TRUE (info.setGain (-7.25f));
        EXPECT_TRUE (info.setRemixer ("Remixer"));
        EXPECT_TRUE (info.setProducer ("Producer"));
        EXPECT_TRUE (info.setLabel ("Label"));
        EXPECT_TRUE (info.setKey ("8A"));
        EXPECT_TRUE (info.setGrouping ("Group"));
        EXPECT_TRUE (info.setAlbumArtist ("Various"));
        EXPECT_TRUE (info.setMixName ("Club Mix"));
        EXPECT_TRUE (info.setOriginalArtist ("Original"));
        EXPECT_TRUE (info.setDisc (0));
        EXPECT_TRUE (info.setComments ("Warm up"));
        EXPECT_TRUE (info.setArtist ("Artist"));
    });
    const auto comments = commentsOf (file);
    for (const char* expected : { "Quorvel_BPM=127.96", "Quorvel_Gain=-7.3", "=Warm up" })
        EXPECT_TRUE (comments.contains (expected)) << expected << " in " << comments.joinIntoString (",");
    EXPECT_EQ (comments.size(), 3) << "one frame each";
    const struct { const char* id; const char* text; } frames[] = {
        { "TBPM", "128" }, { "TPE4", "Remixer" }, { "TCOM", "Producer" }, { "TPUB", "Label" }, { "TKEY", "8A" },
        { "TIT1", "Group" }, { "TPE2", "Various" }, { "TIT3", "Club Mix" }, { "TOPE", "Original" }, { "TPOS", "0" },
    };
    for (const auto& f : frames)
    {
        TANDRO_TRACE_ROW (frames, f);
        EXPECT_EQ (frameText (file, f.id), f.text);
    }

    {
        TrackFileInfo info (file, false);
        EXPECT_DOUBLE_EQ (info.bpm, 127.96) << "TBPM agrees with the precise comment";
        EXPECT_FLOAT_EQ (info.gain, -7.3f);
        EXPECT_EQ (info.artist, "Artist");
        EXPECT_EQ (info.comments, "Warm up");
        EXPECT_EQ (info.remixer + "|" + info.albumArtist + "|" + info.mixName, "Remixer|Various|Club Mix");
        EXPECT_GT (info.sampleRate, 0);
    }

    // A TBPM that another program changed wins over the comment; an empty
    // text removes its frame.
    {
        TrackFileInfo plain (file);
        Mp3Tagger writer (plain);
        EXPECT_TRUE (writer.writeTextFrame ("TBPM", "130"));
        EXPECT_TRUE (writer.setRemixer ({}));
    }
    TrackFileInfo info (file, false);
    EXPECT_EQ (info.bpm, 130.0);
    EXPECT_EQ (frameText (file, "TPE4"), "<none>");
    EXPECT_EQ (info.remixer, "");
}

TEST_F (FormatTaggers, FilesThatAreNoMp3AreRefusedAndKept)
{
    juce::MemoryBlock real;
    ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").loadFileAsData (real));
    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "text.mp3", juce::MemoryBlock ("just some text, no audio at all", 31) },
        { "empty.mp3", juce::MemoryBlock() },
        { "cut.mp3", juce::MemoryBlock (real.getData(), 40) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        TrackFileInfo info (file, true);
        EXPECT_EQ (info.title, file.getFileNameWithoutExtension());
        Mp3Tagger writer (info);
        EXPECT_FALSE (writer.readAll (true));
        EXPECT_FALSE (writer.setBpm (120.0));
        EXPECT_FALSE (writer.setKey ("1A"));
        EXPECT_FALSE (writer.setComments ("x"));
        EXPECT_TRUE (bytesOf (file) == c.bytes) << "untouched";
    }
}

// Which tag fields each format keeps: the collection's tag writer tries only
// these, so that a format without a tempo field logs no failed tempo.
TEST_F (FormatTaggers, EachFormatSaysWhichFieldsItKeeps)
{
    namespace p = property;
    juce::FlacAudioFormat flacFormat;
    juce::OggVorbisAudioFormat oggFormat;
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    const auto flac = writeSine (folder.getChildFile ("k.flac"), flacFormat, 1, 4410, 44100.0, 16);
    const auto ogg = writeSine (folder.getChildFile ("k.ogg"), oggFormat, 2, 44100, 44100.0, 16);
    const auto wav = writeSine (folder.getChildFile ("k.wav"), wavFormat, 1, 4410, 44100.0, 16);
    const auto aiff = writeSine (folder.getChildFile ("k.aiff"), aiffFormat, 1, 4410, 44100.0, 16);
    const uint64_t generic[] = { p::name, p::artist, p::album, p::genre, p::comments, p::year, p::track };
    const uint64_t analysis[] = { p::bpm, p::key, p::gainDb, p::rating, p::counter, p::label };

    for (const auto& file : { flac, ogg, wav, aiff })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        TrackFileInfo info (file, false);
        ASSERT_NE (info.getTagger(), nullptr);
        const bool xiph = file == flac || file == ogg;
        for (const auto property : generic)
            EXPECT_EQ (info.getTagger()->holdsField (property), xiph) << property;
        for (const auto property : analysis)
            EXPECT_FALSE (info.getTagger()->holdsField (property)) << property;
    }

    TrackFileInfo none (folder.getChildFile ("k.xyz"), false);
    if (auto* tagger = none.getTagger())
    {
        EXPECT_FALSE (tagger->holdsField (p::artist));
    }
    EXPECT_TRUE (GenericFieldsTagger::isGenericField (p::year));
    EXPECT_FALSE (GenericFieldsTagger::isGenericField (p::bpm));
}
