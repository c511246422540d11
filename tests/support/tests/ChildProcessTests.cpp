// A child that outlives its time says where it stands before it is ended.

#include "ChildProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The child: a worker thread named "hung-worker" and the main thread, both
// waiting for ever.
TEST (HangingChild, WaitsForEver)
{
    if (std::getenv ("TANDRO_HANGING_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a child process";
    std::thread worker ([] {
        ::pthread_setname_np (::pthread_self(), "hung-worker");
        for (;;)
            ::pause();
    });
    for (;;)
        ::pause();
}

// The child started with its standard output and error in the file.
pid_t startHangingChild (const juce::File& output)
{
    char self[4096] {};
    const auto n = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (n <= 0)
        return -1;
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        envText.emplace_back (*e);
    envText.emplace_back ("TANDRO_HANGING_CHILD=1");
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    std::string filter = "--gtest_filter=HangingChild.WaitsForEver";
    char* argv[] = { self, filter.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (::posix_spawn (&pid, self, &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

// Standard output goes to the file while the object lives.
struct StdoutInto
{
    explicit StdoutInto (const juce::File& file)
    {
        std::fflush (stdout);
        saved = ::dup (STDOUT_FILENO);
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2 (fd, STDOUT_FILENO);
        ::close (fd);
    }
    ~StdoutInto()
    {
        std::fflush (stdout);
        ::dup2 (saved, STDOUT_FILENO);
        ::close (saved);
    }
    int saved = -1;
};

bool gdbIsInstalled() { return std::system ("command -v gdb >/dev/null 2>&1") == 0; }
} // namespace

TEST (ChildProcess, AChildThatOutlivesItsTimeWritesEveryThreadsStackAndIsEnded)
{
    const struct
    {
        const char* how;
        const char* path;  // the PATH that the stacks are written under
        const char* says;  // what only that way writes
    } cases[] = {
        { "by gdb", nullptr, "Thread 1 " },
        { "by its own handler (no gdb)", "/nonexistent", "every thread's stack (SIGQUIT)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        if (c.path == nullptr && ! gdbIsInstalled())
        {
            ADD_FAILURE() << "gdb is not installed (scripts/install-deps installs it)";
            continue;
        }
        tandro::test::TempFolder folder;
        const auto output = folder.getFile().getChildFile ("output.txt");
        const pid_t child = startHangingChild (output);
        ASSERT_GT (child, 0);
        // The child is up (its worker named) before the bound passes.
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return output.loadFileAsString().contains ("HangingChild.WaitsForEver"); }));
        const char* oldPath = std::getenv ("PATH");
        const std::string keptPath = oldPath != nullptr ? oldPath : "";
        if (c.path != nullptr)
            ::setenv ("PATH", c.path, 1);
        int status = 0;
        {
            StdoutInto into (output);
            status = tandro::test::waitForChild (child, std::chrono::seconds (1), "the hanging child");
        }
        ::setenv ("PATH", keptPath.c_str(), 1);

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << status;
        const auto text = output.loadFileAsString();
        EXPECT_TRUE (text.contains ("the hanging child (process " + juce::String (child) + ") still runs after 1 s")) << text;
        EXPECT_TRUE (text.contains (c.says)) << text;
        EXPECT_TRUE (text.contains ("hung-worker")) << text;
    }
}

TEST (ChildProcess, AChildThatEndsInTimeGivesItsStatusAndNoStacks)
{
    tandro::test::TempFolder folder;
    const auto output = folder.getFile().getChildFile ("output.txt");
    pid_t child = -1;
    char sh[] = "sh", dashC[] = "-c", script[] = "exit 3";
    char* argv[] = { sh, dashC, script, nullptr };
    ASSERT_EQ (::posix_spawnp (&child, "sh", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    {
        StdoutInto into (output);
        status = tandro::test::waitForChild (child, std::chrono::seconds (120), "the shell");
    }
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 3);
    EXPECT_EQ (output.loadFileAsString(), "");
}
