#pragma once

// An in-memory HID backend: devices that tests plug in, feed with input
// reports and unplug, which record every output report written to them.

#include "hid_control_HID.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace hid_control::HID
{
class FakeDevice
{
public:
    FakeDevice (juce::String path, juce::uint16 vendorId, juce::uint16 productId, int inputLength, int outputLength);

    const PresentDevice& getPresent() const noexcept { return present; }
    int getInputLength() const noexcept { return inputLength; }
    int getOutputLength() const noexcept { return outputLength; }

    /** Queues an input report (report id first) for the reader. */
    void sendReport (std::vector<juce::uint8> report);
    /** Makes the next read fail, as an unplugged device's does. */
    void failReads();

    /** Every report written so far, in order. */
    std::vector<std::vector<juce::uint8>> getWritten() const;
    size_t getNumWritten() const;
    void clearWritten();
    /** Makes writes take this long (to let the queue fill). */
    void setWriteDelay (int milliseconds);
    /** How many connections are open. */
    int getNumOpen() const;

    // Connection side
    int read (juce::uint8* buffer, int size, int timeoutMs);
    bool write (const juce::uint8* bytes, int count);
    void opened();
    void closed();

private:
    PresentDevice present;
    int inputLength, outputLength;
    mutable std::mutex mutex;
    std::condition_variable inputArrived;
    std::deque<std::vector<juce::uint8>> input;
    std::vector<std::vector<juce::uint8>> written;
    bool readsFail = false;
    bool connected = true;
    int writeDelayMs = 0;
    int openCount = 0;
    friend class FakeBackend;
};

class FakeBackend : public Backend
{
public:
    /** Plugs a device in (the manager sees it at its next enumeration). */
    std::shared_ptr<FakeDevice> plugIn (const juce::String& path, juce::uint16 vendorId, juce::uint16 productId,
                                        int inputLength, int outputLength);
    /** Takes the device away: enumeration no longer lists it, its reads and
        writes fail. */
    void unplug (const juce::String& path);
    /** Refuses to open devices (as when they cannot be accessed). */
    void setOpenFails (bool fails);

    std::vector<PresentDevice> enumerate (juce::uint16 vendorId) override;
    std::unique_ptr<Connection> open (const PresentDevice& device) override;
    /** How many enumerations have ended so far (any thread). */
    int getNumEnumerations() const noexcept { return enumerations.load(); }

private:
    std::atomic<int> enumerations { 0 };
    std::mutex mutex;
    std::map<juce::String, std::shared_ptr<FakeDevice>> devices;
    bool openFails = false;
};
} // namespace hid_control::HID
