#pragma once

// The recorder as the rest of the program sees it: its state, its listeners
// and what the mixer tells it. The recorder itself (recorder/druvo_Recorder.h)
// and the inert stand-in of sessions without one (panels/) implement it.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace druvo
{
/** What every recorder notification says. */
struct RecorderState
{
    bool recording = false;          // the back end runs and is not paused
    int32_t inputs = 0;              // the input bits in force: 1 A, 2 B, 4 master, 8 C, 16 D, 32 aux
    bool waitingForAutoStart = false;
};

/** Told on the message thread when the recorder's state changes. */
class RecorderListener
{
public:
    virtual ~RecorderListener() = default;
    virtual void recorderStateChanged (RecorderState state) = 0;
};

class RecorderStatus
{
public:
    virtual ~RecorderStatus() = default;
    virtual bool isWaitingForAutoStart() const = 0;
    virtual bool isRecording() const = 0;
    /** A listener already subscribed is not added again (the program's
        recorder tells a new one its present state at once). */
    virtual void addRecorderListener (RecorderListener* listener) = 0;
    virtual void removeRecorderListener (RecorderListener* listener) = 0;
    /** Whether the mixer channel "A", "B", "C" or "D" now plays its external
        input (true) or its deck or sampler; other names are ignored. */
    virtual void setChannelSwitch (bool external, const juce::String& channelName) = 0;
};
} // namespace druvo
