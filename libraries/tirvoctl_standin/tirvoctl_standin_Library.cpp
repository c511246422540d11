// The stand-in sound-card control library: a card with a hardware mixer that
// exists only in two files beside the library "<stem>.so". "<stem>.control"
// says how the card stands, one "key = value" a line, read at every call:
// "connected" (0 or 1; the card answers only when 1), "input12" and
// "input34" (the raw switch states it reports), "firmware" (three numbers).
// "<stem>.log" gets one line per call: the milliseconds since the epoch, the
// function's name and its arguments ("1767000000000 SetMointor12 3 3 1"), so
// a test reads what the program sent and when.

#include <tirvoctl_standin/tirvoctl_standin_Functions.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#define TIRVOCTL_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace tirvoctl_standin
{
namespace
{
struct Card
{
    bool connected = false;
    int inputs12 = 0, inputs34 = 0;
    int firmware[3] = { 1, 0, 0 };
};

std::mutex fileLock;

std::string besideLibrary (const char* suffix)
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&besideLibrary), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path (info.dli_fname);
    const auto dot = path.rfind (".so");
    if (dot != std::string::npos)
        path.erase (dot);
    return path + suffix;
}

std::string trim (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of (" \t\r");
    return s.substr (first, last - first + 1);
}

Card readCard()
{
    Card card;
    std::ifstream in (besideLibrary (".control"));
    std::string line;
    while (std::getline (in, line))
    {
        const auto equals = line.find ('=');
        if (equals == std::string::npos)
            continue;
        const auto key = trim (line.substr (0, equals));
        std::istringstream value (trim (line.substr (equals + 1)));
        // A value that is not a number leaves the default.
        if (key == "connected")
        {
            int flag = 0;
            if (value >> flag)
                card.connected = flag != 0;
        }
        else if (key == "input12")
            value >> card.inputs12;
        else if (key == "input34")
            value >> card.inputs34;
        else if (key == "firmware")
            value >> card.firmware[0] >> card.firmware[1] >> card.firmware[2];
    }
    return card;
}

void logCall (const std::string& text)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (
                        std::chrono::system_clock::now().time_since_epoch()).count();
    if (auto* file = std::fopen (besideLibrary (".log").c_str(), "a"))
    {
        std::fprintf (file, "%lld %s\n", (long long) ms, text.c_str());
        std::fclose (file);
    }
}

int setChannel (const char* name, std::uint8_t left, std::uint8_t right, int mute)
{
    const std::lock_guard<std::mutex> lock (fileLock);
    logCall (std::string (name) + " " + std::to_string (left) + " " + std::to_string (right) + " " + std::to_string (mute));
    return readCard().connected ? 0 : -1;
}
} // namespace
} // namespace tirvoctl_standin

using tirvoctl_standin::setChannel;

TIRVOCTL_EXPORT int SetInput12 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetInput12", l, r, m); }
TIRVOCTL_EXPORT int SetInput34 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetInput34", l, r, m); }
TIRVOCTL_EXPORT int SetMointor12 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetMointor12", l, r, m); }
TIRVOCTL_EXPORT int SetMointor34 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetMointor34", l, r, m); }
TIRVOCTL_EXPORT int SetOutput12 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetOutput12", l, r, m); }
TIRVOCTL_EXPORT int SetOutput34 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetOutput34", l, r, m); }
TIRVOCTL_EXPORT int SetOutput56 (std::uint8_t l, std::uint8_t r, int m) { return setChannel ("SetOutput56", l, r, m); }

TIRVOCTL_EXPORT int GetInput_status (int* inputs12, int* inputs34)
{
    const std::lock_guard<std::mutex> lock (tirvoctl_standin::fileLock);
    const auto card = tirvoctl_standin::readCard();
    tirvoctl_standin::logCall ("GetInput_status");
    if (! card.connected)
        return -1;
    if (inputs12 != nullptr)
        *inputs12 = card.inputs12;
    if (inputs34 != nullptr)
        *inputs34 = card.inputs34;
    return 0;
}

#ifndef TIRVOCTL_STANDIN_WITHOUT_FIRMWARE
TIRVOCTL_EXPORT int GetFirmwareVersion (std::uint8_t* major, std::uint8_t* minor, std::uint8_t* build)
{
    const std::lock_guard<std::mutex> lock (tirvoctl_standin::fileLock);
    const auto card = tirvoctl_standin::readCard();
    tirvoctl_standin::logCall ("GetFirmwareVersion");
    // The program passes one byte for all three: the last write wins.
    if (major != nullptr)
        *major = (std::uint8_t) card.firmware[0];
    if (minor != nullptr)
        *minor = (std::uint8_t) card.firmware[1];
    if (build != nullptr)
        *build = (std::uint8_t) card.firmware[2];
    return card.connected ? 0 : -1;
}
#endif
