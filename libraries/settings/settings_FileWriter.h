#pragma once

// Writes one file whole or not at all. The bytes go to a temporary file beside
// it ("<name>.part-<hex>"), are flushed to the disk and then renamed over it,
// so a program killed, or a machine that stops, during a write leaves the old
// file or the new one, never a part. post() hands the bytes to the writer's
// own thread (the caller does not wait for the disk); of the bytes posted
// while a write is running only the newest are written. write() writes on the
// calling thread, after the write in progress. Any thread but a real-time one.
// A write that fails after one that succeeded (or as the first) is told to
// the failure listener, once for a spell of failures: a disk that stays full
// is told once, one that fills again after a write went through is told again.

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace settings
{
class FileWriter
{
public:
    explicit FileWriter (juce::File target);
    /** Writes the newest posted bytes, if any are waiting, then ends its thread. */
    ~FileWriter();

    const juce::File& getTarget() const noexcept { return target; }

    /** Queues the bytes; they replace bytes posted before that were not yet written. */
    void post (std::string bytes);
    /** Writes the bytes now (bytes posted before are dropped: these are newer). */
    juce::Result write (const std::string& bytes);
    /** Returns once no posted bytes wait and no write runs. */
    void waitUntilWritten();

    /** How many writes reached the disk whole (either way). */
    int getNumWrites() const;

    /** Hears the first failed write after a write that succeeded (or before
        any), with the failure and the system's error number (errno; 0 when
        there is none), on the thread that wrote: the writer's own, or
        write()'s caller. Set before the first write. */
    using FailureListener = std::function<void (const juce::Result& failure, int error)>;
    void setFailureListener (FailureListener listener);

    /** Writes the file whole through a temporary file and a rename; on a
        failure the target is as it was and the temporary file is gone, and
        error (when given) holds the system's error number, or 0. */
    static juce::Result writeWhole (const juce::File& target, const void* data, size_t size, int* error = nullptr);
    /** Flushes the folder's entries to the disk (a rename into it reaches
        the disk with them). */
    static void syncFolder (const juce::File& folder);
    /** Removes the temporary files an interrupted write left beside the
        target (its own and the framework's "<name>_temp<hex><ext>"); returns
        how many were removed. */
    static int removeLeftovers (const juce::File& target);

private:
    juce::Result writeAndCount (const std::string& bytes);
    void run();

    const juce::File target;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::string pending;
    bool hasPending = false;
    bool writing = false;
    bool stopping = false;
    int numWrites = 0;
    bool lastFailed = false;
    FailureListener failureListener;
    std::mutex writeLock; // one write at a time, in the order the bytes were made
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (FileWriter)
};
} // namespace settings
