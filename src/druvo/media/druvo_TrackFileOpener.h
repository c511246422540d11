#pragma once

// Opens track files away from the message thread: a deck's, a sampler pad's,
// the previewer's. Each open runs on a thread of its own, so that a file on a
// slow or stalled disk holds up nothing else (no other deck's or pad's load,
// no analysis), and its result comes back on the message thread; the caller
// waits for it a moment, so that a disk that answers at once loads as it
// always did. The newest open of an opener supersedes the ones before it:
// their results are let go on a thread of their own (a file closed where it
// was opened) and never delivered, however long their disk takes to answer.
//
// BackgroundOpener is the mechanism over any result that can be moved (a
// reader, a prepared stream); TrackFileOpener opens a file as the media
// format manager does.

#include <druvo/media/druvo_MediaFormatManager.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

namespace druvo
{
namespace opening_detail
{
void noteOpenStarted() noexcept;
void noteOpenEnded() noexcept;
} // namespace opening_detail

/** The opens whose thread has not ended yet, of every opener (a test waits
    for them before its files go). */
int runningTrackFileOpens() noexcept;

/** Lets a result go on a thread of its own: a file on a slow disk may take
    its time to close. Without a thread to be had, here after all. */
template <typename Result>
void letGoElsewhere (Result result)
{
    // An answer that holds nothing (whether a file is there) goes here.
    if constexpr (std::is_trivially_destructible_v<Result>)
        (void) result;
    else
    {
        try
        {
            std::thread ([r = std::move (result)]() mutable { Result gone (std::move (r)); }).detach();
        }
        catch (const std::system_error&)
        {
        }
    }
}

template <typename Result>
class BackgroundOpener
{
public:
    using Opening = std::function<Result()>;
    using Delivery = std::function<void (Result)>;

    /** refused: the result of an open that found no thread to run on. */
    explicit BackgroundOpener (std::function<Result()> refused) : shared (std::make_shared<Shared>()), refusedResult (std::move (refused))
    {
        shared->owner = this;
    }

    /** Drops the open in progress (its result is let go when its disk answers). */
    ~BackgroundOpener()
    {
        std::optional<Result> stale;
        {
            const std::lock_guard<std::mutex> held (shared->lock);
            shared->owner = nullptr;
            shared->current = 0;
            stale = shared->takeStale();
        }
        letGo (std::move (stale));
    }

    /** Runs the opening on a thread of its own. Its result, when it comes
        within waitMs (a disk that answers at once), is returned; otherwise
        it is handed to the delivery on the message thread later, unless
        another open or a cancel came first. Message thread. */
    std::optional<Result> open (Opening work, Delivery delivery, int waitMs = 0)
    {
        unsigned long long ticket = 0;
        std::optional<Result> stale;
        {
            const std::lock_guard<std::mutex> held (shared->lock);
            ticket = ++shared->lastTicket;
            shared->current = ticket;
            stale = shared->takeStale();
        }
        letGo (std::move (stale));
        pending = std::move (delivery);
        opening = true;

        auto run = [state = shared, ticket, work = std::move (work)]
        {
            std::optional<Result> result (work());
            {
                std::unique_lock<std::mutex> held (state->lock);
                if (state->owner != nullptr && state->current == ticket)
                {
                    state->result = std::move (result);
                    state->resultTicket = ticket;
                    result.reset();
                    held.unlock();
                    state->resultCame.notify_all();
                    juce::MessageManager::callAsync ([state, ticket]
                    {
                        BackgroundOpener* owner = nullptr;
                        std::optional<Result> taken, left;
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
                        letGo (std::move (left));
                        if (owner != nullptr && taken.has_value())
                            owner->delivered (ticket, std::move (*taken));
                    });
                }
            }
            // A superseded open lets its result go here, where it was opened.
            result.reset();
            opening_detail::noteOpenEnded();
        };

        opening_detail::noteOpenStarted();
        try
        {
            std::thread (std::move (run)).detach();
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the load fails as any other that found nothing.
            opening_detail::noteOpenEnded();
            {
                const std::lock_guard<std::mutex> held (shared->lock);
                shared->current = 0;
            }
            pending = nullptr;
            opening = false;
            return refusedResult();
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

    /** Drops the open in progress: its result is never delivered. */
    void cancel()
    {
        std::optional<Result> stale;
        {
            const std::lock_guard<std::mutex> held (shared->lock);
            shared->current = 0;
            stale = shared->takeStale();
        }
        letGo (std::move (stale));
        pending = nullptr;
        opening = false;
    }

    /** Whether an open waits for its result. */
    bool isOpening() const noexcept { return opening; }

private:
    // What the opener and its threads share: the ticket of the open that
    // counts (0: none), the opener while it lives, and the result an open
    // left for it.
    struct Shared
    {
        std::mutex lock;
        std::condition_variable resultCame;
        unsigned long long current = 0;
        unsigned long long lastTicket = 0;
        BackgroundOpener* owner = nullptr;
        std::optional<Result> result;
        unsigned long long resultTicket = 0;

        /** The result left for a ticket that no longer counts (lock held). */
        std::optional<Result> takeStale()
        {
            if (! result.has_value() || resultTicket == current)
                return std::nullopt;
            auto stale = std::move (result);
            result.reset();
            return stale;
        }

        /** The ticket's result, taken (lock held). */
        std::optional<Result> take (unsigned long long ticket)
        {
            if (! result.has_value() || resultTicket != ticket)
                return std::nullopt;
            auto taken = std::move (result);
            result.reset();
            return taken;
        }
    };

    static void letGo (std::optional<Result> result)
    {
        if (result.has_value())
            letGoElsewhere (std::move (*result));
    }

    void delivered (unsigned long long ticket, Result result)
    {
        {
            const std::lock_guard<std::mutex> held (shared->lock);
            if (shared->current != ticket)
            {
                letGoElsewhere (std::move (result));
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

    std::shared_ptr<Shared> shared;
    std::function<Result()> refusedResult;
    Delivery pending;
    bool opening = false;

    JUCE_DECLARE_NON_COPYABLE (BackgroundOpener)
};

/** Opens a deck's or a pad's track file (MediaFormatManager::makeFileOpening). */
class TrackFileOpener : public BackgroundOpener<MediaFormatManager::OpenedFile>
{
public:
    TrackFileOpener();
};

/** The error of a failed open in the DJ's words when its disk refused it
    (EIO, ENXIO, ENODEV...: "the disk cannot be read"), else empty. */
juce::String diskTroubleOf (const MediaFormatManager::OpenedFile& opened);

/** The errno of a disk that refuses to open the path (EIO, ENXIO, ENODEV,
    ENOMEDIUM, ESTALE, ENOTCONN), else 0 (any thread; the file is opened
    and closed again). */
int diskErrorOfOpening (const juce::String& path);

/** The work of opening a path as the manager's opening does, which also
    asks the disk why a file that did not open was refused (any thread). */
std::function<MediaFormatManager::OpenedFile()> withDiskTrouble (std::function<MediaFormatManager::OpenedFile()> opening, juce::String path);
} // namespace druvo
