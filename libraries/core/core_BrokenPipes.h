#pragma once

// A write to a pipe or socket whose other end has gone raises SIGPIPE, which
// ends the process unless the signal is caught: a remote client that hangs
// up, a parent that stopped reading a child's output, an X server that
// dropped the connection, a reader of the standard output that went. Every
// program of ours catches it first thing, so that such a write fails with
// EPIPE and the writer says so or gives up, as it does on any failed write.
//
// A handler that does nothing, not SIG_IGN: an ignored signal stays ignored
// across exec, and the programs that ours start (a browser, a file manager,
// a reader of media files) would inherit it; a caught one is reset to the
// default there.
//
// Header-only and free of the framework, for the plain tools too.

#include <signal.h>

namespace core
{
extern "C" inline void onBrokenPipe (int) {}

/** Installs the handler for the whole process: call it in main() (or
    earlier), before any thread of the program's own starts. */
inline void catchBrokenPipes() noexcept
{
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGPIPE, &action, nullptr);
}
}
