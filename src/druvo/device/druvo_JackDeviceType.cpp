#include <druvo/device/druvo_JackDeviceType.h>

#include <jack/jack.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace druvo
{
namespace
{
// libjack prints every failed connection ("jack server is not running or
// cannot be started") to the console; the program tells what it found itself.
void quiet (const char*) {}

// libjack is opened at run time, as the framework opens it: the program runs
// without it, and its JACK type then lists nothing.
struct LibJack
{
    using Open = jack_client_t* (*) (const char*, jack_options_t, jack_status_t*, ...);
    using Close = int (*) (jack_client_t*);
    using SetPrinter = void (*) (void (*) (const char*));

    LibJack()
    {
        handle = dlopen ("libjack.so.0", RTLD_LAZY);
        if (handle == nullptr)
            handle = dlopen ("libjack.so", RTLD_LAZY);
        if (handle == nullptr)
            return;
        open = reinterpret_cast<Open> (dlsym (handle, "jack_client_open"));
        close = reinterpret_cast<Close> (dlsym (handle, "jack_client_close"));
        setErrorPrinter = reinterpret_cast<SetPrinter> (dlsym (handle, "jack_set_error_function"));
        setInfoPrinter = reinterpret_cast<SetPrinter> (dlsym (handle, "jack_set_info_function"));
        if (setErrorPrinter != nullptr)
            setErrorPrinter (quiet);
        if (setInfoPrinter != nullptr)
            setInfoPrinter (quiet);
    }

    bool isUsable() const noexcept { return open != nullptr && close != nullptr; }

    static LibJack& get()
    {
        static LibJack library;
        return library;
    }

    void* handle = nullptr;
    Open open = nullptr;
    Close close = nullptr;
    SetPrinter setErrorPrinter = nullptr;
    SetPrinter setInfoPrinter = nullptr;
};

const char* describe (JackDeviceType::Server answer)
{
    switch (answer)
    {
        case JackDeviceType::Server::running: return "answers";
        case JackDeviceType::Server::refused: return "refuses new clients";
        case JackDeviceType::Server::absent: return "is not running";
        case JackDeviceType::Server::silent: return "does not answer";
        case JackDeviceType::Server::unknown: break;
    }
    return "was not asked";
}

// A client opened and closed again; on the question's own thread.
JackDeviceType::Server putQuestion()
{
    auto& jack = LibJack::get();
    jack_status_t status {};
    if (auto* client = jack.open (JUCE_JACK_CLIENT_NAME "-probe", JackNoStartServer, &status))
    {
        jack.close (client);
        return JackDeviceType::Server::running;
    }
    return (status & JackServerFailed) != 0 ? JackDeviceType::Server::absent : JackDeviceType::Server::refused;
}
} // namespace

struct JackDeviceType::Question
{
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    Server answer = Server::unknown;
    std::chrono::steady_clock::time_point put, deadline;
};

JackDeviceType::JackDeviceType (int reuse, int answerWait)
    : juce::AudioIODeviceType ("JACK"),
      framework (juce::AudioIODeviceType::createAudioIODeviceType_JACK()),
      reuseMs (reuse),
      answerWaitMs (answerWait)
{
    if (framework != nullptr)
        framework->addListener (this);
}

JackDeviceType::~JackDeviceType()
{
    if (framework != nullptr)
        framework->removeListener (this);
}

JackDeviceType::Server JackDeviceType::askServer()
{
    auto& jack = LibJack::get();
    Server answer = Server::absent;
    int waitedMs = 0;
    if (jack.isUsable() && framework != nullptr)
    {
        if (open == nullptr)
        {
            ++questions;
            auto question = std::make_shared<Question>();
            question->put = std::chrono::steady_clock::now();
            question->deadline = question->put + std::chrono::milliseconds (answerWaitMs);
            if (starting && ! startWaitSet)
            {
                startWaitEnd = question->deadline;
                startWaitSet = true;
            }
            try
            {
                std::thread ([question] {
                    const auto found = putQuestion();
                    {
                        const std::lock_guard<std::mutex> held (question->lock);
                        question->answer = found;
                        question->done = true;
                    }
                    question->answered.notify_all();
                }).detach();
                open = std::move (question);
            }
            catch (const std::system_error&)
            {
                // No thread to spare: asked here, without the bound.
                answer = putQuestion();
            }
        }
        if (auto question = open)
        {
            // The start waits for the server once, whatever it does meanwhile:
            // a question put within the first one's time ends with it.
            const bool sharesStartWait = starting && startWaitSet && question->put < startWaitEnd;
            const auto waitEnd = sharesStartWait ? std::min (question->deadline, startWaitEnd) : question->deadline;
            const auto began = std::chrono::steady_clock::now();
            std::unique_lock<std::mutex> held (question->lock);
            if (question->answered.wait_until (held, waitEnd, [&] { return question->done; }))
            {
                answer = question->answer;
                held.unlock();
                open.reset();
            }
            else
            {
                answer = Server::silent;
                waitedMs = waitEnd > began ? (int) std::chrono::duration_cast<std::chrono::milliseconds> (waitEnd - began).count() : 0;
            }
        }
    }

    // Each wait that ended without an answer is said, with how long it was.
    if (answer != lastAnswer || waitedMs >= 100)
    {
        const char* name = std::getenv ("JACK_DEFAULT_SERVER");
        juce::String line = juce::String ("The JACK server \"") + (name != nullptr && *name != '\0' ? name : "default") + "\" "
                            + describe (answer);
        if (answer == Server::silent)
            line << " within " << juce::String (waitedMs / 1000.0, 1) << " s";
        juce::Logger::writeToLog (line + ".");
    }
    lastAnswer = answer;
    answeredAt = juce::Time::getMillisecondCounterHiRes();
    return answer;
}

void JackDeviceType::scanForDevices()
{
    // A server that refused the client a moment ago (busy) is asked again at once.
    const bool fresh = (lastAnswer == Server::absent || lastAnswer == Server::running)
                       && juce::Time::getMillisecondCounterHiRes() - answeredAt < reuseMs;
    if (! fresh)
        askServer();
    listed = lastAnswer == Server::running;
    if (listed)
        framework->scanForDevices();
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    return listed ? framework->getDeviceNames (wantInputNames) : juce::StringArray();
}

int JackDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return listed ? framework->getDefaultDeviceIndex (forInput) : 0;
}

int JackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return listed ? framework->getIndexOfDevice (device, asInput) : -1;
}

bool JackDeviceType::hasSeparateInputsAndOutputs() const
{
    return framework == nullptr || framework->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    return listed ? framework->createDevice (outputDeviceName, inputDeviceName) : nullptr;
}
} // namespace druvo
