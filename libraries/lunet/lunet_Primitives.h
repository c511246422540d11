#pragma once

// The vector primitives over sample buffers. Each one forwards through the
// process-wide dispatch table that lunet::Library fills at start-up, so the
// kernel set in force (generic or accelerated) does the work.
//
// Argument order: destination first, then sources, then scalars, then the
// count. Counts are element counts (bytes for the byte primitives). A count of
// 0 or less does nothing and reads nothing, except maxFloat, minMaxFloat and
// minMaxUInt8, which need at least one element. zeroInt32 takes any 32-bit
// elements (float buffers too); convertInt24ToFloat scales by 2^-23.
//
// Every primitive may be called from any thread, the audio callback included:
// apart from the allocate family none allocates or locks.

#include <lunet/lunet_KernelTable.h>

#include <cstdint>

namespace lunet
{
inline void* allocateBytes (int bytes, int alignment) noexcept { return detail::kernelTable.allocateBytes (bytes, alignment); }
inline void* allocateBytesAlt (int bytes, int alignment) noexcept { return detail::kernelTable.allocateBytesAlt (bytes, alignment); }
inline std::int16_t* allocateInt16 (int n, int alignment) noexcept { return detail::kernelTable.allocateInt16 (n, alignment); }
inline std::int32_t* allocateInt32 (int n, int alignment) noexcept { return detail::kernelTable.allocateInt32 (n, alignment); }
inline float* allocateFloat (int n, int alignment) noexcept { return detail::kernelTable.allocateFloat (n, alignment); }
inline void freeAligned (void* block) noexcept { detail::kernelTable.freeAligned (block); }
inline void copyBytes (void* dst, const void* src, int bytes) noexcept { detail::kernelTable.copyBytes (dst, src, bytes); }
inline void setBytes (void* dst, int value, int bytes) noexcept { detail::kernelTable.setBytes (dst, value, bytes); }
inline void zeroBytes (void* dst, int bytes) noexcept { detail::kernelTable.zeroBytes (dst, bytes); }
inline void copyInt16 (std::int16_t* dst, const std::int16_t* src, int n) noexcept { detail::kernelTable.copyInt16 (dst, src, n); }
inline void moveInt16 (std::int16_t* dst, const std::int16_t* src, int n) noexcept { detail::kernelTable.moveInt16 (dst, src, n); }
inline void zeroInt16 (std::int16_t* dst, int n) noexcept { detail::kernelTable.zeroInt16 (dst, n); }
inline void zeroInt32 (void* dst, int n) noexcept { detail::kernelTable.zeroInt32 (dst, n); }
inline void copyFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.copyFloat (dst, src, n); }
inline void moveFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.moveFloat (dst, src, n); }
inline void setFloat (float* dst, float value, int n) noexcept { detail::kernelTable.setFloat (dst, value, n); }
inline void zeroFloat (float* dst, int n) noexcept { detail::kernelTable.zeroFloat (dst, n); }
inline void addFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.addFloat (dst, src, n); }
inline void multiplyScalarFloat (float* dst, float value, int n) noexcept { detail::kernelTable.multiplyScalarFloat (dst, value, n); }
inline void addProductScalarFloat (float* dst, const float* src, float value, int n) noexcept { detail::kernelTable.addProductScalarFloat (dst, src, value, n); }
inline void multiplyFloat (float* dst, const float* srcA, const float* srcB, int n) noexcept { detail::kernelTable.multiplyFloat (dst, srcA, srcB, n); }
inline void addProductFloat (float* dst, const float* srcA, const float* srcB, int n) noexcept { detail::kernelTable.addProductFloat (dst, srcA, srcB, n); }
inline void squareFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.squareFloat (dst, src, n); }
inline void absFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.absFloat (dst, src, n); }
inline void positivePartFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.positivePartFloat (dst, src, n); }
inline void negativePartFloat (float* dst, const float* src, int n) noexcept { detail::kernelTable.negativePartFloat (dst, src, n); }
inline void reverseFloat (float* buffer, int n) noexcept { detail::kernelTable.reverseFloat (buffer, n); }
inline float sumFloat (const float* src, int n) noexcept { return detail::kernelTable.sumFloat (src, n); }
inline float maxFloat (const float* src, int n) noexcept { return detail::kernelTable.maxFloat (src, n); }
inline void minMaxFloat (const float* src, int n, float* min, float* max) noexcept { detail::kernelTable.minMaxFloat (src, n, min, max); }
inline void minMaxUInt8 (const std::uint8_t* src, int n, std::uint8_t* min, std::uint8_t* max) noexcept { detail::kernelTable.minMaxUInt8 (src, n, min, max); }
inline void convertInt16ToFloat (float* dst, const std::int16_t* src, int n) noexcept { detail::kernelTable.convertInt16ToFloat (dst, src, n); }
inline void convertFloatToInt16 (std::int16_t* dst, const float* src, int n) noexcept { detail::kernelTable.convertFloatToInt16 (dst, src, n); }
inline void convertInt32ToFloat (float* dst, const std::int32_t* src, int n) noexcept { detail::kernelTable.convertInt32ToFloat (dst, src, n); }
inline void convertFloatToInt32 (std::int32_t* dst, const float* src, int n) noexcept { detail::kernelTable.convertFloatToInt32 (dst, src, n); }
inline void convertInt32ToInt16 (std::int16_t* dst, const std::int32_t* src, int n) noexcept { detail::kernelTable.convertInt32ToInt16 (dst, src, n); }
inline void convertFloatToDouble (double* dst, const float* src, int n) noexcept { detail::kernelTable.convertFloatToDouble (dst, src, n); }
inline void convertDoubleToFloat (float* dst, const double* src, int n) noexcept { detail::kernelTable.convertDoubleToFloat (dst, src, n); }
inline void convertUInt8ToFloat (float* dst, const std::uint8_t* src, int n) noexcept { detail::kernelTable.convertUInt8ToFloat (dst, src, n); }
inline void convertFloatToInt24 (std::uint8_t* dst, const float* src, int n) noexcept { detail::kernelTable.convertFloatToInt24 (dst, src, n); }
inline void convertInt24ToInt32 (std::int32_t* dst, const std::uint8_t* src, int n) noexcept { detail::kernelTable.convertInt24ToInt32 (dst, src, n); }
inline void convertInt24ToFloat (float* dst, const std::uint8_t* src, int n) noexcept { detail::kernelTable.convertInt24ToFloat (dst, src, n); }
inline void swapBytesInt16 (void* buffer, int n) noexcept { detail::kernelTable.swapBytesInt16 (buffer, n); }
inline void swapBytesInt32 (void* buffer, int n) noexcept { detail::kernelTable.swapBytesInt32 (buffer, n); }
inline void swapBytesInt64 (void* buffer, int n) noexcept { detail::kernelTable.swapBytesInt64 (buffer, n); }
inline void shiftLeftInt32 (std::int32_t* buffer, int bits, int n) noexcept { detail::kernelTable.shiftLeftInt32 (buffer, bits, n); }
inline void shiftRightInt32 (std::int32_t* buffer, int bits, int n) noexcept { detail::kernelTable.shiftRightInt32 (buffer, bits, n); }
inline void interleave (float* dst, const float* const* channels, int channelCount, int frames) noexcept { detail::kernelTable.interleave (dst, channels, channelCount, frames); }
inline void deinterleave (float* const* channels, const float* src, int channelCount, int frames) noexcept { detail::kernelTable.deinterleave (channels, src, channelCount, frames); }
inline void convertInt16InterleavedToFloat (float* const* outputs, const std::int16_t* src, int sourceChannels, int frames) noexcept { detail::kernelTable.convertInt16InterleavedToFloat (outputs, src, sourceChannels, frames); }
inline void addDenormalGuard (float* buffer, int channels, int frames) noexcept { detail::kernelTable.addDenormalGuard (buffer, channels, frames); }
}
