// The remote-control library that is installed beside the program: it has
// the library's 18 exports and plays the link to a remote device from a
// control pipe, so that the feature can be used and checked on a computer
// without the maker's library. When TANDRO_NOLVA_DIR names a folder, the
// library makes the named pipe "control" there and reads lines from it:
//
//     connect <name> <id>     a device asks to connect (while the link waits)
//     disconnect              the device goes
//     midi <hex> <hex> ...    the device sends a MIDI message
//
// and appends one line per call of the program (and per answer) to "log" in
// that folder. Without the variable it does nothing and no device comes.

#include <nolva/nolva_Callbacks.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define NOLVA_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
std::mutex lock;
NolvaCallbacks* callbacks = nullptr;
std::string deviceName, deviceId;
bool waiting = false;   // waitForIPadConnection was called and no device has come since
bool connected = false;
std::string folder;
std::thread reader;
std::atomic<bool> stopping { false };

void record (const std::string& line)
{
    if (folder.empty())
        return;
    std::string escaped;
    for (char c : line)
        escaped += (c == '\n') ? std::string ("\\n") : std::string (1, c);
    const std::lock_guard<std::mutex> guard (lock);
    if (FILE* f = std::fopen ((folder + "/log").c_str(), "a"))
    {
        std::fputs ((escaped + "\n").c_str(), f);
        std::fclose (f);
    }
}

std::string number (double v)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", v);
    return buffer;
}

void handleLine (const std::string& line)
{
    std::istringstream in (line);
    std::string word;
    in >> word;
    if (word == "connect")
    {
        std::string name, id;
        in >> name >> id;
        NolvaCallbacks* cb = nullptr;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (! waiting || callbacks == nullptr)
                cb = nullptr;
            else
            {
                cb = callbacks;
                deviceName = name;
                deviceId = id;
            }
        }
        if (cb == nullptr)
        {
            record ("connect " + name + " " + id + ": not waiting");
            return;
        }
        const bool accepted = cb->deviceConnected();
        {
            const std::lock_guard<std::mutex> guard (lock);
            connected = accepted;
            if (accepted)
                waiting = false;
        }
        record (std::string ("connect ") + name + " " + id + (accepted ? ": accepted" : ": refused"));
    }
    else if (word == "disconnect")
    {
        NolvaCallbacks* cb = nullptr;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (connected)
                cb = callbacks;
            connected = false;
        }
        record (cb != nullptr ? "disconnect" : "disconnect: no device");
        if (cb != nullptr)
            cb->deviceDisconnected();
    }
    else if (word == "midi")
    {
        std::vector<unsigned char> bytes;
        std::string hex;
        while (in >> hex && bytes.size() < 16)
            bytes.push_back ((unsigned char) std::strtoul (hex.c_str(), nullptr, 16));
        NolvaCallbacks* cb = nullptr;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (connected)
                cb = callbacks;
        }
        if (cb != nullptr && ! bytes.empty())
            cb->midiMessageReceived (bytes.data(), (int) bytes.size());
        record ("midi " + std::to_string (bytes.size()));
    }
}

void readPipe (std::string path)
{
    std::string pending;
    while (! stopping)
    {
        // Opened without blocking, so that stopping never waits for a writer.
        const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        while (! stopping)
        {
            pollfd p { fd, POLLIN, 0 };
            const int r = ::poll (&p, 1, 100);
            if (r <= 0)
                continue;
            char buffer[512];
            const auto n = ::read (fd, buffer, sizeof (buffer));
            if (n <= 0)
                break; // the writer closed: open again for the next one
            pending.append (buffer, (size_t) n);
            for (size_t end; (end = pending.find ('\n')) != std::string::npos;)
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 1);
                handleLine (line);
            }
            if (pending.size() > 4096)
                pending.clear();
        }
        ::close (fd);
    }
}
} // namespace

NOLVA_EXPORT void initNolva()
{
    const char* dir = std::getenv ("TANDRO_NOLVA_DIR");
    folder = dir != nullptr ? dir : "";
    record ("initNolva");
    if (folder.empty() || reader.joinable())
        return;
    const auto path = folder + "/control";
    ::mkfifo (path.c_str(), 0600);
    stopping = false;
    reader = std::thread (readPipe, path);
}

NOLVA_EXPORT void deleteNolva()
{
    record ("deleteNolva");
    stopping = true;
    if (reader.joinable() && reader.get_id() != std::this_thread::get_id())
        reader.join();
}

NOLVA_EXPORT int waitForIPadConnection()
{
    record ("waitForIPadConnection");
    const std::lock_guard<std::mutex> guard (lock);
    waiting = true;
    return 1;
}

NOLVA_EXPORT void disconnectNolva()
{
    record ("disconnectNolva");
    bool report = false;
    NolvaCallbacks* cb = nullptr;
    {
        const std::lock_guard<std::mutex> guard (lock);
        report = (waiting || connected) && callbacks != nullptr;
        waiting = connected = false;
        cb = callbacks;
    }
    if (report)
        cb->deviceDisconnected();
}

NOLVA_EXPORT void sendMidiSysexFx (const char* text, int value, int unit)
{
    record ("sendMidiSysexFx [" + std::string (text) + "] " + std::to_string (value) + " " + std::to_string (unit));
}

NOLVA_EXPORT void sendMidiSysexTitle (const char* text, int deck)
{
    record ("sendMidiSysexTitle [" + std::string (text) + "] " + std::to_string (deck));
}

NOLVA_EXPORT void sendMidiSysexBpm (float v, int deck) { record ("sendMidiSysexBpm " + number (v) + " " + std::to_string (deck)); }
NOLVA_EXPORT void sendMidiSysexTotalTime (float v, int deck) { record ("sendMidiSysexTotalTime " + number (v) + " " + std::to_string (deck)); }
NOLVA_EXPORT void sendMidiSysexPitch (float v, int deck) { record ("sendMidiSysexPitch " + number (v) + " " + std::to_string (deck)); }
NOLVA_EXPORT void sendMidiSysexElapsedTime (float v, int deck) { record ("sendMidiSysexElapsedTime " + number (v) + " " + std::to_string (deck)); }

NOLVA_EXPORT void sendMidiSysexLocatorTime (float v, int index, int deck)
{
    record ("sendMidiSysexLocatorTime " + number (v) + " " + std::to_string (index) + " " + std::to_string (deck));
}

NOLVA_EXPORT void sendMidiSysexLocatorLength (float v, int index, int deck)
{
    record ("sendMidiSysexLocatorLength " + number (v) + " " + std::to_string (index) + " " + std::to_string (deck));
}

NOLVA_EXPORT void sendMidiSysexPeaks (const unsigned char*, int count, int deck)
{
    record ("sendMidiSysexPeaks " + std::to_string (count) + " " + std::to_string (deck));
}

NOLVA_EXPORT void sendMidiMessage (const unsigned char* bytes)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "sendMidiMessage %02x %02x %02x", bytes[0], bytes[1], bytes[2]);
    record (buffer);
}

NOLVA_EXPORT void setNolvaCallbacks (NolvaCallbacks* cb)
{
    record (cb != nullptr ? "setNolvaCallbacks object" : "setNolvaCallbacks null");
    const std::lock_guard<std::mutex> guard (lock);
    callbacks = cb;
}

NOLVA_EXPORT const char* getDeviceName()
{
    const std::lock_guard<std::mutex> guard (lock);
    return deviceName.c_str();
}

NOLVA_EXPORT const char* getDeviceId()
{
    const std::lock_guard<std::mutex> guard (lock);
    return deviceId.c_str();
}

NOLVA_EXPORT int getDeviceType() { return 0; }
