#pragma once

// The installed ASIO drivers and the host functions that reach the loaded one.
// On this platform a driver is a shared library ("*.so") in the program's
// "AsioDrivers" folder beside the executable, or in the folder that the
// environment variable TANDRO_ASIO_DIR names; it is listed when it exports
// every host function of <asio_standin/asio_standin_HostInterface.h>. A library
// stays loaded once listed (drivers run threads of their own; unloading one
// under them is never safe), so loading a driver only makes it current.
//
// The host functions (pace::host) call the current driver, and answer
// kAsioNotPresent without one. The list and the choice of the current driver
// belong to the message thread; the functions may be called from any thread
// while the driver stays current.

#include <asio_standin/asio_standin_HostInterface.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace pace
{
/** The entry points of one driver library. */
struct AsioDriverFunctions
{
#define PACE_ASIO_POINTER(name, result, args) result (*name) args = nullptr;
    ASIO_STANDIN_HOST_FUNCTIONS (PACE_ASIO_POINTER)
#undef PACE_ASIO_POINTER
};

class AsioDriverList
{
public:
    static constexpr int maxDrivers = 64;
    static constexpr int maxNameLength = 31;

    /** Reads the drivers folder (see above). */
    AsioDriverList();
    /** Reads the given folder. */
    explicit AsioDriverList (const juce::File& folder);
    ~AsioDriverList();

    /** The folder the program reads its drivers from. */
    static juce::File getDriversFolder();

    /** Copies at most maxNames names (each at most maxNameLength characters
        and a terminating zero in 32 bytes) and returns their count. */
    int getDriverNames (char** names, int maxNames) const;
    juce::StringArray getDriverNames() const;

    /** Makes the named driver current: false when it is not listed. */
    bool loadDriver (const char* name);
    /** No driver is current afterwards. */
    void removeCurrentDriver();

    /** The current driver's functions, or null. */
    static const AsioDriverFunctions* current() noexcept { return currentDriver.load (std::memory_order_acquire); }

private:
    struct Driver;
    void scan (const juce::File& folder);

    juce::OwnedArray<Driver> drivers;
    static std::atomic<const AsioDriverFunctions*> currentDriver;

    JUCE_DECLARE_NON_COPYABLE (AsioDriverList)
};

/** The host functions, on the current driver. */
namespace host
{
#define PACE_ASIO_DECLARE(name, result, args) result name args;
ASIO_STANDIN_HOST_FUNCTIONS (PACE_ASIO_DECLARE)
#undef PACE_ASIO_DECLARE
} // namespace host
} // namespace pace
