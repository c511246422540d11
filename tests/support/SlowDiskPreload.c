/* A slow disk for the app checks, preloaded into the program
   (LD_PRELOAD=libtandro_slow_disk.so): every open of a file under the folder
   TANDRO_SLOW_DISK_DIR names, and every read of a descriptor so opened, takes
   TANDRO_SLOW_DISK_MS milliseconds (1000 unless told) before it is done: a
   stalled share, a stick waking up. Nothing else changes; what lies outside
   the folder is read at full speed. While the file TANDRO_SLOW_DISK_DIR/.fast
   exists, the folder is fast (the check's own set-up); while the file
   TANDRO_SLOW_DISK_DIR/.stall exists, every such call waits until it goes
   (a disk that stopped answering), and the first call that waits makes the
   folder .stalled beside it (for the check to see; never removed here);
   while the file .reads_ms exists, opens are at full speed and every read
   takes the milliseconds it holds instead (a disk that finds a file at once
   and gives its bytes slowly). TANDRO_SLOW_DISK_MARKERS names another folder
   for these markers (a slow folder that is itself a disk of the check's,
   whose every look-up is slow). With TANDRO_SLOW_DISK_LOOKS=1 every look at
   a file of the folder by its path (stat, lstat, fstatat, statx, access)
   takes the time of an open too: a disk asked whether a file is there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#define MAX_TRACKED 65536

static atomic_char slowDescriptors[MAX_TRACKED];

static const char* slowFolder (void)
{
    const char* folder = getenv ("TANDRO_SLOW_DISK_DIR");
    return folder != NULL && folder[0] != '\0' ? folder : NULL;
}

static int underSlowFolder (const char* path)
{
    const char* folder = slowFolder();
    if (folder == NULL || path == NULL)
        return 0;
    const size_t n = strlen (folder);
    return strncmp (path, folder, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

static const char* markerFolder (void)
{
    const char* folder = getenv ("TANDRO_SLOW_DISK_MARKERS");
    return folder != NULL && folder[0] != '\0' ? folder : slowFolder();
}

static void markerPath (char* path, size_t size, const char* name)
{
    snprintf (path, size, "%s/%s", markerFolder(), name);
}

static int markerExists (const char* name)
{
    static int (*realAccess) (const char*, int);
    if (realAccess == NULL)
        realAccess = (int (*) (const char*, int)) dlsym (RTLD_NEXT, "access");
    if (markerFolder() == NULL || realAccess == NULL)
        return 0;
    char path[4096];
    markerPath (path, sizeof (path), name);
    const int saved = errno;
    const int exists = realAccess (path, F_OK) == 0;
    errno = saved;
    return exists;
}

static void sleepMs (long ms)
{
    struct timespec wait = { ms / 1000, (ms % 1000) * 1000000L };
    const int saved = errno;
    while (nanosleep (&wait, &wait) != 0 && errno == EINTR)
        ;
    errno = saved;
}

/* The milliseconds the marker file holds, or -1 when there is none. */
static long markerMs (const char* name)
{
    static int (*realOpen) (const char*, int, ...);
    static ssize_t (*realRead) (int, void*, size_t);
    static int (*realClose) (int);
    if (realOpen == NULL)
    {
        realOpen = (int (*) (const char*, int, ...)) dlsym (RTLD_NEXT, "open");
        realRead = (ssize_t (*) (int, void*, size_t)) dlsym (RTLD_NEXT, "read");
        realClose = (int (*) (int)) dlsym (RTLD_NEXT, "close");
    }
    if (slowFolder() == NULL || realOpen == NULL || realRead == NULL || realClose == NULL)
        return -1;
    char path[4096];
    markerPath (path, sizeof (path), name);
    const int saved = errno;
    long ms = -1;
    const int fd = realOpen (path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        char text[32] = { 0 };
        const ssize_t n = realRead (fd, text, sizeof (text) - 1);
        ms = n > 0 ? strtol (text, NULL, 10) : 0;
        realClose (fd);
    }
    errno = saved;
    return ms;
}

enum Call { opening, reading };

static void stall (enum Call call)
{
    /* The check's own set-up reads the folder at full speed. */
    if (markerExists (".fast"))
        return;
    const char* text = getenv ("TANDRO_SLOW_DISK_MS");
    long ms = text != NULL ? strtol (text, NULL, 10) : 1000;
    const long readsMs = markerMs (".reads_ms");
    if (readsMs >= 0)
        ms = call == reading ? readsMs : 0;
    if (ms > 0)
        sleepMs (ms);
    /* A disk that stopped answering: every call waits until it comes back. */
    if (markerExists (".stall"))
    {
        char stalled[4096];
        markerPath (stalled, sizeof (stalled), ".stalled");
        const int saved = errno;
        mkdir (stalled, 0755);
        errno = saved;
    }
    while (markerExists (".stall"))
        sleepMs (20);
}

static int tracked (int fd) { return fd >= 0 && fd < MAX_TRACKED && atomic_load (&slowDescriptors[fd]); }

static void track (int fd, const char* path)
{
    if (fd >= 0 && fd < MAX_TRACKED)
        atomic_store (&slowDescriptors[fd], underSlowFolder (path) ? 1 : 0);
}

#define REAL(name) \
    static __typeof__ (name)* real_##name; \
    if (real_##name == NULL) \
        real_##name = (__typeof__ (name)*) dlsym (RTLD_NEXT, #name)

static int openWith (const char* name, int dirfd, const char* path, int flags, mode_t mode)
{
    if (underSlowFolder (path))
        stall (opening);
    int fd = -1;
    if (strcmp (name, "openat") == 0 || strcmp (name, "openat64") == 0)
    {
        int (*real) (int, const char*, int, ...) = (int (*) (int, const char*, int, ...)) dlsym (RTLD_NEXT, name);
        fd = real (dirfd, path, flags, mode);
    }
    else
    {
        int (*real) (const char*, int, ...) = (int (*) (const char*, int, ...)) dlsym (RTLD_NEXT, name);
        fd = real (path, flags, mode);
    }
    track (fd, path);
    return fd;
}

static mode_t modeOf (int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (args, int) : 0;
}

int open (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeOf (flags, args);
    va_end (args);
    return openWith ("open", AT_FDCWD, path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeOf (flags, args);
    va_end (args);
    return openWith ("open64", AT_FDCWD, path, flags, mode);
}

int openat (int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeOf (flags, args);
    va_end (args);
    return openWith ("openat", dirfd, path, flags, mode);
}

int openat64 (int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeOf (flags, args);
    va_end (args);
    return openWith ("openat64", dirfd, path, flags, mode);
}

int close (int fd)
{
    REAL (close);
    if (fd >= 0 && fd < MAX_TRACKED)
        atomic_store (&slowDescriptors[fd], 0);
    return real_close (fd);
}

ssize_t read (int fd, void* buffer, size_t count)
{
    REAL (read);
    if (tracked (fd))
        stall (reading);
    return real_read (fd, buffer, count);
}

ssize_t pread (int fd, void* buffer, size_t count, off_t offset)
{
    REAL (pread);
    if (tracked (fd))
        stall (reading);
    return real_pread (fd, buffer, count, offset);
}

ssize_t pread64 (int fd, void* buffer, size_t count, off64_t offset)
{
    REAL (pread64);
    if (tracked (fd))
        stall (reading);
    return real_pread64 (fd, buffer, count, offset);
}

ssize_t readv (int fd, const struct iovec* vectors, int count)
{
    REAL (readv);
    if (tracked (fd))
        stall (reading);
    return real_readv (fd, vectors, count);
}

static void copyMark (int from, int to)
{
    if (to >= 0 && to < MAX_TRACKED)
        atomic_store (&slowDescriptors[to], tracked (from) ? 1 : 0);
}

int dup (int fd)
{
    REAL (dup);
    const int copy = real_dup (fd);
    copyMark (fd, copy);
    return copy;
}

int dup2 (int fd, int to)
{
    REAL (dup2);
    const int copy = real_dup2 (fd, to);
    copyMark (fd, copy);
    return copy;
}

int dup3 (int fd, int to, int flags)
{
    REAL (dup3);
    const int copy = real_dup3 (fd, to, flags);
    copyMark (fd, copy);
    return copy;
}

/* Looks at a file by its path, slow only when asked for. */
static void lookAt (const char* path)
{
    const char* looks = getenv ("TANDRO_SLOW_DISK_LOOKS");
    if (looks != NULL && strcmp (looks, "1") == 0 && underSlowFolder (path))
        stall (opening);
}

/* A look at a file by its path: the real call after the disk's time. */
#define LOOK(type, name, params, args) \
    type name params \
    { \
        REAL (name); \
        lookAt (path); \
        return real_##name args; \
    }

LOOK (int, stat, (const char* restrict path, struct stat* restrict info), (path, info))
LOOK (int, stat64, (const char* restrict path, struct stat64* restrict info), (path, info))
LOOK (int, lstat, (const char* restrict path, struct stat* restrict info), (path, info))
LOOK (int, lstat64, (const char* restrict path, struct stat64* restrict info), (path, info))
LOOK (int, fstatat, (int dirfd, const char* restrict path, struct stat* restrict info, int flags), (dirfd, path, info, flags))
LOOK (int, fstatat64, (int dirfd, const char* restrict path, struct stat64* restrict info, int flags), (dirfd, path, info, flags))
LOOK (int, statx, (int dirfd, const char* restrict path, int flags, unsigned int mask, struct statx* restrict info),
      (dirfd, path, flags, mask, info))
LOOK (int, access, (const char* path, int mode), (path, mode))
LOOK (int, faccessat, (int dirfd, const char* path, int mode, int flags), (dirfd, path, mode, flags))
