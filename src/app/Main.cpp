// The program's entry: one program object on the stack, run with the
// process's arguments; its result is the exit code.

#include <quorvel/quorvel_TandroDjKvProgram.h>

#include <program/program_Application.h>
#include <quorvel/quorvel_StartupSteps.h>

#include <core/core_BrokenPipes.h>

#include <cstdlib>
#include <memory>

namespace
{
// SIGTERM and SIGINT are caught before any library's start-up code runs
// (the libraries take a good part of the start): an early signal quits the
// program the ordinary way once it runs, instead of killing it. SIGPIPE too:
// a log line written to an output whose reader has gone (a launcher that
// closed it) fails there instead of ending the program.
void catchQuitSignalsFirst (int, char**, char**)
{
    core::catchBrokenPipes();
    program::Program::Application::catchQuitSignals();
}

[[gnu::section (".preinit_array"), gnu::used]] void (*const earlySignalSetUp) (int, char**, char**) = &catchQuitSignalsFirst;
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 0; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // TANDRO_TRACE_FILE names a file that receives every trace record,
    // the steps of start-up and shut-down included.
    std::unique_ptr<quorvel::FileTrace> traceFile;
    if (const char* path = std::getenv ("TANDRO_TRACE_FILE"); path != nullptr && *path != 0)
    {
        traceFile = std::make_unique<quorvel::FileTrace> (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        trace::Traces::getInstance().addSink (traceFile.get());
    }

    int result = 0;
    {
        TandroDjKvReleaseProgram program;
        result = program.run (arguments);
    }
    if (traceFile != nullptr)
        trace::Traces::getInstance().removeSink (traceFile.get());
    return result;
}
