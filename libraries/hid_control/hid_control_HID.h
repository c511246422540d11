#pragma once

// USB HID devices: the process's device manager finds them, opens them, reads
// their input reports on one thread per device, writes queued output reports
// on a second thread per device and tells registered listeners when a device
// of their vendor and product arrives, sends a report or goes away.
//
// Report buffers are raw bytes whose first byte is the report id (0 for
// devices without numbered reports), in input and output alike.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <core/core_ThreadRunEnd.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace hid_control
{
namespace HID { class Device; }

/** Told of the devices of the vendor and product it registered for. */
class HIDListener
{
public:
    /** Message thread. True keeps the device open. */
    virtual bool deviceArrived (HID::Device& device) = 0;
    /** Message thread, before the device is closed. */
    virtual void deviceRemoved (HID::Device& device) = 0;
    /** The device's reader thread. The bytes are valid during the call only. */
    virtual void reportReceived (HID::Device& device, const juce::uint8* bytes, int count) = 0;
    virtual ~HIDListener() = default;
};

namespace HID
{
/** What the device manager knows of an open device. */
struct DeviceInfo
{
    juce::uint16 vendorId = 0;
    juce::uint16 productId = 0;
    juce::uint16 versionNumber = 0;
    /** The longest input report in bytes, report id included; 0 when the
        device cannot be read. */
    int inputReportLength = 0;
    /** The longest output report in bytes, report id included; 0 when the
        device cannot be written. */
    int outputReportLength = 0;
    /** The device path in lower case, NUL-terminated. */
    char path[1024] {};

    juce::String getPath() const { return juce::String::fromUTF8 (path); }
};

/** A device that the platform lists. */
struct PresentDevice
{
    juce::String path;
    juce::uint16 vendorId = 0, productId = 0, versionNumber = 0;
};

/** The platform's side of one opened device. */
class Connection
{
public:
    virtual ~Connection() = default;
    /** Waits up to the time-out for one input report and puts it into the
        buffer with its report id first. Returns its length, 0 on time-out, -1
        when the device cannot be read any more. */
    virtual int read (juce::uint8* buffer, int size, int timeoutMs) = 0;
    /** Writes one whole output report (report id first). */
    virtual bool write (const juce::uint8* bytes, int count) = 0;
    /** Report lengths, report id included; 0 when unknown or not possible. */
    virtual int getInputReportLength() const = 0;
    virtual int getOutputReportLength() const = 0;
};

/** How the manager reaches the platform (hidapi, or a fake in tests). */
class Backend
{
public:
    virtual ~Backend() = default;
    /** The present devices of a vendor (0: of every vendor). Any thread. */
    virtual std::vector<PresentDevice> enumerate (juce::uint16 vendorId) = 0;
    /** Opens a device; null when it cannot be opened. */
    virtual std::unique_ptr<Connection> open (const PresentDevice& device) = 0;
};

/** The hidapi (hidraw) backend. */
std::unique_ptr<Backend> createHidapiBackend();
/** Stand-in devices in a folder: a sub-folder "vvvv-pppp-n" per device, its
    FIFO "in" for input reports and its file "out" collecting the output
    reports; removing the sub-folder unplugs the device. */
std::unique_ptr<Backend> createFolderBackend (const juce::File& folder);

/** Lengths read from a HID report descriptor. */
struct ReportDescriptorInfo
{
    int inputReportLength = 0;   // longest input report, report id byte included
    int outputReportLength = 0;  // longest output report, report id byte included
    bool numberedReports = false;
    bool valid = false;          // false: the descriptor could not be read
};

/** Reads the short items of a report descriptor. Broken descriptors give
    what could be read before the fault. */
ReportDescriptorInfo parseReportDescriptor (const juce::uint8* bytes, size_t count);

//==============================================================================
/** An open device. The juce thread is the device's writer; a second thread
    reads its input reports. */
class Device : public juce::Thread
{
public:
    ~Device() override;

    const DeviceInfo& getInfo() const noexcept { return info; }
    juce::String getPath() const { return info.getPath(); }

    /** Queues a copy of the report; inside an open group it joins the group,
        otherwise it is queued as a group of one. Message thread. */
    void postMessage (const juce::uint8* bytes, int count);
    /** Opens a group whose first report is a copy of this one; false (and
        nothing queued) when a group is already open. */
    bool beginMessageGroup (const juce::uint8* bytes, int count);
    /** Queues the open group, if any. */
    void endMessageGroup();

    /** Asks the writer to end and waits for it; with flushing, then writes
        every report still queued, in order, on the calling thread. */
    void stop (bool flushPending);

    /** Writes one report now: refused when longer than the output report
        length; a shorter one is padded with the bytes of the previous write. */
    virtual bool write (const juce::uint8* bytes, int count) = 0;

    /** A queued report: its own copy of the bytes. */
    struct PendingMessage
    {
        PendingMessage (const juce::uint8* bytes, int count);
        virtual ~PendingMessage() = default;
        juce::HeapBlock<juce::uint8> data;
        int size = 0;
    };
    using Group = std::vector<std::unique_ptr<PendingMessage>>;

    /** How many groups wait (for diagnostics and tests). */
    int getNumPendingGroups() const;

protected:
    explicit Device (const juce::String& path);

    void run() override;
    DeviceInfo info;

private:
    friend class DeviceManager;
    void enqueueGroup (Group group);
    void writeGroups (std::deque<Group>& groups);

    std::deque<Group> pending;
    std::deque<Group> working;
    std::unique_ptr<Group> openGroup;
    mutable juce::CriticalSection lock;
    std::atomic<bool> flushOnStop { false };
    core::ThreadRunEnd runEnd;
    bool writerStarted = false;
    bool stopped = false;
};

//==============================================================================
/** The process's HID device manager. Lives on the message thread; reader
    threads only dispatch reports through it. */
class DeviceManager : private juce::AsyncUpdater
{
public:
    /** The process's manager, made on first use: over hidapi, or over the
        stand-in devices of the folder that TANDRO_HID_DIR names. */
    static DeviceManager& getInstance();
    /** Replaces the process's manager with one over the given backend (the
        old one is deleted first, closing its devices). For tests and for
        platforms without hidapi. */
    static DeviceManager& createInstance (std::unique_ptr<Backend> backend, int pollIntervalMs = 1000);
    /** Deletes the process's manager, if any. */
    static void deleteInstance();

    DeviceManager (std::unique_ptr<Backend> backend, int pollIntervalMs = 1000);
    ~DeviceManager() override;

    /** Appends the listener entry (vendor 0 with product 0 matches every
        device) and offers the present devices that are not open yet. */
    void addListener (HIDListener* listener, int vendorId, int productId);
    /** Takes every entry of the listener out; when this returns, no reader
        thread is inside one of its calls and none will be. */
    void removeListener (HIDListener* listener);

    /** The open device with this path (compared without regard to case). */
    Device* findDevice (const juce::String& path, int* position = nullptr) const;
    /** Closes and deletes the open device with this path; nothing when none. */
    void removeDevice (const juce::String& path);
    int getNumDevices() const noexcept { return (int) devices.size(); }

    /** Enumerates now and handles what changed (the monitor does it on its
        own thread every poll interval). Message thread. */
    void refresh();

private:
    class ConnectedDevice;
    class Monitor;
    struct Entry
    {
        HIDListener* listener;
        int vendorId, productId;
        bool matches (const DeviceInfo& d) const noexcept
        {
            return (vendorId == 0 && productId == 0) || (vendorId == d.vendorId && productId == d.productId);
        }
    };
    struct Event
    {
        bool arrival;
        PresentDevice device;
    };

    Device* openDevice (const PresentDevice& device);
    void handleRemoval (const juce::String& path);
    void dispatchReport (Device& device, const juce::uint8* bytes, int count);
    std::vector<Entry> copyEntries() const;
    void post (std::vector<Event> events);
    void handleAsyncUpdate() override;
    std::vector<juce::uint16> vendorsToWatch() const;

    std::unique_ptr<Backend> backend;
    mutable std::shared_mutex listenerLock;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<Device>> devices;

    std::mutex eventLock;
    std::vector<Event> events;

    std::unique_ptr<Monitor> monitor;
    JUCE_DECLARE_NON_COPYABLE (DeviceManager)
};
} // namespace HID
} // namespace hid_control
