/* A disk that fails on demand, for the app checks: loaded into the program
 * with LD_PRELOAD, it makes every file under the folder TANDRO_FAILING_READS
 * behave as on a disk that was pulled out or stalls, as the file
 * TANDRO_FAILING_READS_CONTROL says, read at every call:
 *
 *   (missing or empty)  the disk is sound
 *   EIO, ENXIO, ENODEV  every open, read and fstat fails with that error, on
 *                       descriptors opened before too
 *   delay <ms>          every open, read and fstat takes that long, then works
 *
 * Only descriptors opened under the folder are touched; the control is read
 * with direct system calls, so the shim never calls itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define MAX_DESCRIPTORS 65536

static _Atomic unsigned char marks[MAX_DESCRIPTORS];

static const char* folder (void)
{
    const char* f = getenv ("TANDRO_FAILING_READS");
    return f != NULL ? f : "";
}

static int under_folder (const char* path)
{
    const char* f = folder();
    const size_t n = strlen (f);
    return n > 0 && path != NULL && strncmp (path, f, n) == 0;
}

static void mark (int fd, int on)
{
    if (fd >= 0 && fd < MAX_DESCRIPTORS)
        atomic_store (&marks[fd], (unsigned char) (on ? 1 : 0));
}

static int marked (int fd)
{
    return fd >= 0 && fd < MAX_DESCRIPTORS && atomic_load (&marks[fd]) != 0;
}

/* The disk's state now: an errno to fail with (0: none), and a delay in ms. */
static int disk_state (long* delay_ms)
{
    *delay_ms = 0;
    const char* path = getenv ("TANDRO_FAILING_READS_CONTROL");
    if (path == NULL)
        return 0;
    const int fd = (int) syscall (SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64] = { 0 };
    const long n = syscall (SYS_read, fd, text, sizeof text - 1);
    syscall (SYS_close, fd);
    if (n <= 0)
        return 0;
    if (strncmp (text, "EIO", 3) == 0)
        return EIO;
    if (strncmp (text, "ENXIO", 5) == 0)
        return ENXIO;
    if (strncmp (text, "ENODEV", 6) == 0)
        return ENODEV;
    if (strncmp (text, "delay ", 6) == 0)
        *delay_ms = strtol (text + 6, NULL, 10);
    return 0;
}

/* Applies the disk's state to a call on the disk: 0 to go on, -1 with errno set. */
static int meet_disk (void)
{
    long delay_ms = 0;
    const int error = disk_state (&delay_ms);
    if (delay_ms > 0)
    {
        struct timespec t = { delay_ms / 1000, (delay_ms % 1000) * 1000000L };
        while (nanosleep (&t, &t) != 0 && errno == EINTR)
        {
        }
    }
    if (error != 0)
    {
        errno = error;
        return -1;
    }
    return 0;
}

typedef int (*open_fn) (const char*, int, ...);
typedef int (*openat_fn) (int, const char*, int, ...);
typedef int (*close_fn) (int);
typedef ssize_t (*read_fn) (int, void*, size_t);
typedef ssize_t (*pread_fn) (int, void*, size_t, off_t);
typedef ssize_t (*pread64_fn) (int, void*, size_t, off64_t);
typedef int (*fstat_fn) (int, struct stat*);
typedef int (*fstat64_fn) (int, struct stat64*);

#define REAL(name, type) \
    static type real_##name = NULL; \
    if (real_##name == NULL) \
        real_##name = (type) dlsym (RTLD_NEXT, #name);

static int opened (int fd, const char* path)
{
    mark (fd, under_folder (path));
    return fd;
}

#define OPEN_MODE(flags, mode) \
    mode_t mode = 0; \
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) \
    { \
        va_list args; \
        va_start (args, flags); \
        mode = (mode_t) va_arg (args, int); \
        va_end (args); \
    }

/* Every open under the folder meets the disk first; what opens is marked. */
#define OPEN_ON_DISK(call) \
    if (under_folder (path) && meet_disk() != 0) \
        return -1; \
    return opened (call, path);

int open (const char* path, int flags, ...)
{
    OPEN_MODE (flags, mode)
    REAL (open, open_fn)
    OPEN_ON_DISK (real_open (path, flags, mode))
}

int open64 (const char* path, int flags, ...)
{
    OPEN_MODE (flags, mode)
    REAL (open64, open_fn)
    OPEN_ON_DISK (real_open64 (path, flags, mode))
}

int openat (int dir, const char* path, int flags, ...)
{
    OPEN_MODE (flags, mode)
    REAL (openat, openat_fn)
    OPEN_ON_DISK (real_openat (dir, path, flags, mode))
}

int openat64 (int dir, const char* path, int flags, ...)
{
    OPEN_MODE (flags, mode)
    REAL (openat64, openat_fn)
    OPEN_ON_DISK (real_openat64 (dir, path, flags, mode))
}

int close (int fd)
{
    REAL (close, close_fn)
    mark (fd, 0);
    return real_close (fd);
}

ssize_t read (int fd, void* buffer, size_t count)
{
    REAL (read, read_fn)
    if (marked (fd) && meet_disk() != 0)
        return -1;
    return real_read (fd, buffer, count);
}

ssize_t pread (int fd, void* buffer, size_t count, off_t offset)
{
    REAL (pread, pread_fn)
    if (marked (fd) && meet_disk() != 0)
        return -1;
    return real_pread (fd, buffer, count, offset);
}

ssize_t pread64 (int fd, void* buffer, size_t count, off64_t offset)
{
    REAL (pread64, pread64_fn)
    if (marked (fd) && meet_disk() != 0)
        return -1;
    return real_pread64 (fd, buffer, count, offset);
}

int fstat (int fd, struct stat* info)
{
    REAL (fstat, fstat_fn)
    if (marked (fd) && meet_disk() != 0)
        return -1;
    return real_fstat (fd, info);
}

int fstat64 (int fd, struct stat64* info)
{
    REAL (fstat64, fstat64_fn)
    if (marked (fd) && meet_disk() != 0)
        return -1;
    return real_fstat64 (fd, info);
}
