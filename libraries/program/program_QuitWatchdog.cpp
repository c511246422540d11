#include "program_QuitWatchdog.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <semaphore.h>
#include <unistd.h>

namespace program
{
namespace
{
sem_t arrivals;
std::atomic<bool> prepared { false };
std::atomic<int> lastSignal { SIGTERM };
std::atomic<int> signalCount { 0 };

void endBySignal (int signal)
{
    std::fprintf (stderr, "The program did not take the quit signal in time and ends now.\n");
    std::fflush (stderr);
    std::signal (signal, SIG_DFL);
    ::kill (::getpid(), signal);
}
} // namespace

void QuitWatchdog::prepare() noexcept
{
    if (! prepared.exchange (true))
        sem_init (&arrivals, 0, 0);
}

void QuitWatchdog::signalled (int signal) noexcept
{
    lastSignal.store (signal);
    signalCount.fetch_add (1);
    if (prepared.load())
        sem_post (&arrivals);
}

void QuitWatchdog::taken() noexcept
{
    takenUpTo.store (signalCount.load());
}

QuitWatchdog::QuitWatchdog (int grace, Ending e)
    : graceMs (grace), ending (e ? std::move (e) : Ending (endBySignal))
{
    prepare();
    thread = std::thread ([this] { run(); });
}

QuitWatchdog::~QuitWatchdog()
{
    stopping.store (true);
    sem_post (&arrivals);
    thread.join();
    // What the stop added (and signals nobody will watch now) is dropped,
    // so a later watchdog starts from nothing.
    while (sem_trywait (&arrivals) == 0) {}
}

void QuitWatchdog::run()
{
    for (;;)
    {
        while (sem_wait (&arrivals) != 0 && errno == EINTR) {}
        if (stopping.load())
            return;
        // Signals that came together are one quit.
        while (sem_trywait (&arrivals) == 0) {}
        if (stopping.load())
            return;
        const int arrived = signalCount.load();
        if (! armed.load())
        {
            // The start-up still runs on the message thread: its end brings
            // the quit.
            handledCount.fetch_add (1);
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (graceMs);
        const auto isTaken = [&] { return takenUpTo.load() - arrived >= 0; };
        while (! isTaken() && ! stopping.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (stopping.load())
            return;
        if (! isTaken())
            ending (lastSignal.load());
        handledCount.fetch_add (1);
    }
}
} // namespace program
