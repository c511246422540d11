#include "nolva_Module.h"

#include <core/core_MessageThread.h>

#include "nolva_Callbacks.h"

#include <core/core_AtShutdown.h>
#include <core/core_Singleton.h>

#include <atomic>
#include <deque>
#include <map>
#include <set>

namespace nolva
{
namespace
{
using VoidFunction = void (*)();
using IntFunction = int (*)();
using TextValueUnitFunction = void (*) (const char*, int, int);
using TextDeckFunction = void (*) (const char*, int);
using FloatDeckFunction = void (*) (float, int);
using FloatIndexDeckFunction = void (*) (float, int, int);
using PeaksFunction = void (*) (const unsigned char*, int, int);
using MidiFunction = void (*) (const unsigned char*);
using SetCallbacksFunction = void (*) (NolvaCallbacks*);
using TextFunction = const char* (*) ();

void stubVoid() {}
int stubInt() { return 0; }
int stubDeviceType() { return -1; }
void stubTextValueUnit (const char*, int, int) {}
void stubTextDeck (const char*, int) {}
void stubFloatDeck (float, int) {}
void stubFloatIndexDeck (float, int, int) {}
void stubPeaks (const unsigned char*, int, int) {}
void stubMidi (const unsigned char*) {}
void stubSetCallbacks (NolvaCallbacks*) {}
const char* stubText() { return nullptr; }

/** One entry point: a whole pointer, read by the sender thread while the
    message thread may set it back to its stub. */
template <typename Function>
class EntryPoint
{
public:
    EntryPoint (const char* exportName, Function stubFunction) noexcept
        : name (exportName), stub (stubFunction), function (stubFunction) {}

    Function get() const noexcept { return function.load (std::memory_order_acquire); }
    void reset() noexcept { function.store (stub, std::memory_order_release); }
    void bind (void* found) noexcept { function.store (reinterpret_cast<Function> (found), std::memory_order_release); }

    const char* const name;

private:
    const Function stub;
    std::atomic<Function> function;
};

const int unknownPeakCount = 220;
const int peakCountsByDeviceType[] = { 220, 220 };
const float unsetLocator = -666.0f;

bool messageLoopStopping()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->hasStopMessageBeenSent();
}

bool validDeck (int deck) noexcept { return deck == 0 || deck == 1; }
} // namespace

class Module::Impl final : public NolvaCallbacks, private juce::AsyncUpdater
{
public:
    explicit Impl (const juce::File& folder) : libraryFolder (folder), senderThread (*this) {}

    ~Impl() override
    {
        *alive = false;
        cancelPendingUpdate();
        unloadLibrary();
        senderThread.stopThread (5000);
        senderThread.discardQueue();
    }

    //==========================================================================
    // The binding.

    bool loadLibrary (juce::String& errorText)
    {
        const auto fileName = getLibraryFileName();
        const auto file = libraryFolder.getChildFile (fileName);

        // Only the file in the program's own folder, never one found through the search path.
        if (! file.existsAsFile() || ! library.open (file.getFullPathName()))
        {
            errorText = "Can't find " + fileName + ".";
            loaded = false;
            return false;
        }

        std::vector<void*> found;
        for (const char* name : exportNames())
        {
            auto* f = library.getFunction (name);
            if (f == nullptr)
            {
                errorText = "Invalid " + fileName + ".";
                library.close();
                loaded = false;
                return false;
            }
            found.push_back (f);
        }

        initNolva.bind (found[0]);
        deleteNolva.bind (found[1]);
        waitForIPadConnection.bind (found[2]);
        disconnectNolva.bind (found[3]);
        setNolvaCallbacks.bind (found[14]);
        getDeviceName.bind (found[15]);
        getDeviceId.bind (found[16]);
        getDeviceType.bind (found[17]);

        initNolva.get()();
        setNolvaCallbacks.get() (this);
        loaded = true;
        return true;
    }

    void unloadLibrary()
    {
        unloading = true;
        disconnectNolva.get()();
        setNolvaCallbacks.get() (nullptr);
        deleteNolva.get()();
        {
            // A message the sender thread is handing over finishes before the
            // library's code goes away.
            const juce::ScopedLock sending (senderThread.getCallLock());
            resetAllEntryPoints();
            library.close();
        }
        loaded = false;
        unloading = false;
    }

    bool setEnabled (bool enable, juce::String& errorText)
    {
        errorText = {};
        cancelPendingUpdate();
        disconnectRequested = false;

        if (enable)
        {
            if (! loaded)
            {
                if (! loadLibrary (errorText))
                    return false;
                waitForIPadConnection.get()();
                return loaded.load();
            }
            return true;
        }

        if (! loaded)
            return false;

        disconnectReported = false;
        disconnectRequested = true;
        disconnectNolva.get()();
        if (! loaded)
            return false;
        return disconnectReported.load();
    }

    //==========================================================================
    // The library's callbacks.

    bool deviceConnected() override
    {
        if (messageLoopStopping())
            return false;

        auto* mm = juce::MessageManager::getInstance();
        if (core::isMessageThread())
            return acceptConnection();

        auto* result = mm->callFunctionOnMessageThread ([] (void* self) -> void*
                                                        { return static_cast<Impl*> (self)->acceptConnection() ? self : nullptr; },
                                                        this);
        return result != nullptr;
    }

    bool acceptConnection()
    {
        if (! loaded)
            return false;

        auto textOf = [] (const char* text)
        {
            const auto s = text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
            return s.isEmpty() ? juce::String ("-- Unknown --") : s;
        };
        const auto name = textOf (getDeviceName.get()());
        const auto id = textOf (getDeviceId.get()());

        const int type = getDeviceType.get()();
        peakCount = (type >= 0 && type < (int) std::size (peakCountsByDeviceType)) ? peakCountsByDeviceType[type]
                                                                                      : unknownPeakCount;

        bool accepted = false;
        for (auto* l : copyListeners())
            if (l->isDeviceAllowed (name, id))
            {
                accepted = true;
                break;
            }

        if (accepted)
        {
            bindSendingEntryPoints();
            if (! senderThread.isThreadRunning())
                senderThread.startThread (juce::Thread::Priority::highest);
            connected = true;
            if (! messageLoopStopping())
                for (auto* l : copyListeners())
                    if (hasListener (l))
                        l->remoteConnected();
            return true;
        }

        senderThread.stopThread (5000);
        senderThread.discardQueue();
        resetSendingEntryPoints();
        return false;
    }

    void deviceDisconnected() override
    {
        connected = false;

        if (! messageLoopStopping())
        {
            if (unloading)
            {
                auto token = alive;
                juce::MessageManager::callAsync ([this, token]
                                                 {
                                                     if (*token)
                                                         notifyDisconnected();
                                                 });
            }
            else
            {
                auto* mm = juce::MessageManager::getInstance();
                if (core::isMessageThread())
                    notifyDisconnected();
                else
                    mm->callFunctionOnMessageThread ([] (void* self) -> void*
                                                     {
                                                         static_cast<Impl*> (self)->notifyDisconnected();
                                                         return nullptr;
                                                     },
                                                     this);
            }
        }

        if (! unloading)
        {
            if (disconnectRequested)
            {
                disconnectReported = true;
                triggerAsyncUpdate();
                return;
            }
            if (loaded)
                waitForIPadConnection.get()();
        }
        disconnectRequested = false;
    }

    void requestDisconnect() override { disconnectNolva.get()(); }

    void midiMessageReceived (const unsigned char* bytes, int count) override
    {
        if (bytes == nullptr || count <= 0)
            return;
        deliverMidiMessage (juce::MidiMessage (bytes, count, juce::Time::getMillisecondCounterHiRes() / 1000.0));
    }

    //==========================================================================
    // Listeners.

    void addListener (ModuleListener* l)
    {
        if (l == nullptr)
            return;
        const juce::ScopedLock sl (listenerLock);
        listeners.insert (l);
    }

    void removeListener (ModuleListener* l)
    {
        {
            const juce::ScopedLock sl (listenerLock);
            listeners.erase (l);
        }
        // A MIDI delivery that copied the set before may still be calling the
        // listener: wait for it, so the listener may be deleted afterwards.
        const juce::ScopedLock wait (deliveryLock);
    }

    bool hasListener (ModuleListener* l) const
    {
        const juce::ScopedLock sl (listenerLock);
        return listeners.count (l) != 0;
    }

    std::vector<ModuleListener*> copyListeners() const
    {
        const juce::ScopedLock sl (listenerLock);
        return { listeners.begin(), listeners.end() };
    }

    void deliverMidiMessage (const juce::MidiMessage& message)
    {
        const juce::ScopedLock delivering (deliveryLock);
        for (auto* l : copyListeners())
            if (hasListener (l))
                l->remoteMidiMessage (message);
    }

    //==========================================================================
    // Messages and the sender thread.

    struct RemoteMessage
    {
        enum Kind
        {
            title = 0,
            bpm = 1,
            totalTime = 2,
            pitch = 3,
            elapsedTime = 4,
            locatorTime = 5,
            locatorLength = 6,
            midi = 7,
            peaks = 8,
            fx = 9
        };

        int kind = 0;
        juce::HeapBlock<unsigned char> bytes;
        int length = 0;
        float value = 0.0f;
        int deck = 0;
        int slot = 0;
        juce::String text;
    };

    class NolvaMidiThread final : public juce::Thread
    {
    public:
        explicit NolvaMidiThread (Impl& i) : juce::Thread ("NolvaMidiThread"), impl (i) {}

        void push (std::unique_ptr<RemoteMessage> message)
        {
            {
                const juce::ScopedLock sl (lock);
                queue.push_back (std::move (message));
            }
            notify();
        }

        void discardQueue()
        {
            const juce::ScopedLock sl (lock);
            queue.clear();
        }

        void run() override
        {
            while (! threadShouldExit())
            {
                std::unique_ptr<RemoteMessage> message;
                {
                    const juce::ScopedLock sl (lock);
                    if (! queue.empty())
                    {
                        message = std::move (queue.front());
                        queue.pop_front();
                    }
                }
                if (message != nullptr)
                {
                    const juce::ScopedLock calling (callLock);
                    impl.deliver (*message);
                }
                else
                    wait (500);
            }
        }

        /** Held while a message is handed to the library. */
        juce::CriticalSection& getCallLock() noexcept { return callLock; }

    private:
        Impl& impl;
        juce::CriticalSection lock, callLock;
        std::deque<std::unique_ptr<RemoteMessage>> queue;
    };

    /** The library call of one message (sender thread). */
    void deliver (const RemoteMessage& m)
    {
        switch (m.kind)
        {
            case RemoteMessage::title:         sendMidiSysexTitle.get() (m.text.toRawUTF8(), m.deck); break;
            case RemoteMessage::bpm:           sendMidiSysexBpm.get() (m.value, m.deck); break;
            case RemoteMessage::totalTime:     sendMidiSysexTotalTime.get() (m.value, m.deck); break;
            case RemoteMessage::pitch:         sendMidiSysexPitch.get() (m.value, m.deck); break;
            case RemoteMessage::elapsedTime:   sendMidiSysexElapsedTime.get() (m.value, m.deck); break;
            case RemoteMessage::locatorTime:   sendMidiSysexLocatorTime.get() (m.value, m.slot, m.deck); break;
            case RemoteMessage::locatorLength: sendMidiSysexLocatorLength.get() (m.value, m.slot, m.deck); break;
            case RemoteMessage::midi:          if (m.length >= 3) sendMidiMessageEntry.get() (m.bytes.get()); break;
            case RemoteMessage::peaks:         sendMidiSysexPeaks.get() (m.bytes.get(), m.length, m.deck); break;
            case RemoteMessage::fx:            sendMidiSysexFx.get() (m.text.toRawUTF8(), m.slot, m.deck); break;
            default: break;
        }
    }

    bool canQueue() const { return connected && senderThread.isThreadRunning(); }

    void queueMessage (int kind, float value, int deck, int slot = 0, const juce::String& text = {},
                       const unsigned char* bytes = nullptr, int length = 0)
    {
        if (! canQueue())
            return;
        auto m = std::make_unique<RemoteMessage>();
        m->kind = kind;
        m->value = value;
        m->deck = deck;
        m->slot = slot;
        m->text = text;
        m->length = length;
        if (bytes != nullptr && length > 0)
        {
            m->bytes.malloc ((size_t) length);
            memcpy (m->bytes.get(), bytes, (size_t) length);
        }
        senderThread.push (std::move (m));
    }

    /** The effect or input list of one unit: two maps with the same keys. */
    struct EntryList
    {
        std::map<juce::String, int> numbers;
        std::map<juce::String, bool> enabled;
    };

    struct PeakBuffer
    {
        juce::HeapBlock<unsigned char> bytes;
        size_t capacity = 0;
        int length = -1;
    };

    // The store, written and read on the message thread.
    juce::String titles[3];
    float tempo[2] = { 0.0f, 0.0f };
    float totalTime[2] = { 0.0f, 0.0f };
    float pitch[2] = { 1.0f, 1.0f };
    float elapsedTime[2] = { 0.0f, 0.0f };
    float locatorTimes[2][10];    // locator indices -2 to 7
    float locatorLengths[2][10];  // locator indices -1 to 8
    PeakBuffer peakBuffers[2];
    bool previewState = false;
    EntryList fxLists[2];
    EntryList inputModeLists[2];

    void initialiseStore()
    {
        for (auto& deck : locatorTimes)
            std::fill (std::begin (deck), std::end (deck), unsetLocator);
        for (auto& deck : locatorLengths)
            std::fill (std::begin (deck), std::end (deck), 0.0f);
    }

    void queuePreviewState()
    {
        const unsigned char bytes[3] = { 0x92, 0x12, (unsigned char) (previewState ? 127 : 0) };
        queueMessage (RemoteMessage::midi, 0.0f, -1, 0, {}, bytes, 3);
    }

    void queuePeaks (int deck)
    {
        const auto& p = peakBuffers[deck];
        queueMessage (RemoteMessage::peaks, 0.0f, deck, 0, {}, p.bytes.get(), std::max (0, p.length));
    }

    static void fillEntries (EntryList& list, const std::vector<Entry>& entries,
                             const std::function<void (const juce::String&, int)>& queue)
    {
        list.numbers.clear();
        list.enabled.clear();
        list.numbers[juce::String()] = (int) entries.size();
        list.enabled[juce::String()] = false;
        queue ({}, (int) entries.size());
        int number = 1;
        for (const auto& e : entries)
        {
            const int n = e.enabled ? number++ : 0;
            list.numbers[e.name] = n;
            list.enabled[e.name] = e.enabled;
            queue (e.name, n);
        }
    }

    //==========================================================================

    void resetAllEntryPoints()
    {
        initNolva.reset();
        deleteNolva.reset();
        waitForIPadConnection.reset();
        disconnectNolva.reset();
        resetSendingEntryPoints();
        setNolvaCallbacks.reset();
        getDeviceName.reset();
        getDeviceId.reset();
        getDeviceType.reset();
    }

    void resetSendingEntryPoints()
    {
        sendMidiSysexFx.reset();
        sendMidiSysexTitle.reset();
        sendMidiSysexBpm.reset();
        sendMidiSysexTotalTime.reset();
        sendMidiSysexPitch.reset();
        sendMidiSysexElapsedTime.reset();
        sendMidiSysexLocatorTime.reset();
        sendMidiSysexLocatorLength.reset();
        sendMidiSysexPeaks.reset();
        sendMidiMessageEntry.reset();
    }

    void bindSendingEntryPoints()
    {
        auto bind = [this] (auto& entry)
        {
            if (auto* f = library.getFunction (entry.name))
                entry.bind (f);
        };
        bind (sendMidiSysexFx);
        bind (sendMidiSysexTitle);
        bind (sendMidiSysexBpm);
        bind (sendMidiSysexTotalTime);
        bind (sendMidiSysexPitch);
        bind (sendMidiSysexElapsedTime);
        bind (sendMidiSysexLocatorTime);
        bind (sendMidiSysexLocatorLength);
        bind (sendMidiSysexPeaks);
        bind (sendMidiMessageEntry);
    }

    static const std::vector<const char*>& exportNames()
    {
        static const std::vector<const char*> names {
            "initNolva", "deleteNolva", "waitForIPadConnection", "disconnectNolva",
            "sendMidiSysexFx", "sendMidiSysexTitle", "sendMidiSysexBpm", "sendMidiSysexTotalTime",
            "sendMidiSysexPitch", "sendMidiSysexElapsedTime", "sendMidiSysexLocatorTime",
            "sendMidiSysexLocatorLength", "sendMidiSysexPeaks", "sendMidiMessage",
            "setNolvaCallbacks", "getDeviceName", "getDeviceId", "getDeviceType"
        };
        return names;
    }

    void notifyDisconnected()
    {
        for (auto* l : copyListeners())
            if (hasListener (l))
                l->remoteDisconnected();
    }

    void handleAsyncUpdate() override { unloadLibrary(); }

    const juce::File libraryFolder;
    juce::DynamicLibrary library;

    EntryPoint<VoidFunction> initNolva { "initNolva", stubVoid };
    EntryPoint<VoidFunction> deleteNolva { "deleteNolva", stubVoid };
    EntryPoint<IntFunction> waitForIPadConnection { "waitForIPadConnection", stubInt };
    EntryPoint<VoidFunction> disconnectNolva { "disconnectNolva", stubVoid };
    EntryPoint<TextValueUnitFunction> sendMidiSysexFx { "sendMidiSysexFx", stubTextValueUnit };
    EntryPoint<TextDeckFunction> sendMidiSysexTitle { "sendMidiSysexTitle", stubTextDeck };
    EntryPoint<FloatDeckFunction> sendMidiSysexBpm { "sendMidiSysexBpm", stubFloatDeck };
    EntryPoint<FloatDeckFunction> sendMidiSysexTotalTime { "sendMidiSysexTotalTime", stubFloatDeck };
    EntryPoint<FloatDeckFunction> sendMidiSysexPitch { "sendMidiSysexPitch", stubFloatDeck };
    EntryPoint<FloatDeckFunction> sendMidiSysexElapsedTime { "sendMidiSysexElapsedTime", stubFloatDeck };
    EntryPoint<FloatIndexDeckFunction> sendMidiSysexLocatorTime { "sendMidiSysexLocatorTime", stubFloatIndexDeck };
    EntryPoint<FloatIndexDeckFunction> sendMidiSysexLocatorLength { "sendMidiSysexLocatorLength", stubFloatIndexDeck };
    EntryPoint<PeaksFunction> sendMidiSysexPeaks { "sendMidiSysexPeaks", stubPeaks };
    EntryPoint<MidiFunction> sendMidiMessageEntry { "sendMidiMessage", stubMidi };
    EntryPoint<SetCallbacksFunction> setNolvaCallbacks { "setNolvaCallbacks", stubSetCallbacks };
    EntryPoint<TextFunction> getDeviceName { "getDeviceName", stubText };
    EntryPoint<TextFunction> getDeviceId { "getDeviceId", stubText };
    EntryPoint<IntFunction> getDeviceType { "getDeviceType", stubDeviceType };

    std::atomic<bool> loaded { false }, unloading { false }, connected { false }, disconnectRequested { false };
    std::atomic<bool> disconnectReported { false };
    std::atomic<int> peakCount { unknownPeakCount };

    juce::CriticalSection listenerLock, deliveryLock;
    std::set<ModuleListener*> listeners;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    NolvaMidiThread senderThread;
};

//==============================================================================
namespace
{
core::Singleton<Module>& moduleHolder()
{
    static core::Singleton<Module> h (core::Singleton<Module>::AfterDeletion::refuse);
    return h;
}
} // namespace

Module* Module::getInstance()
{
    return moduleHolder().get ([] {
        auto* module = new Module (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
        core::callAtShutdown (&Module::deleteInstance);
        return module;
    });
}

Module* Module::getInstanceWithoutCreating() noexcept { return moduleHolder().getWithoutCreating(); }

void Module::deleteInstance() { moduleHolder().deleteInstance(); }

Module::Module (const juce::File& libraryFolder) : impl (std::make_unique<Impl> (libraryFolder))
{
    impl->initialiseStore();
}

Module::~Module()
{
    impl.reset();
    moduleHolder().forget (this);
}

juce::String Module::getLibraryFileName() { return juce::String ("Nolva") + ".so"; }

bool Module::setEnabled (bool enable, juce::String& errorText) { return impl->setEnabled (enable, errorText); }
bool Module::isEnabled() const { return impl->loaded; }
bool Module::isConnected() const { return impl->connected; }
void Module::addListener (ModuleListener* l) { impl->addListener (l); }
void Module::removeListener (ModuleListener* l) { impl->removeListener (l); }
bool Module::hasListener (ModuleListener* l) const { return impl->hasListener (l); }
int Module::getPeakCount() const { return impl->peakCount; }
void Module::deliverMidiMessage (const juce::MidiMessage& message) { impl->deliverMidiMessage (message); }

using Message = Module::Impl::RemoteMessage;

void Module::sendTitle (const juce::String& artist, const juce::String& name, const juce::String& extra, int index)
{
    if (index < 0 || index > 2)
        return;
    juce::String text;
    if (artist.isNotEmpty() || name.isNotEmpty() || extra.isNotEmpty())
        text = artist + " \n " + name + " : " + extra;
    impl->titles[index] = text;
    impl->queueMessage (Message::title, 0.0f, index, 0, text);
}

void Module::sendBpm (float bpm, int deck)
{
    if (! validDeck (deck))
        return;
    impl->tempo[deck] = bpm;
    impl->queueMessage (Message::bpm, bpm, deck);
}

void Module::sendTotalTime (float milliseconds, int deck)
{
    if (! validDeck (deck))
        return;
    impl->totalTime[deck] = milliseconds / 1000.0f;
    impl->queueMessage (Message::totalTime, impl->totalTime[deck], deck);
}

void Module::sendPitch (float value, int deck)
{
    if (! validDeck (deck))
        return;
    impl->pitch[deck] = value;
    impl->queueMessage (Message::pitch, value, deck);
}

void Module::sendElapsedTime (float milliseconds, int deck)
{
    if (! validDeck (deck))
        return;
    impl->elapsedTime[deck] = milliseconds / 1000.0f;
    impl->queueMessage (Message::elapsedTime, impl->elapsedTime[deck], deck);
}

void Module::sendLocatorTime (float milliseconds, int index, int deck, bool isSet)
{
    if ((index != activeLoopIndex && (index < 0 || index > 7)) || ! validDeck (deck))
        return;
    const float value = isSet ? milliseconds / 1000.0f : unsetLocator;
    impl->locatorTimes[deck][index + 2] = value;
    impl->queueMessage (Message::locatorTime, value, deck, index);
}

void Module::sendLocatorLength (float milliseconds, int index, int deck)
{
    if ((index != activeLoopIndex && (index < 1 || index > 8)) || ! validDeck (deck))
        return;
    // The library numbers a length after the locator before it, so the active
    // loop's length is kept in the slot in front of the first locator's and
    // reaches the library under the loop's own index.
    const int slot = index == activeLoopIndex ? -1 : index;
    const float value = milliseconds / 1000.0f;
    impl->locatorLengths[deck][slot + 1] = value;
    impl->queueMessage (Message::locatorLength, value, deck, slot - 1);
}

void Module::sendPeaks (const juce::uint8* bytes, int count, int deck)
{
    if (! validDeck (deck) || count < 0 || (bytes == nullptr && count != 0))
        return;
    auto& p = impl->peakBuffers[deck];
    if (bytes == nullptr || count == 0)
    {
        p.bytes.free();
        p.capacity = 0;
        p.length = 0;
    }
    else
    {
        if (p.capacity < (size_t) count)
        {
            p.bytes.malloc ((size_t) count);
            p.capacity = (size_t) count;
        }
        memmove (p.bytes.get(), bytes, (size_t) count);
        p.length = count;
    }
    impl->queuePeaks (deck);
}

void Module::sendMidiMessage (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
    {
        unsigned char bytes[3] = { 0, 0, 0 };
        const int n = std::min (3, metadata.numBytes);
        for (int i = 0; i < n; ++i)
            bytes[i] = metadata.data[i];
        impl->queueMessage (Message::midi, 0.0f, -1, 0, {}, bytes, 3);
    }
}

void Module::sendPreviewState (bool playing)
{
    impl->previewState = playing;
    impl->queuePreviewState();
}

void Module::sendFxParameters (const std::vector<Entry>& entries, int unit)
{
    if (! validDeck (unit))
        return;
    Impl::fillEntries (impl->fxLists[unit], entries, [this, unit] (const juce::String& name, int number)
                       { impl->queueMessage (Message::fx, 0.0f, unit, number, name); });
}

void Module::sendFxState (const std::vector<Entry>& entries, int unit)
{
    if (! validDeck (unit))
        return;
    Impl::fillEntries (impl->inputModeLists[unit], entries, [] (const juce::String&, int) {});
}

void Module::resendAll()
{
    auto& i = *impl;
    i.queuePreviewState();

    for (int unit = 0; unit < 2; ++unit)
    {
        const auto& list = i.fxLists[unit];
        const auto empty = list.numbers.find (juce::String());
        if (empty != list.numbers.end())
            i.queueMessage (Message::fx, 0.0f, unit, empty->second, {});
        for (const auto& [name, number] : list.numbers)
            if (name.isNotEmpty())
                i.queueMessage (Message::fx, 0.0f, unit, number, name);
    }

    for (int t = 0; t < 3; ++t)
        i.queueMessage (Message::title, 0.0f, t, 0, i.titles[t]);
    for (int d = 0; d < 2; ++d) i.queueMessage (Message::bpm, i.tempo[d], d);
    for (int d = 0; d < 2; ++d) i.queueMessage (Message::totalTime, i.totalTime[d], d);
    for (int d = 0; d < 2; ++d) i.queueMessage (Message::pitch, i.pitch[d], d);
    for (int d = 0; d < 2; ++d) i.queueMessage (Message::elapsedTime, i.elapsedTime[d], d);

    for (int d = 0; d < 2; ++d)
        for (int t = -2; t <= 7; ++t)
        {
            i.queueMessage (Message::locatorTime, i.locatorTimes[d][t + 2], d, t);
            i.queueMessage (Message::locatorLength, i.locatorLengths[d][t + 2], d, t);
        }

    for (int d = 0; d < 2; ++d)
        if (i.peakBuffers[d].length >= 0)
            i.queuePeaks (d);
}
} // namespace nolva
