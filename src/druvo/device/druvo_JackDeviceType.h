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

#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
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

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    struct Question;

    std::unique_ptr<juce::AudioIODeviceType> framework;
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
} // namespace druvo
