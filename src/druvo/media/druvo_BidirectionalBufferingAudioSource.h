#pragma once

// A window of decoded frames on both sides of the play position of a streamed
// file, so that the deck plays forwards, backwards and jumps back a little
// without reading the disk on the audio thread. Each buffering source has a
// thread of its own, "StreamReadAhead", that fills its window (started and
// stopped through the engine's registry of sources), so a read that waits
// for a slow or failing disk holds back its own deck only: half
// the window behind the play position, half ahead, in steps of at most 8192
// frames; after a jump it re-seeds 8192 frames around the new position.
// A block the window does not hold yet is silent and the position waits.
//
// A step whose read the file's stream refused is not published (the step's
// own read says so where its source tells, else the file's core::StreamHealth:
// another reader of the file, the waveform's, may meet a refusal where this
// one reads well): the window keeps what was read well, the step is tried again
// every retryMs, and a block that finds the window run dry while reads fail
// tells the deck where the last good frame was (hasRunDry), so that it stops
// there.
//
// The window's state (the ring, its bookkeeping, the source below and, for
// a deck, the file's reader) is shared with the filling thread: a source
// destroyed or released while a read of a stalled disk is under way returns
// at once, and that thread ends the window (deletes the source, gives the
// reader back) when the read returns; a window with no step under way ends
// on a short "StreamCloser" thread, so the message thread never waits for a
// read of the file. The engine's end waits a bounded time for such threads;
// one whose read never returns is left with all it holds (its thread and
// memory leak, nothing it touches goes before it).
//
// The audio thread takes no lock: the filler publishes the window (its file
// frames and first slot) in one of two snapshots and flips an atomic index;
// before it overwrites slots it has dropped from the window, it waits until
// no block that may still see the old snapshot is being copied. So a block
// the window holds always plays, however busy the read-ahead thread is. The
// audio thread wakes that thread by a semaphore post.

#include <core/core_RegularFile.h>
#include <core/core_ThreadRunEnd.h>
#include <core/core_TimeRange.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <semaphore.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace druvo
{
class Engine;

/** Frames in slots of a ring with one free slot (so that full and empty differ):
    a published window the audio thread reads and a working window the filler
    moves, published by commit. */
class AudioRingBuffer
{
public:
    AudioRingBuffer (int numChannels, int capacity);

    void resize (int numChannels, int capacity);
    /** Both windows empty. */
    void reset() noexcept;
    int capacity() const noexcept { return size - 1; }
    int numChannels() const noexcept { return buffer.getNumChannels(); }
    /** Frames in the published window. */
    int count() const noexcept { return framesBetween (readBegin, readEnd); }
    /** Frames in the working window. */
    int workingCount() const noexcept { return framesBetween (writeBegin, writeEnd); }
    void commit() noexcept;
    /** The working window back to the published one (a refused read). */
    void rollback() noexcept;

    /** Frees room for n frames at the end by dropping frames at the beginning
        of both windows; returns how many were dropped. */
    int makeRoomAtEnd (int n) noexcept;
    /** The same at the beginning, dropping frames at the end. */
    int makeRoomAtBeginning (int n) noexcept;

    /** Reads n frames of the source from position on after the working window. */
    void append (juce::PositionableAudioSource& source, juce::int64 position, int n);
    /** Reads n frames of the source from position on before the working window. */
    void prepend (juce::PositionableAudioSource& source, juce::int64 position, int n);

    /** Whether a read of the last append or prepend was refused by its
        source (a source that tells: SmoothingAudioFormatReaderSource). */
    bool wasReadRefused() const noexcept { return readRefused; }

    /** Slot of the published window's first frame. */
    int publishedBegin() const noexcept { return readBegin; }

    /** Copies n frames from slot firstSlot + offset on into the destination
        (channels the ring lacks are cleared). */
    void read (int firstSlot, int offset, int n, juce::AudioBuffer<float>& destination, int destinationStart) const noexcept;

private:
    int framesBetween (int begin, int end) const noexcept { return size > 0 ? (end - begin + size) % size : 0; }
    int wrap (juce::int64 slot) const noexcept { return size > 0 ? (int) (((slot % size) + size) % size) : 0; }
    void readInto (juce::PositionableAudioSource& source, juce::int64 position, int firstSlot, int n);

    int readBegin = 0, readEnd = 0, writeBegin = 0, writeEnd = 0;
    int size = 1;
    bool readRefused = false;
    juce::AudioBuffer<float> buffer;
};

class BidirectionalBufferingAudioSource : public juce::PositionableAudioSource
{
public:
    static constexpr int seedBehind = 4096;
    static constexpr int maxStep = 8192;
    static constexpr int minStep = 512;
    /** How long prepareToPlay waits at most for the first frames. */
    static constexpr int prepareTimeoutMs = 2000;
    /** How long the filler waits before it tries a refused read again. */
    static constexpr int retryMs = 100;

    BidirectionalBufferingAudioSource (juce::PositionableAudioSource* source, bool ownsSource, int numChannels, int bufferSize);
    /** With a source it owns, returns at once whatever the disk does: a
        step in progress ends on the filling thread, which then deletes the
        source and runs what setOnEnd gave. A source that stays the
        caller's is let go before this returns (a step in progress ends
        first). */
    ~BidirectionalBufferingAudioSource() override;

    /** Prepares the source below, sizes the window and waits until it holds a
        quarter of a second (or half the window), all the file can give from the
        position, or the time-out has passed. A step of an earlier filling still
        under way is waited for (a new device set-up, not an unload). */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    /** Stops the filling without waiting; the source below is released now,
        or by the step in progress once it ends. */
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;

    /** One fill step (the read-ahead thread); true when frames were read. */
    bool fillBuffer();

    /** The window as fractions of the file. */
    core::TimeRange getBufferedRange();
    /** File frames [start, end) the window holds. */
    juce::Range<juce::int64> getBufferedFrames() const;
    /** Whether a fill step would read nothing now (the window is where it
        should be, or the file cannot give more). */
    bool isWindowSettled() const;

    int getCapacity() const;
    juce::PositionableAudioSource* getSource() const noexcept;

    /** The record the file's stream notes refused reads in (before playing). */
    void setStreamHealth (std::shared_ptr<const core::StreamHealth> record);
    /** What runs once the source given is gone (the reader below it given
        back): after the window's last step, on the thread that ended it, or
        on the thread that destroys this when no engine runs. */
    void setOnEnd (std::function<void()> end);
    /** The error of the last refused fill step (core::StreamHealth codes); 0
        once a step read well. Any thread. */
    int getReadError() const noexcept;
    /** Whether the last block found the window run dry while reads fail: the
        deck stops at getLastGoodFrame(). Any thread. */
    bool hasRunDry() const noexcept;
    /** The frame after the last one the window held when it ran dry. */
    juce::int64 getLastGoodFrame() const noexcept;

    /** Starts this source's filling thread (the registry; a second call does nothing). */
    void startFilling();
    /** Ends it without waiting: a step in progress (a read of this file only)
        ends on its own thread, which then lets go of the window. */
    void stopFilling();
    /** Wakes the filling thread; safe on the audio thread (a semaphore post). */
    void wakeFiller() noexcept;
    /** Whether the filling thread runs. */
    bool isFilling() const;

    /** The window's state, shared with its filling threads (they keep it
        alive until their step in progress has ended). */
    struct Window;

private:
    std::shared_ptr<Window> window;

    JUCE_DECLARE_NON_COPYABLE (BidirectionalBufferingAudioSource)
};

/** The registry of the buffering sources, one of the running druvo::Engine's
    objects: a source added is filled by its own thread until it is removed
    or the engine goes. While no engine runs, no window is filled (the
    sources play silence). */
class SharedBidirectionalBufferingAudioSourceThread
{
public:
    /** How long the engine's end waits at most for windows whose last read
        is still under way (a stalled disk): the threads left then end on
        their own when their read returns, holding all they touch. */
    static constexpr int endWaitMs = 1500;

    /** The running engine's registry; null while no engine runs. Any thread
        (an atomic load). */
    static SharedBidirectionalBufferingAudioSourceThread* getInstance() noexcept;
    ~SharedBidirectionalBufferingAudioSourceThread();

    /** Starts the source's filling thread. */
    void addSource (BidirectionalBufferingAudioSource* source);
    /** Stops it, without waiting for a step in progress. */
    void removeSource (BidirectionalBufferingAudioSource* source);
    /** Wakes every source's filling thread. */
    void wake() noexcept;

    /** Sources being filled. */
    int getNumSources() const;
    /** Filling and closing threads that have not ended yet (a window whose
        source went stays with its thread until its read returns). */
    int getNumRunningThreads() const;

    /** The count of the running threads, shared with them. */
    class Tally;
    const std::shared_ptr<Tally>& getTally() const noexcept { return tally; }

private:
    friend class Engine;
    SharedBidirectionalBufferingAudioSourceThread();

    mutable std::mutex threadLock;
    std::vector<BidirectionalBufferingAudioSource*> sources;
    std::shared_ptr<Tally> tally;
};
} // namespace druvo
