#include "midi_DirectoryMidiDevices.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace midi
{
namespace
{
bool isFifo (const juce::File& f)
{
    struct stat s {};
    return ::stat (f.getFullPathName().toRawUTF8(), &s) == 0 && S_ISFIFO (s.st_mode);
}

/** Reads a FIFO on its own thread. The input also holds a write end of its
    own, so the FIFO stays open between writers and the reads block. */
class FifoInput : public MidiInputDevice, private juce::Thread, private MidiByteParser::Receiver
{
public:
    FifoInput (const juce::File& f, MidiInputDeviceCallback& c)
        : juce::Thread ("MIDI " + f.getFileName()), file (f), callback (c)
    {
        readEnd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (readEnd >= 0)
            keepOpen = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~FifoInput() override
    {
        stop();
        if (keepOpen >= 0)
            ::close (keepOpen);
        if (readEnd >= 0)
            ::close (readEnd);
    }
    bool isOpen() const noexcept { return readEnd >= 0; }
    void start() override { startThread(); }
    void stop() override { stopThread (2000); }
    juce::String getName() const override { return file.getFileName(); }

private:
    void run() override
    {
        juce::uint8 bytes[256];
        while (! threadShouldExit())
        {
            pollfd p { readEnd, POLLIN, 0 };
            const int ready = ::poll (&p, 1, 50);
            if (ready <= 0)
                continue;
            if ((p.revents & POLLIN) == 0)
            {
                // The file went away or every writer left: look again later.
                wait (20);
                continue;
            }
            const auto n = ::read (readEnd, bytes, sizeof (bytes));
            if (n > 0)
                parser.push (bytes, (int) n, juce::Time::getMillisecondCounterHiRes() * 0.001, *this);
        }
    }
    void message (const juce::MidiMessage& m) override { callback.handleIncomingMessage (this, m); }
    void partialSysex (const juce::uint8* data, int size, double time) override
    {
        callback.handlePartialSysex (this, data, size, time);
    }

    const juce::File file;
    MidiInputDeviceCallback& callback;
    int readEnd = -1, keepOpen = -1;
    MidiByteParser parser;
};

class FileOutput : public MidiOutputDevice
{
public:
    explicit FileOutput (const juce::File& f) : file (f)
    {
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    ~FileOutput() override
    {
        if (fd >= 0)
            ::close (fd);
    }
    bool isOpen() const noexcept { return fd >= 0; }
    void sendMessageNow (const juce::MidiMessage& m) override { write (m.getRawData(), m.getRawDataSize()); }
    void sendBlock (const juce::MidiBuffer& buffer) override
    {
        // One write per burst.
        juce::MemoryBlock bytes;
        for (const auto metadata : buffer)
            bytes.append (metadata.data, (size_t) metadata.numBytes);
        write (bytes.getData(), (int) bytes.getSize());
    }
    juce::String getName() const override { return file.getFileName(); }

private:
    void write (const void* data, int size)
    {
        if (fd < 0 || size <= 0)
            return;
        // A device that vanished mid-burst loses the rest of the burst.
        [[maybe_unused]] const auto written = ::write (fd, data, (size_t) size);
    }

    const juce::File file;
    int fd = -1;
};

class DirectoryLayer : public MidiDeviceLayer
{
public:
    explicit DirectoryLayer (const juce::File& f) : folder (f) {}

    juce::StringArray getInputNames() override
    {
        juce::StringArray names;
        for (const auto& f : sorted (folder.getChildFile ("in")))
            if (isFifo (f))
                names.add (f.getFileName());
        return names;
    }
    juce::StringArray getOutputNames() override
    {
        juce::StringArray names;
        for (const auto& f : sorted (folder.getChildFile ("out")))
            names.add (f.getFileName());
        return names;
    }
    std::unique_ptr<MidiInputDevice> openInput (const juce::String& name, MidiInputDeviceCallback& callback) override
    {
        if (! getInputNames().contains (name))
            return nullptr;
        auto input = std::make_unique<FifoInput> (folder.getChildFile ("in").getChildFile (name), callback);
        return input->isOpen() ? std::move (input) : nullptr;
    }
    std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& name) override
    {
        if (! getOutputNames().contains (name))
            return nullptr;
        auto output = std::make_unique<FileOutput> (folder.getChildFile ("out").getChildFile (name));
        return output->isOpen() ? std::move (output) : nullptr;
    }

private:
    static juce::Array<juce::File> sorted (const juce::File& dir)
    {
        // A name that could not be a path of the folder is no device.
        auto files = dir.findChildFiles (juce::File::findFiles, false, "*");
        files.sort();
        return files;
    }

    const juce::File folder;
};
}

std::unique_ptr<MidiDeviceLayer> createDirectoryDeviceLayer (const juce::File& folder)
{
    return std::make_unique<DirectoryLayer> (folder);
}

juce::File getDeviceFolderFromEnvironment()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("TANDRO_MIDI_DIR", {});
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
}
