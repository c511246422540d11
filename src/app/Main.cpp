// The program's entry: one program object on the stack, run with the
// process's arguments; its result is the exit code.

#include "TandroDjKvProgram.h"

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 0; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    TandroDjKvReleaseProgram program;
    return program.run (arguments);
}
