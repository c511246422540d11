#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_TagFileWrite.h>
#include <tracks/tracks_TrackFileInfo.h>

#include <AudioFiles.h>
#include <CaseTable.h>
#include <SmallDisk.h>
#include <TestSupport.h>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tracks;

namespace
{
constexpr int frames = 600; // about 16 s, 250 KB: TagLib keeps padding up to 1 % of the file

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** The MPEG frames of an MP3 file's bytes: after its ID3v2 tag, before an
    ID3v1 tag at its end. */
juce::MemoryBlock audioOf (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();
    if (size < 10 || std::memcmp (b, "ID3", 3) != 0)
        return bytes;
    const size_t start = 10 + ((size_t) b[6] << 21 | (size_t) b[7] << 14 | (size_t) b[8] << 7 | (size_t) b[9]);
    size_t end = size;
    if (size >= 128 && std::memcmp (b + size - 128, "TAG", 3) == 0)
        end -= 128;
    return start < end ? juce::MemoryBlock (b + start, end - start) : juce::MemoryBlock();
}

juce::String tbpmOf (const juce::File& file)
{
    TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
    auto* tag = mpeg.isValid() ? mpeg.ID3v2Tag (false) : nullptr;
    if (tag == nullptr || tag->frameList ("TBPM").isEmpty())
        return "<none>";
    return juce::String::fromUTF8 (tag->frameList ("TBPM").front()->toString().toCString (true));
}

ino_t inodeOf (const juce::File& file)
{
    struct stat s {};
    return ::stat (file.getFullPathName().toRawUTF8(), &s) == 0 ? s.st_ino : 0;
}

/** Names in the folder that a write left behind (its temporary files). */
juce::StringArray strayFilesIn (const juce::File& folder)
{
    juce::StringArray stray;
    for (const auto& found : folder.findChildFiles (juce::File::findFiles, false, ".*tagwrite*"))
        stray.add (found.getFileName());
    return stray;
}

struct TagFileWrite : ::testing::Test
{
    TagFileWrite() { registerFormatTaggers(); }
    tandro::test::TempFolder folder;
};
}

// Every way a write of the tempo meets the file and its disk: what the file
// holds afterwards, and that its audio is never touched. A write that grows
// the file goes through a new file (another inode); one that fits the tag's
// padding stays in place (the same inode), which needs no room on the disk.
TEST_F (TagFileWrite, EveryWriteLeavesTheAudioWholeAndSaysHowItEnded)
{
    enum class Setting { plain, readOnly, removed, fullDisk, folderClosed };
    const struct Case
    {
        const char* name;
        Setting setting;
        int padding;
        TagWriteOutcome outcome;
        bool inPlace; // for a written file
    } cases[] = {
        { "grows, room", Setting::plain, 0, TagWriteOutcome::written, false },
        { "fits its padding", Setting::plain, 2048, TagWriteOutcome::written, true },
        { "read-only file", Setting::readOnly, 0, TagWriteOutcome::readOnly, false },
        { "read-only file with padding", Setting::readOnly, 2048, TagWriteOutcome::readOnly, false },
        { "removed meanwhile", Setting::removed, 0, TagWriteOutcome::missing, false },
        { "full disk, grows", Setting::fullDisk, 0, TagWriteOutcome::diskFull, false },
        { "full disk, fits its padding", Setting::fullDisk, 2048, TagWriteOutcome::written, true },
        { "folder allows no new file, grows", Setting::folderClosed, 0, TagWriteOutcome::folderNotWritable, false },
        { "folder allows no new file, fits", Setting::folderClosed, 2048, TagWriteOutcome::written, true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = folder.getChildFile (juce::String ("case") + juce::String ((int) tandro::test::rowOf (cases, c)));
        std::unique_ptr<tandro::test::SmallDisk> disk;
        if (c.setting == Setting::fullDisk)
        {
            disk = std::make_unique<tandro::test::SmallDisk> (place, 1 << 20);
            if (! disk->isMounted())
            {
                std::cout << "skipped \"" << c.name << "\": " << disk->whyNot() << std::endl;
                continue;
            }
        }
        place.createDirectory();
        const auto file = place.getChildFile ("kick07.mp3");
        // Files with padding have an ID3v1 tag too, as encoders write them:
        // TagLib adds one on its first save, which makes the file grow.
        ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Kick 07", c.padding, c.padding > 0));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);
        const auto before = fileBytes (file);
        const auto inode = inodeOf (file);
        TrackFileInfo info (file, false);
        info.writeThrough = true;

        if (c.setting == Setting::readOnly)
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        }
        if (c.setting == Setting::removed)
        {
            ASSERT_TRUE (file.deleteFile());
        }
        if (c.setting == Setting::fullDisk)
        {
            ASSERT_TRUE (disk->fillLeaving (4096)) << "free: " << disk->getFreeBytes();
        }
        if (c.setting == Setting::folderClosed)
        {
            ASSERT_EQ (::chmod (place.getFullPathName().toRawUTF8(), 0555), 0);
        }

        bool written = false;
        {
            std::unique_ptr<tandro::test::WithoutOverride> plainUser;
            if (c.setting == Setting::folderClosed || c.setting == Setting::readOnly)
                plainUser = std::make_unique<tandro::test::WithoutOverride>();
            written = info.setBpm (127.6);
        }
        EXPECT_EQ (written, c.outcome == TagWriteOutcome::written);
        EXPECT_EQ (lastTagWriteOutcome(), c.outcome) << describeTagWriteOutcome (lastTagWriteOutcome());
        ::chmod (place.getFullPathName().toRawUTF8(), 0755);

        EXPECT_TRUE (strayFilesIn (place).isEmpty()) << strayFilesIn (place).joinIntoString (", ");
        if (c.setting == Setting::removed)
        {
            EXPECT_FALSE (file.exists()) << "nothing made in its place";
            continue;
        }
        const auto after = fileBytes (file);
        EXPECT_EQ (audioOf (after), audioOf (before)) << "the audio frames are as they were";
        if (c.outcome == TagWriteOutcome::written)
        {
            EXPECT_EQ (tbpmOf (file), "128");
            EXPECT_EQ (inodeOf (file) == inode, c.inPlace) << "in place or through a new file";
            if (c.inPlace)
            {
                EXPECT_EQ (after.getSize(), before.getSize());
            }
            EXPECT_EQ (juce::File (file).hasWriteAccess(), true);
            struct stat s {};
            ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &s), 0);
            EXPECT_EQ (s.st_mode & 07777, 0640u) << "its permissions kept";
        }
        else
            EXPECT_EQ (after, before) << "the file is as it was";
        if (disk != nullptr)
        {
            // With room again the same write goes through.
            disk->empty();
            EXPECT_TRUE (info.setBpm (127.6));
            EXPECT_EQ (tbpmOf (file), "128");
            EXPECT_EQ (audioOf (fileBytes (file)), audioOf (before));
        }
    }
}

// A track that is a symbolic link: the write goes through to the target, in
// the target's folder; the link stays a link to it.
TEST_F (TagFileWrite, ALinkedTrackIsWrittenThroughToItsTarget)
{
    const auto music = folder.getChildFile ("Music"), crate = folder.getChildFile ("Crate");
    ASSERT_TRUE (music.createDirectory() && crate.createDirectory());
    const auto target = music.getChildFile ("kick01.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (target, frames, "Kick 01", 0));
    const auto before = fileBytes (target);
    const auto link = crate.getChildFile ("kick01.mp3");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    TrackFileInfo info (link, false);
    info.writeThrough = true;
    EXPECT_TRUE (info.setBpm (126.0));
    EXPECT_EQ (lastTagWriteOutcome(), TagWriteOutcome::written);
    EXPECT_TRUE (link.isSymbolicLink()) << "still a link";
    EXPECT_EQ (link.getLinkedTarget(), target);
    EXPECT_EQ (tbpmOf (target), "126");
    EXPECT_EQ (audioOf (fileBytes (target)), audioOf (before));
    EXPECT_TRUE (strayFilesIn (music).isEmpty());
    EXPECT_TRUE (strayFilesIn (crate).isEmpty());

    // A link whose target is gone is a missing file: nothing is made.
    ASSERT_TRUE (target.deleteFile());
    EXPECT_FALSE (info.setBpm (125.0));
    EXPECT_EQ (lastTagWriteOutcome(), TagWriteOutcome::missing);
    EXPECT_FALSE (target.exists());
}

// The new file that replaces a grown one keeps the old one's owner, where the
// process may give it (root may; a DJ's own files are the DJ's anyway).
TEST_F (TagFileWrite, ANewFileKeepsTheOwnerOfTheOld)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file another owner";
    const auto file = folder.getChildFile ("kick02.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Kick 02", 0));
    ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 4321, 8765), 0);
    const auto inode = inodeOf (file);
    TrackFileInfo info (file, false);
    info.writeThrough = true;
    EXPECT_TRUE (info.setBpm (130.0));
    EXPECT_NE (inodeOf (file), inode) << "the tag grew: a new file";
    struct stat s {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &s), 0);
    EXPECT_EQ (s.st_uid, 4321u);
    EXPECT_EQ (s.st_gid, 8765u);
}

// What is not media of its kind, or not a regular file, is refused and left.
TEST_F (TagFileWrite, WhatIsNoMediaIsRefusedAndLeftAsItWas)
{
    const auto text = folder.getChildFile ("notes.mp3");
    ASSERT_TRUE (text.replaceWithText ("just some text, no audio at all"));
    const auto fifo = folder.getChildFile ("pipe.mp3");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const struct { const juce::File* file; TagWriteOutcome outcome; } cases[] = {
        { &text, TagWriteOutcome::refused },
        { &fifo, TagWriteOutcome::missing },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto outcome = writeTagsSafely (*c.file, [] (TagLib::IOStream& stream)
        {
            TagLib::MPEG::File mpeg (&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            if (! mpeg.isValid() || mpeg.firstFrameOffset() < 0)
                return false;
            mpeg.ID3v2Tag (true)->setTitle ("x");
            return mpeg.save();
        });
        EXPECT_EQ (outcome, c.outcome);
    }
    EXPECT_EQ (text.loadFileAsString(), "just some text, no audio at all");
    EXPECT_TRUE (strayFilesIn (folder.getFile()).isEmpty());
}

// A new file that a stopped program left beside the track (killed before its
// rename) goes with the next write that makes one; a fresh one, which a
// write under way may own, and files of other names stay.
TEST_F (TagFileWrite, NewFilesAStoppedWriteLeftGoWithTheNextWrite)
{
    const auto file = folder.getChildFile ("kick03.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Kick 03", 0));
    const auto stale = folder.getChildFile (".kick03.mp3.tagwrite-Ab12Cd"), fresh = folder.getChildFile (".kick03.mp3.tagwrite-Ef34Gh");
    const auto other = folder.getChildFile (".kick04.mp3.tagwrite-Ij56Kl"), near = folder.getChildFile (".kick03.mp3.tagwrite-notours");
    for (const auto* f : { &stale, &fresh, &other, &near })
        ASSERT_TRUE (f->replaceWithText ("half a copy"));
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (const auto* f : { &stale, &other, &near })
        ASSERT_TRUE (f->setLastModificationTime (hourAgo));
    TrackFileInfo info (file, false);
    info.writeThrough = true;
    EXPECT_TRUE (info.setBpm (124.0));
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (fresh.exists()) << "a write under way may own it";
    EXPECT_TRUE (other.exists()) << "another track's";
    EXPECT_TRUE (near.exists()) << "not a name the writer makes";
}
