#pragma once

// The driver interface of the program's ASIO host on this platform: a driver
// is a shared library that exports the seventeen host functions below under
// their names, with C linkage. The records, sample types, message selectors
// and error codes are this program's own declarations: host and driver are
// built from this header alone, so its layout is what both agree on.

#include <cstdint>

using ASIOBool = std::int32_t;
using ASIOError = std::int32_t;
using ASIOSampleRate = double;
using ASIOSampleType = std::int32_t;

// Results: 0 is success; the host turns the negative codes into texts.
enum : ASIOError
{
    kAsioOk = 0,
    kAsioNotPresent = -1000,
    kAsioHardwareMalfunction = -999,
    kAsioInvalidParameter = -998,
    kAsioInvalidMode = -997,
    kAsioSamplePositionNotAdvancing = -996,
    kAsioNoClock = -995,
    kAsioNoMemory = -994
};

// The sample layouts of a channel's buffers: MSB most significant byte first,
// LSB least significant first; the 32-bit types with a bit count keep that
// many valid bits in the low end of each word.
enum : ASIOSampleType
{
    ASIOSTInt16MSB = 0,
    ASIOSTInt24MSB = 1,
    ASIOSTInt32MSB = 2,
    ASIOSTFloat32MSB = 3,
    ASIOSTFloat64MSB = 4,
    ASIOSTInt32MSB16 = 8,
    ASIOSTInt32MSB18 = 9,
    ASIOSTInt32MSB20 = 10,
    ASIOSTInt32MSB24 = 11,
    ASIOSTInt16LSB = 16,
    ASIOSTInt24LSB = 17,
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19,
    ASIOSTFloat64LSB = 20,
    ASIOSTInt32LSB16 = 24,
    ASIOSTInt32LSB18 = 25,
    ASIOSTInt32LSB20 = 26,
    ASIOSTInt32LSB24 = 27
};

/** How far a sample of a shifted 32-bit type lies below a full word's top:
    16, 14, 12 or 8 for 16, 18, 20 or 24 valid bits; 0 for every other type. */
constexpr int asioShiftCount (ASIOSampleType type) noexcept
{
    switch (type)
    {
        case ASIOSTInt32MSB16: case ASIOSTInt32LSB16: return 16;
        case ASIOSTInt32MSB18: case ASIOSTInt32LSB18: return 14;
        case ASIOSTInt32MSB20: case ASIOSTInt32LSB20: return 12;
        case ASIOSTInt32MSB24: case ASIOSTInt32LSB24: return 8;
        default: return 0;
    }
}

// The selectors of the driver's messages to the host.
enum : std::int32_t
{
    kAsioSelectorSupported = 1,
    kAsioEngineVersion = 2,
    kAsioResetRequest = 3,
    kAsioBufferSizeChange = 4,
    kAsioResyncRequest = 5,
    kAsioLatenciesChanged = 6,
    kAsioSupportsTimeInfo = 7,
    kAsioSupportsTimeCode = 8
};

// Time information flags.
enum : std::uint32_t
{
    kAsioSystemTimeValid = 1,
    kAsioSamplePositionValid = 2
};

/** Filled in by the host before ASIOInit; the driver writes its name and, on
    failure, a message of its own. */
struct ASIODriverInfo
{
    std::int32_t asioVersion;
    std::int32_t driverVersion;
    char name[32];
    char errorMessage[124];
    void* sysRef;  // the host's window; null on this platform
};

struct ASIOTimeInfo
{
    double speed;
    ASIOSampleRate sampleRate;
    std::int64_t systemTime;      // nanoseconds
    std::int64_t samplePosition;  // frames since the start
    std::uint32_t flags;
};

struct ASIOTime
{
    ASIOTimeInfo timeInfo;
    std::int32_t reserved[4];
};

/** Asked by channel number and direction; the driver fills in the rest. */
struct ASIOChannelInfo
{
    std::int32_t channel;
    ASIOBool isInput;
    ASIOBool isActive;
    std::int32_t channelGroup;
    ASIOSampleType type;
    char name[32];
};

/** One channel to create buffers for; the driver fills in the two halves. */
struct ASIOBufferInfo
{
    ASIOBool isInput;
    std::int32_t channelNum;
    void* buffers[2];
};

struct ASIOClockSource
{
    std::int32_t index;
    std::int32_t associatedChannel;
    std::int32_t associatedGroup;
    ASIOBool isCurrentSource;
    char name[32];
};

/** The host's entry points, called by the driver on threads of its own. */
struct ASIOCallbacks
{
    void (*bufferSwitch) (std::int32_t doubleBufferIndex, ASIOBool directProcess);
    void (*sampleRateDidChange) (ASIOSampleRate rate);
    std::int32_t (*asioMessage) (std::int32_t selector, std::int32_t value, void* message, double* opt);
    ASIOTime* (*bufferSwitchTimeInfo) (ASIOTime* params, std::int32_t doubleBufferIndex, ASIOBool directProcess);
};

// The host functions every driver exports, in the order the host resolves them.
#define ASIO_STANDIN_HOST_FUNCTIONS(X)                                                                                  \
    X (ASIOInit, ASIOError, (ASIODriverInfo * info))                                                                    \
    X (ASIOExit, ASIOError, ())                                                                                         \
    X (ASIOStart, ASIOError, ())                                                                                        \
    X (ASIOStop, ASIOError, ())                                                                                         \
    X (ASIOGetChannels, ASIOError, (std::int32_t * numInputChannels, std::int32_t * numOutputChannels))                 \
    X (ASIOGetLatencies, ASIOError, (std::int32_t * inputLatency, std::int32_t * outputLatency))                        \
    X (ASIOGetBufferSize, ASIOError,                                                                                    \
       (std::int32_t * minSize, std::int32_t * maxSize, std::int32_t * preferredSize, std::int32_t * granularity))      \
    X (ASIOCanSampleRate, ASIOError, (ASIOSampleRate rate))                                                             \
    X (ASIOGetSampleRate, ASIOError, (ASIOSampleRate * rate))                                                           \
    X (ASIOSetSampleRate, ASIOError, (ASIOSampleRate rate))                                                             \
    X (ASIOGetClockSources, ASIOError, (ASIOClockSource * clocks, std::int32_t * numSources))                           \
    X (ASIOGetSamplePosition, ASIOError, (std::int64_t * samplePosition, std::int64_t * systemTime))                    \
    X (ASIOGetChannelInfo, ASIOError, (ASIOChannelInfo * info))                                                         \
    X (ASIOCreateBuffers, ASIOError,                                                                                    \
       (ASIOBufferInfo * bufferInfos, std::int32_t numChannels, std::int32_t bufferSize, ASIOCallbacks * callbacks))    \
    X (ASIODisposeBuffers, ASIOError, ())                                                                               \
    X (ASIOControlPanel, ASIOError, ())                                                                                 \
    X (ASIOOutputReady, ASIOError, ())

/** Optional: the name the driver is listed under (the file name's stem when a
    driver does not export it). */
using ASIOGetDriverNameFunction = const char* (*) ();
#define ASIO_STANDIN_DRIVER_NAME_FUNCTION "ASIOGetDriverName"
