#pragma once

// The reader inside every reader the media layer hands out. It serialises the
// direct reads of the reader below it behind one lock (readers that are safe
// to read from several threads at once, the in-memory ones, are read without
// it), and it answers asynchronous requests (a waveform's): the shared
// threads "AsyncAudioRead" read each request in chunks of at most
// 32768 frames into pooled buffers, and every chunk is delivered on the
// message thread to the requester's callback. A reader is read by one of
// those threads at a time; one whose disk stalls holds that thread alone,
// never another reader's chunks (another thread takes those).

#include <druvo/media/druvo_AudioFormatReaderDecorator.h>
#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>

#include <atomic>
#include <list>
#include <memory>
#include <vector>

namespace druvo
{
class Engine;
/** The thread, lists and pool behind SharedAsynchronousAudioFormatReaderThread. */
class AsynchronousReadingCore;

class AsyncReadCallback
{
public:
    virtual ~AsyncReadCallback() = default;
    /** Request positions offset … offset + count − 1 are in the 2-channel
        buffer from its sample bufferOffset (always 0) on; valid during the call. */
    virtual void samplesRead (const juce::AudioBuffer<float>& buffer, int bufferOffset, int offsetInRequest, int count,
                              juce::int64 requestStart, int requestLength) = 0;
    /** The request was delivered completely. */
    virtual void readFinished (juce::int64 requestStart, int requestLength) = 0;
};

class AsynchronousAudioFormatReader : public AudioFormatReaderDecorator<juce::AudioFormatReader>, public MacFriendlyAsyncUpdater
{
public:
    /** lockFreeReads: the wrapped reader may be read from several threads at
        once (an in-memory reader), so direct reads take no lock. */
    AsynchronousAudioFormatReader (juce::AudioFormatReader* wrapped, bool owns, bool lockFreeReads = false);
    ~AsynchronousAudioFormatReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    void addRequest (AsyncReadCallback* callback, juce::int64 startSample, int numSamples);
    void cancelRequests (AsyncReadCallback* callback);

    enum class RequestStep
    {
        none,   // no request pending
        read,   // a chunk was read (or a cancelled request passed)
        failed  // the chunk could not be read (not loaded yet): try again later
    };
    /** One chunk of the first pending request (a reading thread). */
    RequestStep processNextRequest();
    void handleAsyncUpdate() override;

    int getNumPendingRequests() const;

private:
    struct Request
    {
        bool cancelled = false;
        juce::int64 start = 0;
        int length = 0;
        int samplesRead = 0;
        int samplesDelivered = 0;
        juce::AudioBuffer<float>* buffer = nullptr;
        AsyncReadCallback* callback = nullptr;
    };
    using RequestList = std::list<Request>;

    bool readNextChunk (Request& request);

    juce::CriticalSection readLock;
    mutable juce::CriticalSection requestLock;
    RequestList pending;
    RequestList delivered;
    bool lockFree;
    // The threads that serve this reader's requests (none while no engine ran).
    std::shared_ptr<AsynchronousReadingCore> servedBy;
};

/** The threads "AsyncAudioRead" and their buffer pool, one of the
    running druvo::Engine's objects. A reader made while no engine runs is
    served by none: its direct reads work, its requests are never read.
    The threads are started as requests come (one while one reader is read,
    one more for each reader whose chunk waits for its disk) and end when idle
    for 5 s. Every reader served and every thread keeps the pool alive, so
    the engine's end never waits for a chunk under way on a stalled disk: its
    thread ends after that read. */
class SharedAsynchronousAudioFormatReaderThread
{
public:
    static constexpr int bufferFrames = 32768;
    static constexpr int initialBuffers = 16;

    /** The running engine's thread; null while no engine runs. Any thread. */
    static SharedAsynchronousAudioFormatReaderThread* getInstance() noexcept;
    ~SharedAsynchronousAudioFormatReaderThread();

    void addReader (AsynchronousAudioFormatReader* reader);
    void removeReader (AsynchronousAudioFormatReader* reader);
    /** The reader has a request to read. */
    void wake (AsynchronousAudioFormatReader* reader);
    /** The reading threads running now (at work or idle). */
    int getNumReadingThreads() const;

    juce::AudioBuffer<float>* acquire();
    void release (juce::AudioBuffer<float>* buffer);
    int getNumPoolBuffers() const;

    /** The threads, their lists and the pool (the readers served keep it). */
    const std::shared_ptr<AsynchronousReadingCore>& getCore() const noexcept { return core; }

private:
    friend class Engine;
    SharedAsynchronousAudioFormatReaderThread();

    std::shared_ptr<AsynchronousReadingCore> core;
};
} // namespace druvo
