#pragma once

// The session's control vocabulary: the ten modifier channels that mappings
// use as modifiers (nine shift logics and a shift selector), the two commands
// that switch the active deck, and the recorder's control target.

#include <druvo/base/druvo_RecorderStatus.h>

#include <control/control_Controlled.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace control { class ControlCenter; }

namespace druvo
{
namespace SessionCommandIds
{
enum : juce::CommandID
{
    activateNextPlayer = 0x20001,
    activatePreviousPlayer = 0x20002
};
}

/** Channels 1 to 9 "ShiftLogic1" to "ShiftLogic9" (logic, one bit each) and
    10 "ShiftSelector" (modifier, three bits): the 12-bit modifier word. */
void declareSessionModifierChannels (control::ControlCenter& centre);

/** Fills the description of one of the two session commands; other ids leave
    it untouched and answer false. */
bool describeSessionCommand (juce::CommandID id, juce::ApplicationCommandInfo& info);

/** A recorder that never records: what the session reads while no recorder
    is given to it. It keeps its listeners (once each) and tells them when
    setState is called, and remembers which channels take their external
    input. */
class InertRecorder : public RecorderStatus
{
public:
    bool isWaitingForAutoStart() const override { return armed; }
    bool isRecording() const override { return recording; }
    void addRecorderListener (RecorderListener* listener) override;
    void removeRecorderListener (RecorderListener* listener) override;
    void setChannelSwitch (bool external, const juce::String& channelName) override;
    int getNumListeners() const noexcept { return (int) listeners.size(); }
    /** What setChannelSwitch last said of the channel (1 to 4). */
    bool isChannelExternal (int channel) const noexcept { return channel >= 1 && channel <= 4 && external[(size_t) (channel - 1)]; }

    /** Changes the two flags and tells the listeners. */
    void setState (bool isArmedNow, bool isRecordingNow);

private:
    bool armed = false, recording = false;
    std::vector<RecorderListener*> listeners;
    std::array<bool, 4> external {};
};

/** The recorder as a control target (family Recorder, index 1): "Record"
    (1, logic) starts and stops recording and shows whether it records;
    "RecordState" (2, integer, output) is 2 while armed, else 1 while
    recording, else 0. */
class RecorderControllable : public control::Controlled, public RecorderListener
{
public:
    /** switchRecording starts (true) or stops (false) the recording; the
        default is the program's audio interface. */
    explicit RecorderControllable (RecorderStatus& recorder, std::function<void (bool)> switchRecording = {});
    ~RecorderControllable() override;

    void setRecording (bool shouldRecord);
    bool isRecording() const;
    int getRecordState() const;

    /** Broadcasts both controls' states (the recorder's state is not read). */
    void recorderStateChanged (RecorderState state) override;

    RecorderStatus& getRecorder() const noexcept { return recorder; }

private:
    RecorderStatus& recorder;
    std::function<void (bool)> switchRecording;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderControllable)
};
}
