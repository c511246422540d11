#include "TandroDjKvProgram.h"

TandroDjKvProgram::TandroDjKvProgram (const juce::String& name, const program::Version& version)
    : QuorvelProgram (name, version, juce::URL ("https://www.quorvel.example/tandro-dj-kv"), juce::URL())
{
}

TandroDjKvReleaseProgram::TandroDjKvReleaseProgram()
    : TandroDjKvProgram ("Tandro DJ Kv", program::Version (2, 3, 0, "Release"))
{
}
