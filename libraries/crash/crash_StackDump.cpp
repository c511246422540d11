#include "crash_StackDump.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace crash
{
namespace stackdump
{
namespace
{
std::atomic<bool> stackDumpInstalled { false };
std::atomic<long> leader { 0 };    // the thread writing the whole dump, 0 when none does
std::atomic<long> answered { 0 };  // the last asked thread that wrote its stack

// Async-signal-safe output: no allocation, no stdio.
void writeText (const char* text) noexcept
{
    size_t left = std::strlen (text);
    while (left > 0)
    {
        const auto n = ::write (STDERR_FILENO, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= (size_t) n;
    }
}

void writeNumber (long value) noexcept
{
    char digits[24];
    int n = 0;
    do
    {
        digits[n++] = (char) ('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = 0;
    writeText (text);
}

long threadId() noexcept { return (long) ::syscall (SYS_gettid); }

// "thread <id> (<name>):" and the calling thread's stack.
void writeOwnStack() noexcept
{
    const long self = threadId();
    char path[64] = "/proc/self/task/";
    char name[64] {};
    {
        char number[24];
        int n = 0;
        long v = self;
        do
        {
            number[n++] = (char) ('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 23);
        size_t at = std::strlen (path);
        while (n > 0)
            path[at++] = number[--n];
        path[at] = 0;
        std::strcat (path, "/comm");
    }
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        const auto n = ::read (fd, name, sizeof (name) - 1);
        ::close (fd);
        if (n > 0 && name[n - 1] == '\n')
            name[n - 1] = 0;
    }
    writeText ("\nthread ");
    writeNumber (self);
    writeText (" (");
    writeText (name);
    writeText ("):\n");
    void* frames[64];
    const int count = ::backtrace (frames, 64);
    ::backtrace_symbols_fd (frames, count, STDERR_FILENO);
}

struct LinuxDirent
{
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

void askEveryOtherThread() noexcept
{
    const long self = threadId();
    const int fd = ::open ("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas (8) char entries[4096];
    for (;;)
    {
        const long n = ::syscall (SYS_getdents64, fd, entries, sizeof (entries));
        if (n <= 0)
            break;
        for (long at = 0; at < n;)
        {
            const auto* entry = reinterpret_cast<const LinuxDirent*> (entries + at);
            at += entry->length;
            long tid = 0;
            bool number = entry->name[0] != 0;
            for (const char* c = entry->name; *c != 0; ++c)
            {
                if (*c < '0' || *c > '9')
                    number = false;
                else
                    tid = tid * 10 + (*c - '0');
            }
            if (! number || tid == self)
                continue;
            answered.store (0);
            if (::syscall (SYS_tgkill, (long) ::getpid(), tid, SIGQUIT) != 0)
                continue;
            bool wrote = false;
            for (int i = 0; i < 1000 && ! wrote; ++i)
            {
                wrote = answered.load() == tid;
                if (! wrote)
                {
                    const timespec pause { 0, 1000000 };
                    ::nanosleep (&pause, nullptr);
                }
            }
            if (! wrote)
            {
                writeText ("\nthread ");
                writeNumber (tid);
                writeText (" did not write its stack within 1 s (it blocks the signal or does not run)\n");
            }
        }
    }
    ::close (fd);
}

void onQuitSignal (int) noexcept
{
    const int savedErrno = errno;
    const long self = threadId();
    long none = 0;
    if (leader.compare_exchange_strong (none, self))
    {
        writeText ("\n==== every thread's stack (SIGQUIT) of process ");
        writeNumber ((long) ::getpid());
        writeText (" ====\n");
        writeOwnStack();
        askEveryOtherThread();
        writeText ("\n==== end of the stacks ====\n");
        leader.store (0);
    }
    else if (none != self)
    {
        writeOwnStack();
        answered.store (self);
    }
    errno = savedErrno;
}
} // namespace
} // namespace stackdump

void installStackDumpOnQuitSignal()
{
    using namespace stackdump;
    if (stackDumpInstalled.exchange (true))
        return;
    // The first backtrace loads the unwinder library: done here, so that the
    // handler loads none.
    void* frames[4];
    (void) ::backtrace (frames, 4);
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    ::sigaction (SIGQUIT, &action, nullptr);
}
} // namespace crash
