#include <druvo/device/druvo_UsbPresence.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <core/core_MessageThread.h>

namespace druvo
{
namespace
{
int readIdFile (const juce::File& file)
{
    // A sysfs attribute is a few bytes; anything longer is not an id.
    if (file.getSize() > 64)
        return -1;
    return UsbPresence::parseId (file.loadFileAsString().trim());
}
}

UsbPresence& UsbPresence::current()
{
    CORE_ASSERT_MESSAGE_THREAD;
    static SysfsUsbPresence sysfs;
    auto* chosen = UiBehaviour::current().usbPresence;
    return chosen != nullptr ? *chosen : sysfs;
}

int UsbPresence::parseId (const juce::String& text)
{
    auto digits = text.trim();
    if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);
    if (digits.isEmpty() || digits.length() > 4 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return -1;
    return digits.getHexValue32();
}

SysfsUsbPresence::SysfsUsbPresence (juce::File folder) : root (std::move (folder)) {}

bool SysfsUsbPresence::isDevicePresent (const juce::String& vendorId, const juce::String& productId)
{
    const int vendor = parseId (vendorId), product = parseId (productId);
    if (vendor < 0 || product < 0 || ! root.isDirectory())
        return false;

    // Every device and interface has a folder (often a link); only devices
    // carry the two id files.
    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
    {
        const auto folder = entry.getFile();
        const auto vendorFile = folder.getChildFile ("idVendor");
        if (! vendorFile.existsAsFile())
            continue;
        if (readIdFile (vendorFile) == vendor && readIdFile (folder.getChildFile ("idProduct")) == product)
            return true;
    }
    return false;
}

bool FakeUsbPresence::isDevicePresent (const juce::String& vendorId, const juce::String& productId)
{
    const auto wanted = std::make_pair (parseId (vendorId), parseId (productId));
    if (wanted.first < 0 || wanted.second < 0)
        return false;
    return std::find (devices.begin(), devices.end(), wanted) != devices.end();
}
} // namespace druvo
