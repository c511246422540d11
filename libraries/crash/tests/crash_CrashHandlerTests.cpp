// The crash handler is tried in child processes: each re-runs this test
// program with only the child case selected and the crash to make named in
// the environment.

#include <crash/crash_CrashHandler.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Crashes in the way the environment asks; does nothing in a normal run.
[[noreturn]] void crashNow (const char* how)
{
    if (juce::String (how) == "abort")
        std::abort();
    if (juce::String (how) == "overflow")
    {
        // Runs out of stack: only a handler on its own stack still runs.
        // The recursion never ends on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
        struct Recurse
        {
            static int down (int depth)
            {
                volatile int level = depth;
                volatile char pad[4096];
                pad[0] = (char) level;
                return down (depth + 1) + pad[0];
            }
        };
#pragma GCC diagnostic pop
        Recurse::down (0);
    }
    // A store into a page that may not be written: a real fault, and not one
    // the sanitizers of a checked build would report before it happens.
    auto* locked = static_cast<volatile int*> (::mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    *locked = 1;
    std::abort();
}

struct ChildResult
{
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
};

ChildResult runChild (const juce::String& mode, const juce::String& how, const juce::File& folder, int crashes = 1)
{
    char self[4096] {};
    const auto n = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (n <= 0)
        return {};
    self[n] = 0;

    // In a checked build the address sanitizer leaves these signals to the
    // handler under test (the options mean nothing to other builds).
    juce::String sanitizerOptions ("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
                                   ":allow_user_segv_handler=1");
    juce::StringArray environment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);
        if (entry.startsWith ("ASAN_OPTIONS="))
            sanitizerOptions = entry.fromFirstOccurrenceOf ("=", false, false) + ":" + sanitizerOptions;
        else
            environment.add (entry);
    }
    environment.add ("ASAN_OPTIONS=" + sanitizerOptions);
    environment.add ("TANDRO_CRASH_CHILD=" + mode);
    environment.add ("TANDRO_CRASH_HOW=" + how);
    environment.add ("TANDRO_CRASH_FOLDER=" + folder.getFullPathName());
    environment.add ("TANDRO_CRASH_COUNT=" + juce::String (crashes));
    std::vector<std::string> envText;
    for (const auto& e : environment)
        envText.push_back (e.toStdString());
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string filter = "--gtest_filter=CrashChild.Run";
    char* argv[] = { self, filter.data(), nullptr };
    pid_t pid = 0;
    if (::posix_spawn (&pid, self, nullptr, nullptr, argv, envp.data()) != 0)
        return {};
    int status = 0;
    ::waitpid (pid, &status, 0);
    ChildResult result;
    result.signalled = WIFSIGNALED (status);
    result.signal = result.signalled ? WTERMSIG (status) : 0;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}

juce::Array<juce::File> reportsIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*.dmp");
}
}

// The child side: "release" installs only the handler, "beta" also the report
// writer; with a count of 2 a second thread crashes at the same moment.
TEST (CrashChild, Run)
{
    const char* mode = std::getenv ("TANDRO_CRASH_CHILD");
    if (mode == nullptr)
        GTEST_SKIP() << "runs only as a child process";
    const char* how = std::getenv ("TANDRO_CRASH_HOW");
    crash::installExceptionFilter();
    if (juce::String (mode) == "beta")
        crash::Dumper::instance (std::getenv ("TANDRO_CRASH_FOLDER"));
    crashNow (how != nullptr ? how : "segv");
}

TEST (CrashHandler, AReleaseCrashEndsByItsSignalWithoutAReport)
{
    const struct { const char* how; int signal; } cases[] = {
        { "segv", SIGSEGV }, { "abort", SIGABRT }, { "overflow", SIGSEGV },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tandro::test::TempFolder folder;
        const auto result = runChild ("release", c.how, folder.getFile());
        EXPECT_TRUE (result.signalled);
        EXPECT_EQ (result.signal, c.signal);
        EXPECT_TRUE (reportsIn (folder.getFile()).isEmpty());
    }
}

TEST (CrashHandler, ABetaCrashWritesOneReportAndStillEndsByItsSignal)
{
    const struct { const char* how; int signal; const char* name; } cases[] = {
        { "segv", SIGSEGV, "SIGSEGV" }, { "abort", SIGABRT, "SIGABRT" }, { "overflow", SIGSEGV, "SIGSEGV" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tandro::test::TempFolder folder;
        const auto result = runChild ("beta", c.how, folder.getFile());
        EXPECT_TRUE (result.signalled);
        EXPECT_EQ (result.signal, c.signal);

        const auto reports = reportsIn (folder.getFile());
        ASSERT_EQ (reports.size(), 1);
        // "<program>.<seconds>.dmp"
        const auto name = reports[0].getFileName();
        EXPECT_TRUE (name.startsWith ("crash_tests.")) << name;
        EXPECT_TRUE (name.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")) << name;
        const auto text = reports[0].loadFileAsString();
        EXPECT_TRUE (text.startsWith ("signal " + juce::String (c.signal) + " (" + c.name + ")")) << text;
        EXPECT_TRUE (text.contains ("\naddress 0x")) << text;
        EXPECT_TRUE (text.contains ("\nbacktrace:\n")) << text;
    }
}

TEST (CrashHandler, TwoCrashesInOneSecondWriteTwoReports)
{
    tandro::test::TempFolder folder;
    for (int i = 0; i < 2; ++i)
    {
        const auto result = runChild ("beta", "segv", folder.getFile());
        EXPECT_TRUE (result.signalled);
    }
    EXPECT_EQ (reportsIn (folder.getFile()).size(), 2);
}

TEST (CrashHandler, AReportNeverReplacesAnother)
{
    tandro::test::TempFolder folder;
    const auto prefix = folder.getFile().getFullPathName() + "/";
    const juce::String expected[] = { "prog.1700000000.dmp", "prog.1700000000 (2).dmp", "prog.1700000000 (3).dmp" };

    // An older file of that name keeps its bytes.
    folder.getChildFile (expected[0]).replaceWithText ("older report");
    char path[4096];
    for (int i = 1; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const int fd = crash::ReportWriter::createReportFile (prefix.toRawUTF8(), "prog", 1700000000L, path, (int) sizeof (path));
        ASSERT_GE (fd, 0);
        crash::CrashInfo info;
        info.signalNumber = SIGSEGV;
        crash::ReportWriter::writeReport (fd, info);
        ::close (fd);
        EXPECT_EQ (juce::File (path).getFileName(), expected[i]);
    }
    EXPECT_EQ (folder.getChildFile (expected[0]).loadFileAsString(), "older report");

    // A folder that does not exist gives no file and no crash.
    EXPECT_LT (crash::ReportWriter::createReportFile ("/nonexistent-folder/", "prog", 1L, path, (int) sizeof (path)), 0);
    // A path that does not fit is refused.
    EXPECT_LT (crash::ReportWriter::createReportFile (prefix.toRawUTF8(), "prog", 1L, path, 8), 0);
}

TEST (CrashHandler, TheChainRunsEveryHandlerAndAnswersWithTheLast)
{
    struct Recording final : crash::CrashHandler
    {
        bool answer;
        int* calls;
        Recording (bool a, int* c) : answer (a), calls (c) {}
        bool handle (int, const crash::CrashInfo&) override { ++*calls; return answer; }
    };
    int calls = 0;
    Recording first (false, &calls), second (true, &calls);
    crash::appendHandler (first);
    crash::appendHandler (second);
    crash::appendHandler (first);   // already there: not twice
    EXPECT_TRUE (crash::runChain (1, {}));
    EXPECT_EQ (calls, 2);
    crash::removeHandler (second);
    EXPECT_FALSE (crash::runChain (1, {}));
    crash::removeHandler (first);
    EXPECT_TRUE (crash::runChain (1, {}));
    EXPECT_EQ (calls, 3);
}
