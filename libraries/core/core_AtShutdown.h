#pragma once

namespace core
{
/** Runs the function when the framework deletes its shut-down objects
    (juce::DeletedAtShutdown::deleteAll, at the end of a program or of a test
    program's main), in reverse order of the calls, like those objects.
    For process-wide objects made on first use: the program deletes them at
    its own shut-down, before this runs, and a process that never does still
    leaves none behind. The function must cope with being called when its
    object is already gone. Any thread. */
void callAtShutdown (void (*function)());
} // namespace core
