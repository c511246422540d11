#include "crash_CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace crash
{
namespace
{
constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
constexpr size_t alternateStackSize = 256 * 1024;

std::atomic<bool> installed { false };
std::atomic_flag writing = ATOMIC_FLAG_INIT;

//==============================================================================
// Async-signal-safe text helpers: no allocation, no locale, no stdio.
size_t textLength (const char* text) noexcept
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Appends text to out (size bytes in all); false when it does not fit.
bool append (char* out, int size, int& used, const char* text) noexcept
{
    for (size_t i = 0; text[i] != 0; ++i)
    {
        if (used + 1 >= size)
            return false;
        out[used++] = text[i];
    }
    out[used] = 0;
    return true;
}

void formatDecimal (long value, char* out) noexcept
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0UL - (unsigned long) value : (unsigned long) value;
    do
    {
        digits[n++] = (char) ('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int k = 0;
    if (negative)
        out[k++] = '-';
    while (n > 0)
        out[k++] = digits[--n];
    out[k] = 0;
}

void formatHex (unsigned long value, char* out) noexcept
{
    static const char hex[] = "0123456789abcdef";
    char digits[20];
    int n = 0;
    do
    {
        digits[n++] = hex[value & 15];
        value >>= 4;
    } while (value != 0);
    int k = 0;
    out[k++] = '0';
    out[k++] = 'x';
    while (n > 0)
        out[k++] = digits[--n];
    out[k] = 0;
}

void writeText (int fd, const char* text) noexcept
{
    size_t left = textLength (text);
    while (left > 0)
    {
        const auto written = ::write (fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= (size_t) written;
    }
}

const char* signalName (int number) noexcept
{
    switch (number)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS:  return "SIGBUS";
        case SIGFPE:  return "SIGFPE";
        case SIGILL:  return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default:      return "signal";
    }
}

//==============================================================================
void giveThreadAlternateStack()
{
    stack_t current {};
    if (::sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_sp != nullptr)
        return;
    // Kept for the life of the thread (the main thread: the process).
    auto* memory = new char[alternateStackSize];
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = alternateStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack (&stack, nullptr) != 0)
        delete[] memory;
}

void fatalSignalHandler (int number, siginfo_t* info, void*)
{
    CrashInfo crash;
    crash.signalNumber = number;
    crash.faultAddress = info != nullptr ? info->si_addr : nullptr;
    runChain (1, crash);

    // Execution cannot go on after a fatal signal, whatever the chain said:
    // the system's handling follows. The signal stays blocked until the
    // handler returns, then ends the process with its default action.
    struct sigaction restore {};
    restore.sa_handler = SIG_DFL;
    ::sigemptyset (&restore.sa_mask);
    ::sigaction (number, &restore, nullptr);
    ::raise (number);
}

ReportWriter*& processWriter() noexcept
{
    static ReportWriter* writer = nullptr;
    return writer;
}

struct DumperHolder
{
    std::unique_ptr<ReportWriter> writer;
};

DumperHolder& dumperHolder()
{
    // Destroyed at exit: the writer then leaves the chain.
    static DumperHolder holder;
    return holder;
}
} // namespace

//==============================================================================
DefaultHandler& DefaultHandler::head() noexcept
{
    static DefaultHandler handler;
    return handler;
}

void appendHandler (CrashHandler& handler) noexcept
{
    CrashHandler* last = &DefaultHandler::head();
    while (last->next != nullptr)
    {
        if (last == &handler)
            return;
        last = last->next;
    }
    if (last != &handler)
        last->next = &handler;
}

void removeHandler (CrashHandler& handler) noexcept
{
    for (CrashHandler* h = &DefaultHandler::head(); h != nullptr; h = h->next)
        if (h->next == &handler)
        {
            h->next = handler.next;
            handler.next = nullptr;
            return;
        }
}

bool runChain (int kind, const CrashInfo& info) noexcept
{
    bool answer = true;
    for (CrashHandler* h = &DefaultHandler::head(); h != nullptr; h = h->next)
        answer = h->handle (kind, info);
    return answer;
}

void installExceptionFilter()
{
    giveThreadAlternateStack();
    if (installed.exchange (true))
        return;

    struct sigaction action {};
    action.sa_sigaction = &fatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset (&action.sa_mask);
    for (const int number : fatalSignals)
        ::sigaction (number, &action, nullptr);
}

//==============================================================================
ReportWriter::ReportWriter (const char* folder)
{
    int used = 0;
    if (folder != nullptr && folder[0] != 0)
    {
        append (dumpFolder, (int) sizeof (dumpFolder), used, folder);
        if (dumpFolder[used - 1] != '/')
            append (dumpFolder, (int) sizeof (dumpFolder), used, "/");
    }

    // The program file's folder and name, read now: the handler needs them.
    char path[maxPath] {};
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (length > 0)
    {
        path[length] = 0;
        const char* slash = std::strrchr (path, '/');
        const char* name = slash != nullptr ? slash + 1 : path;
        int n = 0;
        append (executableName, (int) sizeof (executableName), n, name);
        const auto folderLength = (size_t) (name - path);
        if (folderLength < sizeof (executableFolder))
        {
            std::memcpy (executableFolder, path, folderLength);
            executableFolder[folderLength] = 0;
        }
    }
    if (executableName[0] == 0)
    {
        int n = 0;
        append (executableName, (int) sizeof (executableName), n, "program");
    }

    // The first backtrace loads the unwinder library: done here, so that the
    // handler loads none.
    void* frames[4];
    (void) ::backtrace (frames, 4);

    processWriter() = this;
    appendHandler (*this);
}

ReportWriter::~ReportWriter()
{
    removeHandler (*this);
    if (processWriter() == this)
        processWriter() = nullptr;
}

int ReportWriter::createReportFile (const char* folder, const char* name, long seconds, char* pathOut, int pathSize) noexcept
{
    char secondsText[24];
    formatDecimal (seconds, secondsText);

    // A report never replaces another: the file is created exclusively, and
    // a name taken in the same second gets " (2)", " (3)" ...
    for (long copy = 1; copy <= 1000; ++copy)
    {
        int used = 0;
        pathOut[0] = 0;
        bool fits = append (pathOut, pathSize, used, folder) && append (pathOut, pathSize, used, name)
                    && append (pathOut, pathSize, used, ".") && append (pathOut, pathSize, used, secondsText);
        if (fits && copy > 1)
        {
            char copyText[24];
            formatDecimal (copy, copyText);
            fits = append (pathOut, pathSize, used, " (") && append (pathOut, pathSize, used, copyText)
                   && append (pathOut, pathSize, used, ")");
        }
        fits = fits && append (pathOut, pathSize, used, ".dmp");
        if (! fits)
            return -1;

        const int fd = ::open (pathOut, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void ReportWriter::writeReport (int fd, const CrashInfo& info) noexcept
{
    char number[24], address[24];
    formatDecimal (info.signalNumber, number);
    formatHex ((unsigned long) info.faultAddress, address);

    writeText (fd, "signal ");
    writeText (fd, number);
    writeText (fd, " (");
    writeText (fd, signalName (info.signalNumber));
    writeText (fd, ")\naddress ");
    writeText (fd, address);
    writeText (fd, "\nbacktrace:\n");

    void* frames[64];
    const int count = ::backtrace (frames, 64);
    ::backtrace_symbols_fd (frames, count, fd);
}

bool ReportWriter::handle (int, const CrashInfo& info)
{
    if (processWriter() == nullptr)
        return false;

    // One report at a time: a second crashing thread waits for the first.
    while (writing.test_and_set (std::memory_order_acquire))
    {
        const timespec pause { 0, 1000000 };
        ::nanosleep (&pause, nullptr);
    }

    const char* folder = dumpFolder[0] != 0 ? dumpFolder : executableFolder;
    const long seconds = (long) (int) ::time (nullptr);   // the low 32 bits, signed
    const int fd = createReportFile (folder, executableName, seconds, dumpPath, (int) sizeof (dumpPath));
    if (fd >= 0)
    {
        writeReport (fd, info);
        ::close (fd);
    }

    writing.clear (std::memory_order_release);
    return true;
}

//==============================================================================
void Dumper::instance (const char* folder)
{
    auto& holder = dumperHolder();
    if (holder.writer == nullptr)
        holder.writer = std::make_unique<ReportWriter> (folder);
}

bool Dumper::exists() noexcept
{
    return processWriter() != nullptr;
}
} // namespace crash
