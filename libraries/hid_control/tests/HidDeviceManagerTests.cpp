#include <hid_control/hid_control_FakeHid.h>
#include <hid_control/hid_control_HID.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace hid_control;
using namespace hid_control::HID;
using Bytes = std::vector<juce::uint8>;

namespace
{
/** Records what it is told; accepts devices while `accept` is set. */
struct RecordingListener : HIDListener
{
    bool accept = true;
    std::atomic<int> reports { 0 };
    std::vector<juce::String> arrived, removed;
    std::mutex mutex;
    std::vector<Bytes> received;

    bool deviceArrived (Device& d) override
    {
        arrived.push_back (d.getPath());
        return accept;
    }
    void deviceRemoved (Device& d) override { removed.push_back (d.getPath()); }
    void reportReceived (Device&, const juce::uint8* bytes, int count) override
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            received.emplace_back (bytes, bytes + count);
        }
        ++reports;
    }
};

struct HidFixture : ::testing::Test
{
    FakeBackend* backend = nullptr;
    std::unique_ptr<DeviceManager> manager;

    void makeManager (int pollMs = 20)
    {
        auto b = std::make_unique<FakeBackend>();
        backend = b.get();
        manager = std::make_unique<DeviceManager> (std::move (b), pollMs);
    }
    void SetUp() override { makeManager(); }
    void TearDown() override { manager.reset(); }
};
} // namespace

TEST_F (HidFixture, ListenersAreOfferedTheDevicesOfTheirVendorAndProduct)
{
    backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 65);
    backend->plugIn ("/dev/hidraw1", 0x1234, 0x0001, 8, 8);
    RecordingListener all, nexus, other;
    nexus.accept = false;
    manager->addListener (&nexus, 0x08E4, 0x0162);
    EXPECT_EQ (nexus.arrived, std::vector<juce::String> { "/dev/hidraw0" });
    EXPECT_EQ (manager->getNumDevices(), 0) << "a device nobody accepts is closed at once";

    manager->addListener (&all, 0, 0);
    EXPECT_EQ (all.arrived.size(), 2u);
    EXPECT_EQ (nexus.arrived.size(), 2u) << "every matching listener is asked";
    EXPECT_EQ (manager->getNumDevices(), 2);

    manager->addListener (&other, 0x08E4, 0x0162);
    EXPECT_TRUE (other.arrived.empty()) << "an open device is not offered again";
}

TEST_F (HidFixture, RefusedDeviceIsClosedWithoutWriting)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 65);
    RecordingListener l;
    l.accept = false;
    manager->addListener (&l, 0x08E4, 0x0162);
    EXPECT_EQ (manager->getNumDevices(), 0);
    EXPECT_EQ (dev->getNumOpen(), 0);
    EXPECT_EQ (dev->getNumWritten(), 0u);
}

TEST_F (HidFixture, OnePathGivesOneDeviceWhateverItsCase)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 65);
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    manager->refresh();
    manager->refresh();
    EXPECT_EQ (manager->getNumDevices(), 1);
    EXPECT_NE (manager->findDevice ("/DEV/HIDRAW0"), nullptr);
    EXPECT_EQ (l.arrived.size(), 1u);
    EXPECT_EQ (dev->getNumOpen(), 1);
}

TEST_F (HidFixture, ArrivalAndRemovalAreSeenByTheMonitorAndReadsAreDispatched)
{
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    auto dev = backend->plugIn ("/dev/hidraw3", 0x08E4, 0x0162, 21, 65);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return manager->getNumDevices() == 1; }));

    dev->sendReport (Bytes (21, 7));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return l.reports.load() == 1; }));
    {
        const std::lock_guard<std::mutex> lock (l.mutex);
        EXPECT_EQ (l.received.front(), Bytes (21, 7));
    }

    backend->unplug ("/dev/hidraw3");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return manager->getNumDevices() == 0; }));
    EXPECT_EQ (l.removed, std::vector<juce::String> { "/dev/hidraw3" });
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (l.removed.size(), 1u) << "the read error and the enumeration remove it once";
    EXPECT_EQ (dev->getNumOpen(), 0);
}

TEST_F (HidFixture, ReadErrorRemovesTheDevice)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 65);
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    dev->failReads();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return manager->getNumDevices() == 0; }));
    EXPECT_EQ (l.removed.size(), 1u);
    // Several enumerations: the monitor posts what one found before it starts
    // the next, so once the third has ended the first two have been handled.
    const int enumerated = backend->getNumEnumerations();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return backend->getNumEnumerations() >= enumerated + 3; }));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (manager->getNumDevices(), 0) << "not reopened while it stays listed";
}

TEST_F (HidFixture, RemovedListenerHearsNothingMore)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 65);
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    dev->sendReport (Bytes (21, 1));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return l.reports.load() == 1; }));
    manager->removeListener (&l);
    for (int i = 0; i < 5; ++i)
        dev->sendReport (Bytes (21, 2));
    manager->removeDevice ("/dev/hidraw0"); // joins the reader
    EXPECT_EQ (l.reports.load(), 1);
    manager->removeDevice ("/dev/hidraw0");
    manager->removeDevice ("/dev/none");
    EXPECT_EQ (manager->getNumDevices(), 0);
}

TEST_F (HidFixture, GroupsWithTheSameKeyByteReplaceTheQueuedOneInItsPlace)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 8);
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    auto* d = manager->findDevice ("/dev/hidraw0");
    ASSERT_NE (d, nullptr);

    dev->setWriteDelay (150);
    const Bytes busy { 0, 9, 0, 0, 0, 0, 0, 0 };
    d->postMessage (busy.data(), 8);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return d->getNumPendingGroups() == 0; }));

    const Bytes a1 { 0, 1, 1 }, b { 0, 2, 2 }, a2 { 0, 1, 3 }, a2second { 0, 1, 4 };
    d->postMessage (a1.data(), 3);
    d->postMessage (b.data(), 3);
    EXPECT_TRUE (d->beginMessageGroup (a2.data(), 3));
    EXPECT_FALSE (d->beginMessageGroup (b.data(), 3)) << "a group is already open";
    d->postMessage (a2second.data(), 3);
    EXPECT_EQ (d->getNumPendingGroups(), 2) << "the open group is not queued yet";
    d->endMessageGroup();
    EXPECT_EQ (d->getNumPendingGroups(), 2);
    dev->setWriteDelay (0);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return dev->getNumWritten() == 4; }));
    const auto written = dev->getWritten();
    EXPECT_EQ (written[0], busy);
    EXPECT_EQ (written[1], (Bytes { 0, 1, 3, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (written[2], (Bytes { 0, 1, 4, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (written[3], (Bytes { 0, 2, 2, 0, 0, 0, 0, 0 }));
}

TEST_F (HidFixture, WritesAreFullLengthPaddedByThePreviousWriteAndLongOnesRefused)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 6);
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    auto* d = manager->findDevice ("/dev/hidraw0");
    const Bytes full { 0, 1, 2, 3, 4, 5 }, shortOne { 0, 9 }, tooLong (7, 1);
    EXPECT_TRUE (d->write (full.data(), 6));
    EXPECT_TRUE (d->write (shortOne.data(), 2));
    EXPECT_FALSE (d->write (tooLong.data(), 7));
    const auto written = dev->getWritten();
    ASSERT_EQ (written.size(), 2u);
    EXPECT_EQ (written[1], (Bytes { 0, 9, 2, 3, 4, 5 }));
}

TEST_F (HidFixture, StopWithFlushingWritesWhatIsQueuedAndWithoutDropsIt)
{
    for (bool flush : { true, false })
    {
        SCOPED_TRACE (flush);
        makeManager();
        auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 4);
        RecordingListener l;
        manager->addListener (&l, 0x08E4, 0x0162);
        auto* d = manager->findDevice ("/dev/hidraw0");
        dev->setWriteDelay (100);
        for (juce::uint8 key = 1; key <= 4; ++key)
        {
            const Bytes r { 0, key, 0, 0 };
            d->postMessage (r.data(), 4);
        }
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return d->getNumPendingGroups() < 4; }));
        d->stop (flush);
        if (flush)
            EXPECT_EQ (dev->getNumWritten(), 4u);
        else
            EXPECT_LT (dev->getNumWritten(), 4u);
        manager->removeListener (&l);
        manager.reset();
    }
}

TEST_F (HidFixture, UnwritableDeviceHasNoOutputLengthAndRefusesWrites)
{
    auto dev = backend->plugIn ("/dev/hidraw0", 0x08E4, 0x0162, 21, 0);
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    auto* d = manager->findDevice ("/dev/hidraw0");
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getInfo().outputReportLength, 0);
    const Bytes r { 0, 1 };
    EXPECT_FALSE (d->write (r.data(), 2));
}

TEST (HidReportDescriptor, LongestReportsIncludeTheIdByte)
{
    struct Case
    {
        Bytes descriptor;
        int input, output;
        bool numbered, valid;
    };
    const Case cases[] = {
        // Usage page vendor, collection, 8-bit x 20 input, 8-bit x 64 output, end collection
        { { 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x14, 0x81, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0 },
          21, 65, false, true },
        // Two numbered input reports: 3 and 10 bytes; no output
        { { 0x85, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0x85, 0x02, 0x95, 0x0A, 0x81, 0x02 }, 11, 0, true, true },
        // Bits summed across items of one report: 1 x 4 + 4 x 1 = 8 bits
        { { 0x75, 0x01, 0x95, 0x04, 0x81, 0x02, 0x75, 0x04, 0x95, 0x01, 0x81, 0x03 }, 2, 0, false, true },
        // Push and pop restore the report size
        { { 0x75, 0x08, 0xA4, 0x75, 0x10, 0xB4, 0x95, 0x02, 0x91, 0x02 }, 0, 3, false, true },
        // Cut in the middle of an item: what came before counts
        { { 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x96, 0x01 }, 5, 0, false, true },
        // A long item is skipped
        { { 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02 }, 2, 0, false, true },
        { {}, 0, 0, false, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto info = parseReportDescriptor (c.descriptor.data(), c.descriptor.size());
        EXPECT_EQ (info.inputReportLength, c.input);
        EXPECT_EQ (info.outputReportLength, c.output);
        EXPECT_EQ (info.numberedReports, c.numbered);
        EXPECT_EQ (info.valid, c.valid);
    }
}

TEST (HidReportDescriptor, RandomBytesNeverCrash)
{
    juce::Random random (41);
    for (int round = 0; round < 2000; ++round)
    {
        Bytes b ((size_t) random.nextInt (64));
        for (auto& x : b)
            x = (juce::uint8) random.nextInt (256);
        const auto info = parseReportDescriptor (b.data(), b.size());
        EXPECT_GE (info.inputReportLength, 0);
        EXPECT_GE (info.outputReportLength, 0);
    }
}

TEST (HidapiBackend, EnumeratesWithoutDevicesAndRefusesAbsentPaths)
{
    auto backend = createHidapiBackend();
    EXPECT_NO_FATAL_FAILURE (backend->enumerate (0x08E4));
    EXPECT_EQ (backend->open ({ "/dev/hidraw-none", 0x08E4, 0x0162, 0 }), nullptr);
}

TEST_F (HidFixture, ReadingWritingAndClosingMeetSafely)
{
    RecordingListener l;
    manager->addListener (&l, 0x08E4, 0x0162);
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        const juce::String path = "/dev/hidraw" + juce::String (round);
        auto dev = backend->plugIn (path, 0x08E4, 0x0162, 21, 16);
        manager->refresh();
        auto* d = manager->findDevice (path);
        ASSERT_NE (d, nullptr);
        std::atomic<bool> feeding { true };
        std::thread feeder ([&]
        {
            while (feeding.load())
                dev->sendReport (Bytes (21, (juce::uint8) round));
        });
        for (int i = 0; i < 200; ++i)
        {
            const Bytes r { 0, (juce::uint8) (i % 5), (juce::uint8) i };
            if (i % 3 == 0 && d->beginMessageGroup (r.data(), 3))
            {
                d->postMessage (r.data(), 3);
                d->endMessageGroup();
            }
            else
            {
                d->postMessage (r.data(), 3);
            }
        }
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return l.reports.load() > 0; }));
        manager->removeDevice (path);
        feeding.store (false);
        feeder.join();
        backend->unplug (path);
        EXPECT_EQ (manager->findDevice (path), nullptr);
        EXPECT_GT (dev->getNumWritten(), 0u);
        l.reports.store (0);
    }
}

//==============================================================================
namespace
{
/** A folder of stand-in devices, deleted afterwards. */
struct DeviceFolder
{
    juce::TemporaryFile temp { "hid" };
    juce::File root = temp.getFile();

    DeviceFolder() { root.createDirectory(); }
    ~DeviceFolder() { root.deleteRecursively(); }

    juce::File plug (const juce::String& name)
    {
        auto d = root.getChildFile (name);
        d.createDirectory();
        return d;
    }

    /** Writes the bytes to the device's FIFO in one go. */
    static bool feed (const juce::File& device, const Bytes& bytes)
    {
        const int fd = ::open (device.getChildFile ("in").getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        const bool ok = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
        ::close (fd);
        return ok;
    }
};
} // namespace

TEST (HidFolderBackend, DevicesAreTheSubFoldersTheirFifoFeedsReportsAndTheirFileCollectsOutput)
{
    DeviceFolder folder;
    const auto device = folder.plug ("08e4-014a-1");
    folder.plug ("08e4-014b-2");
    folder.plug ("not-a-device");
    folder.root.getChildFile ("08e4-0162-3").create(); // a file, not a folder

    auto backend = createFolderBackend (folder.root);
    const auto present = backend->enumerate (0x08e4);
    ASSERT_EQ (present.size(), 2u);
    EXPECT_EQ (present[0].productId, 0x014a);
    EXPECT_EQ (present[1].productId, 0x014b);
    EXPECT_TRUE (backend->enumerate (0x1234).empty());
    EXPECT_EQ (backend->open ({ "hidfolder/../../etc", 0x08e4, 0x014a, 0 }), nullptr) << "only the folder's own devices";

    auto& manager = DeviceManager::createInstance (std::move (backend), 20);
    RecordingListener listener;
    manager.addListener (&listener, 0x08e4, 0x014a);
    ASSERT_EQ (listener.arrived.size(), 1u);
    auto* open = manager.findDevice (listener.arrived[0]);
    ASSERT_NE (open, nullptr);
    EXPECT_EQ (open->getInfo().inputReportLength, 21);
    EXPECT_EQ (open->getInfo().outputReportLength, 65);

    Bytes two (42, 0);
    two[1] = 0x80;
    two[22] = 0x40;
    ASSERT_TRUE (DeviceFolder::feed (device, two));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return listener.reports.load() == 2; }));
    {
        const std::lock_guard<std::mutex> l (listener.mutex);
        ASSERT_EQ (listener.received.size(), 2u) << "two reports of 21 bytes";
        EXPECT_EQ (listener.received[0].size(), 21u);
        EXPECT_EQ (listener.received[0][1], 0x80);
        EXPECT_EQ (listener.received[1][1], 0x40);
    }

    Bytes report (65, 0);
    report[1] = 17;
    open->postMessage (report.data(), (int) report.size());
    report[1] = 1;
    open->postMessage (report.data(), 37); // written at the full length
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return device.getChildFile ("out").getSize() == 130; }));
    juce::MemoryBlock out;
    ASSERT_TRUE (device.getChildFile ("out").loadFileAsData (out));
    EXPECT_EQ (static_cast<const juce::uint8*> (out.getData())[1], 17);
    EXPECT_EQ (static_cast<const juce::uint8*> (out.getData())[66], 1);

    device.deleteRecursively();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return listener.removed.size() == 1; }));
    EXPECT_EQ (manager.getNumDevices(), 0);
    manager.removeListener (&listener);
    DeviceManager::deleteInstance();
}

TEST (HidFolderBackend, TheManagerUsesTheFolderThatTheEnvironmentNames)
{
    DeviceFolder folder;
    folder.plug ("08e4-014b-1");
    DeviceManager::deleteInstance();
    ::setenv ("TANDRO_HID_DIR", folder.root.getFullPathName().toRawUTF8(), 1);
    auto& manager = DeviceManager::getInstance();
    ::unsetenv ("TANDRO_HID_DIR");
    RecordingListener listener;
    manager.addListener (&listener, 0x08e4, 0x014b);
    EXPECT_EQ (listener.arrived.size(), 1u);
    manager.removeListener (&listener);
    DeviceManager::deleteInstance();
}
