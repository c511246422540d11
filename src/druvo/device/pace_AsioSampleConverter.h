#pragma once

// The conversion of one channel between a driver's sample type and the
// floats the program renders. Input converters may byte-swap and shift the
// driver's buffer in place before converting. Real-time: a conversion
// allocates nothing and takes no lock.

#include <asio_standin/asio_standin_HostInterface.h>

namespace pace
{
class AsioSampleConverter
{
public:
    using Function = void (*) (void* destination, const void* source, int shift, int count);

    /** Driver → float for the type: false for a type without a converter. */
    bool setInputType (ASIOSampleType type) noexcept;
    /** Float → driver for the type: false for a type without a converter. */
    bool setOutputType (ASIOSampleType type) noexcept;

    bool isValid() const noexcept { return function != nullptr; }
    /** Converts count samples; nothing without a converter. */
    void convert (void* destination, const void* source, int count) const noexcept
    {
        if (function != nullptr)
            function (destination, source, shift, count);
    }

    /** 16, 24, 32 or 64 by the type; -1 for a type without a converter. */
    static int bitsPerSample (ASIOSampleType type) noexcept;

    Function function = nullptr;
    int shift = 0;
};
} // namespace pace
