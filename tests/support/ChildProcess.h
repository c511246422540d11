#pragma once

// The end of a child process that a test started: waited for within a
// bound, and one that outlives it first writes every thread's stack into the
// test's output, then is ended, so that a hang says where it stands.

#include <chrono>

#include <sys/types.h>

namespace tandro::test
{
/** Waits for the child to end, at most limit; its wait status, as waitpid
    gives it. A child still running then has its threads' stacks written to
    standard output (by gdb where it is installed, else by the child's own
    SIGQUIT handler, crash::installStackDumpOnQuitSignal, which every test
    program has) and is killed: its status then says SIGKILL. what names it
    in the lines written. */
int waitForChild (pid_t child, std::chrono::seconds limit, const char* what);

/** Writes every thread's stack of a running process to standard output, as
    above; false when neither gdb nor the signal could be used. */
bool writeStacksOf (pid_t process);
} // namespace tandro::test
