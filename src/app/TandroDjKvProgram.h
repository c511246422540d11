#pragma once

// The edition "Tandro DJ Kv" and its shipped build.

#include <quorvel/quorvel_QuorvelProgram.h>

class TandroDjKvProgram : public quorvel::QuorvelProgram
{
public:
    TandroDjKvProgram (const juce::String& name, const program::Version& version);
    juce::String getUpdateApplicationId() const override { return "TANDRO-DJ_KV"; }
};

class TandroDjKvReleaseProgram : public TandroDjKvProgram
{
public:
    TandroDjKvReleaseProgram();
};
