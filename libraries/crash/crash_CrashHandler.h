#pragma once

// The crash handler chain. The fatal-signal handler runs every handler of the
// chain, starting at the default handler, then restores the signal's default
// disposition and raises it again: the system's own crash handling follows
// in every case. Handlers run inside a signal handler: they may use
// async-signal-safe calls only.

#include <csignal>
#include <ctime>

namespace crash
{
/** What a handler is told of the crash. */
struct CrashInfo
{
    int signalNumber = 0;
    const void* faultAddress = nullptr;
};

class CrashHandler
{
public:
    virtual ~CrashHandler() = default;
    /** True lets the system go on with its handling. */
    virtual bool handle (int kind, const CrashInfo& info) = 0;

    /** The following handler (not owned), null at construction. */
    CrashHandler* next = nullptr;
};

/** The head of the chain: leaves the crash to the system. */
class DefaultHandler final : public CrashHandler
{
public:
    bool handle (int, const CrashInfo&) override { return true; }
    static DefaultHandler& head() noexcept;
};

/** Appends to / removes from the chain (main thread, outside a crash). */
void appendHandler (CrashHandler& handler) noexcept;
void removeHandler (CrashHandler& handler) noexcept;

/** Runs the chain: every handler, the last one's answer. */
bool runChain (int kind, const CrashInfo& info) noexcept;

/** Installs the fatal-signal handler on an alternate stack of the calling
    thread (once per process; later calls only give the calling thread its
    own alternate stack). */
void installExceptionFilter();

/** Writes crash reports into a folder. */
class ReportWriter final : public CrashHandler
{
public:
    /** folder: where the reports go (the program's folder when empty). */
    explicit ReportWriter (const char* folder);
    ~ReportWriter() override;

    bool handle (int kind, const CrashInfo& info) override;

    /** Creates the report file of that second exclusively: "<folder><name>.<seconds>.dmp",
        or with " (2)", " (3)" ... before ".dmp" when taken. -1 when none can be
        created. Async-signal-safe. */
    static int createReportFile (const char* folder, const char* name, long seconds, char* pathOut, int pathSize) noexcept;

    /** Writes the report of the crash to the open file. Async-signal-safe. */
    static void writeReport (int fd, const CrashInfo& info) noexcept;

private:
    static constexpr int maxPath = 4096;
    char dumpFolder[maxPath] {};
    char executableFolder[maxPath] {};
    char executableName[256] {};
    char dumpPath[maxPath] {};
};

/** The process's report writer, made by the first call with its folder;
    later calls do nothing. It leaves the chain at process exit. */
class Dumper
{
public:
    static void instance (const char* folder);
    /** Whether the writer exists. */
    static bool exists() noexcept;
};
} // namespace crash
