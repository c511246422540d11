#include <druvo/media/druvo_SparseAudioFormatReader.h>

#include <druvo/media/druvo_PreferredBlockSize.h>

#include <algorithm>
#include <cerrno>

namespace druvo
{
int SparseAudioFormatReader::blockSizeFor (int preferred) noexcept
{
    if (preferred <= 0)
        return maxBlockSize;
    if (preferred > maxBlockSize)
        return preferred;
    return (maxBlockSize / preferred) * preferred;
}

SparseAudioFormatReader::SparseAudioFormatReader (juce::AudioFormatReader* wrapped)
    : AudioFormatReaderDecorator (wrapped, true)
{
    usesFloatingPointData = true;
    bitsPerSample = 32;
    if (reader == nullptr)
        return;
    // Decks play the first two channels: two are reported and kept, and a
    // mono file fills both.
    fileChannels = (int) reader->numChannels;
    numChannels = (unsigned int) juce::jmin (2, fileChannels);
    fileLength = juce::jmax ((juce::int64) 0, reader->lengthInSamples);
    blockSize = blockSizeFor (preferredBlockSizeOf (reader));
    entries.resize ((size_t) ((fileLength + blockSize - 1) / blockSize));
    const int bufferChannels = 2;
    for (int i = 0; i < maxResidentBlocks; ++i)
    {
        buffers.push_back (std::make_unique<juce::AudioBuffer<float>> (bufferChannels, blockSize));
        freeBuffers.push_back (buffers.back().get());
    }
    heap.reserve (maxResidentBlocks);
}

bool SparseAudioFormatReader::isResident (juce::int64 blockIndex) const noexcept
{
    return blockIndex >= 0 && blockIndex < (juce::int64) entries.size() && entries[(size_t) blockIndex].buffer != nullptr;
}

void SparseAudioFormatReader::fixHeap()
{
    std::make_heap (heap.begin(), heap.end(), [this] (int a, int b) { return entries[(size_t) a].lastUse > entries[(size_t) b].lastUse; });
}

void SparseAudioFormatReader::pushHeap (int entry)
{
    heap.push_back (entry);
    std::push_heap (heap.begin(), heap.end(), [this] (int a, int b) { return entries[(size_t) a].lastUse > entries[(size_t) b].lastUse; });
}

juce::AudioBuffer<float>* SparseAudioFormatReader::takeBuffer()
{
    if (! freeBuffers.empty())
    {
        auto* buffer = freeBuffers.back();
        freeBuffers.pop_back();
        return buffer;
    }
    if (heap.empty())
        return nullptr;
    std::pop_heap (heap.begin(), heap.end(), [this] (int a, int b) { return entries[(size_t) a].lastUse > entries[(size_t) b].lastUse; });
    const int victim = heap.back();
    heap.pop_back();
    auto* buffer = entries[(size_t) victim].buffer;
    entries[(size_t) victim].buffer = nullptr;
    return buffer;
}

void SparseAudioFormatReader::recover()
{
    // A decoder that met a refused read may stay at its end or in a failed
    // seek without reading again (FLAC): a reader opened anew reads the disk,
    // which may have come back.
    if (reopen)
    {
        std::unique_ptr<juce::AudioFormatReader> fresh (reopen());
        if (fresh != nullptr && fresh->sampleRate == reader->sampleRate && fresh->numChannels == reader->numChannels)
        {
            // A file cut short opens with its new length: what lay past it is gone.
            heldLength = fresh->lengthInSamples < reader->lengthInSamples ? juce::jmax ((juce::int64) 0, fresh->lengthInSamples) : -1;
            fresh->lengthInSamples = reader->lengthInSamples;
            // The old reader is this reader's alone, and this is the reading
            // thread (never the audio thread): it is closed here.
            std::unique_ptr<juce::AudioFormatReader> old (reader);
            reader = fresh.release();
            ++reopens;
            old.reset();
        }
        else
            // None opens (a disk that refuses opens, or a file cut short
            // whose index lay at its end: an M4A's, an Ogg's last page): the
            // old reader, which holds what it read at its opening, is made
            // to seek and tried; what its stream gives decides.
            readIntoFloats (*reader, probe, 0, 0, 1);
        return;
    }
    // Without one, a read of the first frame makes it seek.
    readIntoFloats (*reader, probe, 0, 0, 1);
}

void SparseAudioFormatReader::letGoOfBlocksReadBeforeACut()
{
    // A file cut short holds less than when it was opened: what was read
    // past its new end is no longer the file's, and a decoder whose header
    // claims the old length (an MP3's, an M4A's) does not say where that is.
    // The blocks are let go once, and the file read again tells.
    if (cutSeen || health == nullptr || reader == nullptr || reader->input == nullptr)
        return;
    const auto opened = health->getOpenedSize();
    const auto now = reader->input->getTotalLength();
    if (opened <= 0 || now < 0 || now >= opened)
        return;
    cutSeen = true;
    for (auto index : heap)
    {
        freeBuffers.push_back (entries[(size_t) index].buffer);
        entries[(size_t) index].buffer = nullptr;
    }
    heap.clear();
}

bool SparseAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int destOffset,
                                           juce::int64 start, int count)
{
    if (count <= 0 || destChannels == nullptr)
        return true;
    const int served = fileChannels > 0 ? juce::jmin (numDestChannels, 2) : 0;

    auto zero = [&] (int channelsToZero, int offset, int n)
    {
        for (int c = 0; c < channelsToZero; ++c)
            if (destChannels[c] != nullptr)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + offset, n);
    };

    if (start < 0)
    {
        const auto lead = (int) juce::jmin (-start, (juce::int64) count);
        zero (juce::jmin (2, numDestChannels), destOffset, lead);
        destOffset += lead;
        start += lead;
        count -= lead;
    }

    letGoOfBlocksReadBeforeACut();

    bool refused = false;
    while (start < fileLength && count > 0)
    {
        // Past where a file cut short now ends nothing is given, what was
        // read there before the cut neither: the deck stops where the file
        // does. The file is opened anew first (it may have come back whole).
        if (health != nullptr && heldLength >= 0 && start >= heldLength)
        {
            recover();
            if (heldLength >= 0 && start >= heldLength)
            {
                health->noteFailure (core::StreamHealth::endedEarly);
                refused = true;
                break;
            }
        }
        const auto blockIndex = start / blockSize;
        const auto blockStart = blockIndex * blockSize;
        auto& entry = entries[(size_t) blockIndex];
        const juce::AudioBuffer<float>* from = entry.buffer;
        juce::AudioBuffer<float>* partial = nullptr;
        if (entry.buffer != nullptr)
        {
            entry.lastUse = ++useCounter;
            fixHeap();
        }
        else if (auto* buffer = takeBuffer())
        {
            // A failed read leaves the block not resident: its part of the
            // request becomes zeros (below), never what the buffer held before.
            // Only the part of a short last block past the end of the file is
            // cleared; the read overwrites the rest.
            ++blockReads;
            // The format readers give zeros for what their stream refused, and
            // say nothing: the stream's record tells.
            if (health != nullptr && health->getError() != 0)
                recover();
            auto frames = (int) juce::jmin ((juce::int64) blockSize, fileLength - blockStart);
            // The block that holds a cut file's end is read up to it, and
            // given but not kept (the file may come back whole).
            const bool holdsCut = heldLength >= 0 && blockStart + frames > heldLength;
            if (holdsCut)
                frames = (int) juce::jmax ((juce::int64) 0, heldLength - blockStart);
            if (frames < blockSize)
                for (int c = 0; c < buffer->getNumChannels(); ++c)
                    juce::FloatVectorOperations::clear (buffer->getWritePointer (c, frames), blockSize - frames);
            const auto failuresBefore = health != nullptr ? health->getFailures() : 0u;
            const bool read = frames > 0 && readIntoFloats (*reader, *buffer, 0, blockStart, frames, &nonFiniteSamples);
            // Where the file's new end is known, a decoder that reads on past
            // it for its next frame, or whose seek looks there (an Ogg's),
            // meets the cut: the frames up to the end stand.
            const bool metTheCut = heldLength >= 0 && health != nullptr && health->getError() == core::StreamHealth::endedEarly;
            const bool blockRefused = health != nullptr && ! metTheCut
                                      && (health->getFailures() != failuresBefore || health->getError() != 0);
            refused = refused || blockRefused;
            if (read && ! blockRefused && ! holdsCut)
            {
                entry.buffer = buffer;
                entry.lastUse = ++useCounter;
                pushHeap ((int) blockIndex);
                from = buffer;
            }
            else if (read && ! blockRefused)
                from = partial = buffer;
            else
                freeBuffers.push_back (buffer);
        }

        auto n = (int) juce::jmin ((juce::int64) count, blockStart + blockSize - start);
        if (heldLength >= 0)
            n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, heldLength - start);
        if (from == nullptr)
            zero (served, destOffset, n);
        else
            for (int c = 0; c < served; ++c)
                if (destChannels[c] != nullptr)
                    juce::FloatVectorOperations::copy (reinterpret_cast<float*> (destChannels[c]) + destOffset,
                                                       from->getReadPointer (c, (int) (start - blockStart)), n);
        if (partial != nullptr)
            freeBuffers.push_back (partial);
        start += n;
        destOffset += n;
        count -= n;
    }

    if (count > 0)
        for (int c = 0; c < numDestChannels && destChannels[c] != nullptr; ++c)
            juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + destOffset, count);
    return ! refused;
}
} // namespace druvo
