#include "hid_control_FakeHid.h"

#include <thread>

namespace hid_control::HID
{
FakeDevice::FakeDevice (juce::String path, juce::uint16 vendorId, juce::uint16 productId, int in, int out)
    : present { std::move (path), vendorId, productId, 0x0100 }, inputLength (in), outputLength (out)
{
}

void FakeDevice::sendReport (std::vector<juce::uint8> report)
{
    {
        const std::lock_guard<std::mutex> l (mutex);
        input.push_back (std::move (report));
    }
    inputArrived.notify_all();
}

void FakeDevice::failReads()
{
    {
        const std::lock_guard<std::mutex> l (mutex);
        readsFail = true;
    }
    inputArrived.notify_all();
}

std::vector<std::vector<juce::uint8>> FakeDevice::getWritten() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return written;
}

size_t FakeDevice::getNumWritten() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return written.size();
}

void FakeDevice::clearWritten()
{
    const std::lock_guard<std::mutex> l (mutex);
    written.clear();
}

void FakeDevice::setWriteDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> l (mutex);
    writeDelayMs = milliseconds;
}

int FakeDevice::getNumOpen() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return openCount;
}

int FakeDevice::read (juce::uint8* buffer, int size, int timeoutMs)
{
    std::unique_lock<std::mutex> l (mutex);
    inputArrived.wait_for (l, std::chrono::milliseconds (timeoutMs), [this] { return readsFail || ! input.empty(); });
    if (readsFail)
        return -1;
    if (input.empty())
        return 0;
    auto report = std::move (input.front());
    input.pop_front();
    const int n = juce::jmin (size, (int) report.size());
    if (n > 0)
        std::memcpy (buffer, report.data(), (size_t) n);
    return n;
}

bool FakeDevice::write (const juce::uint8* bytes, int count)
{
    int delay;
    {
        const std::lock_guard<std::mutex> l (mutex);
        delay = writeDelayMs;
    }
    if (delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));
    const std::lock_guard<std::mutex> l (mutex);
    if (! connected)
        return false;
    written.emplace_back (bytes, bytes + count);
    return true;
}

void FakeDevice::opened()
{
    const std::lock_guard<std::mutex> l (mutex);
    ++openCount;
}

void FakeDevice::closed()
{
    const std::lock_guard<std::mutex> l (mutex);
    --openCount;
}

namespace
{
class FakeConnection : public Connection
{
public:
    explicit FakeConnection (std::shared_ptr<FakeDevice> d) : device (std::move (d)) { device->opened(); }
    ~FakeConnection() override { device->closed(); }
    int read (juce::uint8* buffer, int size, int timeoutMs) override { return device->read (buffer, size, timeoutMs); }
    bool write (const juce::uint8* bytes, int count) override { return device->write (bytes, count); }
    int getInputReportLength() const override { return device->getInputLength(); }
    int getOutputReportLength() const override { return device->getOutputLength(); }

private:
    std::shared_ptr<FakeDevice> device;
};
} // namespace

std::shared_ptr<FakeDevice> FakeBackend::plugIn (const juce::String& path, juce::uint16 vendorId, juce::uint16 productId,
                                                 int inputLength, int outputLength)
{
    auto d = std::make_shared<FakeDevice> (path, vendorId, productId, inputLength, outputLength);
    const std::lock_guard<std::mutex> l (mutex);
    devices[path] = d;
    return d;
}

void FakeBackend::unplug (const juce::String& path)
{
    std::shared_ptr<FakeDevice> d;
    {
        const std::lock_guard<std::mutex> l (mutex);
        auto it = devices.find (path);
        if (it == devices.end())
            return;
        d = it->second;
        devices.erase (it);
    }
    {
        const std::lock_guard<std::mutex> l (d->mutex);
        d->connected = false;
    }
    d->failReads();
}

void FakeBackend::setOpenFails (bool fails)
{
    const std::lock_guard<std::mutex> l (mutex);
    openFails = fails;
}

std::vector<PresentDevice> FakeBackend::enumerate (juce::uint16 vendorId)
{
    std::vector<PresentDevice> found;
    const std::lock_guard<std::mutex> l (mutex);
    for (auto& [path, d] : devices)
        if (vendorId == 0 || d->getPresent().vendorId == vendorId)
            found.push_back (d->getPresent());
    ++enumerations;
    return found;
}

std::unique_ptr<Connection> FakeBackend::open (const PresentDevice& present)
{
    const std::lock_guard<std::mutex> l (mutex);
    if (openFails)
        return nullptr;
    auto it = devices.find (present.path);
    if (it == devices.end())
        return nullptr;
    return std::make_unique<FakeConnection> (it->second);
}
} // namespace hid_control::HID
