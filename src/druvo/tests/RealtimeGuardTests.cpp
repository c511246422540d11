// The real-time guard armed inside a device callback catches what a callback
// must never do: allocate (operator new and the malloc family), wait on a
// lock, and read or write files.

#include "EngineTestSupport.h"

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

using tandro::test::OfflineAudioIODevice;
using tandro::test::OfflineAudioIODeviceType;
using tandro::test::OfflineDeviceSpec;
using tandro::test::RealtimeCallbackCheck;
using tandro::test::ScopedRealtimeCheck;

namespace
{
// Keeps the compiler from dropping allocations whose results are unused.
void* volatile sink = nullptr;

struct ActionCallback : juce::AudioIODeviceCallback
{
    explicit ActionCallback (std::function<void()> a) : action (std::move (a)) {}
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        action();
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    std::function<void()> action;
};

/** Renders two blocks of a callback under the guard; the guard's verdict. */
::testing::AssertionResult renderGuarded (std::function<void()> action, int* badBlocks = nullptr)
{
    OfflineAudioIODeviceType type ("Offline", { OfflineDeviceSpec() });
    std::unique_ptr<OfflineAudioIODevice> device (static_cast<OfflineAudioIODevice*> (type.createDevice ("Offline Device", {})));
    device->open (3, 3, 44100.0, 256);
    ActionCallback callback (std::move (action));
    RealtimeCallbackCheck guard (callback);
    device->start (&guard);
    device->renderBlocks (2);
    device->stop();
    if (badBlocks != nullptr)
        *badBlocks = guard.badBlocks();
    return guard.allBlocksRealtimeSafe();
}
} // namespace

TEST (RealtimeGuard, CatchesAllocatingCallbacks)
{
    int bad = 0;
    EXPECT_FALSE (renderGuarded ([] {
        auto value = std::make_unique<int> (5);
        sink = value.get();
    }, &bad));
    EXPECT_EQ (bad, 2);
    if (! ScopedRealtimeCheck::seesMallocFamily())
        GTEST_SKIP() << "the malloc family is not watched in sanitizer builds";
    const auto heapBlock = renderGuarded ([] {
        juce::HeapBlock<float> block (1024, true);
        sink = block.get();
    });
    EXPECT_FALSE (heapBlock);
    EXPECT_NE (std::string (heapBlock.message()).find ("calloc"), std::string::npos) << heapBlock.message();
    EXPECT_FALSE (renderGuarded ([] {
        sink = std::malloc (16);
        std::free (sink);
    }));
}

TEST (RealtimeGuard, CatchesLockingCallbacksAndLetsTryLocksPass)
{
    juce::CriticalSection section;
    std::mutex mutex;
    const auto locked = renderGuarded ([&] { const juce::ScopedLock lock (section); });
    EXPECT_FALSE (locked);
    EXPECT_NE (std::string (locked.message()).find ("pthread_mutex_lock"), std::string::npos) << locked.message();
    EXPECT_FALSE (renderGuarded ([&] { const std::lock_guard<std::mutex> lock (mutex); }));
    juce::WaitableEvent event;
    EXPECT_FALSE (renderGuarded ([&] { event.wait (1); }));

    EXPECT_TRUE (renderGuarded ([&] {
        const juce::ScopedTryLock lock (section);
        if (mutex.try_lock())
            mutex.unlock();
    }));
}

TEST (RealtimeGuard, CatchesReadingCallbacks)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("data.bin");
    ASSERT_TRUE (file.replaceWithText ("some bytes"));
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (fd, 0);
    const auto reading = renderGuarded ([&] {
        char buffer[4];
        [[maybe_unused]] auto n = ::pread (fd, buffer, sizeof (buffer), 0);
    });
    ::close (fd);
    EXPECT_FALSE (reading);
    EXPECT_NE (std::string (reading.message()).find ("pread"), std::string::npos) << reading.message();
    EXPECT_FALSE (renderGuarded ([] { [[maybe_unused]] auto n = ::write (-1, "x", 1); }));
}

TEST (RealtimeGuard, PassesAQuietCallback)
{
    std::atomic<int> counter { 0 };
    EXPECT_TRUE (renderGuarded ([&] { counter.fetch_add (1); }));
    EXPECT_EQ (counter.load(), 2);
}
