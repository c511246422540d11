#pragma once

// A file decoded once, in the background, into 16-bit rows in memory, and
// read from there. One process-wide thread decodes every such object chunk by
// chunk, so several files load side by side at a fair rate.

#include <druvo/media/druvo_SampleBuffer.h>

#include <core/core_RegularFile.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace druvo
{
class Engine;

/** Background work done in bounded steps (objects are never deleted through it). */
class Cachable
{
public:
    /** One bounded piece of work; true when more remains. */
    virtual bool loadNextChunk() = 0;

protected:
    ~Cachable() = default;
};

/** Two doubles: the start and the length, as fractions of a file. */
struct LoadedRange
{
    double start = 0.0;
    double length = 0.0;
};

class CachedAudioReader : public juce::AudioFormatReader, public Cachable
{
public:
    /** Takes ownership of the source. When the memory for the whole file cannot
        be had, the reader keeps length 0 and 0 channels and loads nothing.
        health is the record the file's stream notes its refused reads in:
        every decoder reads through that stream, those that keep their own
        pointer to it (MP3, Ogg, M4A) too. */
    explicit CachedAudioReader (juce::AudioFormatReader* source, std::shared_ptr<const core::StreamHealth> health = {});
    ~CachedAudioReader() override;

    /** Float samples from memory. Zeros stand where nothing is loaded yet, and
        the result is false when part of the request was not loaded (a request
        that runs past the end of the file counts as complete). */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    bool loadNextChunk() override;

    /** Start 0, length the loaded fraction of the file. */
    const LoadedRange& getLoadedRange();

    /** Frames in memory so far (published after the samples are written). */
    juce::int64 getSamplesLoaded() const noexcept { return samplesLoaded.load (std::memory_order_acquire); }

    /** The first frame the file's disk did not give (a read that failed, a
        stick pulled out while the file was decoded), or -1: from there on
        the memory holds silence, and the file counts as loaded. */
    juce::int64 getUnreadableFrom() const noexcept { return unreadableFrom.load (std::memory_order_acquire); }
    /** Why: the errno its file's stream noted, core::StreamHealth::endedEarly
        for a file that held less than at its opening, 0 when the stream said
        nothing (read after getUnreadableFrom gave a frame). */
    int getUnreadableError() const noexcept { return unreadableError.load (std::memory_order_acquire); }

    /** Samples of the file that were no finite number, kept as 0. */
    juce::int64 getNonFiniteSamples() const noexcept { return memory.getNonFiniteSamples(); }

    /** Frames the memory holds (0 when it could not be allocated). */
    juce::int64 getMemoryLength() const noexcept { return memory.getLength(); }

    /** Stops loading and hands the format's reader back to the caller. */
    juce::AudioFormatReader* releaseSource();

    static constexpr int chunkFrames = 65536;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    CachedAudioSampleBuffer memory;
    std::atomic<juce::int64> samplesLoaded { 0 };
    std::atomic<juce::int64> unreadableFrom { -1 };
    std::atomic<int> unreadableError { 0 };
    class WatchedStream;
    WatchedStream* watched = nullptr; // the source's stream (owned by the source)
    std::shared_ptr<const core::StreamHealth> health;
    LoadedRange loadedRange;
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedAudioReader)
};

/** A shared thread that gives each listed object one bounded step per pass
    (the list not held while it runs):
    1 ms sleep after a pass with work, a wait otherwise. Its thread runs while
    it has work: started by the first add, it stops on the message thread 5 s
    after its list became empty and starts again at a later add; the object
    stays until the engine goes. In a process without a message manager the
    thread runs until then. */
class SharedChunkThread : private juce::Thread, private juce::Timer
{
public:
    /** Objects still listed. */
    int getNumItems() const;
    /** Whether its thread runs: from an add until it has been idle for idleMs. */
    bool isRunning() const { return isThreadRunning(); }

    ~SharedChunkThread() override;

    static constexpr int idleMs = 5000;

protected:
    explicit SharedChunkThread (const juce::String& name);
    /** One step of the item (its thread, the list locked); false when it is done. */
    virtual bool step (Cachable& item) = 0;
    /** Appends the object unless it is listed, and wakes the thread (starting it when it stopped). */
    void addItem (Cachable* item);
    /** Removes the object; waits for a step of it in progress (only of it:
        the steps run without the list held, so that an add, or the removal
        of another object, never waits for a slow disk's step). */
    void removeItem (Cachable* item);
    /** Ends the thread; each subclass calls it in its destructor, before the
        step it overrides goes. */
    void stopForGood();

private:
    void run() override;
    void timerCallback() override;
    void removeLocked (Cachable* item);
    /** Ends the thread and waits for the end of its loop (runLock held). */
    void stopLoading();

    std::vector<Cachable*> items;
    mutable std::mutex listLock;
    std::condition_variable stepEnded;
    Cachable* stepping = nullptr; // the object whose step runs (listLock)
    // Held while the thread starts or stops, so that an add never counts on a
    // thread that the idle stop is ending. Taken before listLock.
    juce::CriticalSection runLock;
    bool started = false;
    std::atomic<bool> runFinished { false };
};

/** The shared thread "SharedCachableLoadingThread", one of the running
    druvo::Engine's objects: it loads every Cachable chunk by chunk. While no
    engine runs, add and remove do nothing, and nothing is loaded. */
class SharedCachableLoadingThread : public SharedChunkThread
{
public:
    /** Appends the object unless it is listed, and wakes the thread (starting it when it stopped). */
    static void add (Cachable* item);
    /** Removes the object; waits for a chunk of it in progress. */
    static void remove (Cachable* item);

    /** The running engine's loading thread; null while no engine runs. Any thread. */
    static SharedCachableLoadingThread* getInstance() noexcept;
    /** The same as getInstance(), for the callers that asked without making one. */
    static SharedCachableLoadingThread* getInstanceWithoutCreating() noexcept { return getInstance(); }

    ~SharedCachableLoadingThread() override;

private:
    friend class Engine;
    SharedCachableLoadingThread();
    bool step (Cachable& item) override { return item.loadNextChunk(); }
};
} // namespace druvo
