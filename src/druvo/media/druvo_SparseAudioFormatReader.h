#pragma once

// A block cache over a streamed file: the file is read in fixed blocks, at
// most 64 stay resident, and the least recently used one is evicted, so that
// reads around the play position (loops, scratching, reverse play) do not
// decode the same data again. All block buffers exist from construction on:
// reading never allocates. The first two channels of the file are kept and
// reported (a mono file's one is read into both sides). A block whose read
// the file's stream refused (see core::StreamHealth) is not kept: the next
// read of it asks the disk again, through a reader opened anew when a way to
// open one was given (a decoder that met a refused read may never read again).
// While no reader opens anew, the old one is made to seek and read (it holds
// what it read at its opening: an index at the file's end); one opened anew
// over a file cut short that holds less than the file did gives its frames up
// to the new end and refuses every frame past it, noted in the record (the
// block that holds the new end is not kept). Once the file is seen to hold
// less than when it was opened, the blocks read before are let go: what lay
// past the new end is the file's no more. A block is kept only where the record
// saw the stream read well: a decoder at its end gives zeros without reading,
// and one whose seek fails reads on from where it was.

#include <druvo/media/druvo_AudioFormatReaderDecorator.h>

#include <core/core_RegularFile.h>

#include <functional>
#include <memory>

#include <vector>

namespace druvo
{
class SparseAudioFormatReader : public AudioFormatReaderDecorator<juce::AudioFormatReader>
{
public:
    static constexpr int maxBlockSize = 32768;
    static constexpr int maxResidentBlocks = 64;

    /** Owns the wrapped reader. */
    explicit SparseAudioFormatReader (juce::AudioFormatReader* wrapped);

    /** Float samples; zeros before 0, after the end and where a block could not
        be read. False when a block's read was refused (with a health record). */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** The block size for a preferred decoding granularity. */
    static int blockSizeFor (int preferredBlockSize) noexcept;

    /** The record the file's stream notes its refused reads in (set before
        the first read). */
    void setStreamHealth (std::shared_ptr<core::StreamHealth> record) { health = std::move (record); }
    const core::StreamHealth* getStreamHealth() const noexcept { return health.get(); }
    /** Opens the file anew (null when it cannot be opened); called on the
        reading thread after a refused read. */
    using Reopener = std::function<juce::AudioFormatReader*()>;
    void setReopener (Reopener opener) { reopen = std::move (opener); }
    /** Readers opened anew so far. */
    int getReopens() const noexcept { return reopens; }

    int getBlockSize() const noexcept { return blockSize; }
    int getNumResidentBlocks() const noexcept { return (int) heap.size(); }
    bool isResident (juce::int64 blockIndex) const noexcept;
    /** Wrapped-reader reads made so far (each fills one block). */
    juce::int64 getBlockReads() const noexcept { return blockReads; }
    /** Samples of the file that were no finite number, given as 0 (any thread). */
    juce::int64 getNonFiniteSamples() const noexcept { return nonFiniteSamples.load (std::memory_order_relaxed); }

private:
    struct Entry
    {
        juce::int64 lastUse = 0;
        juce::AudioBuffer<float>* buffer = nullptr;
    };

    void pushHeap (int entry);
    void fixHeap();
    juce::AudioBuffer<float>* takeBuffer();

    std::shared_ptr<core::StreamHealth> health;
    juce::AudioBuffer<float> probe { 2, 1 };
    // The frames a reader opened anew over a file cut short can give (-1: all).
    juce::int64 heldLength = -1;
    Reopener reopen;
    // Readers replaced by one opened anew so far (each old one is closed at once).
    int reopens = 0;

    /** After a refused read: a reader opened anew, or the old one made to seek. */
    void recover();
    /** Once the file is seen to hold less than when it was opened: every block goes. */
    void letGoOfBlocksReadBeforeACut();
    bool cutSeen = false;
    std::atomic<juce::int64> nonFiniteSamples { 0 };
    int fileChannels = 0;
    juce::int64 fileLength = 0;
    int blockSize = maxBlockSize;
    juce::int64 useCounter = 0;
    juce::int64 blockReads = 0;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buffers;
    std::vector<juce::AudioBuffer<float>*> freeBuffers;
    std::vector<int> heap; // entries holding a buffer, least recently used first
};
} // namespace druvo
