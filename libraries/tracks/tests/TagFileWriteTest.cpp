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

#include <csignal>
#include <cstring>

#include <grp.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

//==============================================================================
namespace
{
juce::String pathOf (const juce::File& file) { return file.getFullPathName(); }

/** The value of an extended attribute, or "<none>". */
std::string attributeOf (const juce::File& file, const char* name)
{
    std::vector<char> value (4096);
    const auto size = ::getxattr (pathOf (file).toRawUTF8(), name, value.data(), value.size());
    return size < 0 ? std::string ("<none>") : std::string (value.data(), (size_t) size);
}

bool setAttribute (const juce::File& file, const char* name, const std::string& value)
{
    return ::setxattr (pathOf (file).toRawUTF8(), name, value.data(), value.size(), 0) == 0;
}

/** A POSIX access ACL as the system keeps it: the owner rw-, user 1234 rw-,
    the group r--, the mask rw-, others r--. */
std::string aclGivingUser1234Writing()
{
    std::string acl;
    const auto put32 = [&] (uint32_t v) { for (int i = 0; i < 4; ++i) acl.push_back ((char) ((v >> (8 * i)) & 0xff)); };
    const auto entry = [&] (uint16_t tag, uint16_t perm, uint32_t id)
    {
        acl.push_back ((char) (tag & 0xff)); acl.push_back ((char) (tag >> 8));
        acl.push_back ((char) (perm & 0xff)); acl.push_back ((char) (perm >> 8));
        put32 (id);
    };
    put32 (2);
    entry (0x01, 6, 0xffffffffu); // the owner
    entry (0x02, 6, 1234);        // user 1234
    entry (0x04, 4, 0xffffffffu); // the group
    entry (0x10, 6, 0xffffffffu); // the mask
    entry (0x20, 4, 0xffffffffu); // others
    return acl;
}

struct stat statOf (const juce::File& file)
{
    struct stat s {};
    ::stat (pathOf (file).toRawUTF8(), &s);
    return s;
}

/** Runs the body in a child process (its own credentials, its own stop) and
    gives its exit code, or minus the signal that ended it. */
int inChild (const std::function<int()>& body)
{
    std::cout << std::flush;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (body());
    int status = 0;
    if (child < 0 || ::waitpid (child, &status, 0) != child)
        return -1000;
    return WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
}

/** The title frame set on the disk by another program (TagLib on the file). */
bool retitle (const juce::File& file, const char* title)
{
    TagLib::MPEG::File mpeg (pathOf (file).toRawUTF8(), false);
    if (! mpeg.isValid())
        return false;
    mpeg.ID3v2Tag (true)->setTitle (title);
    return mpeg.save();
}

juce::String titleOf (const juce::File& file)
{
    TagLib::MPEG::File mpeg (pathOf (file).toRawUTF8(), false);
    auto* tag = mpeg.isValid() ? mpeg.ID3v2Tag (false) : nullptr;
    return tag == nullptr ? juce::String ("<none>") : juce::String::fromUTF8 (tag->title().toCString (true));
}

/** The hook for the test's lifetime. */
struct StepHook
{
    explicit StepHook (std::function<void (TagWriteStep)> hook) { setTagWriteStepHook (std::move (hook)); }
    ~StepHook() { setTagWriteStepHook ({}); }
};
}

// What makes a track the DJ's file besides its tags stays after a write that
// makes it grow: its other names (one inode, both names see the tempo), its
// extended attributes and ACL, its permissions and owner; a link stays a
// link, also to a file of two names.
TEST_F (TagFileWrite, AWriteKeepsTheFileItsNamesAttributesAndRights)
{
    enum class Shape { hardLinked, attributes, acl, modeAndOwner, linkToHardLinked };
    const struct Case
    {
        const char* name;
        Shape shape;
        bool sameInode;
    } cases[] = {
        { "two names in two folders", Shape::hardLinked, true },
        { "two user attributes", Shape::attributes, false },
        { "an ACL giving another account writing", Shape::acl, false },
        { "mode 0604 and another owner", Shape::modeAndOwner, false },
        { "a link to a file of two names", Shape::linkToHardLinked, true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = folder.getChildFile ("case" + juce::String ((int) tandro::test::rowOf (cases, c)));
        const auto crate = place.getChildFile ("Crate"), elsewhere = place.getChildFile ("Elsewhere");
        ASSERT_TRUE (crate.createDirectory() && elsewhere.createDirectory());
        const auto file = crate.getChildFile ("hard1.mp3"), other = elsewhere.getChildFile ("hard2.mp3");
        ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Hard 1", 0));
        const auto before = fileBytes (file);
        auto track = file;
        if (c.shape == Shape::hardLinked || c.shape == Shape::linkToHardLinked)
        {
            ASSERT_EQ (::link (pathOf (file).toRawUTF8(), pathOf (other).toRawUTF8()), 0);
        }
        if (c.shape == Shape::linkToHardLinked)
        {
            track = place.getChildFile ("link.mp3");
            ASSERT_EQ (::symlink (pathOf (file).toRawUTF8(), pathOf (track).toRawUTF8()), 0);
        }
        if (c.shape == Shape::attributes)
        {
            if (! setAttribute (file, "user.comment", "from the shop") || ! setAttribute (file, "user.xdg.origin.url", "https://example.org/kick"))
            {
                std::cout << "skipped \"" << c.name << "\": the file system keeps no user attributes" << std::endl;
                continue;
            }
        }
        if (c.shape == Shape::acl)
        {
            if (! setAttribute (file, "system.posix_acl_access", aclGivingUser1234Writing()))
            {
                std::cout << "skipped \"" << c.name << "\": the file system keeps no ACL (" << std::strerror (errno) << ")" << std::endl;
                continue;
            }
        }
        if (c.shape == Shape::modeAndOwner)
        {
            ASSERT_EQ (::chmod (pathOf (file).toRawUTF8(), 0604), 0);
            if (::geteuid() == 0)
            {
                ASSERT_EQ (::chown (pathOf (file).toRawUTF8(), 4321, 8765), 0);
            }
        }
        const auto was = statOf (file);
        const auto aclBefore = attributeOf (file, "system.posix_acl_access");

        TrackFileInfo info (track, false);
        info.writeThrough = true;
        EXPECT_TRUE (info.setBpm (127.6));
        EXPECT_EQ (lastTagWriteOutcome(), TagWriteOutcome::written) << describeTagWriteOutcome (lastTagWriteOutcome());

        const auto now = statOf (file);
        EXPECT_EQ (tbpmOf (file), "128");
        EXPECT_EQ (audioOf (fileBytes (file)), audioOf (before)) << "the audio frames are as they were";
        EXPECT_EQ (now.st_ino == was.st_ino, c.sameInode) << "the file itself took the write, or a new one";
        EXPECT_EQ (now.st_nlink, was.st_nlink);
        EXPECT_EQ (now.st_mode, was.st_mode);
        EXPECT_EQ (now.st_uid, was.st_uid);
        EXPECT_EQ (now.st_gid, was.st_gid);
        EXPECT_EQ (attributeOf (file, "system.posix_acl_access"), aclBefore);
        if (c.shape == Shape::hardLinked || c.shape == Shape::linkToHardLinked)
        {
            EXPECT_EQ (statOf (other).st_ino, now.st_ino) << "still one file";
            EXPECT_EQ (tbpmOf (other), "128") << "its other name sees the tags";
        }
        if (c.shape == Shape::linkToHardLinked)
        {
            EXPECT_TRUE (track.isSymbolicLink());
            EXPECT_EQ (tbpmOf (track), "128");
        }
        if (c.shape == Shape::attributes)
        {
            EXPECT_EQ (attributeOf (file, "user.comment"), "from the shop");
            EXPECT_EQ (attributeOf (file, "user.xdg.origin.url"), "https://example.org/kick");
        }
        EXPECT_TRUE (strayFilesIn (crate).isEmpty()) << strayFilesIn (crate).joinIntoString (", ");
        EXPECT_TRUE (strayFilesIn (elsewhere).isEmpty());
        EXPECT_TRUE (strayFilesIn (place).isEmpty());
    }
}

// A file whose owner or ACL a new file cannot be given takes the write
// itself, as another account: a group-writable file of another owner (run as
// a member of its group), and an ACL naming an account that the writer's
// user namespace does not know (so that the ACL cannot be set on a new
// file). Where the folder allows the account no new file, the write is not
// made and the file is as it was.
TEST_F (TagFileWrite, AFileANewOneCannotReplaceTakesTheWriteItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make files of other accounts and run as one";
    ASSERT_EQ (::chmod (pathOf (folder.getFile()).toRawUTF8(), 0755), 0);
    enum class As { groupMember, unknownAccountsAcl };
    const struct Case
    {
        const char* name;
        As as;
        bool folderOpen;
        TagWriteOutcome outcome;
    } cases[] = {
        { "group-writable, another owner, open folder", As::groupMember, true, TagWriteOutcome::written },
        { "group-writable, another owner, closed folder", As::groupMember, false, TagWriteOutcome::folderNotWritable },
        { "an ACL of an account the namespace lacks", As::unknownAccountsAcl, true, TagWriteOutcome::written },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = folder.getChildFile ("as" + juce::String ((int) tandro::test::rowOf (cases, c)));
        ASSERT_TRUE (place.createDirectory());
        const auto file = place.getChildFile ("kick05.mp3");
        ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Kick 05", 0));
        if (c.as == As::groupMember)
        {
            ASSERT_EQ (::chown (pathOf (file).toRawUTF8(), 1234, 5555), 0);
            ASSERT_EQ (::chmod (pathOf (file).toRawUTF8(), 0664), 0);
            ASSERT_EQ (::chown (pathOf (place).toRawUTF8(), 0, 5555), 0);
            ASSERT_EQ (::chmod (pathOf (place).toRawUTF8(), c.folderOpen ? 0775 : 0755), 0);
        }
        else if (! setAttribute (file, "system.posix_acl_access", aclGivingUser1234Writing()))
        {
            std::cout << "skipped \"" << c.name << "\": the file system keeps no ACL" << std::endl;
            continue;
        }
        const auto before = fileBytes (file);
        const auto was = statOf (file);
        const auto aclBefore = attributeOf (file, "system.posix_acl_access");

        const int outcome = inChild ([&]
        {
            if (c.as == As::groupMember)
            {
                const gid_t groups[] = { 5555 };
                if (::setgroups (1, groups) != 0 || ::setresgid (4444, 4444, 4444) != 0 || ::setresuid (4321, 4321, 4321) != 0)
                    return 100;
            }
            else
            {
                // A user namespace that knows only root: the ACL's user 1234
                // reads as unknown, which no new file can be given.
                if (::unshare (CLONE_NEWUSER) != 0)
                    return 101;
                const auto map = [] (const char* path, const char* text)
                {
                    const int fd = ::open (path, O_WRONLY);
                    const bool done = fd >= 0 && ::write (fd, text, std::strlen (text)) == (ssize_t) std::strlen (text);
                    if (fd >= 0)
                        ::close (fd);
                    return done;
                };
                if (! map ("/proc/self/setgroups", "deny") || ! map ("/proc/self/uid_map", "0 0 1") || ! map ("/proc/self/gid_map", "0 0 1"))
                    return 101;
            }
            TrackFileInfo info (file, false);
            info.writeThrough = true;
            info.setBpm (127.6);
            return (int) lastTagWriteOutcome();
        });
        if (outcome == 101)
        {
            std::cout << "skipped \"" << c.name << "\": no user namespace of the test's own" << std::endl;
            continue;
        }
        ASSERT_GE (outcome, 0) << "the child was stopped";
        EXPECT_EQ (outcome, (int) c.outcome) << describeTagWriteOutcome ((TagWriteOutcome) outcome);
        const auto now = statOf (file);
        EXPECT_EQ (now.st_ino, was.st_ino) << "the same file";
        EXPECT_EQ (now.st_uid, was.st_uid);
        EXPECT_EQ (now.st_gid, was.st_gid);
        EXPECT_EQ (now.st_mode, was.st_mode);
        EXPECT_EQ (attributeOf (file, "system.posix_acl_access"), aclBefore);
        EXPECT_EQ (audioOf (fileBytes (file)), audioOf (before));
        if (c.outcome == TagWriteOutcome::written)
            EXPECT_EQ (tbpmOf (file), "128");
        else
            EXPECT_EQ (fileBytes (file), before) << "the file is as it was";
        EXPECT_TRUE (strayFilesIn (place).isEmpty()) << strayFilesIn (place).joinIntoString (", ");
    }
}

// Another program's change of the file between the write's read and the
// moment its bytes go in place is not undone: the write is made again from
// the file as it is then, or, changed again, left; a file removed, replaced
// by a folder or made read-only meanwhile gets its clear outcome and nothing
// in its place. Each through a new file (one name), into the file itself
// (two names) and over the differing bytes (a tag with padding).
TEST_F (TagFileWrite, AChangeMadeWhileTheWriteRunsIsNotUndone)
{
    enum class Change { retitledOnce, retitledAlways, removed, madeFolder, madeReadOnly };
    enum class Way { newFile, intoTheFile, overTheBytes };
    const struct Case
    {
        const char* name;
        Change change;
        TagWriteOutcome outcome;
    } changes[] = {
        { "another program's tag edit", Change::retitledOnce, TagWriteOutcome::written },
        { "edited again at the second try", Change::retitledAlways, TagWriteOutcome::changedMeanwhile },
        { "removed", Change::removed, TagWriteOutcome::missing },
        { "replaced by a folder", Change::madeFolder, TagWriteOutcome::missing },
        { "made read-only", Change::madeReadOnly, TagWriteOutcome::readOnly },
    };
    int row = 0;
    for (const auto way : { Way::newFile, Way::intoTheFile, Way::overTheBytes })
        for (const auto& c : changes)
        {
            TANDRO_TRACE_ROW (changes, c);
            SCOPED_TRACE (juce::String (c.name) + (way == Way::newFile ? ", new file" : way == Way::intoTheFile ? ", into the file" : ", over the bytes"));
            const auto place = folder.getChildFile ("change" + juce::String (row++));
            ASSERT_TRUE (place.createDirectory());
            const auto file = place.getChildFile ("kick06.mp3"), other = place.getChildFile ("kick06 (other name).mp3");
            ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Kick 06", way == Way::overTheBytes ? 4096 : 0, way == Way::overTheBytes));
            if (way == Way::intoTheFile)
            {
                ASSERT_EQ (::link (pathOf (file).toRawUTF8(), pathOf (other).toRawUTF8()), 0);
            }
            const auto audio = audioOf (fileBytes (file));
            // Written an hour ago: a change now shows in the file's time.
            ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
            TrackFileInfo info (file, false);
            info.writeThrough = true;

            int reads = 0;
            juce::MemoryBlock changedTo;
            {
                StepHook hook ([&] (TagWriteStep step)
                {
                    if (step != TagWriteStep::read || (++reads > 1 && c.change != Change::retitledAlways))
                        return;
                    switch (c.change)
                    {
                        case Change::retitledOnce:
                        case Change::retitledAlways:
                            ASSERT_TRUE (retitle (file, reads == 1 ? "Edited elsewhere" : "Edited elsewhere, again and longer"));
                            break;
                        case Change::removed: ASSERT_TRUE (file.deleteFile()); break;
                        case Change::madeFolder: ASSERT_TRUE (file.deleteFile() && file.createDirectory()); break;
                        case Change::madeReadOnly: ASSERT_EQ (::chmod (pathOf (file).toRawUTF8(), 0444), 0); break;
                    }
                    changedTo = fileBytes (file);
                });
                info.setBpm (127.6);
            }
            EXPECT_EQ (lastTagWriteOutcome(), c.outcome) << describeTagWriteOutcome (lastTagWriteOutcome());
            const bool readAgain = c.change == Change::retitledOnce || c.change == Change::retitledAlways;
            EXPECT_EQ (reads, readAgain ? 2 : 1) << "read again once after a change (a file gone or protected is not)";
            if (c.change == Change::retitledOnce)
            {
                EXPECT_EQ (titleOf (file), "Edited elsewhere") << "the other program's change is kept";
                EXPECT_EQ (tbpmOf (file), "128") << "and the write made over it";
            }
            if (c.change == Change::retitledAlways || c.change == Change::madeReadOnly)
            {
                EXPECT_EQ (fileBytes (file), changedTo) << "the file as the other program left it";
            }
            if (c.change == Change::removed)
            {
                EXPECT_FALSE (file.exists()) << "nothing made in its place";
            }
            if (c.change == Change::madeFolder)
            {
                EXPECT_TRUE (file.isDirectory());
            }
            if (file.existsAsFile())
            {
                EXPECT_EQ (audioOf (fileBytes (file)), audio);
            }
            if (way == Way::intoTheFile && file.existsAsFile())
            {
                EXPECT_EQ (statOf (other).st_ino, statOf (file).st_ino);
            }
            EXPECT_TRUE (strayFilesIn (place).isEmpty()) << strayFilesIn (place).joinIntoString (", ");
        }
}

// A file of two names on a full disk: the copy that the write into the file
// needs finds no room; the file is as it was, both names, no copy left.
TEST_F (TagFileWrite, AFileOfTwoNamesOnAFullDiskStaysAsItWas)
{
    tandro::test::SmallDisk disk (folder.getChildFile ("small"), 1 << 20);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    const auto file = disk.getFolder().getChildFile ("hard1.mp3"), other = disk.getFolder().getChildFile ("hard2.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Hard 1", 0));
    ASSERT_EQ (::link (pathOf (file).toRawUTF8(), pathOf (other).toRawUTF8()), 0);
    const auto before = fileBytes (file);
    ASSERT_TRUE (disk.fillLeaving (4096));
    TrackFileInfo info (other, false);
    info.writeThrough = true;
    EXPECT_FALSE (info.setBpm (127.6));
    EXPECT_EQ (lastTagWriteOutcome(), TagWriteOutcome::diskFull);
    EXPECT_EQ (fileBytes (file), before);
    EXPECT_EQ (statOf (file).st_nlink, 2u);
    EXPECT_EQ (statOf (other).st_ino, statOf (file).st_ino);
    EXPECT_TRUE (strayFilesIn (disk.getFolder()).isEmpty()) << strayFilesIn (disk.getFolder()).joinIntoString (", ");
    disk.empty();
    EXPECT_TRUE (info.setBpm (127.6)) << "with room again";
    EXPECT_EQ (tbpmOf (file), "128");
    EXPECT_EQ (statOf (other).st_ino, statOf (file).st_ino);
}

namespace
{
constexpr int cutFrames = 1600; // beyond a part of the write into the file

/** The track's write of the tempo stopped (SIGKILL) at the step: what a
    kill leaves (a file of two names takes the write itself, through a copy). */
bool cutWriteAt (const juce::File& file, TagWriteStep stop)
{
    return inChild ([&]
    {
        setTagWriteStepHook ([&] (TagWriteStep step)
        {
            if (step == stop)
                ::raise (SIGKILL);
        });
        TrackFileInfo info (file, false);
        info.writeThrough = true;
        info.setBpm (127.6);
        return 0;
    }) == -SIGKILL;
}
}

// A process stopped at any step of a write: the file is the old one or the
// new one, whole, once the next start has finished what the write left (a
// write into the file cut short is completed from its copy); no left file
// outlives that.
TEST_F (TagFileWrite, AWriteStoppedAtAnyStepLeavesAWholeFileForTheNextStart)
{
    const struct Case
    {
        const char* name;
        bool twoNames;
        TagWriteStep stop;
        bool newTags; // once the next start finished
    } cases[] = {
        { "into the file, stopped after the read", true, TagWriteStep::read, false },
        { "into the file, stopped with the copy made", true, TagWriteStep::copyMade, true },
        { "into the file, stopped with a part in it", true, TagWriteStep::filePartlyWritten, true },
        { "into the file, stopped with the file whole", true, TagWriteStep::fileWritten, true },
        { "a new file, stopped before its rename", false, TagWriteStep::newFileMade, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = folder.getChildFile ("stop" + juce::String ((int) tandro::test::rowOf (cases, c)));
        ASSERT_TRUE (place.createDirectory());
        const auto file = place.getChildFile ("kick08.mp3"), other = place.getChildFile ("kick08 copy.mp3");
        ASSERT_TRUE (tandro::test::writeMp3 (file, cutFrames, "Kick 08", 0));
        if (c.twoNames)
        {
            ASSERT_EQ (::link (pathOf (file).toRawUTF8(), pathOf (other).toRawUTF8()), 0);
        }
        setAttribute (file, "user.comment", "kept"); // where the file system keeps one
        const auto before = fileBytes (file);
        const auto was = statOf (file);
        const auto attribute = attributeOf (file, "user.comment");

        EXPECT_TRUE (cutWriteAt (file, c.stop)) << "stopped at the step";
        const auto left = strayFilesIn (place);
        EXPECT_EQ (left.size(), c.stop == TagWriteStep::read ? 0 : 1) << left.joinIntoString (", ");

        // The next start.
        EXPECT_EQ (finishLeftTagWrites (file), left.size());
        EXPECT_TRUE (strayFilesIn (place).isEmpty()) << strayFilesIn (place).joinIntoString (", ");
        const auto after = fileBytes (file);
        if (c.newTags)
        {
            EXPECT_EQ (tbpmOf (file), "128");
        }
        else
        {
            EXPECT_EQ (after, before) << "the old file, whole";
        }
        EXPECT_EQ (audioOf (after), audioOf (before));
        EXPECT_EQ (statOf (file).st_ino, was.st_ino);
        EXPECT_EQ (attributeOf (file, "user.comment"), attribute);
        if (c.twoNames)
        {
            EXPECT_EQ (fileBytes (other), after) << "one file";
        }
        // A finished write is as the write would have made it: a write now
        // has nothing left to do.
        TrackFileInfo info (file, false);
        info.writeThrough = true;
        EXPECT_TRUE (info.setBpm (127.6));
        if (c.newTags)
        {
            EXPECT_EQ (fileBytes (file), after);
        }
    }
}

// At a start every left file of the track goes, however fresh: a copy that
// is not whole, or names another file, is removed without touching the track.
TEST_F (TagFileWrite, AStartRemovesEveryLeftFileOfTheTrack)
{
    const auto file = folder.getChildFile ("kick09.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (file, frames, "Kick 09", 0));
    const auto before = fileBytes (file);
    const auto fresh = folder.getChildFile (".kick09.mp3.tagwrite-Ab12Cd"), cut = folder.getChildFile (".kick09.mp3.tagwrite-Ef34Gh");
    const auto other = folder.getChildFile (".kick10.mp3.tagwrite-Ij56Kl");
    ASSERT_TRUE (fresh.replaceWithText ("half a copy"));
    // A copy of this file's bytes, its trailer cut off.
    ASSERT_TRUE (cut.replaceWithData (before.getData(), before.getSize()));
    ASSERT_TRUE (other.replaceWithText ("another track's"));
    // A file's time can stand ahead of the clock's seconds: the copy made
    // just now reads as made in the next second.
    ASSERT_TRUE (fresh.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.5)));
    EXPECT_EQ (finishLeftTagWrites (file, 60), 0) << "fresh ones are kept for a write under way";
    EXPECT_EQ (finishLeftTagWrites (file), 2);
    EXPECT_FALSE (fresh.exists());
    EXPECT_FALSE (cut.exists());
    EXPECT_TRUE (other.exists());
    EXPECT_EQ (fileBytes (file), before);
}

//==============================================================================
namespace
{
juce::Array<juce::File> copiesBeside (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, ".*tagwrite-*");
}

/** The copy's trailer: its name, then 64-bit fields, the copy's length,
    device, inode and checksum first. */
constexpr size_t trailerBytes = 8 + 13 * 8;

bool setTrailerField (const juce::File& copy, int field, uint64_t value)
{
    auto bytes = fileBytes (copy);
    if (bytes.getSize() < trailerBytes)
        return false;
    auto* trailer = static_cast<char*> (bytes.getData()) + bytes.getSize() - trailerBytes;
    if (std::memcmp (trailer, "TDTAGW2\n", 8) != 0)
        return false;
    std::memcpy (trailer + 8 + 8 * field, &value, sizeof (value));
    return copy.replaceWithData (bytes.getData(), bytes.getSize());
}

/** The copy as an earlier build wrote it: the new bytes and a trailer of
    the copy's length, device, inode and checksum only. */
bool asEarlierBuildsCopy (const juce::File& copy)
{
    const auto bytes = fileBytes (copy);
    const auto* trailer = static_cast<const char*> (bytes.getData()) + bytes.getSize() - trailerBytes;
    uint64_t fields[4];
    std::memcpy (fields, trailer + 8, sizeof (fields));
    juce::MemoryBlock old (bytes.getData(), (size_t) fields[0]);
    old.append ("TDTAGW1\n", 8);
    old.append (fields, sizeof (fields));
    return copy.replaceWithData (old.getData(), old.getSize());
}
}

// A copy a kill left is put into the file only where that is the file the
// write was cut in: as the write read it or with the first parts of the
// write in it. Another recording in its place (copied over it, or under its
// name given the freed inode), another program's edit since, a link, a
// folder or a FIFO now: the file and the copy stay as they are, and the
// track's writes wait. A disk mounted again under another device number is
// the same place and inode: finished.
TEST_F (TagFileWrite, ACopyIsFinishedOnlyIntoTheFileItWasCutIn)
{
    enum class Then { nothing, mountedElsewhere, copiedOver, replacedGivenTheInode, editedAfterTheCopy, editedAfterAPart,
                      aLinkNow, aFolderNow, aFifoNow, earlierBuildsCopy, earlierBuildsCopyOfAWholeFile, twoCopies };
    const struct Case
    {
        const char* name;
        TagWriteStep stop;
        Then then;
        bool finished;
    } cases[] = {
        { "cut with a part in the file", TagWriteStep::filePartlyWritten, Then::nothing, true },
        { "cut with the copy made", TagWriteStep::copyMade, Then::nothing, true },
        { "its disk mounted again through another device", TagWriteStep::filePartlyWritten, Then::mountedElsewhere, true },
        { "another recording copied over it (cp: the same inode)", TagWriteStep::filePartlyWritten, Then::copiedOver, false },
        { "deleted, another recording under its name given the freed inode", TagWriteStep::copyMade, Then::replacedGivenTheInode, false },
        { "edited by another program after the cut (the file untouched by it)", TagWriteStep::copyMade, Then::editedAfterTheCopy, false },
        { "edited by another program after a part of the write", TagWriteStep::filePartlyWritten, Then::editedAfterAPart, false },
        { "a link to another recording now", TagWriteStep::filePartlyWritten, Then::aLinkNow, false },
        { "a folder now", TagWriteStep::filePartlyWritten, Then::aFolderNow, false },
        { "a FIFO now", TagWriteStep::filePartlyWritten, Then::aFifoNow, false },
        { "an earlier build's copy beside a file cut by it", TagWriteStep::filePartlyWritten, Then::earlierBuildsCopy, false },
        { "an earlier build's copy beside a file that holds it", TagWriteStep::fileWritten, Then::earlierBuildsCopyOfAWholeFile, true },
        { "two copies: the cut write's and another write's", TagWriteStep::filePartlyWritten, Then::twoCopies, true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = folder.getChildFile ("cut" + juce::String ((int) tandro::test::rowOf (cases, c)));
        ASSERT_TRUE (place.createDirectory());
        const auto file = place.getChildFile ("kick11.mp3"), second = place.getChildFile ("kick11 elsewhere.mp3");
        ASSERT_TRUE (tandro::test::writeMp3 (file, cutFrames, "Kick 11", 0));
        ASSERT_EQ (::link (pathOf (file).toRawUTF8(), pathOf (second).toRawUTF8()), 0);
        const auto other = folder.getChildFile ("other" + juce::String ((int) tandro::test::rowOf (cases, c)) + ".mp3");
        ASSERT_TRUE (tandro::test::writeMp3 (other, cutFrames - 300, "Another recording", 0));
        const auto audio = audioOf (fileBytes (file));

        ASSERT_TRUE (cutWriteAt (file, c.stop));
        auto copies = copiesBeside (place);
        ASSERT_EQ (copies.size(), 1);
        const auto copy = copies[0];

        switch (c.then)
        {
            case Then::nothing: break;
            case Then::mountedElsewhere: ASSERT_TRUE (setTrailerField (copy, 1, (uint64_t) statOf (file).st_dev + 7)); break;
            case Then::copiedOver:
            {
                const auto bytes = fileBytes (other);
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.write (bytes.getData(), bytes.getSize()));
                break;
            }
            case Then::replacedGivenTheInode:
                ASSERT_TRUE (file.deleteFile() && other.copyFileTo (file));
                ASSERT_TRUE (setTrailerField (copy, 2, (uint64_t) statOf (file).st_ino));
                break;
            case Then::editedAfterTheCopy: ASSERT_TRUE (retitle (file, "Their own title")); break;
            case Then::editedAfterAPart:
            {
                // Another tag editor's bytes near the end, in place.
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk() && out.setPosition (file.getSize() - 100) && out.write ("theirs", 6));
                break;
            }
            case Then::aLinkNow:
                ASSERT_TRUE (file.deleteFile());
                ASSERT_EQ (::symlink (pathOf (other).toRawUTF8(), pathOf (file).toRawUTF8()), 0);
                break;
            case Then::aFolderNow: ASSERT_TRUE (file.deleteFile() && file.createDirectory()); break;
            case Then::aFifoNow: ASSERT_TRUE (file.deleteFile() && ::mkfifo (pathOf (file).toRawUTF8(), 0644) == 0); break;
            case Then::earlierBuildsCopy:
            case Then::earlierBuildsCopyOfAWholeFile: ASSERT_TRUE (asEarlierBuildsCopy (copy)); break;
            case Then::twoCopies:
            {
                // Another write's whole copy (of another file) under a name of this one's.
                const auto elsewhere = folder.getChildFile ("two" + juce::String ((int) tandro::test::rowOf (cases, c)));
                ASSERT_TRUE (elsewhere.createDirectory());
                const auto stranger = elsewhere.getChildFile ("kick11.mp3");
                ASSERT_TRUE (tandro::test::writeMp3 (stranger, cutFrames, "Kick 11 as it was once", 0));
                ASSERT_EQ (::link (pathOf (stranger).toRawUTF8(), pathOf (elsewhere.getChildFile ("2.mp3")).toRawUTF8()), 0);
                ASSERT_TRUE (cutWriteAt (stranger, TagWriteStep::copyMade));
                ASSERT_EQ (copiesBeside (elsewhere).size(), 1);
                ASSERT_TRUE (copiesBeside (elsewhere)[0].moveFileTo (place.getChildFile (".kick11.mp3.tagwrite-Zz99Yy")));
                ASSERT_TRUE (setTrailerField (place.getChildFile (".kick11.mp3.tagwrite-Zz99Yy"), 2, (uint64_t) statOf (file).st_ino));
                break;
            }
        }
        const bool regular = ! c.finished && c.then != Then::aFolderNow && c.then != Then::aFifoNow;
        const auto before = regular ? fileBytes (file) : juce::MemoryBlock();
        const auto otherBefore = fileBytes (other);
        const auto copyBefore = fileBytes (copy);

        const auto left = finishLeftTagWritesOf (file);
        if (c.finished)
        {
            EXPECT_EQ (left.finished, 1);
            EXPECT_EQ (left.keptChanged, c.then == Then::twoCopies ? 1 : 0);
            EXPECT_EQ (tbpmOf (file), "128");
            EXPECT_EQ (audioOf (fileBytes (file)), audio);
            EXPECT_FALSE (copy.exists());
            EXPECT_EQ (copiesBeside (place).size(), c.then == Then::twoCopies ? 1 : 0);
            EXPECT_FALSE (left.keepsWritesWaiting() && c.then != Then::twoCopies);
        }
        else
        {
            EXPECT_EQ (left.finished, 0);
            EXPECT_EQ (left.keptChanged, 1);
            EXPECT_TRUE (left.keepsWritesWaiting());
            EXPECT_TRUE (copy.exists()) << "the one whole version of the track is kept";
            EXPECT_EQ (fileBytes (copy), copyBefore);
            if (regular)
            {
                EXPECT_EQ (fileBytes (file), before) << "the file as it is";
            }
            EXPECT_EQ (fileBytes (other), otherBefore);
        }
        if (c.then == Then::aFifoNow)
        {
            struct stat s {};
            EXPECT_TRUE (::lstat (pathOf (file).toRawUTF8(), &s) == 0 && S_ISFIFO (s.st_mode));
        }
    }
}

// A copy beside a file on a disk that is read-only now stays, with the file
// as the cut write left it, and the track's writes wait; once the disk may
// be written again the copy is put in place.
TEST_F (TagFileWrite, ACopyOnAReadOnlyDiskWaitsForTheDiskToBeWritable)
{
    tandro::test::SmallDisk disk (folder.getChildFile ("disk"), 8 * 1024 * 1024);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    const auto file = disk.getFolder().getChildFile ("kick12.mp3"), second = disk.getFolder().getChildFile ("kick12 again.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (file, cutFrames, "Kick 12", 0));
    ASSERT_EQ (::link (pathOf (file).toRawUTF8(), pathOf (second).toRawUTF8()), 0);
    const auto audio = audioOf (fileBytes (file));
    ASSERT_TRUE (cutWriteAt (file, TagWriteStep::filePartlyWritten));
    const auto cut = fileBytes (file);
    ASSERT_TRUE (disk.setReadOnly (true));

    const auto waiting = finishLeftTagWritesOf (file);
    EXPECT_EQ (waiting.keptUnfinished, 1);
    EXPECT_EQ (waiting.unfinishedBecause, TagWriteOutcome::readOnly);
    EXPECT_TRUE (waiting.keepsWritesWaiting());
    EXPECT_EQ (copiesBeside (disk.getFolder()).size(), 1);
    EXPECT_EQ (fileBytes (file), cut);

    ASSERT_TRUE (disk.setReadOnly (false));
    const auto done = finishLeftTagWritesOf (file);
    EXPECT_EQ (done.finished, 1);
    EXPECT_FALSE (done.keepsWritesWaiting());
    EXPECT_EQ (copiesBeside (disk.getFolder()).size(), 0);
    EXPECT_EQ (tbpmOf (file), "128");
    EXPECT_EQ (audioOf (fileBytes (file)), audio);
}
