#pragma once

// Writes one file whole or not at all. The bytes go to a temporary file beside
// it ("<name>.part-<hex>"), are flushed to the disk and then renamed over it,
// so a program killed, or a machine that stops, during a write leaves the old
// file or the new one, never a part. post() hands the bytes to the writer's
// own thread (the caller does not wait for the disk); of the bytes posted
// while a write is running only the newest are written. write() writes on the
// calling thread, after the write in progress. Any thread but a real-time one.

#include <juce_core/juce_core.h>

#include <condition_variable>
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

    /** Writes the file whole through a temporary file and a rename; on a
        failure the target is as it was and the temporary file is gone. */
    static juce::Result writeWhole (const juce::File& target, const void* data, size_t size);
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
    std::mutex writeLock; // one write at a time, in the order the bytes were made
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (FileWriter)
};
} // namespace settings
