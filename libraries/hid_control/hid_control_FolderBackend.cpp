// A HID backend over a folder, for machines without HID devices: each
// sub-folder named "vvvv-pppp-n" (vendor and product in hex, a number) is a
// plugged device. Input reports of the device's input length written to its
// FIFO "in" are delivered one by one, every output report is appended to its
// file "out", and removing the sub-folder unplugs the device. A file
// "output_length" in the sub-folder may give its output report length (65
// when there is none).

#include "hid_control_HID.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hid_control::HID
{
namespace
{
constexpr const char* folderPathPrefix = "hidfolder/";
constexpr int folderInputLength = 21;
constexpr int folderOutputLength = 65;

/** "08e4-014a-1" -> vendor and product; false for any other name. */
bool parseDeviceName (const juce::String& name, juce::uint16& vendor, juce::uint16& product)
{
    const auto parts = juce::StringArray::fromTokens (name, "-", {});
    if (parts.size() != 3 || parts[0].length() != 4 || parts[1].length() != 4 || parts[2].isEmpty())
        return false;
    if (! parts[0].containsOnly ("0123456789abcdef") || ! parts[1].containsOnly ("0123456789abcdef")
        || ! parts[2].containsOnly ("0123456789"))
        return false;
    vendor = (juce::uint16) parts[0].getHexValue32();
    product = (juce::uint16) parts[1].getHexValue32();
    return true;
}

class FolderConnection : public Connection
{
public:
    FolderConnection (const juce::File& f, int outputLength) : folder (f), outLength (outputLength)
    {
        const auto in = folder.getChildFile ("in");
        struct stat s {};
        if (::stat (in.getFullPathName().toRawUTF8(), &s) != 0)
            ::mkfifo (in.getFullPathName().toRawUTF8(), 0600);
        readEnd = ::open (in.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A write end of its own keeps the FIFO open between writers.
        if (readEnd >= 0)
            keepOpen = ::open (in.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        outFd = ::open (folder.getChildFile ("out").getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                        0600);
    }

    ~FolderConnection() override
    {
        for (int fd : { keepOpen, readEnd, outFd })
            if (fd >= 0)
                ::close (fd);
    }

    bool isOpen() const noexcept { return readEnd >= 0 && outFd >= 0; }

    int read (juce::uint8* buffer, int size, int timeoutMs) override
    {
        if (size <= 0 || readEnd < 0)
            return -1;
        const size_t report = (size_t) juce::jmin (size, folderInputLength);
        if (pending.size() < report)
        {
            if (! folder.isDirectory())
                return -1; // unplugged
            pollfd p { readEnd, POLLIN, 0 };
            if (::poll (&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0)
            {
                juce::uint8 bytes[512];
                const auto n = ::read (readEnd, bytes, sizeof (bytes));
                if (n > 0)
                    pending.insert (pending.end(), bytes, bytes + n);
            }
            if (pending.size() < report)
                return 0;
        }
        std::memcpy (buffer, pending.data(), report);
        pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) report);
        return (int) report;
    }

    bool write (const juce::uint8* bytes, int count) override
    {
        if (outFd < 0 || count <= 0)
            return false;
        if (! folder.isDirectory())
        {
            // Written after the unplug, as a real player's reports would be lost.
            juce::Logger::writeToLog ("HID " + folder.getFileName() + " unplugged: report type "
                                      + juce::String (count > 1 ? bytes[1] : 0) + " (" + juce::String (count)
                                      + " bytes) not written");
            return false;
        }
        return ::write (outFd, bytes, (size_t) count) == (ssize_t) count;
    }

    int getInputReportLength() const override { return folderInputLength; }
    int getOutputReportLength() const override { return outLength; }

private:
    const juce::File folder;
    const int outLength;
    int readEnd = -1, keepOpen = -1, outFd = -1;
    std::vector<juce::uint8> pending; // reader thread only
};

class FolderBackend : public Backend
{
public:
    explicit FolderBackend (const juce::File& f) : root (f) {}

    std::vector<PresentDevice> enumerate (juce::uint16 vendorId) override
    {
        std::vector<PresentDevice> found;
        for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
        {
            const auto name = entry.getFile().getFileName();
            juce::uint16 vendor = 0, product = 0;
            if (! parseDeviceName (name, vendor, product) || (vendorId != 0 && vendor != vendorId))
                continue;
            found.push_back ({ folderPathPrefix + name, vendor, product, 0 });
        }
        std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.path < b.path; });
        return found;
    }

    std::unique_ptr<Connection> open (const PresentDevice& device) override
    {
        if (! device.path.startsWith (folderPathPrefix))
            return nullptr;
        const auto name = device.path.fromFirstOccurrenceOf (folderPathPrefix, false, false);
        juce::uint16 vendor = 0, product = 0;
        if (! parseDeviceName (name, vendor, product))
            return nullptr; // never a path outside the folder
        const auto folder = root.getChildFile (name);
        if (! folder.isDirectory())
            return nullptr;
        int outputLength = folderOutputLength;
        const auto lengthFile = folder.getChildFile ("output_length");
        if (lengthFile.existsAsFile())
            outputLength = juce::jlimit (1, 1024, lengthFile.loadFileAsString().trim().getIntValue());
        auto connection = std::make_unique<FolderConnection> (folder, outputLength);
        return connection->isOpen() ? std::move (connection) : nullptr;
    }

private:
    const juce::File root;
};
} // namespace

std::unique_ptr<Backend> createFolderBackend (const juce::File& folder)
{
    return std::make_unique<FolderBackend> (folder);
}
} // namespace hid_control::HID
