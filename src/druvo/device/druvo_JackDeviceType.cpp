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
#include <vector>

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

std::atomic<int> callsUnderWay { 0 };  // of every type of the process

const char* serverName()
{
    const char* name = std::getenv ("JACK_DEFAULT_SERVER");
    return name != nullptr && *name != '\0' ? name : "default";
}
} // namespace

// A framework type of one scan, and the relay of its devices' channel changes
// to the message thread.
struct JackDeviceType::Framework final : juce::AudioIODeviceType::Listener
{
    Framework() : type (juce::AudioIODeviceType::createAudioIODeviceType_JACK())
    {
        if (type != nullptr)
            type->addListener (this);
    }
    ~Framework() override
    {
        if (type != nullptr)
            type->removeListener (this);
    }

    void audioDeviceListChanged() override
    {
        auto tell = [weak = self] {
            if (auto alive = weak.lock())
                if (alive->owner != nullptr)
                    alive->owner->callDeviceChangeListeners();
        };
        if (juce::MessageManager::existsAndIsCurrentThread())
            tell();
        else
            juce::MessageManager::callAsync (std::move (tell));
    }

    static std::shared_ptr<Framework> make (JackDeviceType* owner)
    {
        auto made = std::make_shared<Framework>();
        made->self = made;
        made->owner = owner;
        return made;
    }

    std::unique_ptr<juce::AudioIODeviceType> type;
    JackDeviceType* owner = nullptr;  // message thread; cleared when the owner goes
    std::weak_ptr<Framework> self;
};

// The calls of the framework that wait for the server, each on a thread of
// its own, waited for within the bound.
struct JackDeviceType::ServerCalls
{
    explicit ServerCalls (int bound) : waitMs (bound) {}

    bool isHanging() const noexcept { return running.load() > 0 && timedOut.load(); }

    /** Runs the call; true when it ended within the bound. With wait false
        (a close or an end behind a call that hangs), it is only started. */
    bool run (const char* what, std::function<void()> call, bool wait = true)
    {
        struct Done
        {
            std::mutex lock;
            std::condition_variable ended;
            bool done = false;
        };
        auto done = std::make_shared<Done>();
        running.fetch_add (1);
        callsUnderWay.fetch_add (1);
        try
        {
            std::thread ([call = std::move (call), done, self = this->self.lock()]() mutable {
                call();
                call = nullptr;  // what it holds goes on this thread
                {
                    const std::lock_guard<std::mutex> held (done->lock);
                    done->done = true;
                }
                done->ended.notify_all();
                if (self != nullptr && self->running.fetch_sub (1) == 1)
                    self->timedOut.store (false);
                callsUnderWay.fetch_sub (1);
            }).detach();
        }
        catch (const std::system_error&)
        {
            // No thread to spare: the call is not made.
            running.fetch_sub (1);
            callsUnderWay.fetch_sub (1);
            return false;
        }
        if (! wait)
            return false;
        std::unique_lock<std::mutex> held (done->lock);
        if (done->ended.wait_for (held, std::chrono::milliseconds (waitMs), [&] { return done->done; }))
            return true;
        timedOut.store (true);
        juce::Logger::writeToLog (juce::String ("The JACK server \"") + serverName() + "\" does not answer within "
                                  + juce::String (waitMs / 1000.0, 1) + " s (" + what + ").");
        return false;
    }

    static std::shared_ptr<ServerCalls> make (int bound)
    {
        auto made = std::make_shared<ServerCalls> (bound);
        made->self = made;
        return made;
    }

    /** An end that waits for its message (a device's deletion behind a close
        that outlived its wait): the next device's making starts it instead,
        so that its client goes before the new one comes under the same name. */
    void addWaitingEnd (std::function<void()> start)
    {
        const std::lock_guard<std::mutex> held (waitingLock);
        waitingEnds.push_back (std::move (start));
    }
    void startWaitingEnds()
    {
        std::vector<std::function<void()>> taken;
        {
            const std::lock_guard<std::mutex> held (waitingLock);
            taken.swap (waitingEnds);
        }
        for (auto& start : taken)
            start();
    }

    const int waitMs;
    std::mutex waitingLock;
    std::vector<std::function<void()>> waitingEnds;
    std::atomic<int> running { 0 };
    std::atomic<bool> timedOut { false };
    std::weak_ptr<ServerCalls> self;
};

// The framework's device behind the bound: each call that waits for the
// server runs on a thread of its own, one at a time (the inner device's lock),
// and a call the message thread makes while one hangs gets what the device
// had (try-lock), never a wait. Start and stop change only where the relay
// sends the blocks: they never wait for the server or the framework's device.
class JackDeviceType::Device final : public juce::AudioIODevice
{
public:
    Device (std::unique_ptr<juce::AudioIODevice> made, std::shared_ptr<Framework> from, std::shared_ptr<ServerCalls> serverCalls,
            JackDeviceType& owner)
        : juce::AudioIODevice (made->getName(), "JACK"),
          state (std::make_shared<State>()),
          calls (std::move (serverCalls)),
          type (owner)
    {
        state->inner = std::move (made);
        state->framework = std::move (from);
        state->relay.outer = this;
    }

    ~Device() override
    {
        // The framework's device may outlive this one on the end's thread
        // (or on a call that hangs) and still call its callback (its close,
        // the server's shutdown, a port change): the relay lives on with it,
        // and tells nothing from now on.
        state->relay.detach();
        type.before ("end");
        // It ends in two steps: its close (the client's deactivation), then
        // its deletion (the client's close), never beside one of the port
        // updates it asks the message thread for (its own update reads its
        // ports, and one beside the deletion read those of a client being
        // closed). A close that ends in time is followed by the deletion here,
        // the message thread waiting; one that outlives its wait has its
        // deletion started by a message posted when it ended, after every
        // update posted before, or by the next device's making.
        auto held = state;
        auto deletion = std::make_shared<Deletion> (state, calls);
        const bool closed = calls->run ("the device's end", [held, deletion] {
            {
                const std::lock_guard<std::recursive_mutex> locked (held->lock);
                if (held->inner != nullptr)
                    held->inner->close();
                held->opened = false;
            }
            deletion->calls->addWaitingEnd ([weak = std::weak_ptr<Deletion> (deletion)] {
                if (auto waiting = weak.lock())
                    waiting->start();
            });
            juce::MessageManager::callAsync ([deletion] { deletion->start(); });
        }, ! calls->isHanging());
        if (closed)
            deletion->start();
    }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        stop();
        if (calls->isHanging())
            return lastError = notAnsweringText();
        type.before ("open");
        auto held = state;
        auto error = std::make_shared<juce::String>();
        const bool ended = calls->run ("the device's open", [held, error, inputs, outputs, rate, size] {
            const std::lock_guard<std::recursive_mutex> locked (held->lock);
            *error = held->inner->open (inputs, outputs, rate, size);
            held->rate = held->inner->getCurrentSampleRate();
            held->size = held->inner->getCurrentBufferSizeSamples();
            held->opened = held->inner->isOpen();
            // The relay takes the blocks from now on; start and stop only
            // change its target, and never wait for the framework's device.
            if (held->opened)
                held->inner->start (&held->relay);
        });
        if (! ended)
            return lastError = notAnsweringText();
        return lastError = *error;
    }

    void close() override
    {
        stop();
        type.before ("close");
        auto held = state;
        calls->run ("the device's close", [held] {
            const std::lock_guard<std::recursive_mutex> locked (held->lock);
            held->inner->close();
            held->opened = false;
        }, ! calls->isHanging());
    }

    void start (juce::AudioIODeviceCallback* callback) override
    {
        auto& relay = state->relay;
        auto* previous = relay.target.load();
        if (callback == previous)
            return;
        if (callback != nullptr && ! isOpen())
            return;
        if (previous != nullptr)
        {
            relay.setTarget (nullptr);
            previous->audioDeviceStopped();
        }
        if (callback != nullptr)
        {
            callback->audioDeviceAboutToStart (this);
            relay.setTarget (callback);
        }
    }

    void stop() override { start (nullptr); }

    bool isOpen() override { return ask ([] (auto& d) { return d.isOpen(); }, state->opened.load()); }
    bool isPlaying() override { return state->relay.target.load() != nullptr && state->relay.running.load(); }
    juce::String getLastError() override { return lastError; }

    juce::StringArray getOutputChannelNames() override { return ask ([] (auto& d) { return d.getOutputChannelNames(); }); }
    juce::StringArray getInputChannelNames() override { return ask ([] (auto& d) { return d.getInputChannelNames(); }); }
    juce::Array<double> getAvailableSampleRates() override { return ask ([] (auto& d) { return d.getAvailableSampleRates(); }); }
    juce::Array<int> getAvailableBufferSizes() override { return ask ([] (auto& d) { return d.getAvailableBufferSizes(); }); }
    int getDefaultBufferSize() override { return ask ([] (auto& d) { return d.getDefaultBufferSize(); }, state->size.load()); }
    int getCurrentBufferSizeSamples() override { return ask ([] (auto& d) { return d.getCurrentBufferSizeSamples(); }, state->size.load()); }
    double getCurrentSampleRate() override { return ask ([] (auto& d) { return d.getCurrentSampleRate(); }, state->rate.load()); }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return ask ([] (auto& d) { return d.getActiveOutputChannels(); }); }
    juce::BigInteger getActiveInputChannels() const override { return ask ([] (auto& d) { return d.getActiveInputChannels(); }); }
    int getOutputLatencyInSamples() override { return ask ([] (auto& d) { return d.getOutputLatencyInSamples(); }); }
    int getInputLatencyInSamples() override { return ask ([] (auto& d) { return d.getInputLatencyInSamples(); }); }
    int getXRunCount() const noexcept override { return ask ([] (auto& d) { return d.getXRunCount(); }); }

    /** The framework's device (for its names); null once it went. */
    juce::AudioIODevice* getInner() const noexcept { return state->inner.get(); }
    const std::shared_ptr<Framework>& getFramework() const noexcept { return state->framework; }

    juce::String inputName;

private:
    // The inner device's callbacks, told as this device's, until it is
    // detached. The framework's device has it as its callback from its open
    // to its close, and calls it from the audio thread, the server's shutdown
    // thread, the message thread (a port change) and the calls' threads (its
    // close and end); this device's start and stop only change its target. It
    // lives in the state, which the calls' threads hold, so a framework device
    // that outlives this one (an end that hangs, the server's shutdown) calls
    // a relay that tells nothing. No lock: an audio block counts itself in,
    // and a change of target waits for the one under way (2 s at most).
    struct Relay final : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override
        {
            const Inside in (*this);
            if (auto* to = target.load())
                to->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
            else
                for (int i = 0; i < numOutputs; ++i)
                    if (outputs[i] != nullptr)
                        juce::FloatVectorOperations::clear (outputs[i], numSamples);
        }
        // The framework's device stops and starts again by itself on a port
        // change, and stops when the server shuts it down: then it plays no
        // more, whatever the target.
        void audioDeviceAboutToStart (juce::AudioIODevice*) override
        {
            const Inside in (*this);
            running = true;
            if (auto* to = target.load())
                if (auto* device = outer.load())
                    to->audioDeviceAboutToStart (device);
        }
        void audioDeviceStopped() override
        {
            const Inside in (*this);
            running = false;
            if (auto* to = target.load())
                to->audioDeviceStopped();
        }
        void audioDeviceError (const juce::String& message) override
        {
            const Inside in (*this);
            if (auto* to = target.load())
                to->audioDeviceError (message);
        }

        /** From the next call on, calls go to the new target; one under way
            to the old one is waited for. */
        void setTarget (juce::AudioIODeviceCallback* to)
        {
            target = to;
            waitForCallsUnderWay();
        }

        /** No call reaches the target or names the outer device after this. */
        void detach()
        {
            outer = nullptr;
            setTarget (nullptr);
        }

        // A target told of a stop or a start may stop this device again on
        // the same thread: that call is not waited for.
        void waitForCallsUnderWay() const
        {
            const int own = insideOf == this ? 1 : 0;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (2);
            while (underWay.load() > own && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        }

        struct Inside
        {
            explicit Inside (Relay& r) : relay (r), before (insideOf)
            {
                relay.underWay.fetch_add (1);
                insideOf = &relay;
            }
            ~Inside()
            {
                insideOf = before;
                relay.underWay.fetch_sub (1);
            }
            Relay& relay;
            const Relay* before;
        };
        static inline thread_local const Relay* insideOf = nullptr;

        std::atomic<juce::AudioIODevice*> outer { nullptr };
        std::atomic<juce::AudioIODeviceCallback*> target { nullptr };
        std::atomic<int> underWay { 0 };
        std::atomic<bool> running { false };  // the framework's device sends its blocks here
    };

    struct State;

    // The framework's device's deletion, started once (by the end, its
    // message, the next device's making, or its own going when its message
    // was dropped at the quit).
    struct Deletion
    {
        // It counts as a call under way from its making: a test that waits
        // for the calls to end (and a server that is let go) waits for it.
        Deletion (std::shared_ptr<State> from, std::shared_ptr<ServerCalls> serverCalls)
            : held (std::move (from)), calls (std::move (serverCalls))
        {
            callsUnderWay.fetch_add (1);
        }
        ~Deletion() { start(); }

        void start()
        {
            if (started.exchange (true))
                return;
            calls->run ("the device's client's close", [from = std::move (held)] {
                const std::lock_guard<std::recursive_mutex> locked (from->lock);
                from->inner.reset();
            }, ! calls->isHanging());
            callsUnderWay.fetch_sub (1);
        }

        std::shared_ptr<State> held;
        const std::shared_ptr<ServerCalls> calls;
        std::atomic<bool> started { false };
        JUCE_DECLARE_NON_COPYABLE (Deletion)
    };

    struct State
    {
        std::recursive_mutex lock;  // held by the call under way
        Relay relay;  // the inner device's callback: it goes after the inner device
        std::unique_ptr<juce::AudioIODevice> inner;
        std::shared_ptr<Framework> framework;  // the framework's device calls its type
        std::atomic<double> rate { 0.0 };
        std::atomic<int> size { 0 };
        std::atomic<bool> opened { false };
    };

    template <class Question, class Answer = std::invoke_result_t<Question, juce::AudioIODevice&>>
    Answer ask (Question question, Answer otherwise = {}) const
    {
        std::unique_lock<std::recursive_mutex> locked (state->lock, std::try_to_lock);
        if (! locked.owns_lock() || state->inner == nullptr)
            return otherwise;
        return question (*state->inner);
    }

    std::shared_ptr<State> state;
    std::shared_ptr<ServerCalls> calls;
    JackDeviceType& type;
    juce::String lastError;
};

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
      framework (Framework::make (this)),
      calls (ServerCalls::make (answerWait)),
      reuseMs (reuse),
      answerWaitMs (answerWait)
{
}

JackDeviceType::~JackDeviceType()
{
    framework->owner = nullptr;
}

bool JackDeviceType::isServerCallHanging() const noexcept { return calls->isHanging(); }

int jackServerCallsUnderWay() noexcept { return callsUnderWay.load(); }

juce::String JackDeviceType::notAnsweringText()
{
    return TRANS ("The JACK server did not answer.");
}

void JackDeviceType::before (const char* step)
{
    if (beforeServerCall)
        beforeServerCall (step);
}

JackDeviceType::Server JackDeviceType::askServer()
{
    auto& jack = LibJack::get();
    Server answer = Server::absent;
    int waitedMs = 0;
    if (calls->isHanging())
    {
        // A call of the framework still waits for the server: it is silent,
        // and no question queues up behind that call.
        answer = Server::silent;
    }
    else if (jack.isUsable() && framework->type != nullptr)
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
        juce::String line = juce::String ("The JACK server \"") + serverName() + "\" " + describe (answer);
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
    // A call that hangs on the server holds it: nothing is listed meanwhile.
    if (calls->isHanging())
        lastAnswer = Server::silent;
    listed = false;
    if (lastAnswer != Server::running)
        return;
    // The list is made in a type of its own, taken only when the scan ended in time.
    before ("scan");
    auto scanned = Framework::make (this);
    if (scanned->type == nullptr)
        return;
    if (! calls->run ("the device list's scan", [scanned] { scanned->type->scanForDevices(); }))
    {
        scanned->owner = nullptr;
        lastAnswer = Server::silent;
        return;
    }
    framework->owner = nullptr;
    framework = std::move (scanned);
    listed = true;
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    return listed ? framework->type->getDeviceNames (wantInputNames) : juce::StringArray();
}

int JackDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return listed ? framework->type->getDefaultDeviceIndex (forInput) : 0;
}

int JackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (! listed)
        return -1;
    if (auto* bounded = dynamic_cast<Device*> (device))
        return bounded->getInner() != nullptr && bounded->getFramework() == framework
                   ? framework->type->getIndexOfDevice (bounded->getInner(), asInput)
                   : getDeviceNames (asInput).indexOf (asInput ? bounded->inputName : bounded->getName());
    return -1;
}

bool JackDeviceType::hasSeparateInputsAndOutputs() const
{
    return framework->type == nullptr || framework->type->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    calls->startWaitingEnds();
    if (! listed || calls->isHanging())
        return nullptr;
    before ("device");
    auto from = framework;
    auto made = std::make_shared<std::unique_ptr<juce::AudioIODevice>>();
    if (! calls->run ("the device's client", [from, made, outputDeviceName, inputDeviceName] {
            made->reset (from->type->createDevice (outputDeviceName, inputDeviceName));
        }))
    {
        lastAnswer = Server::silent;
        return nullptr;  // the device made late goes on the call's thread
    }
    if (*made == nullptr)
        return nullptr;
    auto* device = new Device (std::move (*made), std::move (from), calls, *this);
    device->inputName = inputDeviceName;
    return device;
}
} // namespace druvo
