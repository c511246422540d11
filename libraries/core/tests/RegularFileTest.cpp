#include "CaseTable.h"
#include "FinishWithin.h"
#include "TestSupport.h"
#include <core/core_RegularFile.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using core::FileOpening;

const char* nameOf (FileOpening o)
{
    switch (o)
    {
        case FileOpening::opened: return "opened";
        case FileOpening::missing: return "missing";
        case FileOpening::notAFile: return "not a file";
        case FileOpening::unreadable: return "unreadable";
    }
    return "?";
}

struct Scratch
{
    tandro::test::TempFolder folder;
    juce::String fifo = folder.getChildFile ("track.wav").getFullPathName();
    juce::String linkToFifo = folder.getChildFile ("link.mp3").getFullPathName();
    juce::String dangling = folder.getChildFile ("gone.mp3").getFullPathName();
    juce::String regular = folder.getChildFile ("real.wav").getFullPathName();
    juce::String dir = folder.getChildFile ("folder.mp3").getFullPathName();

    Scratch()
    {
        EXPECT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);
        EXPECT_EQ (::symlink (fifo.toRawUTF8(), linkToFifo.toRawUTF8()), 0);
        EXPECT_EQ (::symlink ("/nowhere/at/all.mp3", dangling.toRawUTF8()), 0);
        EXPECT_TRUE (juce::File (regular).replaceWithText ("RIFF and more"));
        EXPECT_TRUE (juce::File (dir).createDirectory());
    }
};
} // namespace

TEST (RegularFile, OpensOnlyRegularFilesAndNeverBlocks)
{
    Scratch s;
    struct stat in {};
    // /dev/stdin is whatever the test was given: a terminal, a pipe, /dev/null, seldom a file.
    const bool stdinIsFile = ::fstat (0, &in) == 0 && S_ISREG (in.st_mode);
    const struct
    {
        juce::String path;
        FileOpening expected;
    } cases[] = {
        { s.regular, FileOpening::opened },
        { s.fifo, FileOpening::notAFile },
        { s.linkToFifo, FileOpening::notAFile },
        { s.dir, FileOpening::notAFile },
        { s.dangling, FileOpening::missing },
        { s.folder.getChildFile ("never.wav").getFullPathName(), FileOpening::missing },
        { "", FileOpening::missing },
        { "/dev/zero", FileOpening::notAFile },
        { "/dev/null", FileOpening::notAFile },
        { "/dev/stdin", stdinIsFile ? FileOpening::opened : FileOpening::notAFile },
        { "/proc/self/mem", FileOpening::notAFile },
        { "/proc/self/status", FileOpening::notAFile },
        { "/proc/cpuinfo", FileOpening::notAFile },
        { "/sys/kernel/address_bits", FileOpening::notAFile },
        { "/", FileOpening::notAFile },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.path.toStdString());
        if (c.path.startsWith ("/sys/") && ! juce::File (c.path).exists())
            continue;
        const auto found = tandro::test::finishWithin ([&c] { return core::checkRegularFile (c.path); }, std::chrono::seconds (5));
        ASSERT_TRUE (found.has_value()) << "the check of the path blocked";
        EXPECT_STREQ (nameOf (*found), nameOf (c.expected));
    }
}

TEST (RegularFile, TheStreamReadsTheFileAndRefusesTheRest)
{
    Scratch s;
    FileOpening opening {};
    auto in = core::openRegularFileStream (juce::File (s.regular), &opening);
    ASSERT_NE (in, nullptr);
    EXPECT_EQ (opening, FileOpening::opened);
    EXPECT_EQ (in->getTotalLength(), 13);
    EXPECT_EQ (in->readString(), "RIFF and more");
    EXPECT_TRUE (in->isExhausted());
    EXPECT_TRUE (in->setPosition (5));
    char bytes[3] = {};
    EXPECT_EQ (in->read (bytes, 3), 3);
    EXPECT_EQ (juce::String (bytes, 3), "and");
    EXPECT_EQ (in->getPosition(), 8);

    const auto refused = tandro::test::finishWithin ([&s]
    {
        FileOpening o {};
        const bool none = core::openRegularFileStream (juce::File (s.linkToFifo), &o) == nullptr;
        return none && o == FileOpening::notAFile;
    }, std::chrono::seconds (5));
    ASSERT_TRUE (refused.has_value()) << "the opening of a FIFO blocked";
    EXPECT_TRUE (*refused);
    EXPECT_EQ (core::openRegularFileStream (juce::File ("/dev/zero")), nullptr);
}

TEST (RegularFile, AFileCutShortWhileOpenEndsTheStreamAndIsNoted)
{
    Scratch s;
    const juce::File file (s.regular);
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("0123456789", 1000)));
    auto health = std::make_shared<core::StreamHealth>();
    auto in = core::openRegularFileStream (file, nullptr, health);
    ASSERT_NE (in, nullptr);
    char bytes[100] = {};
    EXPECT_EQ (in->read (bytes, 100), 100);
    EXPECT_EQ (health->getFailures(), 0u);

    // Another program cuts the file to 500 bytes: what was there is gone.
    ASSERT_EQ (::truncate (s.regular.toRawUTF8(), 500), 0);
    ASSERT_TRUE (in->setPosition (450));
    EXPECT_EQ (in->read (bytes, 100), 50);
    EXPECT_TRUE (in->isExhausted());
    EXPECT_EQ (in->read (bytes, 100), 0);
    EXPECT_EQ (health->getError(), core::StreamHealth::endedEarly);
    EXPECT_EQ (health->getFirstError(), core::StreamHealth::endedEarly);
    EXPECT_GE (health->getFailures(), 1u);
    EXPECT_EQ (core::StreamHealth::describe (health->getError()), "the file ended early");

    // A read that gives its bytes again clears the error, not the count.
    ASSERT_TRUE (in->setPosition (0));
    EXPECT_EQ (in->read (bytes, 10), 10);
    EXPECT_FALSE (in->isExhausted());
    EXPECT_EQ (health->getError(), 0);
    EXPECT_GE (health->getFailures(), 1u);

    // Reading past the size the file had when opened is an end, not a failure.
    const auto failures = health->getFailures();
    ASSERT_TRUE (in->setPosition (20000));
    EXPECT_EQ (in->read (bytes, 10), 0);
    EXPECT_EQ (health->getFailures(), failures);
}

TEST (RegularFile, AStreamOpenedAnewOverAFileCutShortFindsItsEndEarlyToo)
{
    Scratch s;
    const juce::File file (s.regular);
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("0123456789", 1000)));
    auto health = std::make_shared<core::StreamHealth>();
    auto first = core::openRegularFileStream (file, nullptr, health);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (health->getOpenedSize(), 10000);

    // The file is cut to 500 bytes; a reader opens it anew (after a refused
    // read) and reads where the file held bytes when it was first opened.
    ASSERT_EQ (::truncate (s.regular.toRawUTF8(), 500), 0);
    auto again = core::openRegularFileStream (file, nullptr, health);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (health->getOpenedSize(), 10000);
    char bytes[100] = {};
    EXPECT_EQ (again->read (bytes, 100), 100);
    EXPECT_EQ (health->getFailures(), 0u);
    ASSERT_TRUE (again->setPosition (500));
    // A decoder that asks before it reads (FLAC) meets the early end there.
    EXPECT_TRUE (again->isExhausted());
    EXPECT_EQ (health->getError(), core::StreamHealth::endedEarly);
    ASSERT_TRUE (again->setPosition (0));
    EXPECT_EQ (again->read (bytes, 10), 10);
    EXPECT_EQ (health->getError(), 0);
    ASSERT_TRUE (again->setPosition (600));
    EXPECT_EQ (again->read (bytes, 100), 0);
    EXPECT_EQ (health->getError(), core::StreamHealth::endedEarly);

    // Without a record, the stream knows its own opening only: the cut file
    // simply ends.
    auto alone = core::openRegularFileStream (file);
    ASSERT_TRUE (alone->setPosition (500));
    EXPECT_TRUE (alone->isExhausted());
    EXPECT_EQ (alone->read (bytes, 10), 0);
}

TEST (RegularFile, TheDisksRefusalsAreToldInTheDjsWords)
{
    for (const int error : { EIO, ENXIO, ENODEV })
        EXPECT_EQ (core::StreamHealth::describe (error), "the disk cannot be read") << error;
    EXPECT_TRUE (core::StreamHealth::describe (EACCES).startsWith ("the file cannot be read ("));
    EXPECT_TRUE (core::StreamHealth::describe (0).isEmpty());
    core::StreamHealth health;
    health.noteFailure (ENXIO);
    health.noteFailure (EIO);
    EXPECT_EQ (health.getFirstError(), ENXIO);
    EXPECT_EQ (health.getError(), EIO);
    EXPECT_EQ (health.getFailures(), 2u);
}

TEST (RegularFile, TheDescriptorIsBlockingOnceOpened)
{
    Scratch s;
    core::RegularFile file (s.regular);
    ASSERT_TRUE (file.isOpen());
    EXPECT_EQ (::fcntl (file.getDescriptor(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ (file.getSize(), 13);
}

TEST (RegularFile, LexicallyNormalPathsLeaveNoDots)
{
    const struct
    {
        const char* path;
        const char* normal;
    } cases[] = {
        { "/home/dj/Music/../../../etc/shadow", "/etc/shadow" },
        { "/home/dj/Music/../../etc/shadow", "/home/etc/shadow" },
        { "/home/dj/Music/../private.txt", "/home/dj/private.txt" },
        { "/../../../../etc/passwd", "/etc/passwd" },
        { "/a/./b//c/", "/a/b/c" },
        { "//nas/music/../a.m4a", "//nas/a.m4a" },
        { "///a//b", "/a/b" },
        { "//", "/" },
        { "/a/b/..", "/a" },
        { "/..", "/" },
        { "/", "/" },
        { "/Music/..hidden/...x.mp3", "/Music/..hidden/...x.mp3" },
        { "/Music/a .. b.mp3", "/Music/a .. b.mp3" },
        { "C:\\Music\\..\\x.mp3", "C:\\Music\\..\\x.mp3" },
        { "relative/../x.mp3", "relative/../x.mp3" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (core::lexicallyNormalPath (juce::String::fromUTF8 (c.path)), juce::String::fromUTF8 (c.normal));
    }
}

namespace
{
// The media formats of these tests: WAV, MP3 and M4A, in any case.
bool testTrackType (const juce::String& path)
{
    const auto lower = path.toLowerCase();
    return lower.endsWith (".wav") || lower.endsWith (".mp3") || lower.endsWith (".m4a");
}

const char* nameOf (core::TrackLocation l)
{
    switch (l)
    {
        case core::TrackLocation::track: return "track";
        case core::TrackLocation::missing: return "missing";
        case core::TrackLocation::notAFile: return "not a file";
        case core::TrackLocation::notTrackFile: return "not a track file";
        case core::TrackLocation::lineBreak: return "a line break";
    }
    return "?";
}
} // namespace

TEST (RegularFile, TheDoorJudgesEachLocationWithoutOpeningIt)
{
    Scratch s;
    const auto at = [&s] (const char* name) { return s.folder.getChildFile (name).getFullPathName(); };
    ASSERT_TRUE (juce::File (at ("LOUD.WAV")).replaceWithText ("RIFF"));
    ASSERT_TRUE (juce::File (at ("notes.txt")).replaceWithText ("liner notes"));
    ASSERT_TRUE (juce::File (at ("noextension")).replaceWithText ("?"));
    ASSERT_TRUE (juce::File (at ("new\nline.wav")).replaceWithText ("RIFF"));
    ASSERT_TRUE (juce::File (at ("tab\tbed.wav")).replaceWithText ("RIFF"));
    ASSERT_EQ (::symlink (s.regular.toRawUTF8(), at ("link-to-real.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/etc/passwd", at ("passwd.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/proc/self/mem", at ("mem.wav").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", at ("zero.wav").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (at ("notes.txt").toRawUTF8(), at ("notes.wav").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/proc/self", at ("self").toRawUTF8()), 0);
    const auto up = s.folder.getFile().getFullPathName() + "/../../../../../../../../..";
    using L = core::TrackLocation;
    const struct
    {
        juce::String path;
        L expected;
    } cases[] = {
        { s.regular, L::track },
        { at ("LOUD.WAV"), L::track },
        { at ("link-to-real.mp3"), L::track },
        { s.folder.getFile().getFullPathName() + "/./sub/../real.wav", L::track },
        { at ("gone.wav"), L::missing },
        { s.dangling, L::missing },
        { "/Volumes/Macintosh HD/Users/dj/Music/a.m4a", L::missing },
        { "C:\\Music\\a.mp3", L::missing },
        { "\\\\nas\\music\\a.wav", L::missing },
        { "relative/a.wav", L::missing },
        { "//nas/music/a.wav", L::missing },
        { s.fifo, L::notAFile },
        { s.linkToFifo, L::notAFile },
        { s.dir, L::notAFile },
        { s.folder.getFile().getFullPathName(), L::notAFile },
        { "/dev/zero", L::notAFile },
        { "/dev/stdin", L::notAFile },
        { "/dev/urandom", L::notAFile },
        { "/dev/null", L::notAFile },
        { "/dev/nothing-here.wav", L::notAFile },
        { "/dev/shm/a.wav", L::notAFile },
        { "/proc/self/mem", L::notAFile },
        { "/proc/self/environ", L::notAFile },
        { "/proc/cpuinfo", L::notAFile },
        { "/sys/kernel/notes", L::notAFile },
        { "//proc/self/mem", L::notAFile },
        { up + "/dev/zero", L::notAFile },
        { up + "/proc/self/mem", L::notAFile },
        { at ("mem.wav"), L::notAFile },
        { at ("zero.wav"), L::notAFile },
        { at ("self") + "/environ", L::notAFile },
        { "/etc/passwd", L::notTrackFile },
        { up + "/etc/passwd", L::notTrackFile },
        { up + "/etc/shadow", L::notTrackFile },
        { at ("passwd.mp3"), L::notTrackFile },
        { at ("notes.txt"), L::notTrackFile },
        { at ("notes.wav"), L::notTrackFile },
        { at ("noextension"), L::notTrackFile },
        { at ("gone.exe"), L::notTrackFile },
        { "C:\\Windows\\notepad.exe", L::notTrackFile },
        { "", L::notTrackFile },
        // A tab is a character of a name; a line break no track's path keeps, there or not.
        { at ("tab\tbed.wav"), L::track },
        { at ("new\nline.wav"), L::lineBreak },
        { at ("gone\rline.wav"), L::lineBreak },
        { "C:\\Music\\new\nline.mp3", L::lineBreak },
        { "\n", L::lineBreak },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.path.toStdString());
        juce::String real;
        const auto judged = tandro::test::finishWithin ([&c, &real] { return core::judgeTrackLocation (c.path, &testTrackType, &real); },
                                                        std::chrono::seconds (10));
        ASSERT_TRUE (judged.has_value()) << "the judgement blocked";
        EXPECT_STREQ (nameOf (*judged), nameOf (c.expected));
        // The real place is told for a track alone.
        EXPECT_EQ (real.isNotEmpty(), c.expected == L::track) << real;
    }
    juce::String real;
    ASSERT_EQ (core::judgeTrackLocation (at ("link-to-real.mp3"), &testTrackType, &real), L::track);
    EXPECT_EQ (real, core::realPathOf (s.regular));
    // Without media formats nothing is a track.
    EXPECT_EQ (core::judgeTrackLocation (s.regular, nullptr), L::notTrackFile);
}

TEST (RegularFile, TheKernelsTreesAreKnownByTheirNormalPath)
{
    const struct
    {
        const char* path;
        bool inTree;
    } cases[] = {
        { "/proc", true },          { "/proc/self/mem", true }, { "/sys/kernel/notes", true }, { "/dev/zero", true },
        { "/dev/shm/x.wav", true }, { "//dev/zero", true },      { "/a/../../dev/zero", true }, { "/./proc/./cpuinfo", true },
        { "/procx/a.wav", false },  { "/device/a.wav", false },  { "/home/dev/a.wav", false },  { "/sysadmin/a.wav", false },
        { "dev/zero", false },      { "", false },               { "C:\\dev\\a.wav", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (core::liesInSystemTree (c.path), c.inTree) << c.path;
    }
}
