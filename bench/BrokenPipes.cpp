// Linked into every benchmark program, whose main() is Google Benchmark's:
// SIGPIPE is caught before it runs, so that a report written to a pipe whose
// reader has gone fails there instead of ending the program.

#include <core/core_BrokenPipes.h>

namespace
{
[[maybe_unused]] const bool brokenPipesCaught = (core::catchBrokenPipes(), true);
}
