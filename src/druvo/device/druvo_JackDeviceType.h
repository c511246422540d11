#pragma once

// The JACK device type of the program: the framework's JACK type behind a
// question to the server first. A scan asks the server whether it runs (a
// client "TandroDeck-probe" opened with JackNoStartServer and closed again,
// libjack's own error lines kept quiet); only a server that answers is
// scanned through the framework's type, which opens a client of its own for
// the list. Without a server the type lists no device and opens none. An
// answer that the server runs or does not serves every scan within two
// seconds (a refusal is asked again at the next scan): a start without a
// sound server asks it once instead of at every scan, and a watch that polls
// a lost server every second or two costs one failed connection a poll. The
// server is the one the environment names (JACK_DEFAULT_SERVER, else
// "default"), as for every client of the process.
//
// libjack waits for a server's answer without a bound: a server that hangs
// (stopped, or stuck behind a client it waits for) held the program's start
// before its window for good. The question is put on a thread of its own and
// waited for at most answerWaitMs from when it was put; one still open then
// is taken as silent, and it goes on by itself: until it ends, every ask
// takes it as its own (no second client queues up behind a hung server) and
// waits only for what is left of its time. Its answer, when it comes, is
// the next ask's. During the program's start (from the type's making to
// endStart) the server is waited for once: a question put within the first
// one's time ends with it, so a server that answers and hangs again holds
// the start no longer than one that hangs throughout. Message
// thread only (the question's thread shares only its own state).
//
// The server can hang after it answered, too: every call of the framework's
// type and device that waits for the server (the scan's client, the device's
// client open, its activation, its deactivation, its client's close) is made
// on a thread of its own and waited for at most answerWaitMs. One that has
// not ended then is said ("... does not answer within 3.0 s (the device's
// open)."), and the server is taken as silent while it runs: a scan lists
// nothing, a device is neither made nor opened ("The JACK server did not
// answer."), and a close or the device's end goes after it on its thread
// without being waited for. So a start or a quit beside a stopped or very
// busy server ends within its bound. A scan fills a framework type of its
// own, which replaces the one before only when it ended in time; a device
// keeps the type it came from. Listeners hear of a device's channel change
// on the message thread.
//
// A device's start and stop only change where its relay sends the blocks
// (no wait for the server, no lock in the audio thread's way); the relay
// lives as long as the framework's device, which may outlive ours behind a
// call that hangs. A device ends by its close, then its deletion, never
// beside the framework's port update on the message thread; a deletion left
// behind a close that outlived its wait is done before the next device is
// made, so that the new client gets the name "TandroDeck" again.

#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
#include <functional>
#include <memory>

namespace druvo
{
class JackDeviceType : public juce::AudioIODeviceType, private juce::AudioIODeviceType::Listener
{
public:
    /** What the last question found. */
    enum class Server
    {
        unknown,  // not asked yet
        absent,   // no server runs (or libjack is not installed)
        refused,  // a server runs but refused the client (busy, too many clients)
        silent,   // a server was reached but has not answered the question in time (hung, very busy)
        running
    };

    /** Over the framework's JACK type; an answer is reused for reuseMs, a
        question waited for at most answerWaitMs. */
    explicit JackDeviceType (int reuseMs = 2000, int answerWaitMs = 3000);
    ~JackDeviceType() override;

    /** Asks the server now (whatever the last answer's age), or takes the
        question still open as its own, and keeps the answer. */
    Server askServer();
    /** A question is open: put, and neither answered nor seen answered. */
    bool isAsking() const noexcept { return open != nullptr; }
    Server getLastAnswer() const noexcept { return lastAnswer; }
    /** How many times the server was asked (each a client open). */
    int getQuestionCount() const noexcept { return questions; }
    /** The start is over: from now on each question waits its own time. */
    void endStart() noexcept { starting = false; }
    /** A call of the framework that waits for the server has not ended in
        its time and still runs. */
    bool isServerCallHanging() const noexcept;
    /** Called on the message thread before each call of the framework that
        waits for the server, with its name ("scan", "device", "open",
        "close", "end"): a test stops the server at that step. */
    void setBeforeServerCall (std::function<void (const char* step)> hook) { beforeServerCall = std::move (hook); }

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** The text of a device that did not open because the server did not answer. */
    static juce::String notAnsweringText();

    struct Framework;
    struct ServerCalls;
    class Device;

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }
    void before (const char* step);

    struct Question;

    std::shared_ptr<Framework> framework;  // shared with the devices made from it and the calls under way
    std::shared_ptr<ServerCalls> calls;
    std::function<void (const char*)> beforeServerCall;
    const int reuseMs;
    const int answerWaitMs;
    std::shared_ptr<Question> open;  // shared with the thread that puts it
    bool starting = true;
    bool startWaitSet = false;
    std::chrono::steady_clock::time_point startWaitEnd;  // the start's first question's deadline
    Server lastAnswer = Server::unknown;
    double answeredAt = 0.0;
    int questions = 0;
    bool listed = false;  // the framework's type was scanned with the server running

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceType)
};
/** The calls of the framework's JACK type and devices still under way on
    their threads, of every JackDeviceType of the process (a test lets its
    server go until they ended). */
int jackServerCallsUnderWay() noexcept;

} // namespace druvo
