// A disk that fails or stalls on demand, for tests of what the program does
// when a stick is pulled or a share stalls: a FUSE passthrough of a folder
// whose every call (on open descriptors too) does what a control file says.
//
//     tandro_failing_disk --source FOLDER --control FILE MOUNTPOINT
//
// The control file holds one word, read at each call:
//     ok            every call passes through (also: no file, an empty one)
//     eio           every call fails with EIO (ENXIO, ENODEV: the same way)
//     writes-eio    writes (write, create, truncate, rename, unlink, ...)
//                   fail with EIO, reads pass
//     slow MS       every call passes after MS milliseconds
//     stall         every call waits until the word changes (a disk that
//                   stopped answering); while one waits, the file FILE.stalled
//                   exists
// Reads go to the daemon each time (direct I/O), so a failure reaches a file
// opened before it. Runs in the foreground until unmounted or signalled; the
// mount needs the right to mount (root, in a mount namespace of the test's
// own: FailingDisk.h, failing_disk.sh).

#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
std::string sourceFolder, controlFile;

std::string real (const char* path)
{
    return sourceFolder + path;
}

std::string controlWord()
{
    char word[64] = {};
    if (FILE* control = std::fopen (controlFile.c_str(), "r"))
    {
        const auto got = std::fread (word, 1, sizeof (word) - 1, control);
        word[got] = 0;
        std::fclose (control);
    }
    return word;
}

std::mutex stallLock;
int stalledCalls = 0;

/** Waits while the control file says "stall"; the marker beside it shows
    that a call waits. */
void waitWhileStalled()
{
    const auto marker = controlFile + ".stalled";
    {
        const std::lock_guard<std::mutex> held (stallLock);
        if (stalledCalls++ == 0)
            if (FILE* made = std::fopen (marker.c_str(), "w"))
                std::fclose (made);
    }
    while (controlWord().rfind ("stall", 0) == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const std::lock_guard<std::mutex> held (stallLock);
    if (--stalledCalls == 0)
        std::remove (marker.c_str());
}

/** What the control file asks for this call: 0 to pass, else the error. */
int fault (bool writing)
{
    auto said = controlWord();
    if (said.rfind ("stall", 0) == 0)
    {
        waitWhileStalled();
        said = controlWord();
    }
    if (said.rfind ("slow", 0) == 0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (std::atoi (said.c_str() + 4)));
        return 0;
    }
    if (said.rfind ("eio", 0) == 0)
        return EIO;
    if (said.rfind ("enxio", 0) == 0)
        return ENXIO;
    if (said.rfind ("enodev", 0) == 0)
        return ENODEV;
    if (said.rfind ("writes-eio", 0) == 0 && writing)
        return EIO;
    return 0;
}

#define FAULT(writing)                     \
    if (const int e = fault (writing); e != 0) \
        return -e;

int result (int answer)
{
    return answer < 0 ? -errno : answer;
}

int getattrOf (const char* path, struct stat* s, fuse_file_info* fi)
{
    FAULT (false)
    return result (fi != nullptr ? ::fstat ((int) fi->fh, s) : ::lstat (real (path).c_str(), s));
}

int readlinkOf (const char* path, char* into, size_t size)
{
    FAULT (false)
    const auto got = ::readlink (real (path).c_str(), into, size - 1);
    if (got < 0)
        return -errno;
    into[got] = 0;
    return 0;
}

int readdirOf (const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    FAULT (false)
    DIR* dir = ::opendir (real (path).c_str());
    if (dir == nullptr)
        return -errno;
    while (const auto* entry = ::readdir (dir))
    {
        struct stat s {};
        s.st_ino = entry->d_ino;
        s.st_mode = (mode_t) (entry->d_type << 12);
        if (fill (buffer, entry->d_name, &s, 0, (fuse_fill_dir_flags) 0) != 0)
            break;
    }
    ::closedir (dir);
    return 0;
}

int mkdirOf (const char* path, mode_t mode) { FAULT (true) return result (::mkdir (real (path).c_str(), mode)); }
int unlinkOf (const char* path) { FAULT (true) return result (::unlink (real (path).c_str())); }
int rmdirOf (const char* path) { FAULT (true) return result (::rmdir (real (path).c_str())); }
int symlinkOf (const char* to, const char* path) { FAULT (true) return result (::symlink (to, real (path).c_str())); }
int linkOf (const char* from, const char* to) { FAULT (true) return result (::link (real (from).c_str(), real (to).c_str())); }
int chmodOf (const char* path, mode_t mode, fuse_file_info*) { FAULT (true) return result (::chmod (real (path).c_str(), mode)); }
int chownOf (const char* path, uid_t uid, gid_t gid, fuse_file_info*) { FAULT (true) return result (::lchown (real (path).c_str(), uid, gid)); }

int renameOf (const char* from, const char* to, unsigned int flags)
{
    FAULT (true)
    if (flags != 0)
        return -EINVAL;
    return result (::rename (real (from).c_str(), real (to).c_str()));
}

int truncateOf (const char* path, off_t size, fuse_file_info* fi)
{
    FAULT (true)
    return result (fi != nullptr ? ::ftruncate ((int) fi->fh, size) : ::truncate (real (path).c_str(), size));
}

int utimensOf (const char* path, const struct timespec times[2], fuse_file_info* fi)
{
    FAULT (true)
    return result (fi != nullptr ? ::futimens ((int) fi->fh, times) : ::utimensat (AT_FDCWD, real (path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int openOf (const char* path, fuse_file_info* fi)
{
    FAULT ((fi->flags & O_ACCMODE) != O_RDONLY)
    const int fd = ::open (real (path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t) fd;
    fi->direct_io = 1;
    return 0;
}

int createOf (const char* path, mode_t mode, fuse_file_info* fi)
{
    FAULT (true)
    const int fd = ::open (real (path).c_str(), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t) fd;
    fi->direct_io = 1;
    return 0;
}

int readOf (const char*, char* into, size_t size, off_t offset, fuse_file_info* fi)
{
    FAULT (false)
    const auto got = ::pread ((int) fi->fh, into, size, offset);
    return got < 0 ? -errno : (int) got;
}

int writeOf (const char*, const char* from, size_t size, off_t offset, fuse_file_info* fi)
{
    FAULT (true)
    const auto put = ::pwrite ((int) fi->fh, from, size, offset);
    return put < 0 ? -errno : (int) put;
}

int statfsOf (const char* path, struct statvfs* s)
{
    FAULT (false)
    return result (::statvfs (real (path).c_str(), s));
}

int flushOf (const char*, fuse_file_info* fi)
{
    FAULT (true)
    // A closed duplicate reports what the close of the file would.
    return result (::close (::dup ((int) fi->fh)));
}

int releaseOf (const char*, fuse_file_info* fi)
{
    ::close ((int) fi->fh);
    return 0;
}

int fsyncOf (const char*, int dataOnly, fuse_file_info* fi)
{
    FAULT (true)
    return result (dataOnly != 0 ? ::fdatasync ((int) fi->fh) : ::fsync ((int) fi->fh));
}

int fallocateOf (const char*, int mode, off_t offset, off_t length, fuse_file_info* fi)
{
    FAULT (true)
    return result (::fallocate ((int) fi->fh, mode, offset, length));
}

int setxattrOf (const char* path, const char* name, const char* value, size_t size, int flags)
{
    FAULT (true)
    return result (::lsetxattr (real (path).c_str(), name, value, size, flags));
}

int getxattrOf (const char* path, const char* name, char* value, size_t size)
{
    FAULT (false)
    const auto got = ::lgetxattr (real (path).c_str(), name, value, size);
    return got < 0 ? -errno : (int) got;
}

int listxattrOf (const char* path, char* list, size_t size)
{
    FAULT (false)
    const auto got = ::llistxattr (real (path).c_str(), list, size);
    return got < 0 ? -errno : (int) got;
}

int removexattrOf (const char* path, const char* name)
{
    FAULT (true)
    return result (::lremovexattr (real (path).c_str(), name));
}

void* initOf (fuse_conn_info*, fuse_config* config)
{
    // Nothing kept by the kernel: every look goes to the disk.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    return nullptr;
}

void usage()
{
    std::fprintf (stderr, "usage: tandro_failing_disk --source FOLDER --control FILE MOUNTPOINT\n");
}
}

int main (int argc, char* argv[])
{
    std::vector<char*> fuseArguments { argv[0], const_cast<char*> ("-f"), const_cast<char*> ("-o"),
                                       const_cast<char*> ("allow_other,default_permissions,fsname=tandro_failing_disk") };
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        if (argument == "--source" && i + 1 < argc)
            sourceFolder = argv[++i];
        else if (argument == "--control" && i + 1 < argc)
            controlFile = argv[++i];
        else
            fuseArguments.push_back (argv[i]);
    }
    if (sourceFolder.empty() || controlFile.empty() || fuseArguments.size() < 5)
    {
        usage();
        return 2;
    }
    while (sourceFolder.size() > 1 && sourceFolder.back() == '/')
        sourceFolder.pop_back();

    fuse_operations operations {};
    operations.getattr = getattrOf;
    operations.readlink = readlinkOf;
    operations.mkdir = mkdirOf;
    operations.unlink = unlinkOf;
    operations.rmdir = rmdirOf;
    operations.symlink = symlinkOf;
    operations.rename = renameOf;
    operations.link = linkOf;
    operations.chmod = chmodOf;
    operations.chown = chownOf;
    operations.truncate = truncateOf;
    operations.open = openOf;
    operations.read = readOf;
    operations.write = writeOf;
    operations.statfs = statfsOf;
    operations.flush = flushOf;
    operations.release = releaseOf;
    operations.fsync = fsyncOf;
    operations.setxattr = setxattrOf;
    operations.getxattr = getxattrOf;
    operations.listxattr = listxattrOf;
    operations.removexattr = removexattrOf;
    operations.readdir = readdirOf;
    operations.init = initOf;
    operations.create = createOf;
    operations.utimens = utimensOf;
    operations.fallocate = fallocateOf;
    return fuse_main ((int) fuseArguments.size(), fuseArguments.data(), &operations, nullptr);
}
