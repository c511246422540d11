#include <druvo/device/druvo_JackDeviceType.h>

#include <jack/jack.h>

#include <dlfcn.h>

#include <cstdlib>

namespace druvo
{
namespace
{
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

// libjack prints every failed connection ("jack server is not running or
// cannot be started") to the console; the program tells what it found itself.
void quiet (const char*) {}

const char* describe (JackDeviceType::Server answer)
{
    switch (answer)
    {
        case JackDeviceType::Server::running: return "answers";
        case JackDeviceType::Server::refused: return "refuses new clients";
        case JackDeviceType::Server::absent: return "is not running";
        case JackDeviceType::Server::unknown: break;
    }
    return "was not asked";
}
} // namespace

JackDeviceType::JackDeviceType (int reuse)
    : juce::AudioIODeviceType ("JACK"), framework (juce::AudioIODeviceType::createAudioIODeviceType_JACK()), reuseMs (reuse)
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
    if (jack.isUsable() && framework != nullptr)
    {
        ++questions;
        if (jack.setErrorPrinter != nullptr)
            jack.setErrorPrinter (quiet);
        if (jack.setInfoPrinter != nullptr)
            jack.setInfoPrinter (quiet);
        jack_status_t status {};
        if (auto* client = jack.open (JUCE_JACK_CLIENT_NAME "-probe", JackNoStartServer, &status))
        {
            jack.close (client);
            answer = Server::running;
        }
        else
            answer = (status & JackServerFailed) != 0 ? Server::absent : Server::refused;
    }

    if (answer != lastAnswer)
    {
        const char* name = std::getenv ("JACK_DEFAULT_SERVER");
        juce::Logger::writeToLog (juce::String ("The JACK server \"") + (name != nullptr && *name != '\0' ? name : "default")
                                  + "\" " + describe (answer) + ".");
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
