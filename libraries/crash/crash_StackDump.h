#pragma once

// Every thread's stack on request: a process that seems to hang is sent
// SIGQUIT, and it writes the stack of each of its threads to its standard
// error, then goes on. A test that ends a child outliving its time asks this
// first when no debugger is at hand, so that a hang says where it stands.

namespace crash
{
/** Installs the SIGQUIT handler that writes every thread's stack to
    standard error (once per process; later calls do nothing). The thread
    the signal reaches writes its own stack and asks each other thread in
    turn for its own, a second at most each; a thread that blocks the
    signal or does not run in that time is named as such. */
void installStackDumpOnQuitSignal();
} // namespace crash
