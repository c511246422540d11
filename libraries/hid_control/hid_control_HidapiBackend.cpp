// The hidapi (hidraw) backend. hidapi gives no report lengths, so they come
// from the device's report descriptor in sysfs; and hidraw leaves out the id
// byte of devices without numbered reports, which this backend puts back in
// front (0), so that byte 0 of every report is its id.

#include "hid_control_HID.h"

#include <hidapi/hidapi.h>

#include <mutex>

namespace hid_control::HID
{
namespace
{
std::mutex& apiLock()
{
    static std::mutex m;
    return m;
}

/** "/dev/hidraw3" -> the descriptor of /sys/class/hidraw/hidraw3. */
ReportDescriptorInfo readDescriptorOf (const juce::String& path)
{
    const auto node = juce::File (path).getFileName();
    const juce::File descriptor ("/sys/class/hidraw/" + node + "/device/report_descriptor");
    juce::MemoryBlock bytes;
    if (node.isEmpty() || ! descriptor.existsAsFile() || ! descriptor.loadFileAsData (bytes) || bytes.getSize() == 0)
        return {};
    return parseReportDescriptor (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize());
}

class HidapiConnection : public Connection
{
public:
    HidapiConnection (hid_device* d, const ReportDescriptorInfo& lengths) : device (d), info (lengths) {}

    ~HidapiConnection() override
    {
        const std::lock_guard<std::mutex> l (apiLock());
        hid_close (device);
    }

    int read (juce::uint8* buffer, int size, int timeoutMs) override
    {
        if (size <= 0)
            return -1;
        if (info.numberedReports)
            return hid_read_timeout (device, buffer, (size_t) size, timeoutMs);
        if (size < 2)
            return -1;
        const int n = hid_read_timeout (device, buffer + 1, (size_t) size - 1, timeoutMs);
        if (n <= 0)
            return n;
        buffer[0] = 0;
        return n + 1;
    }

    bool write (const juce::uint8* bytes, int count) override
    {
        // hidraw takes the report id first, as the reports are built.
        return hid_write (device, bytes, (size_t) count) == count;
    }

    int getInputReportLength() const override { return info.inputReportLength; }
    int getOutputReportLength() const override { return info.outputReportLength; }

private:
    hid_device* device;
    ReportDescriptorInfo info;
};

class HidapiBackend : public Backend
{
public:
    HidapiBackend()
    {
        const std::lock_guard<std::mutex> l (apiLock());
        initialised = hid_init() == 0;
    }

    ~HidapiBackend() override
    {
        const std::lock_guard<std::mutex> l (apiLock());
        if (initialised)
            hid_exit();
    }

    std::vector<PresentDevice> enumerate (juce::uint16 vendorId) override
    {
        std::vector<PresentDevice> found;
        if (! initialised)
            return found;
        const std::lock_guard<std::mutex> l (apiLock());
        auto* list = hid_enumerate (vendorId, 0);
        for (auto* d = list; d != nullptr; d = d->next)
            if (d->path != nullptr)
                found.push_back ({ juce::String::fromUTF8 (d->path), d->vendor_id, d->product_id, d->release_number });
        hid_free_enumeration (list);
        return found;
    }

    std::unique_ptr<Connection> open (const PresentDevice& present) override
    {
        if (! initialised)
            return nullptr;
        hid_device* d = nullptr;
        {
            const std::lock_guard<std::mutex> l (apiLock());
            d = hid_open_path (present.path.toRawUTF8());
        }
        if (d == nullptr)
            return nullptr;
        return std::make_unique<HidapiConnection> (d, readDescriptorOf (present.path));
    }

private:
    bool initialised = false;
};
} // namespace

std::unique_ptr<Backend> createHidapiBackend()
{
    return std::make_unique<HidapiBackend>();
}
} // namespace hid_control::HID
