#pragma once

// Opens a deck's track files away from the message thread. Each open runs on
// a thread of its own, so that a file on a slow or stalled disk holds up
// nothing else (no other deck's load, no analysis), and its result comes back
// on the message thread; the caller waits for it a moment, so that a disk
// that answers at once loads as it always did. The newest open of an opener supersedes the ones
// before it: their files are closed where they were opened and their results
// never delivered, however long their disk takes to answer.

#include <druvo/media/druvo_MediaFormatManager.h>

#include <functional>
#include <memory>
#include <optional>

namespace druvo
{
class TrackFileOpener
{
public:
    using Opening = std::function<MediaFormatManager::OpenedFile()>;
    using Delivery = std::function<void (MediaFormatManager::OpenedFile)>;

    TrackFileOpener();
    /** Drops the open in progress (its file is closed when its disk answers). */
    ~TrackFileOpener();

    /** Runs the opening on a thread of its own. Its result, when it comes
        within waitMs (a disk that answers at once), is returned; otherwise
        it is handed to the delivery on the message thread later, unless
        another open or a cancel came first. Message thread. */
    std::optional<MediaFormatManager::OpenedFile> open (Opening opening, Delivery delivery, int waitMs = 0);

    /** Drops the open in progress: its result is never delivered. */
    void cancel();

    /** Whether an open waits for its result. */
    bool isOpening() const noexcept { return opening; }

private:
    struct Shared;
    void delivered (unsigned long long ticket, MediaFormatManager::OpenedFile result);

    std::shared_ptr<Shared> shared;
    Delivery pending;
    bool opening = false;

    JUCE_DECLARE_NON_COPYABLE (TrackFileOpener)
};

/** The track file opens whose thread has not ended yet, of every opener
    (a test waits for them before its files go). */
int runningTrackFileOpens() noexcept;
} // namespace druvo
