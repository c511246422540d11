// A stand-in for the remote-control library in the module's tests. It has the
// library's exports and records every call into a log, one line per call, and
// plays the device through the test's own exports (nolvaTest...): a device
// connecting, sending MIDI, going away, each on a thread of the library.

#include <nolva/nolva_Callbacks.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#define NOLVA_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
std::mutex lock;
std::string callLog;
NolvaCallbacks* callbacks = nullptr;
std::string deviceName = "Tablet", deviceId = "id-1";
int deviceType = 0;
bool armed = false;   // waiting for a device or connected: disconnectNolva reports the device gone

std::thread worker;
std::atomic<int> workerResult { 0 };
std::atomic<bool> workerBusy { false };
unsigned char midiBytes[16];
int midiCount = 0;

void record (const std::string& line)
{
    std::string escaped;
    for (char c : line)
        escaped += (c == '\n') ? std::string ("\\n") : std::string (1, c);
    const std::lock_guard<std::mutex> guard (lock);
    callLog += escaped + "\n";
}

std::string number (double v)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", v);
    return buffer;
}

NolvaCallbacks* currentCallbacks()
{
    const std::lock_guard<std::mutex> guard (lock);
    return callbacks;
}

void joinWorker()
{
    if (worker.joinable())
        worker.join();
}
} // namespace

NOLVA_EXPORT void initNolva() { record ("initNolva"); }
NOLVA_EXPORT void deleteNolva() { record ("deleteNolva"); }

NOLVA_EXPORT int waitForIPadConnection()
{
    record ("waitForIPadConnection");
    const std::lock_guard<std::mutex> guard (lock);
    armed = true;
    return 1;
}

NOLVA_EXPORT void disconnectNolva()
{
    record ("disconnectNolva");
    bool report = false;
    NolvaCallbacks* cb = nullptr;
    {
        const std::lock_guard<std::mutex> guard (lock);
        report = armed && callbacks != nullptr;
        armed = false;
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

NOLVA_EXPORT void sendMidiSysexPeaks (const unsigned char* bytes, int count, int deck)
{
    std::string line = "sendMidiSysexPeaks " + std::to_string (count) + " " + std::to_string (deck);
    for (int i = 0; i < count && i < 4; ++i)
        line += " " + std::to_string ((int) bytes[i]);
    record (line);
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

NOLVA_EXPORT const char* getDeviceName() { return deviceName.c_str(); }
NOLVA_EXPORT const char* getDeviceId() { return deviceId.c_str(); }

#ifndef NOLVA_SUBSTITUTE_NO_DEVICE_TYPE
NOLVA_EXPORT int getDeviceType() { return deviceType; }
#endif

// ---- The test's side.

/** Copies the log into the buffer (zero-terminated when it fits); returns its length. */
NOLVA_EXPORT int nolvaTestReadLog (char* buffer, int capacity)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (buffer != nullptr && capacity > (int) callLog.size())
        std::snprintf (buffer, (size_t) capacity, "%s", callLog.c_str());
    return (int) callLog.size();
}

NOLVA_EXPORT void nolvaTestClearLog()
{
    const std::lock_guard<std::mutex> guard (lock);
    callLog.clear();
}

NOLVA_EXPORT void nolvaTestSetDevice (const char* name, const char* id, int type)
{
    deviceName = name;
    deviceId = id;
    deviceType = type;
}

NOLVA_EXPORT void nolvaTestSetMidi (const unsigned char* bytes, int count)
{
    midiCount = count < 16 ? count : 16;
    for (int i = 0; i < midiCount; ++i)
        midiBytes[i] = bytes[i];
}

/** Plays the device on a thread of the library: 1 a device connects (the
    result is the module's answer), 2 it goes away, 3 it sends the MIDI set
    before, 4 the library asks to disconnect, 5 it sends the MIDI set before
    500 times in a row. */
NOLVA_EXPORT void nolvaTestRun (int what)
{
    joinWorker();
    workerBusy = true;
    worker = std::thread ([what] {
        auto* cb = currentCallbacks();
        int result = 0;
        if (cb != nullptr)
        {
            switch (what)
            {
                case 1: result = cb->deviceConnected() ? 1 : 0; break;
                case 2:
                {
                    {
                        const std::lock_guard<std::mutex> guard (lock);
                        armed = false;
                    }
                    cb->deviceDisconnected();
                    break;
                }
                case 3: cb->midiMessageReceived (midiBytes, midiCount); break;
                case 4: cb->requestDisconnect(); break;
                case 5:
                    for (int i = 0; i < 500; ++i)
                        cb->midiMessageReceived (midiBytes, midiCount);
                    break;
                default: break;
            }
        }
        workerResult = result;
        workerBusy = false;
    });
}

NOLVA_EXPORT int nolvaTestBusy() { return workerBusy ? 1 : 0; }
NOLVA_EXPORT int nolvaTestResult() { return workerResult; }
NOLVA_EXPORT void nolvaTestJoin() { joinWorker(); }
