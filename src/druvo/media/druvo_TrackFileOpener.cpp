#include <druvo/media/druvo_TrackFileOpener.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace druvo
{
namespace
{
std::atomic<int> runningOpens { 0 };
}

// What the opener and its threads share: the ticket of the open that counts
// (0: none), the opener while it lives, and the result an open left for it.
struct TrackFileOpener::Shared
{
    std::mutex lock;
    std::condition_variable resultCame;
    unsigned long long current = 0;
    unsigned long long lastTicket = 0;
    TrackFileOpener* owner = nullptr;
    std::optional<MediaFormatManager::OpenedFile> result;
    unsigned long long resultTicket = 0;

    /** The result left for a ticket that no longer counts (lock held). */
    std::unique_ptr<juce::AudioFormatReader> takeStale()
    {
        if (! result.has_value() || resultTicket == current)
            return {};
        auto reader = std::move (result->reader);
        result.reset();
        return reader;
    }

    /** The ticket's result, taken (lock held). */
    std::optional<MediaFormatManager::OpenedFile> take (unsigned long long ticket)
    {
        if (! result.has_value() || resultTicket != ticket)
            return std::nullopt;
        auto taken = std::move (result);
        result.reset();
        return taken;
    }
};

TrackFileOpener::TrackFileOpener() : shared (std::make_shared<Shared>())
{
    shared->owner = this;
}

TrackFileOpener::~TrackFileOpener()
{
    std::unique_ptr<juce::AudioFormatReader> stale;
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        shared->owner = nullptr;
        shared->current = 0;
        stale = shared->takeStale();
    }
    MediaFormatManager::closeElsewhere (std::move (stale));
}

int runningTrackFileOpens() noexcept { return runningOpens.load(); }

void TrackFileOpener::cancel()
{
    std::unique_ptr<juce::AudioFormatReader> stale;
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        shared->current = 0;
        stale = shared->takeStale();
    }
    MediaFormatManager::closeElsewhere (std::move (stale));
    pending = nullptr;
    opening = false;
}

std::optional<MediaFormatManager::OpenedFile> TrackFileOpener::open (Opening work, Delivery delivery, int waitMs)
{
    unsigned long long ticket = 0;
    std::unique_ptr<juce::AudioFormatReader> stale;
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        ticket = ++shared->lastTicket;
        shared->current = ticket;
        stale = shared->takeStale();
    }
    MediaFormatManager::closeElsewhere (std::move (stale));
    pending = std::move (delivery);
    opening = true;

    auto run = [state = shared, ticket, work = std::move (work)]
    {
        auto result = work();
        {
            std::unique_lock<std::mutex> held (state->lock);
            if (state->owner != nullptr && state->current == ticket)
            {
                state->result = std::move (result);
                state->resultTicket = ticket;
                held.unlock();
                state->resultCame.notify_all();
                juce::MessageManager::callAsync ([state, ticket]
                {
                    TrackFileOpener* owner = nullptr;
                    std::optional<MediaFormatManager::OpenedFile> taken;
                    std::unique_ptr<juce::AudioFormatReader> left;
                    {
                        const std::lock_guard<std::mutex> lockedHere (state->lock);
                        if (state->owner != nullptr && state->current == ticket)
                        {
                            owner = state->owner;
                            taken = state->take (ticket);
                        }
                        else
                            left = state->takeStale();
                    }
                    MediaFormatManager::closeElsewhere (std::move (left));
                    if (owner != nullptr && taken.has_value())
                        owner->delivered (ticket, std::move (*taken));
                });
            }
        }
        // A superseded open closes its file here, where it was opened.
        result.reader.reset();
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
        {
            const std::lock_guard<std::mutex> held (shared->lock);
            shared->current = 0;
        }
        pending = nullptr;
        opening = false;
        MediaFormatManager::OpenedFile none;
        none.error = unspecifiedError;
        return none;
    }

    // A disk that answers at once (the usual case) is not waited for long.
    std::unique_lock<std::mutex> held (shared->lock);
    if (! shared->resultCame.wait_for (held, std::chrono::milliseconds (juce::jmax (0, waitMs)),
                                       [&] { return shared->result.has_value() && shared->resultTicket == ticket; }))
        return std::nullopt;
    auto taken = shared->take (ticket);
    shared->current = 0;
    held.unlock();
    pending = nullptr;
    opening = false;
    return taken;
}

void TrackFileOpener::delivered (unsigned long long ticket, MediaFormatManager::OpenedFile result)
{
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        if (shared->current != ticket)
        {
            MediaFormatManager::closeElsewhere (std::move (result.reader));
            return;
        }
        shared->current = 0;
    }
    auto delivery = std::move (pending);
    pending = nullptr;
    opening = false;
    if (delivery)
        delivery (std::move (result));
}
} // namespace druvo
