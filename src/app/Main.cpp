// The program's entry: one program object on the stack, run with the
// process's arguments; its result is the exit code.

#include "TandroDjKvProgram.h"

#include <program/program_Application.h>

namespace
{
// SIGTERM and SIGINT are caught before any library's start-up code runs
// (the libraries take a good part of the start): an early signal quits the
// program the ordinary way once it runs, instead of killing it.
void catchQuitSignalsFirst (int, char**, char**)
{
    program::Program::Application::catchQuitSignals();
}

[[gnu::section (".preinit_array"), gnu::used]] void (*const earlySignalSetUp) (int, char**, char**) = &catchQuitSignalsFirst;
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 0; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    TandroDjKvReleaseProgram program;
    return program.run (arguments);
}
