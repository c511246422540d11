#include <druvo/media/druvo_TrackFileOpener.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace druvo
{
namespace
{
std::atomic<int> runningOpens { 0 };
}

// What the opener and its threads share: the ticket of the open that counts
// (0: none), and the opener while it lives.
struct TrackFileOpener::Shared
{
    std::mutex lock;
    unsigned long long current = 0;
    unsigned long long lastTicket = 0;
    TrackFileOpener* owner = nullptr;

    bool counts (unsigned long long ticket)
    {
        const std::lock_guard<std::mutex> held (lock);
        return owner != nullptr && current == ticket;
    }
};

TrackFileOpener::TrackFileOpener() : shared (std::make_shared<Shared>())
{
    shared->owner = this;
}

TrackFileOpener::~TrackFileOpener()
{
    const std::lock_guard<std::mutex> held (shared->lock);
    shared->owner = nullptr;
    shared->current = 0;
}

int TrackFileOpener::getNumRunningOpens() noexcept { return runningOpens.load(); }

void TrackFileOpener::cancel()
{
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        shared->current = 0;
    }
    pending = nullptr;
    opening = false;
}

void TrackFileOpener::open (Opening work, Delivery delivery)
{
    unsigned long long ticket = 0;
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        ticket = ++shared->lastTicket;
        shared->current = ticket;
    }
    pending = std::move (delivery);
    opening = true;

    auto run = [state = shared, ticket, work = std::move (work)]
    {
        auto result = std::make_shared<MediaFormatManager::OpenedFile> (work());
        // A superseded open closes its file here, where it was opened.
        if (! state->counts (ticket))
        {
            result->reader.reset();
            --runningOpens;
            return;
        }
        const bool posted = juce::MessageManager::callAsync ([state, ticket, result]
        {
            TrackFileOpener* owner = nullptr;
            {
                const std::lock_guard<std::mutex> held (state->lock);
                if (state->current == ticket)
                    owner = state->owner;
            }
            if (owner != nullptr)
                owner->delivered (ticket, std::move (*result));
            else
                MediaFormatManager::closeElsewhere (std::move (result->reader));
        });
        if (! posted)
            result->reader.reset();
        --runningOpens;
    };

    ++runningOpens;
    try
    {
        std::thread (std::move (run)).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the load fails as any other that found nothing.
        --runningOpens;
        MediaFormatManager::OpenedFile none;
        none.error = unspecifiedError;
        delivered (ticket, std::move (none));
    }
}

void TrackFileOpener::delivered (unsigned long long ticket, MediaFormatManager::OpenedFile result)
{
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        if (shared->current != ticket)
            return;
        shared->current = 0;
    }
    auto delivery = std::move (pending);
    pending = nullptr;
    opening = false;
    if (delivery)
        delivery (std::move (result));
}
} // namespace druvo
