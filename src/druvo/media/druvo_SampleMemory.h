#pragma once

// A stretch of a loaded track copied into memory as 16-bit samples at a fixed
// rate, optionally transposed by whole semitones, so that a sample pad can
// play it on its own, independent of the deck it came from. The copy is made
// in the background on the shared loading thread; until it is complete, what
// is not copied yet is produced directly from the track, so the sample plays
// at once.

#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MediaFormatManager.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace druvo
{
class PositionableResamplingAudioSource;

/** Transposes a stream by whole semitones (the engine's time-stretcher behind
    it; the media layer only sees this). */
class PitchShifter
{
public:
    virtual ~PitchShifter() = default;
    /** Input frames the next process consumes for this many output frames. */
    virtual int getFramesNeeded (int outputFrames) = 0;
    /** The most input frames one block of the configured size needs. */
    virtual int getMaxFramesNeeded() const = 0;
    /** Consumes what getFramesNeeded announced; never waits (silence when it
        cannot have its engine). */
    virtual void process (const juce::AudioSourceChannelInfo& input, const juce::AudioSourceChannelInfo& output) = 0;
    virtual void reset() = 0;
};

// PitchShifterFactory (druvo_MediaFormatManager.h) makes a stereo shifter for
// semitones at a rate and block size; none when it cannot.

/** The sample memory as a reader: format name "SampleMemoryReadWriter". It
    saves itself as an audio file on the shared writing thread. */
class SampleMemoryReadWriter : public juce::AudioFormatReader, public Cachable
{
public:
    /** Hears the end of a save on the message thread: an empty error when the
        file is complete, "Error while writing." otherwise. */
    using SaveCallback = std::function<void (SampleMemoryReadWriter& memory, const juce::String& error)>;

    static constexpr int writeChunkFrames = 65536;

    ~SampleMemoryReadWriter() override;

    /** Writes the memory into the stream (taken) in the format the file's
        extension names ("wav", "aif", "ogg", "flac"), on the writing thread.
        False for any other extension or while another save runs (nothing
        written, no callback) or without a writing thread; a format that gives
        no writer ends the save with the error. Message thread. */
    bool writeToStream (std::unique_ptr<juce::OutputStream> stream, const juce::File& file, double rate, int channels, int bits,
                        SaveCallback callback);
    /** One step of the save (the writing thread): false when it ended. */
    bool writeNextChunk();

    /** Waits until the running save ended and its file is closed (the writing
        thread signals it; the callback follows on the message thread). True
        at once when no save runs; false when the time ran out (-1: none). */
    bool waitForWrite (int timeoutMs = -1) const;
    /** The last save's error (empty after a success or before any). */
    juce::String getWriteError() const;
    bool isWriting() const noexcept { return writing.load (std::memory_order_acquire); }
    juce::int64 getSamplesWritten() const noexcept { return samplesWritten.load (std::memory_order_relaxed); }

protected:
    SampleMemoryReadWriter();
    /** Frames that read from memory (a save writes only those, so that what
        it writes is what the memory holds once copied). */
    virtual juce::int64 getSamplesReady() const { return lengthInSamples; }
    /** Leaves the writing thread, waiting for a step in progress (a subclass
        calls it first in its destructor: the steps read through it). */
    void stopWriting();

private:
    void endWrite (const juce::String& error);

    struct Completion;
    SaveCallback saveCallback;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::String writeError;
    mutable juce::CriticalSection writeLock;
    std::atomic<juce::int64> samplesWritten { 0 };
    std::atomic<bool> writing { false };
    juce::WaitableEvent writeDone { true };
    std::unique_ptr<Completion> completion;

    JUCE_DECLARE_NON_COPYABLE (SampleMemoryReadWriter)
};

/** The shared thread "SharedSampleMemoryWritingThread", one of the running
    druvo::Engine's objects: it writes the sample memories being saved, one
    chunk of each per pass. While no engine runs, nothing is saved. */
class SharedSampleMemoryWritingThread : public SharedChunkThread
{
public:
    /** Lists the memory with the running engine's writing thread; false
        while no engine runs. */
    static bool add (SampleMemoryReadWriter* memory);
    /** Removes the memory; waits for a chunk of it in progress. */
    static void remove (SampleMemoryReadWriter* memory);

    ~SharedSampleMemoryWritingThread() override;

private:
    friend class Engine;
    SharedSampleMemoryWritingThread();
    bool step (Cachable& item) override { return static_cast<SampleMemoryReadWriter&> (item).writeNextChunk(); }
};

/** A range of a deck's shared reader, copied chunk by chunk. It holds one
    reference to the deck's reader until the copy is complete, then gives it
    back on the message thread; a deck that loads another track meanwhile
    does not take the range away. */
class SampleMemoryReadWriterFromReader : public SampleMemoryReadWriter, private juce::AsyncUpdater
{
public:
    static constexpr int chunkFrames = 65536;
    static constexpr int transposedChunkFrames = 4096;
    static constexpr int directBlockFrames = 2048;

    /** start and length in the source's samples; rate is the memory's. The
        shifter factory is asked when semitones is not 0 (none: the copy is not
        transposed). Adds itself to the loading thread. Message thread. */
    SampleMemoryReadWriterFromReader (ExtendedAudioFormatReader* source, int32_t start, int32_t length, double rate,
                                      int32_t semitones, MediaFormatManager* manager, const PitchShifterFactory& shifters = {});
    ~SampleMemoryReadWriterFromReader() override;

    bool loadNextChunk() override;

    /** Below what is copied: from memory. Above it, while the source is held
        and in memory: from the source through the direct-read stages; zeros
        and false otherwise, or while another thread uses those stages. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::int64 getSamplesLoaded() const noexcept { return samplesLoaded.load (std::memory_order_acquire); }
    bool isComplete() const noexcept { return getSamplesLoaded() >= lengthInSamples; }
    /** Whether the deck's reader is still held (until the copy completed). */
    bool holdsSource() const noexcept { return source.load (std::memory_order_acquire) != nullptr; }
    int32_t getMemoryStart() const noexcept { return memoryStart; }
    int32_t getSemitones() const noexcept { return semitones; }
    /** The frames of the last chunk copied (0 before the first). */
    int getLastChunkFrames() const noexcept { return lastChunk.load (std::memory_order_relaxed); }
    /** The manager goes before this memory (the engine's end): the track's
        reader is then given back without it. Message thread. */
    void detachManager() noexcept { manager = nullptr; }
    /** Frames the direct-read path produced from the source so far. */
    juce::int64 getDirectFrames() const noexcept { return directFrames.load (std::memory_order_relaxed); }

protected:
    juce::int64 getSamplesReady() const override { return getSamplesLoaded(); }

private:
    class ReaderPull;
    struct Stages;

    void handleAsyncUpdate() override;
    std::unique_ptr<Stages> makeStages (int blockSize, juce::int64 position) const;
    /** Pulls count frames from the stages into the buffer at offset; false when
        the source was not complete there (still being decoded). */
    bool pull (Stages& stages, juce::AudioBuffer<float>& out, int offset, int count);
    void giveSourceBack();

    std::atomic<ExtendedAudioFormatReader*> source;
    MediaFormatManager* manager;
    int32_t rangeStart, rangeLength;
    int32_t memoryStart;
    int32_t semitones;
    double sourceRate;
    PitchShifterFactory shifters;
    CachedAudioSampleBuffer memory;
    std::atomic<juce::int64> samplesLoaded { 0 };
    std::atomic<int> lastChunk { 0 };
    std::atomic<juce::int64> directFrames { 0 };

    // The background copy's stages (the loading thread only).
    std::unique_ptr<Stages> copy;
    juce::AudioBuffer<float> copyBuffer;

    // The direct-read stages: whoever reads tries the lock and never waits;
    // the message thread takes it to delete them.
    juce::SpinLock directLock;
    std::unique_ptr<Stages> direct;
    juce::AudioBuffer<float> directBuffer;
    juce::int64 directNext = -1;
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE (SampleMemoryReadWriterFromReader)
};

/** The media layer's handle of a sample memory: memory-resident, owning the
    memory, with the whole memory counted as loaded (what is not copied yet is
    read from its track). */
class ExtendedSampleMemoryReadWriter : public ExtendedAudioFormatReader
{
public:
    explicit ExtendedSampleMemoryReadWriter (SampleMemoryReadWriterFromReader* memory);

    /** Start 0, length 1: the whole memory plays without disk reads. */
    const LoadedRange& getLoadedRange() override { return range; }
    juce::int64 getMemoryLength() override { return lengthInSamples; }
    juce::int64 getNonFiniteSamples() const override { return 0; }

    SampleMemoryReadWriterFromReader& getMemory() const noexcept
    {
        return *static_cast<SampleMemoryReadWriterFromReader*> (getSource());
    }

    /** Saves the memory (as writeToStream) and, once the file is complete,
        files this reader under the file's path (for a file stream): a later
        load of that file plays this memory. The callback follows, on the
        message thread. The save holds a reference to this reader until it
        ended, so the pad may let it go meanwhile. Message thread. */
    bool saveToStream (std::unique_ptr<juce::OutputStream> stream, const juce::File& file, double rate, int channels, int bits,
                       std::function<void (const juce::String& error)> callback);

private:
    LoadedRange range;
};
} // namespace druvo
