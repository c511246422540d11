#pragma once

// Whether a USB device of a vendor and product id is connected. The system's
// test reads the device folders the kernel publishes under sysfs; tests
// install a fake in its place.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace druvo
{
class UsbPresence
{
public:
    virtual ~UsbPresence() = default;

    /** Ids are hexadecimal texts with or without "0x", in any letter case
        ("0x04Cf" matches a device enumerated as 04CF). */
    virtual bool isDevicePresent (const juce::String& vendorId, const juce::String& productId) = 0;

    /** The behaviour's test (UiBehaviour::usbPresence), else the sysfs one.
        Message thread. */
    static UsbPresence& current();

    /** The number an id text stands for, or -1 when it is not hexadecimal. */
    static int parseId (const juce::String& text);
};

/** Reads "idVendor" and "idProduct" of every device folder under the root. */
class SysfsUsbPresence final : public UsbPresence
{
public:
    explicit SysfsUsbPresence (juce::File root = juce::File ("/sys/bus/usb/devices"));
    bool isDevicePresent (const juce::String& vendorId, const juce::String& productId) override;

private:
    juce::File root;
};

/** A list of connected devices kept by the caller. */
class FakeUsbPresence final : public UsbPresence
{
public:
    void connect (int vendorId, int productId) { devices.emplace_back (vendorId, productId); }
    void disconnectAll() { devices.clear(); }
    bool isDevicePresent (const juce::String& vendorId, const juce::String& productId) override;

private:
    std::vector<std::pair<int, int>> devices;
};

/** The current test, asked once. */
inline bool isUsbDevicePresent (const juce::String& vendorId, const juce::String& productId)
{
    return UsbPresence::current().isDevicePresent (vendorId, productId);
}
} // namespace druvo
