#include <program/program_QuitWatchdog.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using program::QuitWatchdog;

TEST (QuitWatchdog, AnUntakenSignalEndsTheRunningProgramAfterTheGraceTime)
{
    using Clock = std::chrono::steady_clock;
    struct Case { const char* what; bool armed; int takenAfterMs; bool ended; };
    const Case cases[] = {
        { "the message thread takes it at once", true, 0, false },
        { "the message thread takes it within the grace time", true, 100, false },
        { "nobody takes it", true, -1, true },
        { "it came during the start-up", false, -1, false },
    };
    constexpr int graceMs = 400;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::atomic<int> endedWith { 0 };
        std::atomic<long long> endedAfterMs { -1 };
        const auto sent = Clock::now();
        QuitWatchdog watchdog (graceMs, [&] (int signal) {
            endedAfterMs = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - sent).count();
            endedWith = signal;
        });
        if (c.armed)
            watchdog.arm();
        QuitWatchdog::signalled (SIGTERM);
        if (c.takenAfterMs >= 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (c.takenAfterMs));
            watchdog.taken();
        }
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return watchdog.getHandledCount() == 1; }, 20000));
        EXPECT_EQ (endedWith.load(), c.ended ? SIGTERM : 0);
        if (c.ended)
        {
            EXPECT_GE (endedAfterMs.load(), graceMs);
        }
    }
}

TEST (QuitWatchdog, SignalsThatComeTogetherAreOneQuitAndTheNextIsWatchedAgain)
{
    std::atomic<int> endings { 0 };
    QuitWatchdog watchdog (300, [&] (int) { ++endings; });
    watchdog.arm();
    // Two at once, taken together by one turn of the message loop.
    QuitWatchdog::signalled (SIGTERM);
    QuitWatchdog::signalled (SIGINT);
    watchdog.taken();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return watchdog.getHandledCount() >= 1; }, 20000));
    // A later one that nobody takes ends the program, with its own signal.
    const int before = watchdog.getHandledCount();
    QuitWatchdog::signalled (SIGINT);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return watchdog.getHandledCount() > before; }, 20000));
    EXPECT_EQ (endings.load(), 1);
}
