#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_RatingFrame.h>
#include <tracks/tracks_TrackFileInfo.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>

#include <gtest/gtest.h>

using namespace tracks;

namespace
{
struct Mp3Ratings : ::testing::Test
{
    Mp3Ratings()
    {
        registerFormatTaggers();
        EXPECT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").copyFileTo (file));
    }

    /** The file's popularimeters, "owner/rating/counter", as TagLib reads them. */
    juce::StringArray popularimeters() const
    {
        juce::StringArray out;
        TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
        if (auto* tag = mpeg.ID3v2Tag (false))
            for (auto* frame : tag->frameList ("POPM"))
                if (auto* popm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*> (frame))
                    out.add (juce::String (popm->email().toCString()) + "/" + juce::String (popm->rating()) + "/" + juce::String (popm->counter()));
        return out;
    }

    /** A popularimeter of another program, or one of raw field bytes. */
    void addForeignFrame (const char* owner, int rating, unsigned int counter)
    {
        TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
        auto* frame = new TagLib::ID3v2::PopularimeterFrame();
        frame->setEmail (owner);
        frame->setRating (rating);
        frame->setCounter (counter);
        mpeg.ID3v2Tag (true)->addFrame (frame);
        ASSERT_TRUE (mpeg.save());
    }

    tandro::test::TempFolder folder;
    juce::File file { folder.getChildFile ("rated.mp3") };
};

TEST (RatingFrame, readsItsLayoutAndRefusesShortFrames)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* owner;
        int rating;
        uint32_t counter;
    } cases[] = {
        { "three bytes", { 0, 200, 7 }, "", 0, 0 },
        { "no terminator", { 'a', 'b', 'c', 'd', 'e', 'f' }, "", 0, 0 },
        { "counter of one byte", { 'Q', 'u', 'o', 'r', 'v', 'e', 'l', 0, 128, 7 }, "Quorvel", 128, 7 },
        { "counter of four bytes", { 'Q', 'u', 'o', 'r', 'v', 'e', 'l', 0, 255, 0, 0, 1, 0 }, "Quorvel", 255, 256 },
        { "bytes beyond four ignored", { 0, 9, 0, 0, 0, 2, 5 }, "", 9, 2 },
        { "a Latin-1 owner", { 0xe9, 0, 1, 0, 0, 0, 0 }, "\xc3\xa9", 1, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto frame = RatingFrame::parseFields (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (frame.owner, juce::String (juce::CharPointer_UTF8 (c.owner)));
        EXPECT_EQ (frame.rating, c.rating);
        EXPECT_EQ (frame.counter, c.counter);
    }
    RatingFrame written;
    written.owner = RatingFrame::programOwner;
    written.rating = 200;
    written.counter = 258;
    const auto bytes = written.renderFields();
    const uint8_t expected[] = { 'Q', 'u', 'o', 'r', 'v', 'e', 'l', 0, 200, 0, 0, 1, 2 };
    EXPECT_EQ (bytes, juce::MemoryBlock (expected, sizeof (expected)));
}

TEST_F (Mp3Ratings, theProgramsFrameGoesFirstAndOtherOwnersStay)
{
    addForeignFrame ("other@example.org", 64, 12);
    {
        const TrackFileInfo before (file, false);
        EXPECT_EQ (before.rating, 64) << "the first frame's rating, whatever its owner";
        EXPECT_EQ (before.playCount, 0) << "the count is only the program's";
    }
    TrackFileInfo info (file, false);
    info.writeThrough = true;
    EXPECT_TRUE (info.setRating (200));
    EXPECT_EQ (popularimeters(), juce::StringArray ({ "Quorvel/200/0", "other@example.org/64/12" }));
    auto& tagger = info.makeTagger();
    EXPECT_TRUE (tagger.setPlayCount (7));
    EXPECT_TRUE (tagger.incrementPlayCount());
    EXPECT_EQ (popularimeters(), juce::StringArray ({ "Quorvel/200/8", "other@example.org/64/12" }));
    {
        const TrackFileInfo back (file, false);
        EXPECT_EQ (back.rating, 200);
        EXPECT_EQ (back.playCount, 8);
    }
    EXPECT_TRUE (tagger.resetPlayCount());
    EXPECT_TRUE (info.setRating (0));
    EXPECT_EQ (popularimeters(), juce::StringArray ({ "Quorvel/0/0", "other@example.org/64/12" }));
}

TEST_F (Mp3Ratings, aVersion3TagOfAnotherProgramGivesItsRating)
{
    // As another program writes it: ID3v2.3, sizes without synchsafe bytes.
    juce::MemoryOutputStream body;
    const auto frame = [&body] (const char* id, const juce::MemoryBlock& data)
    {
        body.write (id, 4);
        body.writeIntBigEndian ((int) data.getSize());
        body.writeShort (0);
        body.write (data.getData(), data.getSize());
    };
    frame ("TIT2", juce::MemoryBlock ("\0Rated", 6));
    frame ("POPM", juce::MemoryBlock ("a@b.c\0\x40\0\0\0\x0c", 11));
    juce::MemoryBlock audio;
    ASSERT_TRUE (file.loadFileAsData (audio));
    juce::MemoryOutputStream out;
    const auto size = (int) body.getDataSize();
    const char header[] = { 'I', 'D', '3', 3, 0, 0, (char) ((size >> 21) & 127), (char) ((size >> 14) & 127), (char) ((size >> 7) & 127), (char) (size & 127) };
    out.write (header, 10);
    out << body.getMemoryBlock() << audio;
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    const TrackFileInfo info (file, false);
    EXPECT_EQ (info.title, "Rated");
    EXPECT_EQ (info.rating, 64);
    EXPECT_EQ (info.playCount, 0);
}

TEST_F (Mp3Ratings, frontCoversFromJpegGifOrPngFiles)
{
    juce::Image picture (juce::Image::RGB, 6, 4, true);
    const auto png = folder.getChildFile ("cover.PNG");
    {
        juce::PNGImageFormat format;
        auto out = png.createOutputStream();
        ASSERT_TRUE (format.writeImageToStream (picture, *out));
    }
    const auto jpeg = folder.getChildFile ("cover.jpeg");
    const auto noImage = folder.getChildFile ("notes.jpg");
    png.copyFileTo (jpeg);
    {
        // A PNG cut short in its header, which the framework's PNG reader
        // over the system's libpng crashes on.
        juce::MemoryBlock cut;
        ASSERT_TRUE (png.loadFileAsData (cut));
        cut.setSize (40);
        noImage.replaceWithData (cut.getData(), cut.getSize());
    }
    EXPECT_EQ (Mp3Tagger::mimeTypeForImage (png), "image/png");
    EXPECT_EQ (Mp3Tagger::mimeTypeForImage (folder.getChildFile ("a.GIF")), "image/gif");
    EXPECT_EQ (Mp3Tagger::mimeTypeForImage (jpeg), "");

    TrackFileInfo info (file, false);
    auto& tagger = info.makeTagger();
    EXPECT_FALSE (tagger.removeArtwork ({})) << "there is none";
    EXPECT_FALSE (tagger.setArtwork (jpeg, {}));
    EXPECT_TRUE (tagger.setArtwork (noImage, "back"));
    EXPECT_TRUE (tagger.setArtwork (png, "front"));
    {
        TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
        const auto frames = mpeg.ID3v2Tag()->frameList ("APIC");
        ASSERT_EQ (frames.size(), 2u);
        auto* front = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*> (frames.back());
        EXPECT_EQ (juce::String (front->mimeType().toCString()), "image/png");
        EXPECT_EQ (front->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    }
    // The picture that does not decode is passed over.
    const TrackFileInfo withCover (file, true);
    ASSERT_TRUE (withCover.artwork.isValid());
    EXPECT_EQ (withCover.artwork.getWidth(), 6);
    EXPECT_FALSE (tagger.readArtwork ("back").isValid());

    EXPECT_TRUE (tagger.removeArtwork ({})); // the first only
    TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
    EXPECT_EQ (mpeg.ID3v2Tag()->frameList ("APIC").size(), 1u);
}
} // namespace

TEST (Mp3ReleaseDate, comesFromTheTdrlFrame)
{
    const struct
    {
        const char* text;
        int year, month, day, hour;
    } cases[] = { { "2012-05-17T20:30:15", 2012, 5, 17, 20 }, { "1999", 1999, 1, 1, 0 }, { "", 0, 0, 0, 0 }, { "late 90s", 0, 0, 0, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tandro::test::TempFolder folder;
        const auto file = folder.getChildFile ("dated.mp3");
        ASSERT_TRUE (tandro::test::testDataFolder().getChildFile ("tiny.mp3").copyFileTo (file));
        {
            TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
            auto* frame = new TagLib::ID3v2::TextIdentificationFrame ("TDRL", TagLib::String::UTF8);
            frame->setText (c.text);
            mpeg.ID3v2Tag (true)->addFrame (frame);
            ASSERT_TRUE (mpeg.save());
        }
        registerFormatTaggers();
        const TrackFileInfo info (file, false);
        if (c.year == 0)
        {
            EXPECT_EQ (info.dateReleased.toMilliseconds(), 0);
            continue;
        }
        EXPECT_EQ (info.dateReleased.getYear(), c.year);
        EXPECT_EQ (info.dateReleased.getMonth() + 1, c.month);
        EXPECT_EQ (info.dateReleased.getDayOfMonth(), c.day);
        EXPECT_EQ (info.dateReleased.getHours(), c.hour);
    }
}
