#pragma once

// A disk that fails or stalls on demand, for the readers over a file's bytes:
// a FaultyDisk holds the switches (every read refused with an errno, every
// read taking so many milliseconds), and each FaultyDiskStream over it reads
// a file's bytes from memory the way the program's file stream reads a disk:
// a refused read gives no bytes, leaves the stream exhausted and is noted in
// the core::StreamHealth record the readers above watch. A disk may fail
// from a byte of the file on (its sectors there unreadable), and a file may
// be cut short while it is read (another program, a disk giving way): reads
// past its new end give no bytes and are noted as ended early.
//
//     auto disk = std::make_shared<tandro::test::FaultyDisk>();
//     auto health = std::make_shared<core::StreamHealth>();
//     auto* reader = wav.createReaderFor (new FaultyDiskStream (bytes, disk, health), true);
//     disk->failWith (EIO);          // from now on every read is refused
//     disk->failWith (EIO, 500000);  // or every read that reaches byte 500000
//     disk->cutTo (500000);          // or the file holds its first 500000 bytes only
//     disk->delayEachRead (1000);    // or every read takes a second
//     disk->heal();                  // the disk is back (a stalled read ends at once)

#include <core/core_RegularFile.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tandro::test
{
class FaultyDisk
{
public:
    ~FaultyDisk() { heal(); }

    /** Every read from now on that reaches the byte is refused with the
        error (0: reads succeed); the bytes before it are given. */
    void failWith (int error, juce::int64 fromByte = 0) noexcept
    {
        failingFrom.store (fromByte);
        failure.store (error);
    }
    /** The files hold that many bytes from now on (-1: all of theirs). */
    void cutTo (juce::int64 bytes) noexcept { cutAt.store (bytes); }
    /** Every read from now on takes the time (0: at once). */
    void delayEachRead (int ms)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            delayMs = ms;
        }
        changed.notify_all();
    }
    /** Reads succeed at once again; a read that waits ends now. */
    void heal()
    {
        failure.store (0);
        cutAt.store (-1);
        delayEachRead (0);
    }

    int getFailure() const noexcept { return failure.load(); }
    juce::int64 getFailingFrom() const noexcept { return failingFrom.load(); }
    /** What a file of that many bytes holds now. */
    juce::int64 heldOf (juce::int64 size) const noexcept
    {
        const auto cut = cutAt.load();
        return cut >= 0 ? juce::jmin (cut, size) : size;
    }
    /** Reads made so far, refused ones too. */
    int getReads() const noexcept { return reads.load(); }
    /** Reads waiting for the disk now. */
    int getReadsWaiting() const noexcept { return waiting.load(); }

    /** One read's wait: the delay, cut short when the disk heals. */
    void waitForRead()
    {
        ++reads;
        std::unique_lock<std::mutex> sl (lock);
        if (delayMs <= 0)
            return;
        ++waiting;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (delayMs);
        changed.wait_until (sl, until, [this] { return delayMs <= 0; });
        --waiting;
    }

private:
    std::atomic<int> failure { 0 };
    std::atomic<juce::int64> failingFrom { 0 }, cutAt { -1 };
    std::atomic<int> reads { 0 }, waiting { 0 };
    std::mutex lock;
    std::condition_variable changed;
    int delayMs = 0;
};

class FaultyDiskStream final : public juce::InputStream
{
public:
    FaultyDiskStream (const juce::MemoryBlock& fileBytes, std::shared_ptr<FaultyDisk> onDisk,
                      std::shared_ptr<core::StreamHealth> healthRecord = {})
        : bytes (fileBytes), disk (std::move (onDisk)), health (std::move (healthRecord))
    {
    }

    juce::int64 getTotalLength() override { return disk->heldOf ((juce::int64) bytes.getSize()); }
    bool isExhausted() override { return refused || position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, (juce::int64) bytes.getSize(), newPosition);
        return true;
    }

    int read (void* destination, int maxBytesToRead) override
    {
        disk->waitForRead();
        const auto wanted = (juce::int64) juce::jmax (0, maxBytesToRead);
        auto end = juce::jmin (position + wanted, getTotalLength());
        int error = disk->getFailure();
        if (error != 0 && end > disk->getFailingFrom())
            end = juce::jmax (position, disk->getFailingFrom());
        else if (end < position + wanted && end < (juce::int64) bytes.getSize())
            error = core::StreamHealth::endedEarly; // no bytes where the file held some
        else
            error = 0;
        const auto n = (int) juce::jmax ((juce::int64) 0, end - position);
        if (n > 0)
            std::memcpy (destination, static_cast<const char*> (bytes.getData()) + position, (size_t) n);
        position += n;
        refused = error != 0;
        if (health != nullptr)
        {
            if (error != 0)
                health->noteFailure (error);
            else
                health->noteSuccess();
        }
        return n;
    }

private:
    const juce::MemoryBlock bytes;
    std::shared_ptr<FaultyDisk> disk;
    std::shared_ptr<core::StreamHealth> health;
    juce::int64 position = 0;
    bool refused = false;
};
} // namespace tandro::test
