#include "hid_control_HID.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>

namespace hid_control::HID
{
//==============================================================================
Device::PendingMessage::PendingMessage (const juce::uint8* bytes, int count)
    : data ((size_t) juce::jmax (0, count)), size (juce::jmax (0, count))
{
    if (size > 0)
        std::memcpy (data.get(), bytes, (size_t) size);
}

Device::Device (const juce::String& path) : juce::Thread (path.substring (0, 60))
{
    path.toLowerCase().copyToUTF8 (info.path, sizeof (info.path) - 1);
}

Device::~Device()
{
    // The concrete device stops the writer; this only catches a missed stop.
    jassert (stopped || ! writerStarted);
}

void Device::postMessage (const juce::uint8* bytes, int count)
{
    auto message = std::make_unique<PendingMessage> (bytes, count);
    if (openGroup != nullptr)
    {
        openGroup->push_back (std::move (message));
        return;
    }
    Group group;
    group.push_back (std::move (message));
    enqueueGroup (std::move (group));
}

bool Device::beginMessageGroup (const juce::uint8* bytes, int count)
{
    if (openGroup != nullptr)
        return false;
    openGroup = std::make_unique<Group>();
    openGroup->push_back (std::make_unique<PendingMessage> (bytes, count));
    return true;
}

void Device::endMessageGroup()
{
    if (openGroup == nullptr)
        return;
    auto group = std::move (*openGroup);
    openGroup.reset();
    enqueueGroup (std::move (group));
}

static int keyByteOf (const Device::Group& group) noexcept
{
    if (group.empty() || group.front()->size < 2)
        return 0;
    return group.front()->data[1];
}

void Device::enqueueGroup (Group group)
{
    Group replaced; // freed after the lock is released
    {
        const juce::ScopedLock sl (lock);
        const int key = keyByteOf (group);
        auto same = std::find_if (pending.begin(), pending.end(), [key] (const Group& g) { return keyByteOf (g) == key; });
        if (same != pending.end())
        {
            replaced = std::move (*same);
            *same = std::move (group);
        }
        else
        {
            pending.push_back (std::move (group));
        }
    }
    notify();
}

int Device::getNumPendingGroups() const
{
    const juce::ScopedLock sl (lock);
    return (int) pending.size();
}

void Device::writeGroups (std::deque<Group>& groups)
{
    for (auto& group : groups)
        for (auto& message : group)
            write (message->data.get(), message->size);
    groups.clear();
}

void Device::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock sl (lock);
            for (auto& g : pending)
                working.push_back (std::move (g));
            pending.clear();
        }
        while (! working.empty())
        {
            if (threadShouldExit())
                break;
            Group group;
            {
                const juce::ScopedLock sl (lock);
                group = std::move (working.front());
                working.pop_front();
            }
            for (auto& message : group)
                write (message->data.get(), message->size);
        }
        if (threadShouldExit())
            break;
        bool more;
        {
            const juce::ScopedLock sl (lock);
            more = ! pending.empty();
        }
        if (! more)
            wait (-1);
    }
    if (! flushOnStop.load())
    {
        std::deque<Group> dropped, droppedPending;
        {
            const juce::ScopedLock sl (lock);
            dropped.swap (working);
            droppedPending.swap (pending);
        }
    }
}

void Device::stop (bool flushPending)
{
    if (stopped)
        return;
    stopped = true;
    flushOnStop.store (flushPending);
    if (writerStarted)
    {
        // Asked to end and joined: never killed, however long a write takes.
        signalThreadShouldExit();
        notify();
        waitForThreadToExit (-1);
        runEnd.waitAfterStop (true);
    }
    if (flushPending)
    {
        const juce::ScopedLock sl (lock);
        writeGroups (working);
        writeGroups (pending);
    }
    else
    {
        const juce::ScopedLock sl (lock);
        working.clear();
        pending.clear();
    }
}

//==============================================================================
/** A device over a backend connection, with its reader thread. */
class DeviceManager::ConnectedDevice : public Device
{
public:
    ConnectedDevice (DeviceManager& m, const PresentDevice& present, std::unique_ptr<Connection> c)
        : Device (present.path), manager (m), connection (std::move (c))
    {
        info.vendorId = present.vendorId;
        info.productId = present.productId;
        info.versionNumber = present.versionNumber;
        info.inputReportLength = juce::jmax (0, connection->getInputReportLength());
        info.outputReportLength = juce::jmax (0, connection->getOutputReportLength());
        if (info.outputReportLength > 0)
            writeBuffer.calloc ((size_t) info.outputReportLength);
    }

    ~ConnectedDevice() override
    {
        stop (true);
        stopReader();
    }

    void startWriter()
    {
        writerStarted = startThread (juce::Thread::Priority::high);
    }

    void startReader()
    {
        reader = std::thread ([this] { readLoop(); });
    }

    void stopReader()
    {
        readerShouldExit.store (true);
        if (reader.joinable())
            reader.join();
    }

    bool write (const juce::uint8* bytes, int count) override
    {
        const int length = info.outputReportLength;
        if (writeBuffer == nullptr || length <= 0 || count > length || count < 0)
            return false;
        if (count > 0)
            std::memcpy (writeBuffer.get(), bytes, (size_t) count);
        return connection->write (writeBuffer.get(), length);
    }

private:
    void readLoop()
    {
        constexpr int bufferSize = 16384;
        std::vector<juce::uint8> buffer ((size_t) bufferSize);
        const int wanted = juce::jmin (bufferSize, info.inputReportLength);
        if (wanted <= 0)
            return;
        while (! readerShouldExit.load())
        {
            const int n = connection->read (buffer.data(), wanted, 100);
            if (n < 0)
            {
                if (! readerShouldExit.load())
                    manager.post ({ Event { false, PresentDevice { getPath(), 0, 0, 0 } } });
                return;
            }
            if (n > 0)
                manager.dispatchReport (*this, buffer.data(), juce::jmin (n, wanted));
        }
    }

    DeviceManager& manager;
    std::unique_ptr<Connection> connection;
    juce::HeapBlock<juce::uint8> writeBuffer;
    std::thread reader;
    std::atomic<bool> readerShouldExit { false };
};

//==============================================================================
/** Enumerates the watched vendors on its own thread and posts what arrived
    and what went away. */
class DeviceManager::Monitor
{
public:
    Monitor (DeviceManager& m, int interval) : manager (m), intervalMs (interval)
    {
        thread = std::thread ([this] { loop(); });
    }

    ~Monitor()
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            exit = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** Takes the paths the manager saw itself, so that they do not arrive twice. */
    void remember (const PresentDevice& d)
    {
        const std::lock_guard<std::mutex> l (mutex);
        known[d.path.toLowerCase()] = d;
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> l (mutex);
        while (! exit)
        {
            wake.wait_for (l, std::chrono::milliseconds (intervalMs), [this] { return exit; });
            if (exit)
                break;
            l.unlock();
            std::map<juce::String, PresentDevice> now;
            for (auto vendor : manager.vendorsToWatch())
                for (auto& d : manager.backend->enumerate (vendor))
                    now[d.path.toLowerCase()] = d;
            l.lock();
            std::vector<Event> changes;
            for (auto& [path, d] : known)
                if (now.count (path) == 0)
                    changes.push_back ({ false, d });
            for (auto& [path, d] : now)
                if (known.count (path) == 0)
                    changes.push_back ({ true, d });
            known = std::move (now);
            if (! changes.empty())
            {
                l.unlock();
                manager.post (std::move (changes));
                l.lock();
            }
        }
    }

    DeviceManager& manager;
    const int intervalMs;
    std::mutex mutex;
    std::condition_variable wake;
    bool exit = false;
    std::map<juce::String, PresentDevice> known;
    std::thread thread;
};

//==============================================================================
static std::unique_ptr<DeviceManager>& instanceHolder()
{
    static std::unique_ptr<DeviceManager> instance;
    return instance;
}

DeviceManager& DeviceManager::getInstance()
{
    auto& holder = instanceHolder();
    if (holder == nullptr)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("TANDRO_HID_DIR", {});
        if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder) && juce::File (folder).isDirectory())
            holder = std::make_unique<DeviceManager> (createFolderBackend (juce::File (folder)));
        else
            holder = std::make_unique<DeviceManager> (createHidapiBackend());
    }
    return *holder;
}

DeviceManager& DeviceManager::createInstance (std::unique_ptr<Backend> b, int pollIntervalMs)
{
    auto& holder = instanceHolder();
    holder.reset();
    holder = std::make_unique<DeviceManager> (std::move (b), pollIntervalMs);
    return *holder;
}

void DeviceManager::deleteInstance()
{
    instanceHolder().reset();
}

DeviceManager::DeviceManager (std::unique_ptr<Backend> b, int pollIntervalMs) : backend (std::move (b))
{
    monitor = std::make_unique<Monitor> (*this, juce::jmax (1, pollIntervalMs));
}

DeviceManager::~DeviceManager()
{
    monitor.reset();
    cancelPendingUpdate();
    while (! devices.empty())
    {
        std::unique_ptr<Device> d = std::move (devices.back());
        devices.pop_back();
        d.reset();
    }
}

std::vector<juce::uint16> DeviceManager::vendorsToWatch() const
{
    std::set<juce::uint16> vendors;
    {
        const std::shared_lock<std::shared_mutex> l (listenerLock);
        for (auto& e : entries)
            vendors.insert ((juce::uint16) ((e.vendorId == 0 && e.productId == 0) ? 0 : e.vendorId));
    }
    if (vendors.count (0) != 0)
        return { 0 };
    return { vendors.begin(), vendors.end() };
}

std::vector<DeviceManager::Entry> DeviceManager::copyEntries() const
{
    const std::shared_lock<std::shared_mutex> l (listenerLock);
    return entries;
}

void DeviceManager::addListener (HIDListener* listener, int vendorId, int productId)
{
    {
        const std::unique_lock<std::shared_mutex> l (listenerLock);
        entries.push_back ({ listener, vendorId, productId });
    }
    const juce::uint16 vendor = (juce::uint16) ((vendorId == 0 && productId == 0) ? 0 : vendorId);
    for (auto& d : backend->enumerate (vendor))
    {
        monitor->remember (d);
        if (findDevice (d.path) == nullptr)
            openDevice (d);
    }
}

void DeviceManager::removeListener (HIDListener* listener)
{
    const std::unique_lock<std::shared_mutex> l (listenerLock);
    entries.erase (std::remove_if (entries.begin(), entries.end(), [listener] (const Entry& e) { return e.listener == listener; }),
                   entries.end());
}

Device* DeviceManager::findDevice (const juce::String& path, int* position) const
{
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i]->getPath().equalsIgnoreCase (path))
        {
            if (position != nullptr)
                *position = (int) i;
            return devices[i].get();
        }
    return nullptr;
}

void DeviceManager::removeDevice (const juce::String& path)
{
    int position = -1;
    if (findDevice (path, &position) == nullptr)
        return;
    std::unique_ptr<Device> d = std::move (devices[(size_t) position]);
    devices.erase (devices.begin() + position);
    d.reset();
}

Device* DeviceManager::openDevice (const PresentDevice& present)
{
    if (auto* existing = findDevice (present.path))
        return existing;
    auto connection = backend->open (present);
    if (connection == nullptr)
        return nullptr;
    auto device = std::make_unique<ConnectedDevice> (*this, present, std::move (connection));
    device->startWriter();

    bool accepted = false;
    for (auto& e : copyEntries())
        if (e.matches (device->getInfo()))
            accepted = e.listener->deviceArrived (*device) || accepted;

    if (! accepted)
    {
        device->stop (false);
        return nullptr;
    }
    auto* raw = device.get();
    devices.push_back (std::move (device));
    raw->startReader();
    return raw;
}

void DeviceManager::handleRemoval (const juce::String& path)
{
    // A device closed after a read error is offered again only when it has
    // gone from the enumeration and come back (plugged in again).
    auto* device = findDevice (path);
    if (device == nullptr)
        return;
    const auto info = device->getInfo();
    for (auto& e : copyEntries())
        if (e.matches (info))
            if (auto* stillThere = findDevice (path))
                e.listener->deviceRemoved (*stillThere);
    removeDevice (path); // stops with flushing; nothing when a listener removed it already
}

void DeviceManager::dispatchReport (Device& device, const juce::uint8* bytes, int count)
{
    if (count <= 0)
        return;
    const std::shared_lock<std::shared_mutex> l (listenerLock);
    for (auto& e : entries)
        if (e.matches (device.getInfo()))
            e.listener->reportReceived (device, bytes, count);
}

void DeviceManager::post (std::vector<Event> newEvents)
{
    {
        const std::lock_guard<std::mutex> l (eventLock);
        for (auto& e : newEvents)
            events.push_back (std::move (e));
    }
    triggerAsyncUpdate();
}

void DeviceManager::handleAsyncUpdate()
{
    std::vector<Event> todo;
    {
        const std::lock_guard<std::mutex> l (eventLock);
        todo.swap (events);
    }
    for (auto& e : todo)
    {
        if (e.arrival)
            openDevice (e.device);
        else
            handleRemoval (e.device.path);
    }
}

void DeviceManager::refresh()
{
    std::map<juce::String, PresentDevice> now;
    for (auto vendor : vendorsToWatch())
        for (auto& d : backend->enumerate (vendor))
            now[d.path.toLowerCase()] = d;
    std::vector<juce::String> gone;
    for (auto& d : devices)
        if (now.count (d->getPath()) == 0)
            gone.push_back (d->getPath());
    for (auto& path : gone)
        handleRemoval (path);
    for (auto& [path, d] : now)
    {
        monitor->remember (d);
        if (findDevice (path) == nullptr)
            openDevice (d);
    }
}

//==============================================================================
ReportDescriptorInfo parseReportDescriptor (const juce::uint8* bytes, size_t count)
{
    ReportDescriptorInfo result;
    if (bytes == nullptr || count == 0)
        return result;
    struct Globals
    {
        juce::uint32 reportSize = 0, reportCount = 0, reportId = 0;
    };
    Globals globals;
    std::vector<Globals> stack;
    std::map<juce::uint32, juce::uint64> inputBits, outputBits;

    size_t i = 0;
    while (i < count)
    {
        const juce::uint8 prefix = bytes[i];
        if (prefix == 0xFE) // long item: size byte, tag byte, data
        {
            if (i + 1 >= count)
                break;
            i += 3 + (size_t) bytes[i + 1];
            continue;
        }
        const size_t sizes[] = { 0, 1, 2, 4 };
        const size_t size = sizes[prefix & 3];
        if (i + 1 + size > count)
            break;
        juce::uint32 data = 0;
        for (size_t b = 0; b < size; ++b)
            data |= (juce::uint32) bytes[i + 1 + b] << (8 * b);
        switch (prefix & 0xFC)
        {
            case 0x74: globals.reportSize = data; break;
            case 0x94: globals.reportCount = data; break;
            case 0x84:
                globals.reportId = data;
                result.numberedReports = true;
                break;
            case 0xA4: stack.push_back (globals); break;
            case 0xB4:
                if (! stack.empty())
                {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            case 0x80: inputBits[globals.reportId] += (juce::uint64) globals.reportSize * globals.reportCount; break;
            case 0x90: outputBits[globals.reportId] += (juce::uint64) globals.reportSize * globals.reportCount; break;
            default: break;
        }
        i += 1 + size;
    }
    auto longest = [] (const std::map<juce::uint32, juce::uint64>& bits)
    {
        juce::uint64 most = 0;
        for (auto& [id, n] : bits)
            most = std::max (most, n);
        if (most == 0)
            return 0;
        return (int) std::min<juce::uint64> ((most + 7) / 8 + 1, 1 << 20);
    };
    result.inputReportLength = longest (inputBits);
    result.outputReportLength = longest (outputBits);
    result.valid = true;
    return result;
}
} // namespace hid_control::HID
