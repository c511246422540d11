#pragma once

// A small disk of a test's own, for writes that meet a full disk: a tmpfs of
// that size mounted on a folder in a mount namespace private to the calling
// thread (no other thread or process sees it). Needs the right to mount
// (root, as in CI); isMounted() says whether it was given, and a test without
// it skips itself saying why.
//
//     tandro::test::SmallDisk disk (folder.getChildFile ("disk"), 64 * 1024);
//     if (! disk.isMounted()) GTEST_SKIP() << disk.whyNot();
//     disk.fillLeaving (4096);
//
// setReadOnly makes the disk refuse every write (root's too: EROFS), as a
// folder made read-only while a program runs, and writable again.
//
// WithoutOverride takes from the calling thread, for its lifetime, the
// privilege to pass over permissions, so that a folder without write
// permission refuses new files even to root.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tandro::test
{
class SmallDisk
{
public:
    SmallDisk (const juce::File& where, juce::int64 bytes) : folder (where), size (bytes)
    {
        folder.createDirectory();
        if (::unshare (CLONE_NEWNS) != 0)
        {
            why = juce::String ("no mount namespace of the thread's own (unshare: ") + juce::String (std::strerror (errno)) + ")";
            return;
        }
        // Private from the root down: the mount must not reach the namespace
        // it was copied from.
        if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        {
            why = juce::String ("the mounts could not be made private: ") + juce::String (std::strerror (errno));
            return;
        }
        const auto options = "size=" + juce::String (bytes);
        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) != 0)
        {
            why = juce::String ("no tmpfs could be mounted: ") + juce::String (std::strerror (errno));
            return;
        }
        mounted = true;
    }

    ~SmallDisk()
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool isMounted() const noexcept { return mounted; }
    const juce::String& whyNot() const noexcept { return why; }
    const juce::File& getFolder() const noexcept { return folder; }

    juce::int64 getFreeBytes() const
    {
        struct statvfs s {};
        return ::statvfs (folder.getFullPathName().toRawUTF8(), &s) == 0 ? (juce::int64) s.f_bavail * (juce::int64) s.f_frsize : -1;
    }

    /** Fills the disk with a file of its own until that many bytes are left
        (whole blocks); false when it cannot. */
    bool fillLeaving (juce::int64 left)
    {
        const auto filler = folder.getChildFile (".filler");
        const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const auto grow = getFreeBytes() - left;
        const auto had = (juce::int64) filler.getSize();
        const bool filled = grow <= 0 || ::posix_fallocate (fd, (off_t) had, (off_t) grow) == 0;
        ::close (fd);
        return filled;
    }

    /** Makes room again: the filler goes. */
    void empty() { folder.getChildFile (".filler").deleteFile(); }

    /** Remounts the disk read-only, or writable again; false when it cannot. */
    bool setReadOnly (bool readOnly)
    {
        const auto options = "size=" + juce::String (size);
        return mounted
               && ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                           options.toRawUTF8())
                      == 0;
    }

private:
    juce::File folder;
    juce::int64 size = 0;
    bool mounted = false;
    juce::String why;
};

class WithoutOverride
{
public:
    WithoutOverride()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (::syscall (SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = { saved[0], saved[1] };
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        changed = ::syscall (SYS_capset, &header, lowered) == 0;
    }

    ~WithoutOverride()
    {
        if (changed)
            ::syscall (SYS_capset, &header, saved);
    }

private:
    __user_cap_header_struct header {};
    __user_cap_data_struct saved[2] {};
    bool changed = false;
};
} // namespace tandro::test
