#pragma once

// A disk of a test's own that fails or stalls on demand: the folder's files
// seen through tandro_failing_disk (FailingDisk.cpp, a FUSE passthrough)
// mounted on another folder, in a mount namespace private to the calling
// thread (as SmallDisk's). Needs the right to mount and /dev/fuse; a test
// without them skips itself saying why.
//
//     tandro::test::FailingDisk disk (folder.getChildFile ("files"), folder.getChildFile ("disk"), failingDiskToolPath());
//     if (! disk.isMounted()) GTEST_SKIP() << disk.whyNot();
//     disk.set ("eio");   // every call fails: "enxio", "enodev", "writes-eio", "slow 300", "ok"
//     disk.set ("stall"); // every call waits until the next set (hasStalledCall: one waits now)
//     BoundedStall stall (disk, std::chrono::seconds (5)); // stalls, and answers again after 5 s at most
//
// Only the calling thread (and processes it starts) sees the mount: a test
// whose work runs on another thread runs it on its own there.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tandro::test
{
/** Where the test program's tandro_failing_disk is (tandro_add_path_functions
    in the program's CMakeLists defines it). */
const char* failingDiskToolPath() noexcept;

class FailingDisk
{
public:
    FailingDisk (const juce::File& filesFolder, const juce::File& mountFolder, const juce::String& toolPath)
        : files (filesFolder), mount (mountFolder), control (filesFolder.getSiblingFile (filesFolder.getFileName() + ".control"))
    {
        files.createDirectory();
        mount.createDirectory();
        set ("ok");
        if (! juce::File (toolPath).existsAsFile())
        {
            why = "no tandro_failing_disk at " + toolPath;
            return;
        }
        if (::access ("/dev/fuse", R_OK | W_OK) != 0)
        {
            why = juce::String ("no /dev/fuse to use: ") + juce::String (std::strerror (errno));
            return;
        }
        if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        {
            why = juce::String ("no mount namespace of the thread's own: ") + juce::String (std::strerror (errno));
            return;
        }
        const auto tool = toolPath.toStdString(), source = files.getFullPathName().toStdString(),
                   controlPath = control.getFullPathName().toStdString(), target = mount.getFullPathName().toStdString();
        daemon = ::fork();
        if (daemon == 0)
        {
            ::execl (tool.c_str(), tool.c_str(), "--source", source.c_str(), "--control", controlPath.c_str(), target.c_str(),
                     static_cast<char*> (nullptr));
            ::_exit (127);
        }
        constexpr long fuseMagic = 0x65735546;
        for (int i = 0; i < 1000 && daemon > 0; ++i)
        {
            struct statfs s {};
            if (::statfs (target.c_str(), &s) == 0 && (long) s.f_type == fuseMagic)
            {
                mounted = true;
                return;
            }
            int status = 0;
            if (::waitpid (daemon, &status, WNOHANG) == daemon)
            {
                daemon = -1;
                why = "tandro_failing_disk ended without mounting (status " + juce::String (status) + ")";
                return;
            }
            ::usleep (10000);
        }
        why = "tandro_failing_disk did not mount within 10 s";
    }

    ~FailingDisk()
    {
        set ("ok");
        if (mounted)
            ::umount2 (mount.getFullPathName().toRawUTF8(), MNT_DETACH);
        if (daemon > 0)
        {
            ::kill (daemon, SIGTERM);
            int status = 0;
            ::waitpid (daemon, &status, 0);
        }
        control.deleteFile();
        control.getSiblingFile (control.getFileName() + ".stalled").deleteFile();
    }

    FailingDisk (const FailingDisk&) = delete;
    FailingDisk& operator= (const FailingDisk&) = delete;

    bool isMounted() const noexcept { return mounted; }
    const juce::String& whyNot() const noexcept { return why; }
    /** The files as the program sees them (through the disk). */
    const juce::File& getFolder() const noexcept { return mount; }
    /** The files themselves, behind the disk. */
    const juce::File& getFilesFolder() const noexcept { return files; }

    /** What every call does from now on (see FailingDisk.cpp). */
    bool set (const juce::String& mode) { return control.replaceWithText (mode); }
    /** While "stall" is set: whether a call waits in the disk now. */
    bool hasStalledCall() const { return control.getSiblingFile (control.getFileName() + ".stalled").existsAsFile(); }

private:
    juce::File files, mount, control;
    pid_t daemon = -1;
    bool mounted = false;
    juce::String why;
};

/** The two answers of a disk asked whether a file is there, as a table's cases. */
struct FileThereCase
{
    const char* what;
    bool there;
};
inline constexpr FileThereCase fileThereOrNot[] = { { "a file that is there", true }, { "a file that is not there", false } };

/** The disk stops answering until end() or the object goes, and for at most
    the time given: a call of the test's own thread that waits on it ends
    then, so that the test fails on what it measures instead of hanging.

    {
        BoundedStall stall (disk, std::chrono::seconds (5));
        ... a call that must not wait for the disk ...
    }   // the disk answers again
*/
class BoundedStall
{
public:
    BoundedStall (FailingDisk& stalled, std::chrono::milliseconds most) : disk (stalled)
    {
        disk.set ("stall");
        guard = std::thread ([this, most]
        {
            std::unique_lock<std::mutex> held (lock);
            changed.wait_for (held, most, [this] { return ended; });
            disk.set ("ok");
        });
    }
    ~BoundedStall() { end(); }

    /** The disk answers again. */
    void end()
    {
        {
            const std::lock_guard<std::mutex> held (lock);
            ended = true;
        }
        changed.notify_all();
        if (guard.joinable())
            guard.join();
    }

    BoundedStall (const BoundedStall&) = delete;
    BoundedStall& operator= (const BoundedStall&) = delete;

private:
    FailingDisk& disk;
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    std::thread guard;
};
}
