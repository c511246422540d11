#pragma once

// The dispatch table behind the vector primitives: one function pointer per
// primitive. Written only by lunet::Library while the process starts, read by
// every primitive call afterwards. Not for direct use; call the primitives of
// lunet_Primitives.h.

#include <cstdint>

namespace lunet
{
/** One second-order IIR section stepped four samples at a time in state-space
    form: the four outputs and the next state follow from the state and the four
    inputs, so the recursion runs once per four samples. The taps (a0 = 1) serve
    the remainder of a block, in transposed direct form. warmUp is how many
    samples the section needs, started from rest, to reach the state of any
    earlier input to within far below double rounding (its poles' decay to
    1e-30); 0 when the poles do not decay. */
struct IirSectionBlock
{
    double ys[4][2];  // outputs from the state
    double yx[4][4];  // outputs from the inputs (lower triangular)
    double sa[2][2];  // next state from the state
    double sx[2][4];  // next state from the inputs
    double b0, b1, b2, a1, a2;
    int warmUp;
};

/** One recursion of a filter in a stereo chain: a direct form of `order`
    in transposed form with taps b[0..order] and a[1..order] (a0 = 1) and its
    delay line; guardsInput when its input is first kept off denormals (the
    first recursion of each filter). */
struct IirChainStage
{
    int order = 0;
    const double* b = nullptr;
    const double* a = nullptr;
    double* state = nullptr;
    bool guardsInput = false;
};

struct KernelTable
{
    void* (*allocateBytes) (int bytes, int alignment);
    void* (*allocateBytesAlt) (int bytes, int alignment);
    std::int16_t* (*allocateInt16) (int n, int alignment);
    std::int32_t* (*allocateInt32) (int n, int alignment);
    float* (*allocateFloat) (int n, int alignment);
    void (*freeAligned) (void* block);

    void (*copyBytes) (void* dst, const void* src, int bytes);
    void (*setBytes) (void* dst, int value, int bytes);
    void (*zeroBytes) (void* dst, int bytes);
    void (*copyInt16) (std::int16_t* dst, const std::int16_t* src, int n);
    void (*moveInt16) (std::int16_t* dst, const std::int16_t* src, int n);
    void (*zeroInt16) (std::int16_t* dst, int n);
    void (*zeroInt32) (void* dst, int n);

    void (*copyFloat) (float* dst, const float* src, int n);
    void (*moveFloat) (float* dst, const float* src, int n);
    void (*setFloat) (float* dst, float value, int n);
    void (*zeroFloat) (float* dst, int n);
    void (*addFloat) (float* dst, const float* src, int n);
    void (*multiplyScalarFloat) (float* dst, float value, int n);
    void (*addProductScalarFloat) (float* dst, const float* src, float value, int n);
    void (*multiplyFloat) (float* dst, const float* srcA, const float* srcB, int n);
    void (*addProductFloat) (float* dst, const float* srcA, const float* srcB, int n);
    void (*squareFloat) (float* dst, const float* src, int n);
    void (*absFloat) (float* dst, const float* src, int n);
    void (*positivePartFloat) (float* dst, const float* src, int n);
    void (*negativePartFloat) (float* dst, const float* src, int n);
    void (*reverseFloat) (float* buffer, int n);
    float (*sumFloat) (const float* src, int n);
    float (*maxFloat) (const float* src, int n);
    void (*minMaxFloat) (const float* src, int n, float* min, float* max);
    void (*minMaxUInt8) (const std::uint8_t* src, int n, std::uint8_t* min, std::uint8_t* max);

    void (*convertInt16ToFloat) (float* dst, const std::int16_t* src, int n);
    void (*convertFloatToInt16) (std::int16_t* dst, const float* src, int n);
    void (*convertInt32ToFloat) (float* dst, const std::int32_t* src, int n);
    void (*convertFloatToInt32) (std::int32_t* dst, const float* src, int n);
    void (*convertInt32ToInt16) (std::int16_t* dst, const std::int32_t* src, int n);
    void (*convertFloatToDouble) (double* dst, const float* src, int n);
    void (*convertDoubleToFloat) (float* dst, const double* src, int n);
    void (*convertUInt8ToFloat) (float* dst, const std::uint8_t* src, int n);
    void (*convertFloatToInt24) (std::uint8_t* dst, const float* src, int n);
    void (*convertInt24ToInt32) (std::int32_t* dst, const std::uint8_t* src, int n);
    void (*convertInt24ToFloat) (float* dst, const std::uint8_t* src, int n);

    void (*swapBytesInt16) (void* buffer, int n);
    void (*swapBytesInt32) (void* buffer, int n);
    void (*swapBytesInt64) (void* buffer, int n);
    void (*shiftLeftInt32) (std::int32_t* buffer, int bits, int n);
    void (*shiftRightInt32) (std::int32_t* buffer, int bits, int n);

    void (*interleave) (float* dst, const float* const* channels, int channelCount, int frames);
    void (*deinterleave) (float* const* channels, const float* src, int channelCount, int frames);
    void (*convertInt16InterleavedToFloat) (float* const* outputs, const std::int16_t* src, int sourceChannels, int frames);
    void (*addDenormalGuard) (float* buffer, int channels, int frames);

    /** Runs one section over the buffer in place; z1 and z2 carry its state.
        guardInput: each input sample within +-1e-25 is read as +-1e-25 (zero
        as the positive value), as the filters' input guard writes it. */
    void (*runIirSection) (float* buffer, int n, const IirSectionBlock& section, double& z1, double& z2, bool guardInput);

    /** Runs a chain of recursions over two buffers in place side by side
        (left[k] on l, right[k] on r, of equal orders), each output rounded
        to float before the next recursion reads it; false, touching nothing,
        for a chain it has no routine for. */
    bool (*runIirStereoChain) (const IirChainStage* left, const IirChainStage* right, int stages, float* l, float* r,
                               int n);
};

namespace detail
{
    /** The table in force. Constant-initialised with the accelerated kernels, so
        that a primitive called before lunet::Library::initialise still works. */
    extern KernelTable kernelTable;

    /** The two kernel sets. The accelerated set uses AVX2 variants of its
        hottest kernels when the processor has AVX2 and FMA. */
    const KernelTable& genericKernels() noexcept;
    const KernelTable& acceleratedKernels() noexcept;

    /** The accelerated set without the AVX2 variants (SSE2 only). */
    const KernelTable& acceleratedKernelsBaseline() noexcept;

    /** Replaces entries of the table by their AVX2 variants; false (and no
        change) when the processor lacks AVX2 or FMA. */
    bool applyAvx2Kernels (KernelTable& table) noexcept;
}
}
