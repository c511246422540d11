#include "TestProviders.h"
#include "TestSupport.h"
#include "PropertiesFileSupport.h"
#include "CaseTable.h"
#include "SmallDisk.h"

#include <core/core_MessageThread.h>
#include <settings/settings_FileWriter.h>
#include <settings/settings_SettingsFile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace settings;
using settings::test::entry;
using settings::test::ListProvider;

// Named, not anonymous: the unity build puts the test files in one unit.
namespace gathered_writes
{
enum Ids : int32_t
{
    WCount = 1,
    WName = 2,
    WLayout = 3
};

ListProvider twoSettings()
{
    return ListProvider ({
        entry (WCount, "Count", PropertyValue ((int32_t) 0), "General"),
        entry (WName, "Name", PropertyValue ("default name"), "General"),
        entry (WLayout, "Layout", PropertyValue ("PC Desktop Keyboard"), "General"),
    });
}

void loadEveryStage (SettingsFile& file)
{
    file.loadStage (false, false);
    file.loadStage (true, true);
}

juce::String stored (const juce::File& f, const juce::String& key)
{
    return tandro::test::readPropertiesFileValue (f, key);
}

/** A settings file on a clock the test moves (or on the real one, when
    handClock is false); the test ends its countdowns. */
struct HandClockFile : SettingsFile
{
    using SettingsFile::SettingsFile;
    double nowMs() const override { return handClock ? clock : SettingsFile::nowMs(); }
    void countdownEnds() { timerCallback(); }
    double clock = 1000.0;
    bool handClock = true;
};

/** The settings file at the path, its three settings registered and loaded. */
struct LoadedFile
{
    explicit LoadedFile (const juce::File& where) : path (where), file (none, where)
    {
        file.addProvider (provider);
        loadEveryStage (file);
    }
    juce::File path;
    CmdLineOptions none;
    ListProvider provider = twoSettings();
    HandClockFile file;
};

// What a program killed in the middle of a write leaves beside the file: the
// temporary copy cut anywhere, or whole but not yet renamed.
std::string settingsText (const char* count, const char* name)
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"Count\" val=\"" + juce::String (count)
                         + "\"/>\n  <VALUE name=\"Name\" val=\"" + juce::String (name) + "\"/>\n</PROPERTIES>\n")
        .toStdString();
}
/** What the program's box would have said: each title and message, and
    whether it came on the message thread. */
struct ToldBoxes
{
    explicit ToldBoxes (SettingsFile& file)
    {
        file.setUnsavedTeller ([this] (const juce::String& title, const juce::String& message) {
            told.add (title + "|" + message);
            onMessageThread = onMessageThread && core::isMessageThread();
        });
    }
    juce::StringArray told;
    bool onMessageThread = true;
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::String unsaved (const char* reason)
{
    return "Settings not saved|The settings could not be saved: " + juce::String (reason)
           + ". Changes made now are lost when the program ends.";
}
} // namespace gathered_writes

using namespace gathered_writes;

TEST (SettingsFileWrites, AChangeEvery10MsForAMinuteIsWrittenEvery2SWholeAndNoneWaitsLonger)
{
    tandro::test::TempFolder folder;
    LoadedFile opened (folder.getChildFile ("s.settings"));
    auto& file = opened.file;
    const auto& path = opened.path;

    // A minute on the test's clock: a change every 10 ms, the countdown ended
    // whenever its timer would have fired (the file decides if it is due).
    const double start = file.clock;
    std::vector<double> writeTimes;
    juce::String lastOnDisk = "<no file>";
    int worstLagSteps = 0;
    for (int step = 1; step <= 6000; ++step)
    {
        file.clock = start + step * 10.0;
        file.setValue (WCount, PropertyValue ((int32_t) step));
        ASSERT_TRUE (file.isSaveTimerRunning()) << "a change at step " << step << " is waiting for no write";
        file.countdownEnds();
        file.waitUntilWritten();

        const auto onDisk = stored (path, "Count");
        if (onDisk != lastOnDisk)
        {
            // Never half: the file reads whole, with the value of this very step.
            ASSERT_EQ (onDisk, juce::String (step)) << "the file read at step " << step;
            writeTimes.push_back (file.clock);
            lastOnDisk = onDisk;
        }
        if (! writeTimes.empty())
            worstLagSteps = std::max (worstLagSteps, step - onDisk.getIntValue());
    }

    ASSERT_GE (writeTimes.size(), 2u);
    EXPECT_NEAR (writeTimes.front() - start, SettingsFile::gatherMs, 10.0) << "the first change waits for its gathering only";
    for (size_t i = 1; i < writeTimes.size(); ++i)
        EXPECT_GE (writeTimes[i] - writeTimes[i - 1], SettingsFile::minimumWriteSpacingMs) << "write " << i;
    EXPECT_LE (worstLagSteps * 10, SettingsFile::minimumWriteSpacingMs) << "a change waited longer than 2 s for the disk";
    EXPECT_GE (writeTimes.size(), 29u);
    EXPECT_LE (writeTimes.size(), 31u);
    EXPECT_EQ (file.getNumFileWrites(), (int) writeTimes.size());

    // A quit writes what came after the last gathered write at once.
    file.setValue (WCount, PropertyValue ((int32_t) 7001));
    ASSERT_TRUE (file.save().wasOk());
    EXPECT_EQ (stored (path, "Count"), "7001");
}

TEST (SettingsFileWrites, AChangeAfterAQuietSpellIsWrittenAfterItsGatheringAlone)
{
    tandro::test::TempFolder folder;
    LoadedFile opened (folder.getChildFile ("s.settings"));
    auto& file = opened.file;
    const auto& path = opened.path;

    const struct
    {
        double changeAt;
        double writtenAt;
    } cases[] = {
        { 0, 1000 },     // the first change: its gathering
        { 1500, 3000 },  // soon after a write: the spacing
        { 10000, 11000 } // after a quiet spell: its gathering again
    };
    const double start = file.clock;
    int value = 0;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        file.clock = start + c.changeAt;
        file.setValue (WCount, PropertyValue ((int32_t) ++value));
        for (double t = c.changeAt; t < c.writtenAt; t += 10)
        {
            file.clock = start + t;
            file.countdownEnds();
            file.waitUntilWritten();
            ASSERT_NE (stored (path, "Count"), juce::String (value)) << "written at " << t;
        }
        file.clock = start + c.writtenAt;
        file.countdownEnds();
        file.waitUntilWritten();
        EXPECT_EQ (stored (path, "Count"), juce::String (value));
        EXPECT_FALSE (file.isSaveTimerRunning());
    }
}

TEST (SettingsFileWrites, AReaderBesideTheRunningProgramNeverSeesAHalfFile)
{
    tandro::test::TempFolder folder;
    LoadedFile opened (folder.getChildFile ("s.settings"));
    auto& file = opened.file;
    const auto& path = opened.path;
    opened.file.handClock = false;
    // A long value, so a write takes more than one system call's worth.
    const juce::String padding = juce::String::repeatedString ("padding ", 20000);

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, wholeReads { 0 };
    juce::StringArray broken;
    std::thread reader ([&] {
        while (! done)
        {
            if (! path.existsAsFile())
                continue;
            ++reads;
            const auto count = stored (path, "Count");
            if (count.containsOnly ("0123456789") && count.isNotEmpty() && stored (path, "Name").startsWith ("padding"))
                ++wholeReads;
            else if (broken.size() < 5)
                broken.add (count);
        }
    });

    // Changes every 10 ms on the real timers, until three writes came.
    int value = 0;
    file.setValue (WName, PropertyValue (padding));
    const bool written = tandro::test::runMessageLoopUntil ([&] {
        file.setValue (WCount, PropertyValue ((int32_t) ++value));
        juce::Thread::sleep (10);
        return file.getNumFileWrites() >= 3;
    }, 30000);
    done = true;
    reader.join();

    ASSERT_TRUE (written) << file.getNumFileWrites() << " writes";
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (reads.load(), wholeReads.load()) << broken.joinIntoString (" | ");
    EXPECT_TRUE (folder.getFile().findChildFiles (juce::File::findFiles, false, "*.part-*").isEmpty());
}

TEST (SettingsFileWrites, AWriteCutByAKillLeavesTheLastWholeVersionAtTheNextStart)
{
    const auto whole = settingsText ("41", "kept");
    const auto newer = settingsText ("42", "newer");
    const struct
    {
        const char* name;
        bool fileThere;
        const char* leftover;  // beside s.settings
        std::string leftoverBytes;
        const char* count;     // what the next start reads
    } cases[] = {
        { "cut in the middle", true, "s.settings.part-1a2b3c4d", newer.substr (0, newer.size() / 2), "41" },
        { "cut after one byte", true, "s.settings.part-00000001", newer.substr (0, 1), "41" },
        { "empty", true, "s.settings.part-7fffffff", "", "41" },
        { "whole, not yet renamed", true, "s.settings.part-deadbeef", newer, "41" },
        { "the framework's own, cut", true, "s_temp5e3a91c0.settings", newer.substr (0, 80), "41" },
        { "the first write ever, cut", false, "s.settings.part-0badf00d", newer.substr (0, 60), "0" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("s.settings");
        if (c.fileThere)
        {
            ASSERT_TRUE (path.replaceWithData (whole.data(), whole.size()));
        }
        const auto leftover = folder.getChildFile (c.leftover);
        // (the framework deletes a file it is to fill with nothing)
        ASSERT_TRUE (c.leftoverBytes.empty() ? leftover.create().wasOk() : leftover.replaceWithData (c.leftoverBytes.data(), c.leftoverBytes.size()));
        ASSERT_TRUE (leftover.existsAsFile());
        const auto unrelated = folder.getChildFile ("other.settings.part-1");
        ASSERT_TRUE (unrelated.replaceWithText ("another file's"));

        tandro::test::ScopedLogCapture log;
        {
            LoadedFile opened (path);
            auto& file = opened.file;
            EXPECT_EQ (file.getValue (WCount).toString(), c.count);
            EXPECT_TRUE (file.getUnreadableFileBackup() == juce::File()) << "the file was whole";
            EXPECT_FALSE (leftover.exists()) << "the unfinished copy stays";
            EXPECT_TRUE (log.contains ("was being written when the program ended")) << log.getLines().joinIntoString ("\n");

            file.setValue (WName, PropertyValue ("after"));
            ASSERT_TRUE (file.save().wasOk());
        }
        EXPECT_EQ (stored (path, "Count"), c.count);
        EXPECT_EQ (stored (path, "Name"), "after");
        EXPECT_EQ (unrelated.loadFileAsString(), "another file's");
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 2);
    }
}

TEST (SettingsFileWrites, AFileThatCannotBeWrittenIsSaidOnceAndLosesNothingInMemory)
{
    tandro::test::TempFolder folder;
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    tandro::test::ScopedLogCapture log;
    LoadedFile opened (blocker.getChildFile ("s.settings"));
    auto& file = opened.file;
    ToldBoxes boxes (file);

    for (int i = 1; i <= 5; ++i)
    {
        file.setValue (WCount, PropertyValue ((int32_t) i));
        file.clock += SettingsFile::minimumWriteSpacingMs;
        file.countdownEnds();
        file.waitUntilWritten();
    }
    EXPECT_EQ (file.getNumFileWrites(), 0);
    EXPECT_EQ (file.getPropertiesFile().getValue ("Count"), "5");
    int said = 0;
    for (const auto& line : log.getLines())
        said += line.contains ("could not be written") ? 1 : 0;
    EXPECT_EQ (said, 1) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    // Before any write succeeded, the first failure is told in a box too
    // (a folder that cannot be made: a file stands in its place), once.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! boxes.told.isEmpty(); }, 10000));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (boxes.told.size(), 1);
    EXPECT_TRUE (boxes.told[0].startsWith ("Settings not saved|The settings could not be saved: the system refused the write ("))
        << boxes.told[0];
}


TEST (SettingsFileWrites, AFailedWriteIsToldOnceInABoxUntilAWriteSucceedsAndTheFileStaysAsItWas)
{
    tandro::test::TempFolder folder;
    tandro::test::SmallDisk disk (folder.getChildFile ("disk"), 256 * 1024);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    LoadedFile opened (disk.getFolder().getChildFile ("s.settings"));
    auto& file = opened.file;
    const auto& path = opened.path;
    ToldBoxes boxes (file);
    ASSERT_TRUE (file.save().wasOk());

    enum class Disk { full, freed, readOnly, writable, closed, freedAndFullAgain };
    enum class Write { gathered, quit };
    const auto full = unsaved ("the disk is full");
    const auto readOnly = unsaved ("the settings folder is read-only");
    // A disk that fills and frees again and again: one box each time it
    // fills (a write went through in between), none while it stays full.
    const struct
    {
        const char* name;
        Disk disk;
        Write write;
        bool saved;
        int boxes;          // told so far
        const juce::String* last;
    } cases[] = {
        { "the disk fills", Disk::full, Write::gathered, false, 1, &full },
        { "it stays full", Disk::full, Write::gathered, false, 1, &full },
        { "room again", Disk::freed, Write::gathered, true, 1, &full },
        { "it fills again", Disk::full, Write::gathered, false, 2, &full },
        { "it frees and fills with no write between", Disk::freedAndFullAgain, Write::gathered, false, 2, &full },
        { "room again, then the quit's write", Disk::freed, Write::quit, true, 2, &full },
        { "the quit's write on a full disk", Disk::full, Write::quit, false, 3, &full },
        { "room again", Disk::freed, Write::gathered, true, 3, &full },
        { "the folder made read-only", Disk::readOnly, Write::gathered, false, 4, &readOnly },
        { "writable again", Disk::writable, Write::gathered, true, 4, &readOnly },
        { "the folder closed to its owner", Disk::closed, Write::quit, false, 5, &readOnly },
        { "open again", Disk::freed, Write::gathered, true, 5, &readOnly },
    };
    int value = 0;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto before = bytesOf (path);
        switch (c.disk)
        {
            case Disk::full: ASSERT_TRUE (disk.fillLeaving (0)); break;
            case Disk::freed: disk.empty(); ::chmod (disk.getFolder().getFullPathName().toRawUTF8(), 0755); break;
            case Disk::readOnly: ASSERT_TRUE (disk.setReadOnly (true)); break;
            case Disk::writable: ASSERT_TRUE (disk.setReadOnly (false)); break;
            case Disk::closed: ASSERT_EQ (::chmod (disk.getFolder().getFullPathName().toRawUTF8(), 0555), 0); break;
            case Disk::freedAndFullAgain:
                disk.empty();
                ASSERT_TRUE (disk.fillLeaving (0));
                break;
        }

        // Three changes, each written as the running program writes them.
        for (int i = 0; i < 3; ++i)
        {
            file.setValue (WCount, PropertyValue ((int32_t) ++value));
            if (c.write == Write::gathered)
            {
                file.clock += SettingsFile::minimumWriteSpacingMs;
                file.countdownEnds();
                file.waitUntilWritten();
            }
            else
            {
                // The quit's write, on the calling thread: a plain user's,
                // whom a closed folder refuses.
                tandro::test::WithoutOverride plainUser;
                EXPECT_EQ (file.save().wasOk(), c.saved);
            }
        }

        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return boxes.told.size() >= c.boxes; }, 10000))
            << boxes.told.size() << " boxes";
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (boxes.told.size(), c.boxes) << boxes.told.joinIntoString ("\n");
        EXPECT_EQ (boxes.told[boxes.told.size() - 1], *c.last);
        if (c.saved)
        {
            EXPECT_EQ (stored (path, "Count"), juce::String (value));
        }
        else
        {
            EXPECT_TRUE (bytesOf (path) == before) << "the file changed on a failed write";
        }
        EXPECT_EQ (file.getPropertiesFile().getValue ("Count"), juce::String (value)) << "the change is kept in memory";
        EXPECT_TRUE (disk.getFolder().findChildFiles (juce::File::findFiles, false, "*.part-*").isEmpty());
    }
    EXPECT_TRUE (boxes.onMessageThread);
}

TEST (SettingsFileWrites, AnUnsavedBoxNamesTheReasonOfTheFailedWrite)
{
    const struct
    {
        int error;
        const char* reason;
    } cases[] = {
        { ENOSPC, "the disk is full" },
        { EDQUOT, "the disk quota is used up" },
        { EROFS, "the settings folder is read-only" },
        { EACCES, "the settings folder is read-only" },
        { EISDIR, "a folder stands where the settings file goes" },
        { EIO, "the system refused the write (Input/output error)" },
        { 0, "the write failed" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (SettingsFile::unsavedTitle() + "|" + SettingsFile::describeUnsaved (c.error), unsaved (c.reason));
    }
}

//==============================================================================
TEST (FileWriter, AWriteReplacesTheFileWholeKeepingItsPermissions)
{
    tandro::test::TempFolder folder;
    const auto target = folder.getChildFile ("a.settings");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    const std::string bytes (300000, 'x');
    ASSERT_TRUE (FileWriter::writeWhole (target, bytes.data(), bytes.size()).wasOk());
    EXPECT_EQ (target.getSize(), (juce::int64) bytes.size());
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A new file is its owner's alone.
    const auto fresh = folder.getChildFile ("sub/b.settings");
    ASSERT_TRUE (FileWriter::writeWhole (fresh, "b", 1).wasOk());
    ASSERT_EQ (::stat (fresh.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0600u);
}

TEST (FileWriter, AWriteThatCannotBeDoneLeavesTheTargetAndNoTemporaryFile)
{
    tandro::test::TempFolder folder;
    const auto asFolder = folder.getChildFile ("folder.settings");
    ASSERT_TRUE (asFolder.createDirectory());
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    const struct
    {
        const char* name;
        juce::File target;
    } cases[] = {
        { "the target is a folder", asFolder },
        { "the folder is a file", blocker.getChildFile ("s.settings") },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto result = FileWriter::writeWhole (c.target, "new", 3);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (folder.getFile().getFullPathName())) << result.getErrorMessage();
    }
    EXPECT_TRUE (asFolder.isDirectory());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (FileWriter, TheNewestBytesWinAndAPostedWriteNeverOverwritesALaterOne)
{
    tandro::test::TempFolder folder;
    const auto target = folder.getChildFile ("a.settings");
    {
        FileWriter writer (target);
        // Posts and direct writes interleaved: whatever the thread takes, the
        // file ends with the last bytes made.
        for (int round = 0; round < 200; ++round)
        {
            writer.post ("posted " + std::to_string (round));
            if (round % 3 == 0)
            {
                ASSERT_TRUE (writer.write ("written " + std::to_string (round)).wasOk());
                writer.waitUntilWritten();
                ASSERT_EQ (target.loadFileAsString(), juce::String ("written ") + juce::String (round)) << "round " << round;
            }
        }
        writer.post ("the last");
    } // the writer finishes what it holds before it goes
    EXPECT_EQ (target.loadFileAsString(), "the last");
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);
}
