#pragma once

// The signal-processing library record: which kernel set the vector
// primitives, the IIR filters and the noise generators use.
//
// initialise() runs once on the main thread at start-up, before any audio
// device, reader or unit exists; shutdown() once at exit. Between the two the
// kernel set never changes, so every other thread reads it without locking.

#include <cstdint>

namespace lunet
{
class Library
{
public:
    /** Kernel sets. */
    enum : std::int32_t
    {
        kernelsNone = -1,
        kernelsGeneric = 0,
        kernelsAccelerated = 1
    };

    /** The record, created (kernel set -1) on first call; null if it cannot be allocated. */
    static Library* instance() noexcept;

    /** Fills the dispatch table with set 0 (generic) or 1 (accelerated); any other
        value does nothing and returns false. On success the record holds the set. */
    static bool initDispatchTable (std::int32_t set) noexcept;

    /** Fills the dispatch table with the generic kernels. */
    static bool useGenericKernels() noexcept;

    /** instance(), then the accelerated kernels, falling back to the generic ones. */
    static bool initialise() noexcept;

    /** Frees the record. */
    static void shutdown() noexcept;

    /** The kernel set in force: -1 before initialise (or without a record), 0 or 1. */
    static std::int32_t currentKernelSet() noexcept;

    /** True when filters and generators should use their accelerated
        implementation: the accelerated set is in force, or no set was chosen
        yet (the dispatch table starts out accelerated). */
    static bool acceleratedInForce() noexcept;

    /** Sets the processor's denormals-are-zero and flush-to-zero modes on the
        calling thread. The accelerated start-up does this on the thread that
        runs initialise(); the audio engine calls this at the start of every
        device callback so that the callback thread runs with the same modes.
        Cheap: only writes the control register when a mode is missing. */
    static void prepareAudioThread() noexcept;

    /** Whether the calling thread has both modes set (false where the
        processor has no such modes). */
    static bool denormalModesSet() noexcept;

    std::int32_t kernelSet = kernelsNone;

private:
    Library() = default;
};
}
