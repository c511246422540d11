#pragma once

// A file decoded once, in the background, into 16-bit rows in memory, and
// read from there. One process-wide thread decodes every such object chunk by
// chunk, so several files load side by side at a fair rate.

#include <druvo/media/druvo_SampleBuffer.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

namespace druvo
{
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
        be had, the reader keeps length 0 and 0 channels and loads nothing. */
    explicit CachedAudioReader (juce::AudioFormatReader* source);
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

    /** Frames the memory holds (0 when it could not be allocated). */
    juce::int64 getMemoryLength() const noexcept { return memory.getLength(); }

    /** Stops loading and hands the format's reader back to the caller. */
    juce::AudioFormatReader* releaseSource();

    static constexpr int chunkFrames = 65536;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    CachedAudioSampleBuffer memory;
    std::atomic<juce::int64> samplesLoaded { 0 };
    LoadedRange loadedRange;
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedAudioReader)
};

/** The shared thread "SharedCachableLoadingThread". It exists while it has
    work: created by the first add, it deletes itself on the message thread
    5 s after its list became empty, and is created again by a later add. In a
    process without a message manager it stays until shut-down. */
class SharedCachableLoadingThread : public juce::DeletedAtShutdown, private juce::Thread, private juce::Timer
{
public:
    /** Appends the object unless it is listed, and wakes the thread. */
    static void add (Cachable* item);
    /** Removes the object; waits for a chunk of it in progress. */
    static void remove (Cachable* item);

    /** The current thread object (null when none exists). */
    static SharedCachableLoadingThread* getInstanceWithoutCreating();
    /** Objects still listed (the objects not fully loaded). */
    int getNumItems() const;

    ~SharedCachableLoadingThread() override;

    static constexpr int idleMs = 5000;

private:
    SharedCachableLoadingThread();
    static SharedCachableLoadingThread* getInstance();
    void addItem (Cachable* item);
    void removeItem (Cachable* item);
    void run() override;
    void timerCallback() override;
    void removeLocked (Cachable* item);

    std::vector<Cachable*> items;
    juce::CriticalSection listLock;
    bool started = false;
    std::atomic<bool> runFinished { false };
};
} // namespace druvo
