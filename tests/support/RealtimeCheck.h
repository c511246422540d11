#pragma once

// A guard for tests of audio-thread code. Every test program links replacements
// of the global operator new and delete (all forms) that count, on the thread
// that calls them, the calls made while a ScopedRealtimeCheck is alive on that
// thread. Outside such a scope they only forward to malloc and free.
//
//     prepareTheUnit();                          // may allocate
//     tandro::test::ScopedRealtimeCheck check;   // from here on this thread is real-time
//     for (int block = 0; block < 8; ++block)
//         unit.process (context);
//     EXPECT_EQ (check.allocations(), 0) << check.summary();
//     EXPECT_TRUE (check.allocationFree()); // the same in one line
//
// Besides operator new and delete, the check sees, on its thread:
// - the malloc family (malloc, calloc, realloc, free, memalign,
//   posix_memalign, aligned_alloc, valloc; juce::HeapBlock uses them), except
//   in sanitizer builds, whose allocator the replacements would bypass
//   (seesMallocFamily() tells);
// - waiting locks and waits: pthread mutex, read-write and spin locks,
//   condition waits and semaphore waits (try-locks pass, as they never wait);
// - file and pipe input and output: read, write, pread, pwrite, readv,
//   writev, fread and fwrite.
// A check armed inside a device callback (see OfflineAudioDevice.h, which
// arms one around every block) therefore proves the callback real-time safe:
//
//     EXPECT_TRUE (check.realtimeSafe());
//
// Other threads are never counted. Checks nest; each one counts from its own start.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

namespace tandro::test
{
class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck() noexcept;
    ~ScopedRealtimeCheck();

    /** Calls of operator new (any form) on this thread since the check began. */
    long allocations() const noexcept;

    /** Calls of operator delete (any form, null pointers excluded) since the check began. */
    long deallocations() const noexcept;

    /** Bytes asked for by those allocations. */
    std::size_t bytesAllocated() const noexcept;

    /** Calls of the malloc family that allocate (free not included). */
    long mallocCalls() const noexcept;

    /** Bytes asked for by those calls (calloc's count times size). */
    std::size_t mallocBytes() const noexcept;

    /** Calls of free (and realloc to size 0) with a non-null pointer. */
    long freeCalls() const noexcept;

    /** Lock and wait calls that may block (try-locks are not counted). */
    long lockWaits() const noexcept;

    /** read/write calls (and their relatives, see above). */
    long ioCalls() const noexcept;

    /** Success when nothing was allocated or freed (operator new and delete
        and the malloc family), else a failure that carries summary(). */
    ::testing::AssertionResult allocationFree() const;

    /** Success when nothing was allocated or freed, no lock or wait could
        block and no read or write ran, else a failure that carries summary(). */
    ::testing::AssertionResult realtimeSafe() const;

    /** Whether this build watches the malloc family (not under sanitizers). */
    static bool seesMallocFamily() noexcept;

    /** A readable account: the counts (as the latest allocations() or
        deallocations() call saw them, so that a failing EXPECT's own
        allocations do not add to them), and the size and call stack of the
        first allocation of this check (of a nested check, when one began
        later and allocated). Allocates, so call it after the
        real-time part (a failing EXPECT's message is built only on failure). */
    std::string summary() const;

    /** Suspends counting on this thread while alive (e.g. around test
        bookkeeping inside a real-time scope). */
    class Pause
    {
    public:
        Pause() noexcept;
        ~Pause();
        Pause (const Pause&) = delete;
        Pause& operator= (const Pause&) = delete;

    private:
        int savedDepth;
    };

private:
    long startAllocations, startDeallocations;
    long startMallocs, startFrees, startLocks, startIo;
    std::size_t startBytes, startMallocBytes;
    mutable long seenAllocations = -1, seenDeallocations = -1;
    mutable long seenMallocs = 0, seenFrees = 0, seenLocks = 0, seenIo = 0;
    mutable std::size_t seenBytes = 0;

    ScopedRealtimeCheck (const ScopedRealtimeCheck&) = delete;
    ScopedRealtimeCheck& operator= (const ScopedRealtimeCheck&) = delete;
};

/** Whether a ScopedRealtimeCheck is counting on the calling thread. */
bool realtimeCheckArmed() noexcept;

/** What one thread did under its check. */
struct RealtimeCounts
{
    long allocations = -1, lockWaits = -1;
};

/** Runs audioSide on a thread of its own, under a check armed after
    prepare (which runs there first, unchecked), while this thread calls
    messageSide over and over until audioSide has returned. */
RealtimeCounts runAudioSideWhile (const std::function<void()>& audioSide, const std::function<void()>& messageSide,
                                  const std::function<void()>& prepare = {});
}
