#include <core/core_CriticalSection.h>
#include <core/core_Event.h>
#include <core/core_Interlocked.h>
#include <core/core_MessageThread.h>

#include "CaseTable.h"
#include "RealtimeCheck.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

TEST (Interlocked, IncrementDecrementExchange)
{
    int32_t cell = 5;
    EXPECT_EQ (core::Interlocked::increment (cell), 6);
    EXPECT_EQ (core::Interlocked::decrement (cell), 5);
    EXPECT_EQ (core::Interlocked::exchange (cell, 11), 5);
    EXPECT_EQ (cell, 11);

    EXPECT_EQ (core::Interlocked::increment (&cell), 12);
    EXPECT_EQ (core::Interlocked::compareExchange (&cell, 12, 1), 12);
    EXPECT_EQ (cell, 1);

    std::atomic<int32_t> atomicCell { 0 };
    EXPECT_EQ (core::Interlocked::increment (atomicCell), 1);
    EXPECT_EQ (core::Interlocked::decrement (&atomicCell), 0);
    EXPECT_EQ (core::Interlocked::increment (atomicCell), 1);
    EXPECT_EQ (core::Interlocked::decrement (atomicCell), 0);
    EXPECT_EQ (core::Interlocked::exchange (atomicCell, 3), 0);
}

TEST (Interlocked, CompareExchangeTable)
{
    struct Case { int32_t initial, comparand, newValue, answer, after; };
    const Case cases[] = {
        { 7, 7, 9, 7, 9 },
        { 8, 7, 9, 8, 8 },
        { 1, 1, 1, 1, 1 }, // atomic read that is also a comparison
        { -3, 0, 4, -3, -3 },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        int32_t cell = c.initial;
        EXPECT_EQ (core::Interlocked::compareExchange (cell, c.comparand, c.newValue), c.answer);
        EXPECT_EQ (cell, c.after);

        std::atomic<int32_t> atomicCell { c.initial };
        EXPECT_EQ (core::Interlocked::compareExchange (atomicCell, c.comparand, c.newValue), c.answer);
        EXPECT_EQ (atomicCell.load(), c.after);
    }
}

TEST (Interlocked, FloatCompareExchangeAsStoreAndRead)
{
    float progress = 0.25f;
    EXPECT_EQ (core::Interlocked::compareExchange (progress, progress, 0.5f), 0.25f);
    EXPECT_EQ (progress, 0.5f);
    EXPECT_EQ (core::Interlocked::compareExchange (progress, progress, progress), 0.5f);
    EXPECT_EQ (core::Interlocked::compareExchange (progress, 0.1f, 0.9f), 0.5f);
    EXPECT_EQ (progress, 0.5f);
}

TEST (Interlocked, ConcurrentIncrements)
{
    int32_t cell = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&cell] { for (int i = 0; i < 10000; ++i) core::Interlocked::increment (cell); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (cell, 80000);
}

TEST (Event, AutoResetAndZeroTimeWait)
{
    core::Event event;
    EXPECT_FALSE (event.wait (0));
    event.set();
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (event.wait (0)); // the first wait consumed the signal

    event.set();
    event.reset();
    EXPECT_FALSE (event.wait (0));
}

TEST (Event, WakesWaiterOnAnotherThread)
{
    core::Event event;
    bool woke = false;
    std::thread waiter ([&] { woke = event.wait (10000); });
    event.set();
    waiter.join();
    EXPECT_TRUE (woke);
    EXPECT_FALSE (event.wait (0));
}

TEST (Event, TimesOut)
{
    core::Event event;
    EXPECT_FALSE (event.wait (20));
}

TEST (CriticalSection, RecursiveAndExclusive)
{
    core::CriticalSection section;
    section.enter();
    section.enter(); // recursive entry by the owner
    section.leave();
    section.leave();

    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] {
            for (int i = 0; i < 10000; ++i)
            {
                std::lock_guard<core::CriticalSection> lock (section);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (counter, 40000);
}

TEST (MessageThread, TheTestMainThreadIsTheMessageThreadAndAWorkerIsNot)
{
    EXPECT_TRUE (core::isMessageThread());
    bool onWorker = true;
    std::thread worker ([&] { onWorker = core::isMessageThread(); });
    worker.join();
    EXPECT_FALSE (onWorker);
}

TEST (MessageThread, AskingTakesNoLockOnTheMessageThreadNorOnAnother)
{
    // Audio-thread code asks before it hands a notification on.
    auto ask = []
    {
        tandro::test::ScopedRealtimeCheck check;
        for (int i = 0; i < 8; ++i)
            (void) core::isMessageThread();
        return check.realtimeSafe();
    };
    EXPECT_TRUE (ask());
    ::testing::AssertionResult onWorker = ::testing::AssertionFailure();
    std::thread worker ([&] { onWorker = ask(); });
    worker.join();
    EXPECT_TRUE (onWorker);
}
