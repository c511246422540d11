#pragma once

// The reader inside every reader the media layer hands out. It serialises the
// direct reads of the reader below it behind one lock (readers that are safe
// to read from several threads at once, the in-memory ones, are read without
// it), and it answers asynchronous requests: the shared thread
// "AsynchronousAudioReader" reads each request in chunks of at most 32768
// frames into pooled buffers, and every chunk is delivered on the message
// thread to the requester's callback.

#include <core/core_ThreadRunEnd.h>
#include <druvo/media/druvo_AudioFormatReaderDecorator.h>
#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>

#include <atomic>
#include <list>
#include <vector>

namespace druvo
{
class Engine;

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

    /** One chunk of the first pending request (the shared thread); true when a
        chunk was read. */
    bool processNextRequest();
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
    bool registered = false;
};

/** The thread "AsynchronousAudioReader" and its buffer pool, one of the
    running druvo::Engine's objects. A reader made while no engine runs is
    served by none: its direct reads work, its requests are never read. */
class SharedAsynchronousAudioFormatReaderThread : private juce::Thread
{
public:
    static constexpr int bufferFrames = 32768;
    static constexpr int initialBuffers = 16;

    /** The running engine's thread; null while no engine runs. Any thread. */
    static SharedAsynchronousAudioFormatReaderThread* getInstance() noexcept;
    ~SharedAsynchronousAudioFormatReaderThread() override;

    void addReader (AsynchronousAudioFormatReader* reader);
    void removeReader (AsynchronousAudioFormatReader* reader);
    void wake() { notify(); }

    juce::AudioBuffer<float>* acquire();
    void release (juce::AudioBuffer<float>* buffer);
    int getNumPoolBuffers() const;

private:
    friend class Engine;
    SharedAsynchronousAudioFormatReaderThread();
    void run() override;

    std::vector<AsynchronousAudioFormatReader*> served, toAdd, toRemove;
    juce::CriticalSection listLock;

    mutable juce::CriticalSection poolLock;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> pool;
    std::vector<juce::AudioBuffer<float>*> freeBuffers;
    bool started = false;
    core::ThreadRunEnd runEnd;
};
} // namespace druvo
