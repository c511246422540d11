#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tandro::test
{
namespace
{
// waitpid without blocking until the deadline; -1 when it passed first.
int waitUntil (pid_t child, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;)
    {
        const pid_t gone = ::waitpid (child, &status, WNOHANG);
        if (gone == child)
            return 0;
        if (gone < 0 && errno != EINTR)
            return -2;
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

bool writeStacksWithGdb (pid_t process)
{
    std::string gdb = "gdb";
    char batch[] = "-batch", nx[] = "-nx", p[] = "-p", ex1[] = "-ex", ex2[] = "-ex";
    char pagination[] = "set pagination off", all[] = "thread apply all bt";
    std::string pid = std::to_string (process);
    char* argv[] = { gdb.data(), batch, nx, p, pid.data(), ex1, pagination, ex2, all, nullptr };
    std::fflush (stdout);
    pid_t debugger = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int error = ::posix_spawnp (&debugger, "gdb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    if (error != 0)
        return false;
    // A debugger that cannot attach (a process in the kernel's uninterruptible
    // sleep) is not waited for long.
    int status = 0;
    if (waitUntil (debugger, std::chrono::steady_clock::now() + std::chrono::seconds (60), status) == -1)
    {
        ::kill (debugger, SIGKILL);
        ::waitpid (debugger, &status, 0);
        std::printf ("gdb did not end within 60 s\n");
        return false;
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

bool writeStacksOf (pid_t process)
{
    std::printf ("==== the stacks of process %d (gdb) ====\n", (int) process);
    std::fflush (stdout);
    if (writeStacksWithGdb (process))
        return true;
    // The process's own handler writes them to its standard error, which a
    // test's child shares with the test.
    std::printf ("no stacks from gdb: process %d is asked for them by SIGQUIT\n", (int) process);
    std::fflush (stdout);
    if (::kill (process, SIGQUIT) != 0)
        return false;
    // Each thread has a second to answer; the writing is given a few.
    std::this_thread::sleep_for (std::chrono::seconds (5));
    return true;
}

int waitForChild (pid_t child, std::chrono::seconds limit, const char* what)
{
    int status = 0;
    const int outcome = waitUntil (child, std::chrono::steady_clock::now() + limit, status);
    if (outcome == 0)
        return status;
    if (outcome == -2)
        return -1;
    std::printf ("%s (process %d) still runs after %d s: its threads' stacks follow, then it is ended\n", what, (int) child,
                 (int) limit.count());
    std::fflush (stdout);
    writeStacksOf (child);
    ::kill (child, SIGKILL);
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}
} // namespace tandro::test
