#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>
#include <core/core_MessageThread.h>

#include <array>
#include <mutex>
#include <unordered_map>

namespace druvo
{
namespace
{
std::atomic<std::uint64_t> nextSerial { 1 };
}

// A bounded multi-producer, single-consumer queue of (updater, serial) entries
// with a sequence number per cell, and the registry of live updaters, which
// only the message thread touches. When the queue is full a trigger sets the
// overflow flag, and the next drain also sweeps every live updater.
class PolledUpdateQueue final : private juce::Timer
{
public:
    static PolledUpdateQueue& get()
    {
        // Never deleted: updaters may outlive every shut-down step.
        static PolledUpdateQueue* queue = new PolledUpdateQueue();
        return *queue;
    }

    // The timer is started and stopped under the registry lock, so that an
    // updater added on another thread while the last one goes on the message
    // thread never finds the timer stopped after it. (The framework calls the
    // timer without its own lock held, so the drain may take this lock.)
    void add (MacFriendlyAsyncUpdater& u)
    {
        const std::lock_guard<std::mutex> lock (registryLock);
        live[u.serial] = &u;
        // The message loop drains the queue. A process without a message
        // manager (a command-line tool) has no loop to call a timer: there only
        // dispatchPendingUpdates delivers, and the first updater made once a
        // message manager exists starts the timer.
        if (! isTimerRunning() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimer (MacFriendlyAsyncUpdater::periodMs);
    }

    void remove (MacFriendlyAsyncUpdater& u)
    {
        // Off the message thread, a delivery of this updater under way ends
        // first: it is never called once this returns.
        std::unique_lock<std::recursive_mutex> delivering (deliveryLock, std::defer_lock);
        if (! core::isMessageThread())
            delivering.lock();
        const std::lock_guard<std::mutex> lock (registryLock);
        live.erase (u.serial);
        if (live.empty() && core::isMessageThread())
            stopTimer();
    }

    bool push (MacFriendlyAsyncUpdater* u, std::uint64_t serial) noexcept
    {
        auto pos = tail.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[pos & mask];
            const auto seq = cell.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::int64_t> (seq) - static_cast<std::int64_t> (pos);
            if (diff == 0)
            {
                if (tail.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.updater = u;
                    cell.serial = serial;
                    cell.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                overflow.store (true, std::memory_order_relaxed);
                return false;
            }
            else
            {
                pos = tail.load (std::memory_order_relaxed);
            }
        }
    }

    void drain()
    {
        CORE_ASSERT_MESSAGE_THREAD;
        for (;;)
        {
            auto& cell = cells[head & mask];
            if (cell.sequence.load (std::memory_order_acquire) != head + 1)
                break;
            auto* updater = cell.updater;
            const auto serial = cell.serial;
            cell.sequence.store (head + capacity, std::memory_order_release);
            ++head;
            deliver (updater, serial);
        }

        if (overflow.exchange (false, std::memory_order_relaxed))
        {
            std::vector<std::pair<std::uint64_t, MacFriendlyAsyncUpdater*>> all;
            {
                const std::lock_guard<std::mutex> lock (registryLock);
                all.assign (live.begin(), live.end());
            }
            for (auto& [serial, updater] : all)
                deliver (updater, serial);
        }
    }

private:
    PolledUpdateQueue()
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }


    void timerCallback() override { drain(); }

    void deliver (MacFriendlyAsyncUpdater* updater, std::uint64_t serial)
    {
        const std::lock_guard<std::recursive_mutex> delivering (deliveryLock);
        {
            const std::lock_guard<std::mutex> lock (registryLock);
            auto it = live.find (serial);
            if (it == live.end() || it->second != updater)
                return;
        }
        // Delivered from the message thread; an updater removed by an earlier
        // handler in this drain was erased from the registry above.
        if (updater->pending.exchange (false, std::memory_order_acq_rel))
            updater->handleAsyncUpdate();
    }

    static constexpr std::size_t capacity = 4096;
    static constexpr std::size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        MacFriendlyAsyncUpdater* updater = nullptr;
        std::uint64_t serial = 0;
    };

    std::array<Cell, capacity> cells;
    std::atomic<std::size_t> tail { 0 };
    std::size_t head = 0;
    std::atomic<bool> overflow { false };

    std::mutex registryLock;
    // Held by a delivery; an updater that goes on another thread waits for it.
    std::recursive_mutex deliveryLock;
    std::unordered_map<std::uint64_t, MacFriendlyAsyncUpdater*> live;
};

MacFriendlyAsyncUpdater::MacFriendlyAsyncUpdater() : serial (nextSerial.fetch_add (1, std::memory_order_relaxed))
{
    PolledUpdateQueue::get().add (*this);
}

MacFriendlyAsyncUpdater::~MacFriendlyAsyncUpdater()
{
    PolledUpdateQueue::get().remove (*this);
}

void MacFriendlyAsyncUpdater::endDeliveries() noexcept
{
    pending.store (false, std::memory_order_relaxed);
    PolledUpdateQueue::get().remove (*this);
}

void MacFriendlyAsyncUpdater::triggerAsyncUpdate() noexcept
{
    if (! pending.exchange (true, std::memory_order_acq_rel))
        PolledUpdateQueue::get().push (this, serial);
}

void MacFriendlyAsyncUpdater::dispatchPendingUpdates()
{
    PolledUpdateQueue::get().drain();
}
} // namespace druvo
